#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/read_files.h"
#include "platform/trace/trace.h"
#include "platform/win32.h"

extern "C" BOOL DeleteFileA(LPCSTR fileName) {
    if (!fileName || !*fileName) {
        SetLastError(fileName ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string path = ov::ResolvePosixPath(fileName);
    // A program deletes what it has shown: a file put under the name since
    // it was read is one the user never saw.
    if (ov::NamesAnotherFileThanRead(path)) {
        std::string why = "DeleteFileA: " + path + " is not the file read under that name; not deleted\n";
        OutputDebugStringA(why.c_str());
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(path.c_str()) != 0) {
        ov::SetLastErrorFromErrno(errno);
        return FALSE;
    }
    ov::ForgetLastRead(path);
    ov::TraceEvent("file-deleted").Str("path", path);
    return TRUE;
}
