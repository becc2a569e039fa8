// The headless device's input script: one command a line, parsed whole
// before the run starts so that a mistake anywhere stops the run at once.
#ifndef PLATFORM_DEVICE_HEADLESS_SCRIPT_H
#define PLATFORM_DEVICE_HEADLESS_SCRIPT_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov::script {

enum class Op { Key, Click, Close, Mouse, Wait, Eyes, Screen };

struct Command {
    Op op = Op::Close;
    int line = 0;      // 1-based line in the script
    unsigned vk = 0;   // Key
    int id = 0;        // Click
    int x = 0, y = 0;  // Mouse
    uint64_t ms = 0;   // Wait
    std::string path;  // Eyes, Screen
};

struct ParseResult {
    bool ok = false;
    std::vector<Command> commands;
    int errorLine = 0;  // the offending line when !ok
    std::string error;  // what is wrong with it, without the line number
};

// Pure: no I/O, no global state, any bytes accepted.
ParseResult ParseScript(std::string_view text);

// Virtual-key code of a key name without VK_ ("RETURN", "F1", "A", "7");
// letters are accepted in either case.
bool KeyFromName(std::string_view name, unsigned* vk);

}  // namespace ov::script

#endif
