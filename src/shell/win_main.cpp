// The entry point: start-up, the message loop, and the shut-down steps.
#include "shell/viewer.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    (void)previous;
    LoadResourceModule(instance, "OCULV");
    if (InitViewer(instance, commandLine, showCommand) != 0) return 0;

    MSG message;
    message.wParam = 0;
    // GetMessageA's -1 (a failed call) ends the loop as well: it would
    // otherwise spin for ever.
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }

    if (ViewerFlags.firstRun) RunFirstRunEnding();
    FreeResourceModule();
    return (int)message.wParam;
}
