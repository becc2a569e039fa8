// LoadLibraryA maps a module's resources only: the file is read and its
// resource tree checked, and nothing in it is ever executed.
#include "platform/kernel/modules.h"
#include "platform/kernel/paths.h"
#include "platform/resources/module_resources.h"

namespace ov::resources {

std::shared_ptr<const ResourceImage> ImageOfModule(HMODULE module) {
    if (module == nullptr || module == ov::ProgramInstance()) {
        // Loaded once, on the first call, and shared from then on. A failed load is kept as an
        // empty image, so callers asking for the program's own module get no null pointer, and the
        // load is not tried again.
        static const std::shared_ptr<const ResourceImage> own = [] {
            DWORD error;
            std::shared_ptr<const ResourceImage> image =
                LoadModuleImage(ov::ModulePosixPath(ov::ProgramInstance()), &error);
            return image ? image : std::make_shared<const ResourceImage>();
        }();
        return own;
    }
    // The cast relies on modules being registered with a ResourceImage, as LoadLibraryA does.
    return std::static_pointer_cast<const ResourceImage>(ov::ModuleImage(module));
}

}  // namespace ov::resources

extern "C" HMODULE LoadLibraryA(LPCSTR fileName) {
    if (fileName == nullptr || fileName[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string path = ov::AbsolutePosixPath(ov::ResolvePosixPath(fileName));
    DWORD error = ERROR_SUCCESS;
    std::shared_ptr<ov::resources::ResourceImage> image = ov::resources::LoadModuleImage(path, &error);
    if (!image) {
        // A missing file is reported as a missing module; other codes pass through as
        // LoadModuleImage set them, such as ERROR_BAD_EXE_FORMAT for a file that is neither PE nor
        // ELF.
        SetLastError(error == ERROR_FILE_NOT_FOUND ? ERROR_MOD_NOT_FOUND : error);
        return nullptr;
    }
    HMODULE module = ov::AddModule(path, image);
    if (module == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return module;
}

extern "C" BOOL FreeLibrary(HMODULE module) {
    if (module == nullptr || !ov::ReleaseModule(module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
