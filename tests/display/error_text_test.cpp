/*
 * Checks DDErrorText from three sides: the full wording for selected codes, the fallback text for
 * codes that have no row, and the name at the head of the text for a long list of DirectDraw
 * errors. The tests share no state and can run in any order. Codes are passed as whole 32-bit
 * values cast to HRESULT. An entry added to the last test's list needs both counts of 109 raised
 * with it.
 */
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "display/display.h"

namespace {

TEST(DDErrorTextTest, KnownCodesGiveTheirTexts) {
    // The texts are compared character by character, so spelling, double spaces and the tab in the
    // DDERR_TOOBIGSIZE text all count.
    struct Case {
        // Written whole or as a base plus a decimal number: 0x887601C2 is 0x88760000 + 450, since
        // 0x1C2 is 450.
        DWORD code;
        const char* text;
    } cases[] = {
        {0x80004005, "DDERR_GENERIC - Generic failure"},
        {0x887601C2,
         "DDERR_SURFACELOST - Access to this surface is being refused because the surface is gone. The "
         "DIRECTDRAWSURFACE object representing this surface should have Restore called on it"},
        {0x80070057,
         "DDERR_INVALIDPARAMS - One or more of the parameters passed to the callback function are incorrect"},
        {0x8007000E, "DDERR_OUTOFMEMORY - DirectDraw does not have enough memory to perform the operation"},
        {0x88760000 + 380, "DDERR_OUTOFVIDEOMEMORY - DirectDraw does not have enough memory to perform the operation"},
        {0x88760000 + 490, "DDERR_TOOBIGWIDTH - Width requested by DirectDraw is too large"},
        {0x88760000 + 470, "DDERR_TOOBIGHEIGHT - Height requested by DirectDraw is too large"},
        {0x88760000 + 480,
         "DDERR_TOOBIGSIZE - Size requested by DirectDraw is too large --\t The individual height and width are OK"},
        {0x88760000 + 180,
         "DDERR_NOALPHAHW - Operation could not be carried out because there is no alpha accleration hardware present or "
         "available"},
        {0x88760000 + 250,
         "DDERR_NOMIRRORHW - Operation could not be carried out because there is no hardware present or available"},
        {0x88760000 + 384,
         "DDERR_OVERLAYCOLORKEYONLYONEACTIVE - Can only have ony color key active at one time for overlays"},
        {0x88760000 + 584,
         "DDERR_NOTLOCKED - Surface was not locked.  An attempt to unlock a surface that was not locked at all, or by this "
         "process, has been attempted."},
        {0x88760000 + 205, "DDERR_NOCLIPLIST - no clip list available"},
    };
    // EXPECT_STREQ compares contents, not pointers, and lets the loop go on after a mismatch, so
    // one run reports every wrong text. The cast keeps the 32 bits, though codes with the top bit
    // set become negative as an HRESULT.
    for (const Case& c : cases) EXPECT_STREQ(DDErrorText(HRESULT(c.code)), c.text) << std::hex << c.code;
}

TEST(DDErrorTextTest, CodesOutsideTheTableAreUnknown) {
    // Near misses as well as plain small values: 0x087601C2 and 0x887701C2 keep the low half of
    // DDERR_SURFACELOST (450) but change the upper half, so a lookup by the low 16 bits alone
    // would fail here. 700 is one past the highest number listed in the next test.
    const DWORD codes[] = {0, 0x88760001, 0x80004003, 0x087601C2, 0x887701C2, 0x88760000 + 700, 1};
    for (DWORD code : codes) EXPECT_STREQ(DDErrorText(HRESULT(code)), "Unknown DDraw Error") << std::hex << code;
}

TEST(DDErrorTextTest, EveryDirectDrawNameHasItsOwnRow) {
    // Names leave out the DDERR_ prefix, which the loop puts back.
    const struct {
        const char* name;
        // Either a whole code or, when below 0x10000, only the part to add to 0x88760000.
        DWORD code;
    } rows[] = {
        {"UNSUPPORTED", 0x80004001},
        {"GENERIC", 0x80004005},
        {"OUTOFMEMORY", 0x8007000E},
        {"INVALIDPARAMS", 0x80070057},
        {"ALREADYINITIALIZED", 5},
        {"CANNOTATTACHSURFACE", 10},
        {"CANNOTDETACHSURFACE", 20},
        {"CURRENTLYNOTAVAIL", 40},
        {"EXCEPTION", 55},
        {"HEIGHTALIGN", 90},
        {"INCOMPATIBLEPRIMARY", 95},
        {"INVALIDCAPS", 100},
        {"INVALIDCLIPLIST", 110},
        {"INVALIDMODE", 120},
        {"INVALIDOBJECT", 130},
        {"INVALIDPIXELFORMAT", 145},
        {"INVALIDRECT", 150},
        {"LOCKEDSURFACES", 160},
        {"NO3D", 170},
        {"NOALPHAHW", 180},
        {"NOCLIPLIST", 205},
        {"NOCOLORCONVHW", 210},
        {"NOCOOPERATIVELEVELSET", 212},
        {"NOCOLORKEY", 215},
        {"NOCOLORKEYHW", 220},
        {"NODIRECTDRAWSUPPORT", 222},
        {"NOEXCLUSIVEMODE", 225},
        {"NOFLIPHW", 230},
        {"NOGDI", 240},
        {"NOMIRRORHW", 250},
        {"NOTFOUND", 255},
        {"NOOVERLAYHW", 260},
        {"OVERLAPPINGRECTS", 270},
        {"NORASTEROPHW", 280},
        {"NOROTATIONHW", 290},
        {"NOSTRETCHHW", 310},
        {"NOT4BITCOLOR", 316},
        {"NOT4BITCOLORINDEX", 317},
        {"NOT8BITCOLOR", 320},
        {"NOTEXTUREHW", 330},
        {"NOVSYNCHW", 335},
        {"NOZBUFFERHW", 340},
        {"NOZOVERLAYHW", 350},
        {"OUTOFCAPS", 360},
        {"OUTOFVIDEOMEMORY", 380},
        {"OVERLAYCANTCLIP", 382},
        {"OVERLAYCOLORKEYONLYONEACTIVE", 384},
        {"PALETTEBUSY", 387},
        {"COLORKEYNOTSET", 400},
        {"SURFACEALREADYATTACHED", 410},
        {"SURFACEALREADYDEPENDENT", 420},
        {"SURFACEBUSY", 430},
        {"CANTLOCKSURFACE", 435},
        {"SURFACEISOBSCURED", 440},
        {"SURFACELOST", 450},
        {"SURFACENOTATTACHED", 460},
        {"TOOBIGHEIGHT", 470},
        {"TOOBIGSIZE", 480},
        {"TOOBIGWIDTH", 490},
        {"UNSUPPORTEDFORMAT", 510},
        {"UNSUPPORTEDMASK", 520},
        {"INVALIDSTREAM", 521},
        {"VERTICALBLANKINPROGRESS", 537},
        {"WASSTILLDRAWING", 540},
        {"XALIGN", 560},
        {"INVALIDDIRECTDRAWGUID", 561},
        {"DIRECTDRAWALREADYCREATED", 562},
        {"NODIRECTDRAWHW", 563},
        {"PRIMARYSURFACEALREADYEXISTS", 564},
        {"NOEMULATION", 565},
        {"REGIONTOOSMALL", 566},
        {"CLIPPERISUSINGHWND", 567},
        {"NOCLIPPERATTACHED", 568},
        {"NOHWND", 569},
        {"HWNDSUBCLASSED", 570},
        {"HWNDALREADYSET", 571},
        {"NOPALETTEATTACHED", 572},
        {"NOPALETTEHW", 573},
        {"BLTFASTCANTCLIP", 574},
        {"NOBLTHW", 575},
        {"NODDROPSHW", 576},
        {"OVERLAYNOTVISIBLE", 577},
        {"NOOVERLAYDEST", 578},
        {"INVALIDPOSITION", 579},
        {"NOTAOVERLAYSURFACE", 580},
        {"EXCLUSIVEMODEALREADYSET", 581},
        {"NOTFLIPPABLE", 582},
        {"CANTDUPLICATE", 583},
        {"NOTLOCKED", 584},
        {"CANTCREATEDC", 585},
        {"NODC", 586},
        {"WRONGMODE", 587},
        {"IMPLICITLYCREATED", 588},
        {"NOTPALETTIZED", 589},
        {"UNSUPPORTEDMODE", 590},
        {"NOMIPMAPHW", 591},
        {"INVALIDSURFACETYPE", 592},
        {"NOOPTIMIZEHW", 600},
        {"NOTLOADED", 601},
        {"NOFOCUSWINDOW", 602},
        {"DCALREADYCREATED", 620},
        {"NONONLOCALVIDMEM", 630},
        {"CANTPAGELOCK", 640},
        {"CANTPAGEUNLOCK", 660},
        {"NOTPAGELOCKED", 680},
        {"MOREDATA", 690},
        {"EXPIRED", 691},
        {"VIDEONOTACTIVE", 695},
        {"DEVICEDOESNTOWNSURFACE", 699},
    };
    // A failed ASSERT ends the test here, so the loop runs only on a list of the expected length.
    ASSERT_EQ(sizeof rows / sizeof rows[0], 109u);
    std::set<std::string> texts;
    for (const auto& row : rows) {
        // For example, 450 becomes 0x887601C2, while 0x80004005 is already whole and stays as it
        // is.
        DWORD code = row.code < 0x10000 ? 0x88760000 + row.code : row.code;
        // Building a std::string needs a non-null pointer, so DDErrorText must return a text for
        // each of these codes.
        std::string text = DDErrorText(HRESULT(code));
        // The closing " - " makes the name match whole: without it, UNSUPPORTED would also accept
        // a text starting with DDERR_UNSUPPORTEDFORMAT.
        std::string prefix = std::string("DDERR_") + row.name + " - ";
        // A text shorter than the prefix compares unequal rather than throwing, because compare
        // cuts the range at the end of the text.
        EXPECT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
        // At least one character of description must follow the prefix.
        EXPECT_GT(text.size(), prefix.size()) << text;
        // The length excludes the terminating null, so a text of 297 characters fills 298 bytes as
        // a C string.
        EXPECT_LE(text.size(), 297u) << text;
        texts.insert(text);
    }
    // The set keeps equal texts once, so two codes sharing one text would leave 108.
    EXPECT_EQ(texts.size(), 109u);
}

}  // namespace
