/*
 * Turns script text into one flat list of tokens with the preprocessor's work already done. Run
 * starts ScanFile, which blanks out comments, sends lines beginning with # to Directive, and
 * passes the other live lines through Tokenize and then Emit, where macros are replaced. An
 * include makes Directive call ScanFile again, so nested files share the macros, the stack of open
 * conditionals and the output list, in reading order. Condition and ConditionParser evaluate #if
 * expressions. A failure fills the Diagnostic and ends the whole run through false returns.
 */
#include "lexer.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/resources/utf16.h"

namespace rescomp {

using ov::resources::AppendUtf8;

namespace {

// The script itself is at depth 0. The limit ends a header that keeps including itself with an
// error.
constexpr int kMaxIncludeDepth = 16;
// A name reached at this depth is not an error; it is passed on unreplaced.
constexpr int kMaxExpansionDepth = 32;

// The cast is needed because the character functions are undefined for negative values, which a
// plain char can hold.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The result is always false, so that callers can report and leave in one statement. A null file
// gives an empty file name.
bool Fail(Diagnostic* error, const std::shared_ptr<const std::string>& file, int line, const std::string& token,
          const std::string& message) {
    error->file = file ? *file : std::string();
    error->line = line;
    error->token = token;
    error->message = message;
    return false;
}

// Comments become blanks, line breaks stay, so that line numbers hold.
std::string StripComments(const std::string& text) {
    std::string out = text;
    size_t i = 0;
    bool inString = false;
    while (i < out.size()) {
        char c = out[i];
        if (inString) {
            // An escaped pair is skipped whole so that \" does not end the string. A backslash
            // before a line break is not, so the break is still seen.
            if (c == '\\' && i + 1 < out.size() && out[i + 1] != '\n') {
                i += 2;
                continue;
            }
            // A line break ends the string state too, which limits the effect of an unclosed quote
            // to its own line.
            if (c == '"' || c == '\n') inString = false;
            ++i;
        } else if (c == '"') {
            inString = true;
            ++i;
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
            while (i < out.size() && out[i] != '\n') out[i++] = ' ';
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            out[i++] = ' ';
            out[i++] = ' ';
            while (i < out.size() && !(out[i] == '*' && i + 1 < out.size() && out[i + 1] == '/')) {
                if (out[i] != '\n') out[i] = ' ';
                ++i;
            }
            for (int k = 0; k < 2 && i < out.size(); ++k) out[i++] = ' ';
        } else {
            ++i;
        }
    }
    return out;
}

// Gives "dir" for dir/test.rc, "/" for /test.rc and "." for a bare name, so a slash and a file
// name can be appended to any result.
std::string Dirname(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Carriage returns are stripped as well, so a directive in a file with CRLF line ends still shows
// its final backslash.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

}  // namespace

// The lead byte tells how many continuation bytes must follow. A bad lead byte, a bad continuation
// or a cut-off sequence yields one U+FFFD, and reading resumes at the very next byte, so valid
// text after the damage is kept.
std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t cp;
        size_t extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        bool ok = i + extra < text.size() + (extra ? 0 : 1);
        for (size_t k = 1; ok && k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) ok = false;
            cp = cp << 6 | (d & 0x3F);
        }
        if (!ok) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        i += extra + 1;
        if (cp >= 0x10000) {
            // Code points beyond 16 bits become a surrogate pair: U+1F600 leaves 0xF600, whose
            // upper bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// Appends to *out without clearing it and gives every token the same line number, so the text
// should be a single logical line. Tokens read before an error stay in the list.
bool Tokenize(const std::string& text, const std::shared_ptr<const std::string>& file, int line,
              std::vector<Token>* out, Diagnostic* error) {
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        Token t;
        t.file = file;
        t.line = line;
        size_t start = i;
        // This has to be tested before identifiers, or the L of L"text" would become a name of its
        // own. The prefix does not change the stored value.
        bool wide = (c == 'L' || c == 'l') && i + 1 < text.size() && text[i + 1] == '"';
        if (c == '"' || wide) {
            if (wide) ++i;
            ++i;
            t.kind = TokenKind::String;
            bool closed = false;
            while (i < text.size()) {
                char d = text[i];
                if (d == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        t.value.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                // A backslash that is the last character has nothing to escape. It is kept as it
                // is, and the string then fails as not closed.
                if (d == '\\' && i + 1 < text.size()) {
                    char e = text[i + 1];
                    i += 2;
                    switch (e) {
                    case 'n':
                        t.value.push_back('\n');
                        break;
                    case 't':
                        t.value.push_back('\t');
                        break;
                    case 'r':
                        t.value.push_back('\r');
                        break;
                    case 'a':
                        t.value.push_back('\a');
                        break;
                    case 'b':
                        t.value.push_back('\b');
                        break;
                    case 'f':
                        t.value.push_back('\f');
                        break;
                    case 'v':
                        t.value.push_back('\v');
                        break;
                    case '\\':
                        t.value.push_back('\\');
                        break;
                    case '"':
                        t.value.push_back('"');
                        break;
                    case '\'':
                        t.value.push_back('\'');
                        break;
                    case 'x':
                    case 'X': {
                        uint32_t v = 0;
                        int digits = 0;
                        // At most four digits are taken, and any hex digit counts: a string that
                        // needs \xdf followed by the letter e must be split in two.
                        while (i < text.size() && digits < 4 && std::isxdigit(static_cast<unsigned char>(text[i]))) {
                            char h = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i++])));
                            v = v * 16 + static_cast<uint32_t>(h <= '9' ? h - '0' : h - 'a' + 10);
                            ++digits;
                        }
                        if (digits == 0)
                            return Fail(error, file, line, text.substr(start, i - start), "bad \\x escape");
                        // The number is a code point and is stored as UTF-8, so \xdf becomes the
                        // two bytes C3 9F.
                        AppendUtf8(v, &t.value);
                        break;
                    }
                    default:
                        if (e >= '0' && e <= '7') {
                            // Octal escapes take up to three digits, the first of which is already
                            // in e: \101 gives 65, the letter A.
                            uint32_t v = static_cast<uint32_t>(e - '0');
                            for (int k = 0; k < 2 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++k)
                                v = v * 8 + static_cast<uint32_t>(text[i++] - '0');
                            AppendUtf8(v, &t.value);
                        } else {
                            return Fail(error, file, line, std::string("\\") + e, "unknown escape in string");
                        }
                    }
                    continue;
                }
                t.value.push_back(d);
                ++i;
            }
            // The text keeps the raw spelling with quotes and prefix, for messages; the decoded
            // content is in value.
            t.text = text.substr(start, i - start);
            if (!closed) return Fail(error, file, line, t.text, "string not closed on its line");
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            t.kind = TokenKind::Number;
            // Only the 0x prefix changes the base, so 010 reads as ten.
            int base = 10;
            if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
                base = 16;
                i += 2;
            }
            uint64_t v = 0;
            size_t digitsStart = i;
            while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) {
                char h = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
                int d = h <= '9' ? h - '0' : h - 'a' + 10;
                // Decimal numbers stop at the first letter; if that letter is not a suffix, the
                // check below rejects the token, as with 12ab.
                if (d >= base) break;
                v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
                // Checking after each digit keeps v within 32 bits before the next multiplication,
                // so the 64-bit arithmetic cannot overflow.
                if (v > 0xFFFFFFFFull)
                    return Fail(error, file, line, text.substr(start, i + 1 - start), "number too large");
                ++i;
            }
            if (i == digitsStart) return Fail(error, file, line, text.substr(start, i - start), "bad number");
            while (i < text.size() && (text[i] == 'L' || text[i] == 'l' || text[i] == 'U' || text[i] == 'u')) {
                // Only L leaves a trace in the token; U is accepted and dropped.
                if (text[i] == 'L' || text[i] == 'l') t.isLong = true;
                ++i;
            }
            if (i < text.size() && IsIdentChar(text[i]))
                return Fail(error, file, line, text.substr(start, i + 1 - start), "bad number");
            t.number = static_cast<uint32_t>(v);
            t.text = text.substr(start, i - start);
        } else if (IsIdentStart(c)) {
            t.kind = TokenKind::Identifier;
            while (i < text.size() && IsIdentChar(text[i])) ++i;
            t.text = text.substr(start, i - start);
        } else if (std::string(",|(){}+-~&*/!=<>").find(c) != std::string::npos) {
            // Operators are always single characters here; ConditionParser puts pairs such as &&
            // together again.
            t.kind = TokenKind::Punct;
            t.text = std::string(1, c);
            ++i;
        } else {
            return Fail(error, file, line, std::string(1, c), "unexpected character");
        }
        out->push_back(std::move(t));
    }
    return true;
}

