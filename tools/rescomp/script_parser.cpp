// The resource script subset: DIALOG and DIALOGEX with their controls,
// BITMAP, ICON, VERSIONINFO and LANGUAGE.
#include <algorithm>
#include <cctype>

#include "byte_writer.h"
#include "dialog_writer.h"
#include "image_files.h"
#include "lexer.h"
#include "symbols.h"
#include "version_writer.h"

namespace rescomp {

namespace {

// Style bits that the parser itself adds to dialogs and controls. They repeat values that scripts
// can also write by name through the built-in symbol table, so the two must stay equal.
constexpr uint32_t kWsPopup = 0x80000000, kWsChild = 0x40000000, kWsVisible = 0x10000000;
constexpr uint32_t kWsCaption = 0x00C00000, kWsBorder = 0x00800000, kWsSysMenu = 0x00080000;
constexpr uint32_t kWsGroup = 0x00020000, kWsTabStop = 0x00010000;
constexpr uint32_t kDsSetFont = 0x40;
// The predefined window class codes of the dialog template format. A control of one of these
// classes stores its code as an ordinal instead of a class name.
constexpr uint16_t kAtomButton = 0x80, kAtomEdit = 0x81, kAtomStatic = 0x82, kAtomListBox = 0x83, kAtomScrollBar = 0x84,
                   kAtomComboBox = 0x85;
// Used until the script's first LANGUAGE statement. It is packed as Language() packs it:
// sublanguage 1 and primary language 9 give 1 << 10 | 9 = 0x0409.
constexpr uint16_t kDefaultLanguage = 0x0409;

// The cast to unsigned char matters: std::toupper is undefined for negative values, which bytes of
// UTF-8 text give where char is signed. Works byte by byte, so in the default C locale only ASCII
// letters change.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A recursive-descent parser that walks the token list once. Methods that can fail return false
// after Fail() has filled the diagnostic, and callers pass that false straight up, so the first
// error is the one reported. The token list does not change after construction, which is why
// methods can hold references to tokens while they read on.
class Parser {
public:
    Parser(std::vector<Token> tokens, Preprocessor& pre, std::vector<Resource>* out, Diagnostic* error)
        : tokens_(std::move(tokens)), pre_(pre), out_(out), error_(error) {
        // The sentinel keeps tokens_ from being empty, so the size() - 1 in Peek() and Next()
        // cannot wrap around. It borrows the last real token's file and line so that an error at
        // the end of the script still points somewhere useful.
        Token end;
        end.kind = TokenKind::End;
        end.text = "end of file";
        if (!tokens_.empty()) {
            end.file = tokens_.back().file;
            end.line = tokens_.back().line;
        }
        tokens_.push_back(end);
    }

    // LANGUAGE is tested before a resource name is read, so an unquoted LANGUAGE at this level
    // starts a statement. It changes language_ for the resources that follow and leaves earlier
    // ones alone.
    bool Run() {
        while (Peek().kind != TokenKind::End) {
            if (IsWord("LANGUAGE")) {
                Next();
                if (!Language(&language_)) return false;
                continue;
            }
            if (!ResourceStatement()) return false;
        }
        return true;
    }

private:
    // ---- tokens ---------------------------------------------------------
    const Token& Peek(size_t ahead = 0) const { return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)]; }
    // Returns the token being consumed, not the one after it. At the sentinel the position stays
    // put, so further calls keep returning End and cannot run off the list.
    const Token& Next() {
        const Token& t = Peek();
        if (pos_ < tokens_.size() - 1) ++pos_;
        return t;
    }
    // Ignores the script's letter case, but `word` itself must be given in upper case. A quoted
    // "BEGIN" does not match, because strings have another token kind.
    bool IsWord(const char* word, size_t ahead = 0) const {
        const Token& t = Peek(ahead);
        return t.kind == TokenKind::Identifier && Upper(t.text) == word;
    }
    bool IsPunct(char c) const { return Peek().kind == TokenKind::Punct && Peek().text[0] == c; }
    // Returns false in every case, so a caller can report and leave in one statement. A token
    // without a file gives an empty file name.
    bool Fail(const Token& at, const std::string& message) {
        error_->file = at.file ? *at.file : std::string();
        error_->line = at.line;
        error_->token = at.text;
        error_->message = message;
        return false;
    }
    bool Expect(char c) {
        if (!IsPunct(c)) return Fail(Peek(), std::string("expected '") + c + "'");
        Next();
        return true;
    }
    bool SkipComma() {
        if (IsPunct(',')) Next();
        return true;
    }
    bool Begin() {
        if (IsWord("BEGIN") || IsPunct('{')) {
            Next();
            return true;
        }
        return Fail(Peek(), "expected BEGIN");
    }
    bool AtEnd() const { return IsWord("END") || IsPunct('}'); }

