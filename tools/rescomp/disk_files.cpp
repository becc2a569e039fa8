#include <filesystem>
#include <fstream>
#include <sstream>

#include "script_model.h"

namespace rescomp {

bool LoadFileFromDisk(const std::string& path, std::string* contents) {
    // A folder opens as a stream too, and would read as an empty file.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return false;
    *contents = s.str();
    return true;
}

}  // namespace rescomp