struct Preprocessor::Source {
    std::shared_ptr<const std::string> file;
};

// Replaces a macro name by its body, and the names in that body in turn. The set expanding_ holds
// the names being replaced: with A defined as B and B as A, an A becomes B, then A again, which is
// emitted as it stands.
void Preprocessor::Emit(const Token& t, std::vector<Token>* out, int depth) {
    if (t.kind == TokenKind::Identifier && depth < kMaxExpansionDepth && !expanding_.count(t.text)) {
        auto m = macros_.find(t.text);
        if (m != macros_.end()) {
            expanding_.insert(t.text);
            for (Token r : m->second) {
                // Replaced tokens take the position of the use, so an error points at the script
                // line and not at the #define.
                r.file = t.file;
                r.line = t.line;
                Emit(r, out, depth + 1);
            }
            // The name is released once its body is done, so a later use is replaced again.
            expanding_.erase(t.text);
            return;
        }
    }
    out->push_back(t);
}

// Returns the path that opened, or an empty string. A relative name is tried first in the folder
// of the including file, then in each include directory in order: ids.h from dir/test.rc means
// dir/ids.h and after that art/ids.h if art is listed. Backslashes are turned into slashes
// beforehand.
std::string Preprocessor::FindFile(const std::string& name, const std::string& fromFile, std::string* contents) const {
    std::string n = name;
    for (char& c : n)
        if (c == '\\') c = '/';
    if (n.empty() || !options_.load) return std::string();
    std::vector<std::string> candidates;
    if (n[0] == '/') {
        candidates.push_back(n);
    } else {
        candidates.push_back(Dirname(fromFile) + "/" + n);
        for (const std::string& dir : options_.includeDirs) candidates.push_back(dir + "/" + n);
    }
    for (const std::string& c : candidates)
        if (options_.load(c, contents)) return c;
    return std::string();
}

