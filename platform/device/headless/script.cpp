/*
 * Turns script text into a list of commands, or into the first mistake and its line number.
 * ParseScript cuts the text into lines; ParseLine picks the command by its first word, passes the
 * rest to the parser for that kind of argument and words the error message. The pieces are views
 * into the caller's text, so a capture path is copied into the command, which may outlive that
 * text. The value parsers write their output only on success.
 */
#include "platform/device/headless/script.h"

#include <cctype>
#include <cstdlib>

#include "platform/win32.h"

namespace ov::script {
namespace {

// Longest wait one command may ask for: about 31 years, far beyond any run,
// and small enough that the clock can never overflow.
constexpr uint64_t kMaxWaitMs = uint64_t(1) << 40;

// The carriage return counts as blank, so lines ending in CR LF parse like those ending in LF. The
// line feed is absent because ParseScript has already split at it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Splits off the first word; `rest` keeps what follows, trimmed.
std::string_view NextWord(std::string_view s, std::string_view* rest) {
    // The text must not start with a blank, or the word comes out empty; callers pass trimmed
    // text. "mouse 10 20" gives "mouse" and leaves "10 20".
    size_t end = 0;
    while (end < s.size() && !IsBlank(s[end])) ++end;
    *rest = Trim(s.substr(end));
    return s.substr(0, end);
}

bool ParseUnsigned(std::string_view s, uint64_t limit, uint64_t* value) {
    if (s.empty()) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + uint64_t(c - '0');
        // Checking after each digit keeps v no larger than the limit, so with the limits used here
        // the next multiplication by 10 cannot overflow, however long the number is.
        if (v > limit) return false;
    }
    *value = v;
    return true;
}

bool ParseInt(std::string_view s, int* value) {
    // Accepts -1000000 to 1000000. A lone "-" fails because ParseUnsigned refuses the empty rest,
    // and a leading "+" is not a digit.
    bool negative = !s.empty() && s.front() == '-';
    if (negative) s.remove_prefix(1);
    uint64_t v = 0;
    if (!ParseUnsigned(s, 1000000, &v)) return false;
    *value = negative ? -int(v) : int(v);
    return true;
}

// Takes one of the four names, in capitals, or a decimal number from 0 to 65535.
bool ParseControlId(std::string_view s, int* id) {
    static const struct {
        const char* name;
        int id;
    } kNames[] = {{"IDOK", IDOK}, {"IDCANCEL", IDCANCEL}, {"IDYES", IDYES}, {"IDNO", IDNO}};
    for (const auto& n : kNames) {
        if (s == n.name) {
            *id = n.id;
            return true;
        }
    }
    uint64_t v = 0;
    if (!ParseUnsigned(s, 0xFFFF, &v)) return false;
    *id = int(v);
    return true;
}

bool ParseLine(std::string_view line, Command* command, std::string* error) {
    std::string_view args;
    std::string_view name = NextWord(line, &args);
    auto noArgs = [&] {
        if (args.empty()) return true;
        *error = "'" + std::string(name) + "' takes no argument";
        return false;
    };
    if (name == "key") {
        command->op = Op::Key;
        std::string_view rest;
        std::string_view key = NextWord(args, &rest);
        if (key.empty() || !rest.empty() || !KeyFromName(key, &command->vk)) {
            *error = "unknown key name '" + std::string(args) + "'";
            return false;
        }
        return true;
    }
    if (name == "click") {
        command->op = Op::Click;
        if (!ParseControlId(args, &command->id)) {
            *error = "'click' needs a control id, not '" + std::string(args) + "'";
            return false;
        }
        return true;
    }
    if (name == "close") {
        command->op = Op::Close;
        return noArgs();
    }
    if (name == "mouse") {
        command->op = Op::Mouse;
        std::string_view rest;
        // NextWord takes its text by value, so args can be both the input and the remainder. For
        // "10 20" x is "10" and args becomes "20"; then y is "20" and rest is empty. A third word
        // would stay in rest and be refused.
        std::string_view x = NextWord(args, &args);
        std::string_view y = NextWord(args, &rest);
        if (!ParseInt(x, &command->x) || !ParseInt(y, &command->y) || !rest.empty()) {
            *error = "'mouse' needs two coordinates X Y";
            return false;
        }
        return true;
    }
    if (name == "wait") {
        command->op = Op::Wait;
        if (!ParseUnsigned(args, kMaxWaitMs, &command->ms)) {
            *error = "'wait' needs a number of milliseconds, not '" + std::string(args) + "'";
            return false;
        }
        return true;
    }
    if (name == "eyes" || name == "screen") {
        command->op = name == "eyes" ? Op::Eyes : Op::Screen;
        // The path is the rest of the line, so that it may hold blanks.
        if (args.empty()) {
            *error = "'" + std::string(name) + "' needs a file path";
            return false;
        }
        command->path = std::string(args);
        return true;
    }
    *error = "unknown command '" + std::string(name) + "'";
    return false;
}

}  // namespace

bool KeyFromName(std::string_view name, unsigned* vk) {
    static const struct {
        const char* name;
        unsigned vk;
    } kNames[] = {
        {"RETURN", VK_RETURN}, {"ESCAPE", VK_ESCAPE}, {"PRIOR", VK_PRIOR}, {"NEXT", VK_NEXT},   {"HOME", VK_HOME},
        {"END", VK_END},       {"DELETE", VK_DELETE}, {"TAB", VK_TAB},     {"SPACE", VK_SPACE}, {"LEFT", VK_LEFT},
        {"RIGHT", VK_RIGHT},   {"UP", VK_UP},         {"DOWN", VK_DOWN},
    };
    for (const auto& n : kNames) {
        if (name == n.name) {
            *vk = n.vk;
            return true;
        }
    }
    if (name.size() == 1) {
        // toupper is undefined for negative values other than EOF, hence the cast for bytes above
        // 127.
        char c = char(std::toupper(static_cast<unsigned char>(name[0])));
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            *vk = unsigned(c);  // letters and digits are their own virtual-key codes
            return true;
        }
    }
    // F1 to F12 are consecutive codes.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        uint64_t n = 0;
        // The test on name[1] refuses a leading zero such as "F01". "F12" gives n = 12 and so
        // VK_F1 + 11. The F must be a capital, and a lone "F" was already taken as the letter key.
        if (ParseUnsigned(name.substr(1), 12, &n) && n >= 1 && name[1] != '0') {
            *vk = VK_F1 + unsigned(n - 1);
            return true;
        }
    }
    return false;
}

ParseResult ParseScript(std::string_view text) {
    ParseResult result;
    int lineNumber = 0;
    while (!text.empty() || lineNumber == 0) {
        size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        std::string_view line = Trim(raw);
        // Blank lines and # comments are skipped only after they are counted, so reported numbers
        // match the file.
        if (line.empty() || line.front() == '#') continue;
        Command command;
        command.line = lineNumber;
        std::string error;
        if (!ParseLine(line, &command, &error)) {
            result.errorLine = lineNumber;
            result.error = error;
            // Commands from earlier good lines are dropped, so a failed result never holds a part
            // of the script.
            result.commands.clear();
            return result;
        }
        result.commands.push_back(std::move(command));
    }
    result.ok = true;
    return result;
}

}  // namespace ov::script
