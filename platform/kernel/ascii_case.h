// Case folding as the layer does it everywhere: only A to Z, bytes compared
// as unsigned values, never the runtime's locale.
#ifndef PLATFORM_KERNEL_ASCII_CASE_H
#define PLATFORM_KERNEL_ASCII_CASE_H

namespace ov {

inline unsigned char FoldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace ov

#endif
