// Autostart entries: the .desktop files that stand for Run values.
#ifndef PLATFORM_REGISTRY_DESKTOP_ENTRY_H
#define PLATFORM_REGISTRY_DESKTOP_ENTRY_H

#include <string>

namespace ov {

// A value of type string as the desktop entry format stores it: backslash,
// line break, carriage return and tab escaped, so that no value can end its
// line and start another key.
std::string EscapeDesktopString(const std::string& value);

// The whole file for an application entry named `name` that runs `exec`.
std::string DesktopEntryText(const std::string& name, const std::string& exec);

}  // namespace ov

#endif
