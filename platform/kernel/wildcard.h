// File-name patterns of directory search: '*' any run of bytes, '?' one byte,
// letters A to Z matching either case.
#ifndef PLATFORM_KERNEL_WILDCARD_H
#define PLATFORM_KERNEL_WILDCARD_H

#include <string_view>

namespace ov {

bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace ov

#endif
