// First-run mode: the prompt before anything is shown, the hint after the
// viewer has been closed, and the removal of the viewer's Run entry so that
// it happens only once.
#include "shell/viewer.h"

void CenterDialog(HWND dialog) {
    RECT rect;
    if (!GetWindowRect(dialog, &rect)) return;
    int left = (GetSystemMetrics(SM_CXSCREEN) + rect.left - rect.right) / 2;
    int top = (GetSystemMetrics(SM_CYSCREEN) + rect.top - rect.bottom) / 2;
    SetWindowPos(dialog, NULL, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK ViewerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        CenterDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

void RemoveRunEntry(const char* keyPath, const char* valueName) {
    HKEY key = NULL;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    RegDeleteValueA(key, valueName);
    RegCloseKey(key);
}

// Anything but Cancel, a dialog that could not be created among it, lets
// the viewer go on.
INT_PTR RunFirstRunPrompt(void) {
    return DialogBoxParamA(ResourceModule, MAKEINTRESOURCE(IDD_TESTPROMPT), NULL, ViewerDialogProc, 0);
}

void RunFirstRunEnding(void) {
    DialogBoxParamA(ResourceModule, MAKEINTRESOURCE(IDD_SETTINGSHINT), NULL, ViewerDialogProc, 0);
    RemoveRunEntry(RUN_KEY_PATH, RUN_VALUE_NAME);
}