    // ---- expressions ----------------------------------------------------
    bool Primary(uint32_t* v) {
        // The tightest level of the expression grammar: a number, a symbol, a parenthesised
        // expression, or a sign or complement applied to another primary. Arithmetic is unsigned
        // 32-bit and wraps; range checks are left to callers such as Short() and Word().
        const Token& t = Peek();
        if (t.kind == TokenKind::Number) {
            *v = Next().number;
            return true;
        }
        if (t.kind == TokenKind::Identifier) {
            // The lookup is case-sensitive: WS_CHILD is found, ws_child ends in "undefined
            // symbol".
            if (LookUpBuiltInSymbol(t.text, v)) {
                Next();
                return true;
            }
            return Fail(t, "undefined symbol");
        }
        // Going back to Expression() lets '|' appear inside parentheses even where the caller
        // reads only a Sum().
        if (IsPunct('(')) {
            Next();
            if (!Expression(v)) return false;
            return Expect(')');
        }
        if (IsPunct('-')) {
            // Binds to the next primary only, so -2 * 3 is (-2) * 3. Negation is modulo 2^32: -1
            // becomes 0xFFFFFFFF, which the 16-bit readers later recognise as a small negative
            // number.
            Next();
            if (!Primary(v)) return false;
            *v = 0u - *v;
            return true;
        }
        if (IsPunct('~')) {
            Next();
            if (!Primary(v)) return false;
            *v = ~*v;
            return true;
        }
        return Fail(t, "expected a number");
    }
    bool Product(uint32_t* v) {
        if (!Primary(v)) return false;
        while (IsPunct('*') || IsPunct('/')) {
            const Token& op = Next();
            uint32_t r;
            if (!Primary(&r)) return false;
            if (op.text == "*") {
                *v *= r;
            } else {
                // Tested before the division, since dividing by zero is undefined. The error names
                // the operator's token, not the divisor.
                if (r == 0) return Fail(op, "division by zero");
                *v /= r;
            }
        }
        return true;
    }
    // '+', '-' and '&' share one level and group from the left, unlike in C: 4 & 6 + 1 is (4 & 6)
    // + 1 = 5, where C would give 4 & 7 = 4.
    bool Sum(uint32_t* v) {
        if (!Product(v)) return false;
        while (IsPunct('+') || IsPunct('-') || IsPunct('&')) {
            char op = Next().text[0];
            uint32_t r;
            if (!Product(&r)) return false;
            *v = op == '+' ? *v + r : op == '-' ? *v - r : *v & r;
        }
        return true;
    }
    // '|' binds loosest, so 1 | 2 + 4 is 1 | 6 = 7.
    bool Expression(uint32_t* v) {
        if (!Sum(v)) return false;
        while (IsPunct('|')) {
            Next();
            uint32_t r;
            if (!Sum(&r)) return false;
            *v |= r;
        }
        return true;
    }
    // Styles: terms joined by '|'; "NOT x" takes x's bits away from what the
    // statement would otherwise set.
    bool Style(uint32_t initial, uint32_t* v) {
        *v = initial;
        // Each term is read with Sum(), not Expression(), so that '|' comes back to this loop and
        // NOT can stand before any term. Terms apply from left to right: starting from 0x50010000,
        // "0x2 | NOT WS_TABSTOP" sets bit 1, then clears 0x00010000, giving 0x50000002. Setting a
        // bit again after its NOT brings it back.
        for (;;) {
            bool negate = false;
            if (IsWord("NOT")) {
                Next();
                negate = true;
            }
            uint32_t term;
            if (!Sum(&term)) return false;
            if (negate)
                *v &= ~term;
            else
                *v |= term;
            if (!IsPunct('|')) return true;
            Next();
        }
    }
    // Reads a signed coordinate or size. The wrapped 32-bit result is viewed as signed, so -5,
    // held as 0xFFFFFFFB, passes. 40000 is refused, and so is 0xFFFF, which counts as 65535 here
    // and not as -1.
    bool Short(int16_t* v) {
        const Token& at = Peek();
        uint32_t u;
        if (!Expression(&u)) return false;
        int32_t s = static_cast<int32_t>(u);
        if (s < -32768 || s > 32767) return Fail(at, "value does not fit 16 bits");
        *v = static_cast<int16_t>(s);
        return true;
    }
    // Accepts 0 to 65535 and also -32768 to -1, which are stored as their low 16 bits: -1 becomes
    // 0xFFFF. -40000 is refused. The first token is remembered so that the error points at the
    // start of the expression.
    bool Word(uint16_t* v) {
        const Token& at = Peek();
        uint32_t u;
        if (!Expression(&u)) return false;
        int32_t s = static_cast<int32_t>(u);
        if (u > 0xFFFF && !(s < 0 && s >= -32768)) return Fail(at, "value does not fit 16 bits");
        *v = static_cast<uint16_t>(u);
        return true;
    }
    bool Language(uint16_t* language) {
        uint16_t primary = 0, sub = 0;
        if (!Word(&primary) || !Expect(',') || !Word(&sub)) return false;
        // A language id holds the primary language in its low 10 bits and the sublanguage in the
        // upper 6. Larger parts would spill into each other. LANG_GERMAN (7) with
        // SUBLANG_GERMAN_AUSTRIAN (3) gives 3 << 10 | 7 = 0x0C07.
        if (primary > 0x3FF || sub > 0x3F) return Fail(Peek(), "language out of range");
        *language = static_cast<uint16_t>(sub << 10 | primary);
        return true;
    }
    bool Text(std::string* text) {
        if (Peek().kind != TokenKind::String) return Fail(Peek(), "expected a string");
        *text = Next().value;
        return true;
    }