// Conditional directives come first because nesting must be tracked inside dead blocks too. All
// others take effect only while the current block is active.
bool Preprocessor::Directive(const std::string& lineText, Source& src, int lineNo, int depth, std::vector<Token>* out,
                             Diagnostic* error) {
    std::string body = Trim(lineText.substr(lineText.find('#') + 1));
    size_t nameEnd = 0;
    while (nameEnd < body.size() && IsIdentChar(body[nameEnd])) ++nameEnd;
    std::string name = body.substr(0, nameEnd);
    std::string rest = Trim(body.substr(nameEnd));
    auto firstWord = [&rest]() {
        size_t e = 0;
        while (e < rest.size() && IsIdentChar(rest[e])) ++e;
        return rest.substr(0, e);
    };

    if (name == "ifdef" || name == "ifndef" || name == "if") {
        bool parent = Active();
        bool condition = false;
        if (name == "if") {
            // In a dead block the expression is not even split into tokens, so it may hold
            // anything.
            if (parent && !Condition(rest, src, lineNo, &condition, error)) return false;
        } else {
            std::string symbol = firstWord();
            if (symbol.empty()) return Fail(error, src.file, lineNo, "#" + name, "missing symbol");
            // The symbol's presence must match the directive: ifdef wants it defined, ifndef wants
            // it missing.
            condition = (macros_.count(symbol) != 0) == (name == "ifdef");
        }
        // An entry is pushed even when the parent is dead, so that the matching #endif has
        // something to remove.
        conditionals_.push_back({parent && condition, parent, false, condition});
        return true;
    }
    if (name == "elif") {
        if (conditionals_.empty() || conditionals_.back().elseSeen)
            return Fail(error, src.file, lineNo, "#elif", "#elif without #if");
        Conditional& c = conditionals_.back();
        bool condition = false;
        // Once a branch has been chosen, the conditions of later #elif lines are not evaluated and
        // cannot fail.
        if (c.parentActive && !c.taken && !Condition(rest, src, lineNo, &condition, error)) return false;
        c.active = c.parentActive && !c.taken && condition;
        c.taken = c.taken || condition;
        return true;
    }
    if (name == "else") {
        if (conditionals_.empty() || conditionals_.back().elseSeen)
            return Fail(error, src.file, lineNo, "#else", "#else without #if");
        Conditional& c = conditionals_.back();
        c.active = c.parentActive && !c.taken;
        c.taken = true;
        // This makes a second #else, or an #elif after it, an error.
        c.elseSeen = true;
        return true;
    }
    if (name == "endif") {
        if (conditionals_.empty()) return Fail(error, src.file, lineNo, "#endif", "#endif without #if");
        conditionals_.pop_back();
        return true;
    }
    // Dead blocks drop everything from here on, including unknown directives and #error.
    if (!Active()) return true;

    if (name == "define") {
        std::string symbol = firstWord();
        if (symbol.empty()) return Fail(error, src.file, lineNo, "#define", "missing name");
        std::string value = rest.substr(symbol.size());
        // The value still has its leading blank, which separates the cases: #define X (1) is a
        // plain value, while #define X(1) counts as a macro with parameters.
        if (!value.empty() && value[0] == '(')
            return Fail(error, src.file, lineNo, symbol, "macros with parameters are not supported");
        std::vector<Token> tokens;
        if (!Tokenize(value, src.file, lineNo, &tokens, error)) return false;
        // The body is stored unreplaced, so names in it take the meaning they have at the point of
        // use. A second #define silently replaces the first.
        macros_[symbol] = tokens;
        return true;
    }
    if (name == "undef") {
        macros_.erase(firstWord());
        return true;
    }
    if (name == "include") {
        bool angled = !rest.empty() && rest[0] == '<';
        char close = angled ? '>' : '"';
        if (rest.size() < 2 || (rest[0] != '"' && !angled) || rest.find(close, 1) == std::string::npos)
            return Fail(error, src.file, lineNo, rest, "#include needs a \"file\" or <file>");
        std::string file = rest.substr(1, rest.find(close, 1) - 1);
        // Checked before the search, so a file beyond the limit is not loaded.
        if (depth >= kMaxIncludeDepth) return Fail(error, src.file, lineNo, file, "#include nested too deeply");
        std::string contents;
        std::string found = FindFile(file, *src.file, &contents);
        if (found.empty()) {
            // System headers only define names this compiler already knows.
            if (angled) return true;
            return Fail(error, src.file, lineNo, file, "cannot open include file");
        }
        // The name reported in errors is the path that was found. It is shared with the file's
        // tokens, which keep it alive after the scan.
        return ScanFile(contents, std::make_shared<const std::string>(found), depth + 1, out, error);
    }
    if (name == "pragma") return true;
    if (name == "error") return Fail(error, src.file, lineNo, "#error", rest);
    return Fail(error, src.file, lineNo, "#" + name, "unsupported directive");
}

