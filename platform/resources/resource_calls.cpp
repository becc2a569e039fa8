/*
 * Answers the Win32 resource calls from a module's parsed image. An HRSRC is the address of a
 * ResourceEntry in the image's entry list, and an HGLOBAL is the address of the data in the
 * image's bytes. FindResourceA gives out the first; LoadResource and SizeofResource check it
 * against the same module's image before reading through it. These handles hold no reference, so
 * they last only while the image is kept elsewhere and its vectors stay unchanged.
 */
#include "platform/resources/module_resources.h"
#include "platform/resources/resource_lookup.h"

namespace ov::resources {

namespace {

// Resources carry no language the viewer asks for, so neutral ones win.
constexpr uint16_t kPreferredLanguage = 0;

// The entry behind an HRSRC, when it belongs to that module's image.
const ResourceEntry* EntryOf(const ResourceImage& image, HRSRC resource) {
    auto* entry = reinterpret_cast<const ResourceEntry*>(resource);
    // An empty list is ruled out first, as its data() may be null; the upper bound is exclusive.
    if (image.entries.empty() || entry < image.entries.data() || entry >= image.entries.data() + image.entries.size())
        return nullptr;
    return entry;
}

}  // namespace

// Copies the data, so the result does not depend on the image's lifetime. It sets no last error
// itself.
bool FindResourceBytes(HMODULE module, LPCSTR type, LPCSTR name, std::vector<uint8_t>* bytes) {
    std::shared_ptr<const ResourceImage> image = ImageOfModule(module);
    if (!image) return false;
    const ResourceEntry* e = FindEntry(*image, type, name, kPreferredLanguage);
    if (e == nullptr) return false;
    bytes->assign(image->Data(*e), image->Data(*e) + e->size);
    return true;
}

}  // namespace ov::resources

using ov::resources::ImageOfModule;

extern "C" HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    std::shared_ptr<const ov::resources::ResourceImage> image = ImageOfModule(module);
    if (!image) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // FindEntry takes the type before the name, the reverse of this call's parameters.
    const ov::resources::ResourceEntry* e =
        ov::resources::FindEntry(*image, type, name, ov::resources::kPreferredLanguage);
    if (e == nullptr) {
        bool typeKnown = ov::resources::HasType(*image, type);
        SetLastError(typeKnown ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HRSRC>(const_cast<ov::resources::ResourceEntry*>(e));
}

extern "C" HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
    std::shared_ptr<const ov::resources::ResourceImage> image = ImageOfModule(module);
    const ov::resources::ResourceEntry* e = image ? ov::resources::EntryOf(*image, resource) : nullptr;
    if (e == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<uint8_t*>(image->Data(*e));
}

// LoadResource already returned the data's address, so there is nothing left to lock.
extern "C" LPVOID LockResource(HGLOBAL resourceData) { return resourceData; }

extern "C" DWORD SizeofResource(HMODULE module, HRSRC resource) {
    std::shared_ptr<const ov::resources::ResourceImage> image = ImageOfModule(module);
    const ov::resources::ResourceEntry* e = image ? ov::resources::EntryOf(*image, resource) : nullptr;
    if (e == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // An empty resource also gives 0, but leaves the last error as it was.
    return static_cast<DWORD>(e->size);
}