    // ---- resources ------------------------------------------------------
    bool ResourceName(Key* key) {
        // A numeric name must be a single number token, not an expression. Bare and quoted names
        // are both upper-cased, so logo and "Logo" give the same key and clash as duplicates. An
        // identifier is taken as a name here and is not looked up as a symbol.
        const Token& t = Peek();
        if (t.kind == TokenKind::Number) {
            if (t.number > 0xFFFF) return Fail(t, "resource id does not fit 16 bits");
            *key = Key::Id(static_cast<uint16_t>(Next().number));
            return true;
        }
        if (t.kind == TokenKind::Identifier || t.kind == TokenKind::String) {
            std::string name = t.kind == TokenKind::String ? t.value : t.text;
            if (name.empty()) return Fail(t, "empty resource name");
            Next();
            *key = Key::Name(Utf8ToUtf16(Upper(name)));
            return true;
        }
        return Fail(t, "expected a resource name");
    }
    // These words are accepted and have no effect on the result. The outer loop repeats because
    // one pass tries the options in table order: for "FIXED PRELOAD" the first pass takes FIXED,
    // and PRELOAD, which stands earlier in the table, needs a second pass. It ends when a whole
    // pass matches nothing.
    void SkipMemoryOptions() {
        static const char* const options[] = {"PRELOAD", "LOADONCALL",  "MOVEABLE", "FIXED",    "PURE",
                                              "IMPURE",  "DISCARDABLE", "SHARED",   "NONSHARED"};
        for (bool again = true; again;) {
            again = false;
            for (const char* o : options)
                if (IsWord(o)) {
                    Next();
                    again = true;
                }
        }
    }
    // Type, name and language together must be unique, so the same dialog may appear once per
    // language. `at` is the token blamed for a duplicate. Resources are kept in the order they are
    // added.
    bool Add(const Token& at, Key type, Key name, uint16_t language, std::vector<uint8_t> data) {
        for (const Resource& r : *out_)
            if (r.type == type && r.name == name && r.language == language) return Fail(at, "duplicate resource");
        out_->push_back(Resource{std::move(type), std::move(name), language, std::move(data)});
        return true;
    }
    // Expects a token the caller has already consumed. The script file holding that token is
    // passed along so that the search can start in its folder. An empty result from FindFile means
    // nothing was found.
    bool FileContents(const Token& at, std::string* contents) {
        if (at.kind != TokenKind::String) return Fail(at, "expected a file name");
        std::string found = pre_.FindFile(at.value, at.file ? *at.file : std::string(), contents);
        if (found.empty()) return Fail(at, "cannot open file");
        return true;
    }

