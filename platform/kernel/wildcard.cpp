#include "platform/kernel/wildcard.h"

#include "platform/kernel/ascii_case.h"

namespace ov {

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    // "*.*" has always meant every file, with or without an extension.
    if (pattern == "*.*") pattern = "*";
    // What follows the last star must match the end of the name. Checking
    // that first settles the common "*.ext" at once, for any name.
    size_t lastStar = pattern.rfind('*');
    if (lastStar != std::string_view::npos) {
        std::string_view tail = pattern.substr(lastStar + 1);
        if (name.size() < tail.size()) return false;
        std::string_view end = name.substr(name.size() - tail.size());
        for (size_t i = 0; i < tail.size(); ++i)
            if (tail[i] != '?' &&
                FoldAscii(static_cast<unsigned char>(tail[i])) != FoldAscii(static_cast<unsigned char>(end[i])))
                return false;
        if (lastStar == 0) return true;
    }
    // Greedy scan that backs up only to the last star: linear in practice and
    // never exponential, whatever the pattern.
    size_t p = 0, n = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldAscii(static_cast<unsigned char>(pattern[p])) ==
                                                                   FoldAscii(static_cast<unsigned char>(name[n])))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace ov
