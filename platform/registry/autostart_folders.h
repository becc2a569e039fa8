// Where the Run keys live on an XDG desktop.
#ifndef PLATFORM_REGISTRY_AUTOSTART_FOLDERS_H
#define PLATFORM_REGISTRY_AUTOSTART_FOLDERS_H

#include <string>

namespace ov {

// HKEY_LOCAL_MACHINE: the first entry of $XDG_CONFIG_DIRS (/etc/xdg when
// unset) plus /autostart.
std::string SystemAutostartFolder();

// HKEY_CURRENT_USER: $XDG_CONFIG_HOME/autostart, ~/.config/autostart when
// unset.
std::string UserAutostartFolder();

}  // namespace ov

#endif
