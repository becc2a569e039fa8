#include "platform/registry/desktop_entry.h"

#include <string_view>

namespace ov {

std::string EscapeDesktopString(const std::string& value) {
    std::string escaped;
    // One pass over the input, so a backslash added for one character is not escaped again: C:\new
    // becomes C:\\new.
    for (char c : value) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            escaped += c;
            break;
        }
    }
    return escaped;
}

namespace {

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string HiddenDesktopEntryText(const std::string& name) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           EscapeDesktopString(name) +
           "\n"
           "Hidden=true\n";
}

bool DesktopEntryIsHidden(const std::string& text) {
    std::string_view rest(text);
    bool inEntry = false;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = TrimBlanks(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        size_t equals = line.find('=');
        if (!inEntry || equals == std::string_view::npos) continue;
        // Blanks around the '=' do not count.
        if (TrimBlanks(line.substr(0, equals)) == "Hidden" && TrimBlanks(line.substr(equals + 1)) == "true") return true;
    }
    return false;
}

std::string DesktopEntryText(const std::string& name, const std::string& exec) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           EscapeDesktopString(name) +
           "\n"
           "Exec=" +
           EscapeDesktopString(exec) + "\n";
}

}  // namespace ov