    // Reads the name first, then chooses by the type keyword. The name's token is kept because
    // errors that concern the whole resource, such as a duplicate, are reported there.
    bool ResourceStatement() {
        const Token& nameToken = Peek();
        Key name;
        if (!ResourceName(&name)) return false;
        const Token& typeToken = Peek();
        std::string type = typeToken.kind == TokenKind::Identifier ? Upper(typeToken.text) : std::string();
        if (type == "DIALOG" || type == "DIALOGEX") {
            Next();
            return DialogStatement(nameToken, name, type == "DIALOGEX");
        }
        if (type == "BITMAP" || type == "ICON") {
            Next();
            SkipMemoryOptions();
            // If the script ends here, Next() returns the sentinel without moving, and
            // FileContents() rejects it because it is not a string.
            const Token& fileToken = Next();
            std::string contents, why;
            if (!FileContents(fileToken, &contents)) return false;
            if (type == "BITMAP") {
                std::vector<uint8_t> data;
                if (!BitmapResource(contents, &data, &why)) return Fail(fileToken, why);
                return Add(nameToken, Key::Id(kTypeBitmap), name, language_, std::move(data));
            }
            IconResources icon;
            // One ICON statement becomes several resources: one per image and a group under the
            // script's own name. The first image id is passed in before the loop advances it, and
            // the loop must number the images from that same start. If the first file has 3 images
            // they get ids 1 to 3, and the next file starts at 4. Images and groups have different
            // types, so their ids cannot clash.
            if (!IconResourcesFromFile(contents, nextIconId_, &icon, &why)) return Fail(fileToken, why);
            for (auto& image : icon.images)
                if (!Add(fileToken, Key::Id(kTypeIcon), Key::Id(nextIconId_++), language_, std::move(image)))
                    return false;
            return Add(nameToken, Key::Id(kTypeGroupIcon), name, language_, std::move(icon.group));
        }
        if (type == "VERSIONINFO") {
            Next();
            return VersionStatement(nameToken, name);
        }
        if (typeToken.kind == TokenKind::End) return Fail(typeToken, "expected a resource type");
        return Fail(typeToken, "unknown resource type");
    }

