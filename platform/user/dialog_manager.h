// The dialog manager's entry below DialogBoxParamA: a decoded template in,
// the dialog's result out. Tests use it with templates built in memory.
#ifndef PLATFORM_USER_DIALOG_MANAGER_H
#define PLATFORM_USER_DIALOG_MANAGER_H

#include <string>

#include "platform/resources/dialog_template.h"
#include "platform/win32.h"

namespace ov::user {

// How the dialog is named in the trace: its numeric id, or its name.
struct DialogName {
    bool numeric = true;
    int number = 0;
    std::string name;
};
DialogName DialogNameOf(LPCSTR templateName);

INT_PTR RunDialog(HINSTANCE module, const resources::DialogTemplate& dialog, const DialogName& name, HWND owner,
                  DLGPROC proc, LPARAM initParam);

}  // namespace ov::user

#endif