namespace {

// Integer expressions of #if: numbers, ( ), unary - ~ !, * / + - < > <= >=
// == != & | && ||; names left after macro replacement count as 0.
class ConditionParser {
public:
    // Keeps a reference to the tokens, so the vector must outlive the parser.
    ConditionParser(const std::vector<Token>& t, Diagnostic* error) : t_(t), error_(error) {}

    bool Parse(int64_t* v) {
        if (!Or(v)) return false;
        // The whole expression must be used up; in "1 2" the second number is reported.
        if (pos_ < t_.size()) return Bad(t_[pos_], "unexpected token in #if");
        return true;
    }

private:
    // Tests for an operator without consuming it. Both characters of a pair must be separate Punct
    // tokens in a row, so >= matches '>' followed by '='.
    bool Is(const char* op) const {
        size_t n = std::char_traits<char>::length(op);
        if (pos_ + n > t_.size()) return false;
        for (size_t i = 0; i < n; ++i)
            if (t_[pos_ + i].kind != TokenKind::Punct || t_[pos_ + i].text[0] != op[i]) return false;
        // A lone '<' is not the start of "<=" and so on.
        if (n == 1 && pos_ + 1 < t_.size() && t_[pos_ + 1].kind == TokenKind::Punct) {
            char next = t_[pos_ + 1].text[0];
            // The test for '=' also keeps the '!' of != from being taken as a negation.
            if ((op[0] == '&' && next == '&') || (op[0] == '|' && next == '|') || next == '=') return false;
        }
        return true;
    }
    bool Take(const char* op) {
        if (!Is(op)) return false;
        pos_ += std::char_traits<char>::length(op);
        return true;
    }
    bool Bad(const Token& at, const char* message) { return Fail(error_, at.file, at.line, at.text, message); }
    bool Unary(int64_t* v) {
        if (pos_ >= t_.size()) {
            // There is no token left to blame, so the message borrows file and line from the last
            // one.
            Token end;
            if (!t_.empty()) end = t_.back();
            end.text = "end of line";
            return Bad(end, "incomplete #if expression");
        }
        const Token& t = t_[pos_];
        if (t.kind == TokenKind::Number || t.kind == TokenKind::Identifier) {
            ++pos_;
            *v = t.kind == TokenKind::Number ? t.number : 0;
            return true;
        }
        if (Take("(")) {
            if (!Or(v)) return false;
            if (!Take(")")) return Bad(pos_ < t_.size() ? t_[pos_] : t, "expected ')'");
            return true;
        }
        for (const char* op : {"-", "~", "!"}) {
            if (!Take(op)) continue;
            // The operator applies to another unary expression, so !!2 works from the inside out:
            // 0, then 1.
            if (!Unary(v)) return false;
            *v = op[0] == '-' ? -*v : op[0] == '~' ? ~*v : !*v;
            return true;
        }
        return Bad(t, "expected a number");
    }
    // Levels run from the loosest operators to the tightest, and each reads its operands one level
    // up, so 1 + 2 * 3 multiplies first. The loop groups from the left: 10 - 4 - 3 gives 3.
    bool Binary(int level, int64_t* v) {
        static const std::vector<std::vector<const char*>> levels = {
            {"||"}, {"&&"}, {"|"}, {"&"}, {"==", "!="}, {"<=", ">=", "<", ">"}, {"+", "-"}, {"*", "/"}};
        if (level == static_cast<int>(levels.size())) return Unary(v);
        if (!Binary(level + 1, v)) return false;
        for (;;) {
            const char* found = nullptr;
            for (const char* op : levels[static_cast<size_t>(level)])
                if (Is(op)) {
                    found = op;
                    break;
                }
            if (!found) return true;
            // Remembered before the operator is consumed, so that a division by zero is reported
            // at the operator.
            const Token& at = t_[pos_];
            Take(found);
            int64_t r;
            // The right side is parsed even when the left already decides && or ||, because its
            // tokens have to be consumed.
            if (!Binary(level + 1, &r)) return false;
            std::string op = found;
            if (op == "||")
                *v = *v || r;
            else if (op == "&&")
                *v = *v && r;
            else if (op == "|")
                *v |= r;
            else if (op == "&")
                *v &= r;
            else if (op == "==")
                *v = *v == r;
            else if (op == "!=")
                *v = *v != r;
            else if (op == "<=")
                *v = *v <= r;
            else if (op == ">=")
                *v = *v >= r;
            else if (op == "<")
                *v = *v < r;
            else if (op == ">")
                *v = *v > r;
            else if (op == "+")
                *v += r;
            else if (op == "-")
                *v -= r;
            else if (op == "*")
                *v *= r;
            else if (r == 0)
                return Bad(at, "division by zero in #if");
            else
                *v /= r;
        }
    }
    bool Or(int64_t* v) { return Binary(0, v); }