    // ---- dialogs --------------------------------------------------------
    bool DialogStatement(const Token& at, const Key& name, bool extended) {
        // Collects the whole dialog before writing, because the final style depends on statements
        // that may come in any order and the controls follow them.
        Dialog d;
        d.extended = extended;
        SkipMemoryOptions();
        if (!Short(&d.x) || !Expect(',') || !Short(&d.y) || !Expect(',') || !Short(&d.cx) || !Expect(',') ||
            !Short(&d.cy))
            return false;
        // In a plain DIALOG a fifth value is not consumed, so its comma reaches the loop below and
        // fails with "expected BEGIN".
        if (extended && IsPunct(',')) {
            Next();
            if (!Expression(&d.helpId)) return false;
        }
        // A LANGUAGE statement inside the dialog changes only this copy, so later resources keep
        // the script's current language.
        uint16_t language = language_;
        bool styleGiven = false, captionGiven = false;
        uint32_t style = 0;
        while (!IsWord("BEGIN") && !IsPunct('{')) {
            const Token& s = Peek();
            std::string word = s.kind == TokenKind::Identifier ? Upper(s.text) : std::string();
            if (word.empty() || s.kind == TokenKind::End) return Fail(s, "expected BEGIN");
            Next();
            if (word == "STYLE") {
                // Starts from 0, so STYLE replaces the default style instead of adding to it, and
                // a second STYLE replaces the first.
                if (!Style(0, &style)) return false;
                styleGiven = true;
            } else if (word == "EXSTYLE") {
                if (!Style(0, &d.exStyle)) return false;
            } else if (word == "CAPTION") {
                std::string caption;
                if (!Text(&caption)) return false;
                d.caption = Utf8ToUtf16(caption);
                captionGiven = true;
            } else if (word == "FONT") {
                std::string face;
                if (!Word(&d.pointSize) || !Expect(',') || !Text(&face)) return false;
                d.fontFace = Utf8ToUtf16(face);
                d.hasFont = true;
                // Weight, italic and charset are optional from the right: each can be given only
                // after the one before it. They are read before the DIALOGEX check, and the error
                // then points at the FONT keyword.
                if (IsPunct(',')) {
                    Next();
                    uint16_t italic = 0, charset = 1;
                    if (!Word(&d.weight)) return false;
                    if (IsPunct(',')) {
                        Next();
                        if (!Word(&italic)) return false;
                        if (IsPunct(',')) {
                            Next();
                            if (!Word(&charset)) return false;
                        }
                    }
                    if (!extended) return Fail(s, "font weight, italic and charset need DIALOGEX");
                    d.italic = static_cast<uint8_t>(italic != 0);
                    d.charset = static_cast<uint8_t>(charset);
                }
            } else if (word == "MENU" || word == "CLASS") {
                NameOrOrdinal* target = word == "MENU" ? &d.menu : &d.windowClass;
                const Token& v = Peek();
                // Only a number token in first place makes an ordinal. An identifier is taken as a
                // name, upper-cased as resource names are, so a menu name agrees with the key form
                // used for resources.
                if (v.kind == TokenKind::Number) {
                    target->kind = NameOrOrdinal::Ordinal;
                    if (!Word(&target->ordinal)) return false;
                } else if (v.kind == TokenKind::String || v.kind == TokenKind::Identifier) {
                    target->kind = NameOrOrdinal::Text;
                    target->text = Utf8ToUtf16(Upper(v.kind == TokenKind::String ? v.value : v.text));
                    Next();
                } else {
                    return Fail(v, "expected a name");
                }
            } else if (word == "LANGUAGE") {
                if (!Language(&language)) return false;
            } else if (word == "CHARACTERISTICS" || word == "VERSION") {
                // Parsed to check the syntax and step over the value, which is then dropped.
                uint32_t ignored;
                if (!Expression(&ignored)) return false;
            } else {
                return Fail(s, "unknown dialog statement");
            }
        }
        // Settled after the loop so that the order of STYLE, CAPTION and FONT does not matter.
        // With no STYLE the base is 0x80880000; a caption makes it 0x80C80000 and a font
        // 0x80C80040. The font bit must agree with hasFont, since readers of a dialog template
        // expect font data only when it is set.
        d.style = styleGiven ? style : kWsPopup | kWsBorder | kWsSysMenu;
        if (captionGiven) d.style |= kWsCaption;
        if (d.hasFont) d.style |= kDsSetFont;
        Next();  // BEGIN
        while (!AtEnd()) {
            // AtEnd() is false for the sentinel, so a missing END is caught here with its own
            // message instead of as an unknown control.
            if (Peek().kind == TokenKind::End) return Fail(Peek(), "expected END");
            DialogControl c;
            if (!Control(extended, &c)) return false;
            d.controls.push_back(std::move(c));
            // The template header stores the number of controls in 16 bits.
            if (d.controls.size() > 0xFFFF) return Fail(Peek(), "too many controls");
        }
        Next();  // END
        return Add(at, Key::Id(kTypeDialog), name, language, WriteDialog(d));
    }

    // A string becomes the control's text. Anything else must be a 16-bit expression and is stored
    // as an ordinal, the form that lets a static control refer to an icon by id.
    bool ControlText(NameOrOrdinal* text) {
        const Token& t = Peek();
        if (t.kind == TokenKind::String) {
            text->kind = NameOrOrdinal::Text;
            text->text = Utf8ToUtf16(Next().value);
            return true;
        }
        text->kind = NameOrOrdinal::Ordinal;
        return Word(&text->ordinal);
    }

