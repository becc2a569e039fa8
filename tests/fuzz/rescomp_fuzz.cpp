// rescomp's script parser on arbitrary text; what it accepts is packed into
// a DLL and read back by the layer's resource reader, so a script the
// compiler takes but writes wrongly shows up as well.
#include <string>
#include <vector>

#include "fuzz/fuzz_entries.h"
#include "fuzz/fuzz_setup.h"
#include "packing.h"
#include "script_model.h"

namespace {

// The one file a fuzzed script can name: a 2 x 1 24-bit BMP.
bool LoadFixedFile(const std::string& path, std::string* contents) {
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".bmp") != 0) return false;
    static const unsigned char kBmp[] = {'B', 'M', 62, 0, 0, 0, 0, 0,  0, 0, 54, 0, 0, 0, 40,  0,   0,   0, 2, 0, 0,
                                         0,   1,   0,  0, 0, 1, 0, 24, 0, 0, 0,  0, 0, 0, 0,   0,   0,   0, 0, 0, 0,
                                         0,   0,   0,  0, 0, 0, 0, 0,  0, 0, 0,  0, 0, 0, 255, 255, 255, 0, 0, 0};
    contents->assign(reinterpret_cast<const char*>(kBmp), sizeof kBmp);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ovfuzz::SetUpLayer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    rescomp::ParseOptions options;
    options.load = LoadFixedFile;
    std::vector<rescomp::Resource> resources;
    rescomp::Diagnostic error;
    if (!rescomp::ParseResourceScript(text, "fuzz.rc", options, &resources, &error)) return 0;
    std::vector<uint8_t> dll = rescomp::BuildResourceDll(resources);
    ovfuzz::FeedModule(dll.data(), dll.size());
    return 0;
}
