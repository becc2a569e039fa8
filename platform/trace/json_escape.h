// The escaping of the trace's strings: JSON string bodies that read back as
// exactly the bytes given, whatever they are.
#ifndef PLATFORM_TRACE_JSON_ESCAPE_H
#define PLATFORM_TRACE_JSON_ESCAPE_H

#include <string>
#include <string_view>

namespace ov {

// JSON string escaping, without the quotes. Well-formed UTF-8 stays as it is;
// every other byte becomes \udcXX (the surrogate-escape convention: U+DC80 to
// U+DCFF stand for the bytes 0x80 to 0xFF), so two different byte strings
// never give the same text.
std::string JsonEscape(std::string_view text);

}  // namespace ov

#endif