    bool ControlClass(NameOrOrdinal* cls) {
        const Token& t = Peek();
        std::string name;
        if (t.kind == TokenKind::String)
            name = t.value;
        else if (t.kind == TokenKind::Identifier)
            name = t.text;
        // A token that is neither a string nor an identifier is read as a numeric class ordinal.
        if (name.empty()) {
            cls->kind = NameOrOrdinal::Ordinal;
            return Word(&cls->ordinal);
        }
        Next();
        static const std::pair<const char*, uint16_t> atoms[] = {
            {"BUTTON", kAtomButton},   {"EDIT", kAtomEdit},           {"STATIC", kAtomStatic},
            {"LISTBOX", kAtomListBox}, {"SCROLLBAR", kAtomScrollBar}, {"COMBOBOX", kAtomComboBox}};
        // The six predefined classes match in any letter case, quoted or not, and are stored as
        // their codes. Any other class keeps its spelling as written.
        for (const auto& [atomName, atom] : atoms)
            if (Upper(name) == atomName) {
                cls->kind = NameOrOrdinal::Ordinal;
                cls->ordinal = atom;
                return true;
            }
        cls->kind = NameOrOrdinal::Text;
        cls->text = Utf8ToUtf16(name);
        return true;
    }

    // Ids are 16 bits in a DIALOG and 32 bits in a DIALOGEX; -1 ("none")
    // fits both.
    bool ControlId(bool extended, uint32_t* id) {
        const Token& at = Peek();
        // The value keeps all 32 bits in both forms. 70000 passes in a DIALOGEX and fails in a
        // DIALOG, while IDC_STATIC, 0xFFFFFFFF, passes in both because it reads as -1.
        if (!Expression(id)) return false;
        int32_t s = static_cast<int32_t>(*id);
        if (!extended && *id > 0xFFFF && !(s < 0 && s >= -32768)) return Fail(at, "control id does not fit 16 bits");
        return true;
    }

    // All four values and the commas between them are required. The && chain also fixes the
    // reading order, so its parts cannot be rearranged.
    bool Rectangle(DialogControl* c) {
        return Short(&c->x) && Expect(',') && Short(&c->y) && Expect(',') && Short(&c->cx) && Expect(',') &&
               Short(&c->cy);
    }

    // Optional ", style [, exstyle [, help id]]" after a control's rectangle.
    bool Tail(bool extended, uint32_t defaultStyle, DialogControl* c, bool styleAllowed) {
        // Stands when no style is written. A written style modifies this default: a PUSHBUTTON
        // with "NOT WS_TABSTOP" goes from 0x50010000 to 0x50000000. CONTROL has already read its
        // style before the rectangle, so it passes styleAllowed as false and the first comma here
        // leads to the extended style.
        c->style = defaultStyle;
        if (styleAllowed && IsPunct(',')) {
            Next();
            if (!Style(defaultStyle, &c->style)) return false;
        }
        if (IsPunct(',')) {
            Next();
            if (!Style(0, &c->exStyle)) return false;
        }
        if (extended && IsPunct(',')) {
            Next();
            if (!Expression(&c->helpId)) return false;
        }
        return true;
    }

    bool Control(bool extended, DialogControl* c) {
        const Token& kind = Peek();
        std::string word = kind.kind == TokenKind::Identifier ? Upper(kind.text) : std::string();
        struct Standard {
            const char* name;
            uint16_t atom;
            uint32_t style;
        };
        // Each keyword stands for a class and a default style. The low bits are the class's own
        // style values: 0x1 equals BS_DEFPUSHBUTTON for a button but SS_CENTER for a static, and
        // 0x7 is BS_GROUPBOX. DEFPUSHBUTTON thus starts from 0x50010001.
        static const Standard standards[] = {
            {"DEFPUSHBUTTON", kAtomButton, kWsChild | kWsVisible | kWsTabStop | 0x1},
            {"PUSHBUTTON", kAtomButton, kWsChild | kWsVisible | kWsTabStop},
            {"LTEXT", kAtomStatic, kWsChild | kWsVisible | kWsGroup | 0x0},
            {"CTEXT", kAtomStatic, kWsChild | kWsVisible | kWsGroup | 0x1},
            {"RTEXT", kAtomStatic, kWsChild | kWsVisible | kWsGroup | 0x2},
            {"GROUPBOX", kAtomButton, kWsChild | kWsVisible | 0x7},
        };
        for (const Standard& s : standards) {
            if (word != s.name) continue;
            Next();
            c->windowClass.kind = NameOrOrdinal::Ordinal;
            c->windowClass.ordinal = s.atom;
            return ControlText(&c->text) && Expect(',') && ControlId(extended, &c->id) && Expect(',') && Rectangle(c) &&
                   Tail(extended, s.style, c, true);
        }
        // Kept apart from the table because an edit control has no text field: its id follows the
        // keyword directly.
        if (word == "EDITTEXT") {
            Next();
            c->windowClass.kind = NameOrOrdinal::Ordinal;
            c->windowClass.ordinal = kAtomEdit;
            return ControlId(extended, &c->id) && Expect(',') && Rectangle(c) &&
                   Tail(extended, kWsChild | kWsVisible | kWsTabStop | kWsBorder, c, true);
        }
        // The general form names its class and style itself, in the order text, id, class, style,
        // rectangle. The style still starts from child and visible, so hiding the control takes
        // NOT WS_VISIBLE.
        if (word == "CONTROL") {
            Next();
            uint32_t style;
            if (!ControlText(&c->text) || !Expect(',') || !ControlId(extended, &c->id) || !Expect(',') ||
                !ControlClass(&c->windowClass) || !Expect(',') || !Style(kWsChild | kWsVisible, &style) ||
                !Expect(',') || !Rectangle(c) || !Tail(extended, style, c, false))
                return false;
            return true;
        }
        return Fail(kind, "unknown control");
    }