    const std::vector<Token>& t_;
    size_t pos_ = 0;
    Diagnostic* error_;
};

}  // namespace

bool Preprocessor::Condition(const std::string& text, Source& src, int lineNo, bool* value, Diagnostic* error) {
    std::vector<Token> raw, expanded;
    if (!Tokenize(text, src.file, lineNo, &raw, error)) return false;
    // "defined NAME" and "defined(NAME)" are answered before any name is
    // replaced.
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i].kind != TokenKind::Identifier || raw[i].text != "defined") {
            Emit(raw[i], &expanded, 0);
            continue;
        }
        // The parenthesis is optional, and the name sits one token further on when it is there.
        bool parens = i + 1 < raw.size() && raw[i + 1].text == "(";
        size_t nameAt = i + (parens ? 2 : 1);
        if (nameAt >= raw.size() || raw[nameAt].kind != TokenKind::Identifier ||
            (parens && (nameAt + 1 >= raw.size() || raw[nameAt + 1].text != ")")))
            return Fail(error, src.file, lineNo, "defined", "bad use of defined");
        // Copying the token keeps its file and line for later messages; only kind and number
        // change.
        Token result = raw[i];
        result.kind = TokenKind::Number;
        result.number = macros_.count(raw[nameAt].text) ? 1 : 0;
        expanded.push_back(result);
        // Leaves i on the last token used, and the loop's own step moves past it.
        i = nameAt + (parens ? 1 : 0);
    }
    // This also catches a macro with an empty body: after "#define FEATURE", the line "#if
    // FEATURE" has nothing left to evaluate.
    if (expanded.empty()) return Fail(error, src.file, lineNo, "#if", "missing condition");
    int64_t v = 0;
    ConditionParser parser(expanded, error);
    if (!parser.Parse(&v)) return false;
    *value = v != 0;
    return true;
}

