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

// An entry named `name` that turns off every autostart entry of the same
// file name in a folder of less weight (Hidden=true, as the XDG autostart
// rules say).
std::string HiddenDesktopEntryText(const std::string& name);

// Whether an entry's text says Hidden=true in its [Desktop Entry] group.
bool DesktopEntryIsHidden(const std::string& text);

}  // namespace ov

#endif
