// What a resource script compiles to: binary resources keyed by type, name
// and language, ready to be packed into a resource tree.
#ifndef TOOLS_RESCOMP_SCRIPT_MODEL_H
#define TOOLS_RESCOMP_SCRIPT_MODEL_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rescomp {

// A type or name: an integer id, or an upper-case string.
struct Key {
    bool isString = false;
    uint16_t id = 0;
    std::u16string name;

    static Key Id(uint16_t id) { return Key{false, id, {}}; }
    static Key Name(std::u16string name) { return Key{true, 0, std::move(name)}; }
};

bool operator==(const Key& a, const Key& b);
// The order a resource directory lists its entries in: names first, sorted
// by their UTF-16 code units, then ids in ascending order.
bool operator<(const Key& a, const Key& b);

struct Resource {
    Key type;
    Key name;
    uint16_t language = 0;
    std::vector<uint8_t> data;
};

constexpr uint16_t kTypeBitmap = 2;
constexpr uint16_t kTypeIcon = 3;
constexpr uint16_t kTypeDialog = 5;
constexpr uint16_t kTypeGroupIcon = 14;
constexpr uint16_t kTypeVersion = 16;

// Where a script went wrong: the file, its line, the token found there.
struct Diagnostic {
    std::string file;
    int line = 0;
    std::string token;
    std::string message;

    std::string Format() const;
};

// Reads a file named by a script (an #include, a bitmap, an icon); false
// when it cannot be read. Tests and fuzz targets pass their own.
using FileLoader = std::function<bool(const std::string& path, std::string* contents)>;

struct ParseOptions {
    // Searched, in order, after the folder of the script naming a file.
    std::vector<std::string> includeDirs;
    FileLoader load;
};

// Compiles a script's text. Pure apart from the loader: no global state, no
// output; false with `error` filled on the first error.
bool ParseResourceScript(const std::string& text, const std::string& fileName, const ParseOptions& options,
                         std::vector<Resource>* resources, Diagnostic* error);

// The loader that reads real files.
bool LoadFileFromDisk(const std::string& path, std::string* contents);

}  // namespace rescomp

#endif
