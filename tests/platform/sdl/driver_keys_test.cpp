/*
 * Checks the path from an SDL key to a change the user can see, and the beep. Key codes and
 * modifiers are first turned into virtual keys or driver keys, then driver keys are pressed with
 * made-up times and the resulting stereo mode, eye order, resolution and on-screen label are read
 * back. Those settings and the label outlive a single DriverKeys object, so the tests that press
 * keys set the environment, reload before they start, and put things back at the end. No window is
 * opened, and the screen size is passed in as plain numbers.
 */
#include "platform/device/sdl/driver_keys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/device/sdl/key_map.h"
#include "platform/stereo/output_resolution.h"
#include "platform/stereo/stereo.h"
#include "platform/user/screen_frame.h"

namespace {

using ov::sdl::DriverKey;
using ov::stereo::Mode;

// Several SDL keys may share one virtual key, as both Enter keys do, and the right Shift becomes
// the plain VK_SHIFT. Letters map to their capitals. Keys without a counterpart here, such as Alt
// and Caps Lock, give 0.
TEST(SdlKeys, MapToTheViewersVirtualKeys) {
    const struct {
        SDL_Keycode key;
        UINT vk;
    } cases[] = {
        {SDLK_RETURN, VK_RETURN},
        {SDLK_KP_ENTER, VK_RETURN},
        {SDLK_ESCAPE, VK_ESCAPE},
        {SDLK_F1, VK_F1},
        {SDLK_F12, VK_F12},
        {SDLK_PAGEUP, VK_PRIOR},
        {SDLK_PAGEDOWN, VK_NEXT},
        {SDLK_HOME, VK_HOME},
        {SDLK_END, VK_END},
        {SDLK_DELETE, VK_DELETE},
        {SDLK_TAB, VK_TAB},
        {SDLK_SPACE, VK_SPACE},
        {SDLK_LEFT, VK_LEFT},
        {SDLK_DOWN, VK_DOWN},
        {SDLK_a, 'A'},
        {SDLK_y, 'Y'},
        {SDLK_n, 'N'},
        {SDLK_0, '0'},
        {SDLK_9, '9'},
        {SDLK_RSHIFT, VK_SHIFT},
        {SDLK_LALT, 0},
        {SDLK_CAPSLOCK, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ov::sdl::VirtualKeyFromSdl(c.key), c.vk) << SDL_GetKeyName(c.key);
}

// Either side's Ctrl goes with either side's Alt. An extra Shift doesn't disturb the eye swap, and
// a letter that stands for no driver key gives None even with both modifiers held.
TEST(SdlKeys, DriverKeysNeedBothControlAndAlt) {
    EXPECT_EQ(ov::sdl::DriverKeyOf(SDLK_m, KMOD_LCTRL | KMOD_LALT), DriverKey::NextMode);
    EXPECT_EQ(ov::sdl::DriverKeyOf(SDLK_s, KMOD_RCTRL | KMOD_RALT | KMOD_SHIFT), DriverKey::SwapEyes);
    EXPECT_EQ(ov::sdl::DriverKeyOf(SDLK_r, KMOD_LCTRL | KMOD_RALT), DriverKey::SwitchResolution);
    EXPECT_EQ(ov::sdl::DriverKeyOf(SDLK_r, KMOD_LCTRL), DriverKey::None);
    EXPECT_EQ(ov::sdl::DriverKeyOf(SDLK_m, KMOD_LCTRL), DriverKey::None);
    EXPECT_EQ(ov::sdl::DriverKeyOf(SDLK_s, KMOD_LALT), DriverKey::None);
    EXPECT_EQ(ov::sdl::DriverKeyOf(SDLK_n, KMOD_LCTRL | KMOD_LALT), DriverKey::None);
}

TEST(DriverKeys, NextModeVisitsEveryShowableModeAndSkipsTheRest) {
    for (bool quad : {false, true}) {
        std::set<Mode> seen;
        Mode mode = Mode::Anaglyph;
        // 40 steps go round a cycle of 15 or 16 modes at least twice, so a mode that is missing
        // from the set was skipped and not merely still to come.
        for (int i = 0; i < 40; ++i) {
            mode = ov::sdl::NextShowableMode(mode, quad, 1920, 1080);
            seen.insert(mode);
        }
        EXPECT_EQ(seen.count(Mode::None), 0u);
        EXPECT_EQ(seen.count(Mode::QuadBuffer), quad ? 1u : 0u);
        EXPECT_EQ(seen.count(Mode::FramePacking), 0u);
        EXPECT_EQ(seen.size(), quad ? 16u : 15u);
    }
    // From `none` the next mode is one that shows something.
    EXPECT_NE(ov::sdl::NextShowableMode(Mode::None, false, 1920, 1080), Mode::None);
    // Frame packing on its own screens.
    EXPECT_EQ(ov::sdl::NextShowableMode(Mode::FrameSequential, false, 1280, 1470), Mode::FramePacking);
}

// The layer makes each change and names it on screen. A mode key first
// names the mode in use, and steps while that name is in sight.
TEST(DriverKeys, ChangeTheSettingsAndNameTheChange) {
    setenv("OCULVIEW_STEREO", "checkerboard", 1);
    unsetenv("OCULVIEW_SWAP_EYES");
    ov::stereo::ReloadSettings();
    ov::sdl::DriverKeys keys;
    const uint64_t shown = ov::sdl::DriverKeys::kNameShownMs;
    // The steps build on one another and their times are exact. The second press comes 1 ms before
    // the first name expires and renews it, so the third, shown - 1 ms later, still steps. The
    // fifth comes exactly `shown` after the fourth, and by then the name counts as gone. Swapping
    // the eyes acts on the first press, without naming the state first.
    const struct {
        DriverKey key;
        uint64_t at;
        Mode mode;
        bool swapped;
        const char* label;
    } steps[] = {
        {DriverKey::NextMode, 10000, Mode::Checkerboard, false, "checkerboard"},  // where it stands
        {DriverKey::NextMode, 10000 + shown - 1, Mode::FrameSequential, false, "frame-sequential"},
        // frame-packing is passed over on this screen, quad-buffer without a
        // stereo visual.
        {DriverKey::NextMode, 10000 + 2 * shown - 2, Mode::AnaglyphGreenMagenta, false, "anaglyph-green-magenta"},
        {DriverKey::PreviousMode, 10000 + 2 * shown, Mode::FrameSequential, false, "frame-sequential"},
        // Once the name is gone, the next press names the mode again.
        {DriverKey::PreviousMode, 10000 + 3 * shown, Mode::FrameSequential, false, "frame-sequential"},
        {DriverKey::PreviousMode, 10000 + 3 * shown + 5, Mode::Checkerboard, false, "checkerboard"},
        // Another key's name in between: the mode is named first again.
        {DriverKey::SwapEyes, 10000 + 3 * shown + 10, Mode::Checkerboard, true, "eyes swapped"},
        {DriverKey::NextMode, 10000 + 3 * shown + 20, Mode::Checkerboard, true, "checkerboard"},
        {DriverKey::SwapEyes, 10000 + 3 * shown + 30, Mode::Checkerboard, false, "eyes not swapped"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at);
        keys.press(step.key, step.at, false, 1920, 1080);
        EXPECT_EQ(ov::stereo::CurrentMode(), step.mode);
        EXPECT_EQ(ov::stereo::EyesSwapped(), step.swapped);
        EXPECT_EQ(ov::user::BuildFrame()->label, step.label);
    }
    // The label and the settings would otherwise carry over into the tests that run after this
    // one.
    ov::user::ResetScreenFrameForTesting();
    unsetenv("OCULVIEW_STEREO");
    ov::stereo::ReloadSettings();
}

TEST(DriverKeys, PreviousModeUndoesNextModeEverywhere) {
    for (bool quad : {false, true}) {
        Mode mode = Mode::Anaglyph;
        // 20 steps are more than the 16 modes there can be, so the wrap from the last mode to the
        // first is undone as well.
        for (int i = 0; i < 20; ++i) {
            const Mode next = ov::sdl::StepShowableMode(mode, +1, quad, 1920, 1080);
            EXPECT_EQ(ov::sdl::StepShowableMode(next, -1, quad, 1920, 1080), mode) << ov::stereo::ModeName(next);
            mode = next;
        }
    }
    // Shift turns the mode key round, whereas the eye swap above ignores it.
    EXPECT_EQ(ov::sdl::DriverKeyOf(SDLK_m, KMOD_LCTRL | KMOD_LALT | KMOD_LSHIFT), DriverKey::PreviousMode);
}

TEST(DriverKeys, SwitchTheOutputResolutionBothWays) {
    unsetenv("OCULVIEW_RESOLUTION");
    ov::stereo::ReloadResolution();
    ASSERT_EQ(ov::stereo::CurrentResolution(), ov::stereo::Resolution::Native);
    ov::sdl::DriverKeys keys;
    keys.press(DriverKey::SwitchResolution, 0, false, 1920, 1080);
    EXPECT_EQ(ov::stereo::CurrentResolution(), ov::stereo::Resolution::Mode);
    EXPECT_EQ(ov::user::BuildFrame()->label, "resolution of the display mode");
    // One millisecond after the first press, while its label is still fresh: the resolution
    // switches at each press, with no naming press before it as for the mode.
    keys.press(DriverKey::SwitchResolution, 1, false, 1920, 1080);
    EXPECT_EQ(ov::stereo::CurrentResolution(), ov::stereo::Resolution::Native);
    EXPECT_EQ(ov::user::BuildFrame()->label, "native resolution");
    ov::user::ResetScreenFrameForTesting();
    // The setting's name in any case.
    setenv("OCULVIEW_RESOLUTION", "MODE", 1);
    ov::stereo::ReloadResolution();
    EXPECT_EQ(ov::stereo::CurrentResolution(), ov::stereo::Resolution::Mode);
    unsetenv("OCULVIEW_RESOLUTION");
    ov::stereo::ReloadResolution();
}

}  // namespace

#include "platform/device/sdl/beep_tone.h"

namespace {

TEST(BeepTone, IsShortAndStartsAndEndsInSilence) {
    const std::vector<Sint16> tone = ov::sdl::MakeTone(44100, 880, 120);
    // 44100 * 120 / 1000 = 5292 samples.
    ASSERT_EQ(tone.size(), 44100u * 120 / 1000);
    EXPECT_EQ(tone.front(), 0);
    EXPECT_LT(std::abs(tone.back()), 200);
    int loudest = 0;
    // As an int the lowest sample, -32768, has the magnitude 32768 and would fail the upper bound
    // below.
    for (Sint16 s : tone) loudest = std::max(loudest, std::abs(int(s)));
    EXPECT_GT(loudest, 4000);   // audible
    EXPECT_LT(loudest, 32767);  // never clipped
}

}  // namespace
