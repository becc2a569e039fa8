// The KERNEL string helpers the viewer uses on its 8-bit text.
#include "platform/kernel/ascii_case.h"
#include "platform/win32.h"

// Null compares as an empty string. The result is the difference of the first unequal folded
// bytes, taken unsigned so that bytes above 127 sort after ASCII.
extern "C" int lstrcmpiA(LPCSTR a, LPCSTR b) {
    const unsigned char* left = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* right = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (;; ++left, ++right) {
        int difference = int(ov::FoldAscii(*left)) - int(ov::FoldAscii(*right));
        if (difference != 0 || *left == 0) return difference;
    }
}

extern "C" int lstrlenA(LPCSTR s) {
    if (!s) return 0;
    int length = 0;
    while (s[length]) ++length;
    return length;
}

extern "C" LPSTR lstrcpynA(LPSTR dest, LPCSTR src, int max) {
    if (!dest || max <= 0) return dest;
    int i = 0;
    if (src) {
        // One byte stays reserved for the terminator: max 4 copies "hel" of "hello". A null source
        // gives an empty string.
        for (; i < max - 1 && src[i]; ++i) dest[i] = src[i];
    }
    dest[i] = '\0';
    return dest;
}