// Works line by line, so a string cannot run over a line end, while macros and open conditionals
// carry over from the including file.
bool Preprocessor::ScanFile(const std::string& rawText, const std::shared_ptr<const std::string>& file, int depth,
                            std::vector<Token>* out, Diagnostic* error) {
    std::string text = StripComments(rawText);
    Source src{file};
    // Remembered so that conditionals opened in this file must also be closed in it.
    size_t conditionalDepth = conditionals_.size();
    size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        ++lineNo;
        // A continued directive is reported at its first line, while lineNo goes on counting the
        // joined ones.
        int firstLine = lineNo;
        pos = end + 1;
        std::string trimmed = Trim(line);
        if (!trimmed.empty() && trimmed[0] == '#') {
            // A directive continues over lines ending in a backslash.
            while (!line.empty() && Trim(line).back() == '\\' && pos < text.size()) {
                line = Trim(line);
                // The backslash is dropped and a blank takes the place of the line break, so words
                // on either side stay apart.
                line.pop_back();
                end = text.find('\n', pos);
                if (end == std::string::npos) end = text.size();
                line += " " + text.substr(pos, end - pos);
                pos = end + 1;
                ++lineNo;
            }
            if (!Directive(line, src, firstLine, depth, out, error)) return false;
            continue;
        }
        // Skipping before Tokenize lets dead blocks hold text that is not valid script.
        if (!Active()) continue;
        std::vector<Token> tokens;
        if (!Tokenize(line, file, lineNo, &tokens, error)) return false;
        for (const Token& t : tokens) Emit(t, out, 0);
    }
    if (conditionals_.size() != conditionalDepth) return Fail(error, file, lineNo, "#if", "#if without #endif");
    return true;
}

// Starts at include depth 0 and appends to *out. The name given here also decides where relative
// includes are looked up first.
bool Preprocessor::Run(const std::string& text, const std::string& fileName, std::vector<Token>* out,
                       Diagnostic* error) {
    return ScanFile(text, std::make_shared<const std::string>(fileName), 0, out, error);
}

}  // namespace rescomp