    // ---- version information --------------------------------------------
    bool VersionNumbers(uint32_t* ms, uint32_t* ls) {
        // Parts left out stay zero. "1,2,3,4" gives 0x00010002 and 0x00030004, while "1,2" gives
        // 0x00010002 and 0. A fifth part is not consumed, so its comma makes VersionStatement()
        // fail.
        uint16_t part[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            if (i > 0) {
                if (!IsPunct(',')) break;
                Next();
            }
            if (!Word(&part[i])) return false;
        }
        *ms = static_cast<uint32_t>(part[0]) << 16 | part[1];
        *ls = static_cast<uint32_t>(part[2]) << 16 | part[3];
        return true;
    }

    bool VersionStatement(const Token& at, const Key& name) {
        VersionInfo info;
        SkipMemoryOptions();
        // The fixed fields may come in any order, and a repeated one overwrites the earlier value.
        // The end of the script also leaves `word` empty, so a missing BEGIN cannot loop forever.
        while (!IsWord("BEGIN") && !IsPunct('{')) {
            const Token& s = Peek();
            std::string word = s.kind == TokenKind::Identifier ? Upper(s.text) : std::string();
            if (word.empty()) return Fail(s, "expected BEGIN");
            Next();
            bool ok;
            if (word == "FILEVERSION")
                ok = VersionNumbers(&info.fileVersionMs, &info.fileVersionLs);
            else if (word == "PRODUCTVERSION")
                ok = VersionNumbers(&info.productVersionMs, &info.productVersionLs);
            else if (word == "FILEFLAGSMASK")
                ok = Expression(&info.fileFlagsMask);
            else if (word == "FILEFLAGS")
                ok = Expression(&info.fileFlags);
            else if (word == "FILEOS")
                ok = Expression(&info.fileOs);
            else if (word == "FILETYPE")
                ok = Expression(&info.fileType);
            else if (word == "FILESUBTYPE")
                ok = Expression(&info.fileSubtype);
            else
                return Fail(s, "unknown version statement");
            if (!ok) return false;
        }
        // BEGIN is still unread at this point: VersionBlockBody() consumes it, and the matching
        // END too.
        if (!VersionBlockBody(&info.children, 0)) return false;
        std::vector<uint8_t> data;
        if (!WriteVersionInfo(info, &data)) return Fail(at, "version information too large");
        return Add(at, Key::Id(kTypeVersion), name, language_, std::move(data));
    }

