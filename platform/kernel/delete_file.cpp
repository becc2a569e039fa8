#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "platform/trace/trace.h"
#include "platform/win32.h"

extern "C" BOOL DeleteFileA(LPCSTR fileName) {
    if (!fileName || !*fileName) {
        SetLastError(fileName ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string path = ov::ToPosixPath(fileName);
    if (unlink(path.c_str()) != 0) {
        ov::SetLastErrorFromErrno(errno);
        return FALSE;
    }
    ov::TraceEvent("file-deleted").Str("path", path);
    return TRUE;
}
