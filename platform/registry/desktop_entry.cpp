/*
 * Builds the text of a .desktop file in memory; writing it to disk is left to the caller.
 */
#include "platform/registry/desktop_entry.h"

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