    bool VersionBlockBody(std::vector<VersionNode>* children, int depth) {
        // Limits the recursion, so that deeply nested input cannot exhaust the stack. The
        // outermost body is depth 0, so blocks can nest 16 deep and a 17th fails.
        if (depth > 16) return Fail(Peek(), "blocks nested too deeply");
        if (!Begin()) return false;
        while (!AtEnd()) {
            const Token& s = Peek();
            if (IsWord("BLOCK")) {
                Next();
                VersionNode block;
                std::string key;
                if (!Text(&key)) return false;
                block.key = Utf8ToUtf16(key);
                block.isText = true;
                if (!VersionBlockBody(&block.children, depth + 1)) return false;
                // Added only once its body is complete, so children stay in script order and a
                // block is moved together with its whole subtree.
                children->push_back(std::move(block));
            } else if (IsWord("VALUE")) {
                Next();
                VersionNode value;
                std::string key;
                if (!Text(&key)) return false;
                value.key = Utf8ToUtf16(key);
                if (!VersionValue(&value)) return false;
                children->push_back(std::move(value));
            } else {
                return Fail(s, s.kind == TokenKind::End ? "expected END" : "expected BLOCK or VALUE");
            }
        }
        Next();
        return true;
    }

    // A value: strings (text, counted in UTF-16 units with the terminator)
    // or numbers (binary: words, or double words with an L suffix).
    bool VersionValue(VersionNode* node) {
        ByteWriter w;
        bool any = false, text = false, binary = false;
        std::u16string joined;
        if (!Expect(',')) return false;
        for (;;) {
            const Token& v = Peek();
            if (v.kind == TokenKind::String) {
                // One value has one kind, because its length is counted differently for text and
                // for numbers.
                if (binary) return Fail(v, "text and numbers mixed in one value");
                // Pieces are joined with nothing between them, whether a comma or only blanks
                // separate them: "ab", "cd" becomes "abcd".
                joined += Utf8ToUtf16(Next().value);
                text = true;
            } else {
                if (text) return Fail(v, "text and numbers mixed in one value");
                // The item's first token alone decides the width: 1L + 2 is written as a double
                // word, 2 + 1L as a word.
                bool isLong = v.isLong;
                uint32_t n;
                if (!Sum(&n)) return false;
                if (isLong)
                    w.U32(n);
                else
                    w.U16(static_cast<uint16_t>(n));
                binary = true;
            }
            any = true;
            // Items are separated by commas or, as for adjacent strings, by
            // blanks alone.
            if (IsPunct(',')) {
                // A comma promises another item, so a trailing comma before END fails when END is
                // read as an expression.
                Next();
                continue;
            }
            if (Peek().kind != TokenKind::String && Peek().kind != TokenKind::Number) break;
        }
        if (!any) return Fail(Peek(), "expected a value");
        if (text) {
            ByteWriter s;
            s.Str(joined);
            node->isText = true;
            node->value = s.bytes();
            // Checked before the cast, which would otherwise wrap the length. Text counts UTF-16
            // units plus the terminator, so "1.0" has length 4.
            if (joined.size() + 1 > 0xFFFF) return Fail(Peek(), "value too long");
            node->valueLength = static_cast<uint16_t>(joined.size() + 1);
        } else {
            node->isText = false;
            node->value = w.bytes();
            // Numbers count bytes: the value 0x409, 1200 is two words and has length 4.
            if (node->value.size() > 0xFFFF) return Fail(Peek(), "value too long");
            node->valueLength = static_cast<uint16_t>(node->value.size());
        }
        return true;
    }

    std::vector<Token> tokens_;
    size_t pos_ = 0;
    // Used only to find and load the files that resources name. It is held by reference and must
    // outlive the parser.
    Preprocessor& pre_;
    std::vector<Resource>* out_;
    Diagnostic* error_;
    uint16_t language_ = kDefaultLanguage;
    // Shared by all ICON statements of the script, so that images from different files get
    // different ids.
    uint16_t nextIconId_ = 1;
};

}  // namespace

// Results are built in a local list and moved out only after the whole script has parsed. On
// failure *resources keeps its old contents; on success they are replaced, not extended. The
// preprocessor is declared before the parser, which keeps a reference to it.
bool ParseResourceScript(const std::string& text, const std::string& fileName, const ParseOptions& options,
                         std::vector<Resource>* resources, Diagnostic* error) {
    Preprocessor pre(options);
    std::vector<Token> tokens;
    if (!pre.Run(text, fileName, &tokens, error)) return false;
    std::vector<Resource> out;
    Parser parser(std::move(tokens), pre, &out, error);
    if (!parser.Run()) return false;
    *resources = std::move(out);
    return true;
}

}  // namespace rescomp
