// Reading resources from the built viewer and its German module, the way
// start-up does: the program's version block (GetFileVersionInfoSizeA,
// GetFileVersionInfoA, VerQueryValueA on its ELF file), and loading the
// language module (LoadLibraryA, FindResourceA, FreeLibrary). The floor is
// opening the file and reading its resource bytes with no parsing at all;
// the printed ratio is each call sequence's time over that floor.
#include <benchmark/benchmark.h>

#include "baseline_ratio.h"
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/resources/resource_image.h"
#include "platform/win32.h"
#include "support/paths.h"

namespace {

std::string GermanModule() { return ovtest::BinaryDir() + "/src/OCULV_de.dll"; }

// Offset and size of the viewer's .rsrc section, found once by the layer's
// own reader so that the floor reads exactly those bytes.
struct Section {
    uint64_t offset = 0, size = 0;
};

Section ViewerSection() {
    static Section s = [] {
        Section r;
        DWORD error;
        auto image = ov::resources::LoadModuleImage(ovtest::ViewerBinary(), &error);
        if (!image) return r;
        r.size = image->bytes.size();
        // The section's first bytes are unique enough to find it.
        FILE* f = std::fopen(ovtest::ViewerBinary().c_str(), "rb");
        if (!f) return r;
        std::vector<uint8_t> all;
        uint8_t buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) all.insert(all.end(), buffer, buffer + n);
        std::fclose(f);
        for (size_t at = all.size() >= r.size ? all.size() - r.size : 0;; --at) {
            if (std::memcmp(all.data() + at, image->bytes.data(), r.size) == 0) {
                r.offset = at;
                break;
            }
            if (at == 0) break;
        }
        return r;
    }();
    return s;
}

void BM_ReadSectionFloor(benchmark::State& state) {
    Section s = ViewerSection();
    std::vector<uint8_t> bytes(s.size);
    for (auto _ : state) {
        int fd = open(ovtest::ViewerBinary().c_str(), O_RDONLY);
        ssize_t n = pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(s.offset));
        close(fd);
        benchmark::DoNotOptimize(n);
    }
    state.counters["bytes"] = double(s.size);
}

void BM_ViewerVersion(benchmark::State& state) {
    std::string path = ovtest::ViewerBinary();
    DWORD ms = 0;
    for (auto _ : state) {
        DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
        std::vector<uint8_t> block(size);
        VS_FIXEDFILEINFO* info = nullptr;
        UINT len = 0;
        if (size && GetFileVersionInfoA(path.c_str(), 0, size, block.data()) &&
            VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&info), &len))
            ms = info->dwFileVersionMS;
    }
    if (ms != 0x00010000) state.SkipWithError("the viewer's version was not read");
}

void BM_LanguageModuleLoad(benchmark::State& state) {
    std::string path = GermanModule();
    bool found = false;
    for (auto _ : state) {
        HMODULE module = LoadLibraryA(path.c_str());
        found = module && FindResourceA(module, MAKEINTRESOURCEA(101), RT_DIALOG);
        if (module) FreeLibrary(module);
    }
    if (!found) state.SkipWithError("the German module's dialog was not found");
}

}  // namespace

BENCHMARK(BM_ReadSectionFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewerVersion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LanguageModuleLoad)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    bench::BaselineRatioReporter reporter("Floor", "", "the floor of reading the viewer's resource bytes");
    return bench::RunBenchmarks(argc, argv, reporter);
}
