/*
 * Lays the whole file out in memory before any bytes are joined. WriteMpo works out each picture's
 * size and offset with the index segment already counted in, lets the edit hook change those
 * entries, and only then turns them into bytes. The segment is spliced into the first stream
 * behind its start marker or JFIF segment, and the other streams follow unchanged.
 */
#include "support/mpo_writer.h"

#include <stdexcept>

#include "support/temp_dir.h"

namespace ovtest {

namespace {

class Bytes {
public:
    explicit Bytes(bool bigEndian) : big_(bigEndian) {}
    void u16(uint32_t v) { put(v, 2); }
    void u32(uint32_t v) { put(v, 4); }
    void raw(const std::string& s) { out_ += s; }
    const std::string& str() const { return out_; }

private:
    void put(uint32_t v, int n) {
        for (int i = 0; i < n; ++i) {
            // 0x1234 in two bytes goes out as 12 34 with shifts 8 and 0, or as 34 12 with shifts 0
            // and 8.
            int shift = big_ ? 8 * (n - 1 - i) : 8 * i;
            out_.push_back(char((v >> shift) & 0xFF));
        }
    }
    bool big_;
    std::string out_;
};

// Where the index goes: after the library's JFIF segment, if it wrote one.
size_t IndexPlace(const std::string& jpeg) {
    if (jpeg.size() < 4 || uint8_t(jpeg[0]) != 0xFF || uint8_t(jpeg[1]) != 0xD8)
        throw std::runtime_error("WriteMpo: the first image is no JPEG stream");
    // The segment's length counts its own two bytes but not the marker, so a length of 16 ends the
    // segment at 4 + 16 = 20.
    if (uint8_t(jpeg[2]) == 0xFF && uint8_t(jpeg[3]) == 0xE0 && jpeg.size() >= 6)
        return 4 + (size_t(uint8_t(jpeg[4])) << 8 | uint8_t(jpeg[5]));
    return 2;
}

// Version, number of images and the entries' place: three fields.
constexpr uint32_t kFields = 3;
// 8 bytes of header, 2 for the field count, 3 * 12 of fields and 4 for the next-IFD link put the
// entries at 50.
constexpr uint32_t kEntriesOffset = 8 + 2 + kFields * 12 + 4;

std::string MpHeader(const std::vector<MpoEntry>& entries, const MpoOptions& options, size_t count) {
    Bytes b(options.bigEndian);
    b.raw(options.bigEndian ? std::string("MM\0\x2A", 4) : std::string("II\x2A\0", 4));
    b.u32(8);
    b.u16(kFields);
    b.u16(0xB000);
    b.u16(7);
    b.u32(4);
    b.raw("0100");
    b.u16(0xB001);
    b.u16(4);
    b.u32(1);
    b.u32(options.numberOfImages < 0 ? uint32_t(count) : uint32_t(options.numberOfImages));
    b.u16(0xB002);
    b.u16(7);
    b.u32(uint32_t(16 * entries.size()));
    b.u32(kEntriesOffset);
    b.u32(0);  // no further IFD
    for (const MpoEntry& e : entries) {
        b.u32(e.attribute);
        b.u32(e.size);
        b.u32(e.offset);
        b.u16(0);
        b.u16(0);
    }
    return b.str();
}

}  // namespace

std::string WriteMpo(const std::string& path, const std::vector<MpoImage>& images, const MpoOptions& options) {
    if (images.empty()) throw std::runtime_error("WriteMpo: no images");
    const std::string& first = images[0].jpeg;
    size_t place = IndexPlace(first);
    // The segment's size does not depend on the entries' values.
    std::vector<MpoEntry> entries(images.size());
    const size_t segmentSize = options.index ? 2 + 2 + 4 + MpHeader(entries, options, images.size()).size() : 0;
    const size_t headerPosition = place + 8;

    size_t at = first.size() + segmentSize;
    for (size_t i = 0; i < images.size(); ++i) {
        entries[i].attribute = images[i].attribute;
        // The first size covers the inserted segment too. With place 20, a first stream of 1000
        // bytes and two images, the segment takes 90 bytes, so this size is 1090 and the second
        // offset 1090 - 28 = 1062.
        entries[i].size = uint32_t(i == 0 ? at : images[i].jpeg.size());
        if (i > 0) {
            entries[i].offset = uint32_t(at - headerPosition);
            at += images[i].jpeg.size();
        }
    }
    if (options.edit) options.edit(entries);

    std::string file = first.substr(0, place);
    if (options.index) {
        std::string header = MpHeader(entries, options, images.size());
        // Counts itself and the signature but not the marker, and is big-endian as JPEG requires,
        // whatever order the index uses.
        size_t length = 2 + 4 + header.size();
        file += "\xFF\xE2";
        file.push_back(char(length >> 8));
        file.push_back(char(length & 0xFF));
        file += std::string("MPF\0", 4) + header;
    }
    file += first.substr(place);
    for (size_t i = 1; i < images.size(); ++i) file += images[i].jpeg;
    if (!path.empty()) WriteFile(path, file);
    return file;
}

std::string WriteStereoMpo(const std::string& path, const Image& left, const Image& right, const MpoOptions& options,
                           const JpegOptions& jpeg) {
    return WriteMpo(path, {{WriteJpeg("", left, jpeg)}, {WriteJpeg("", right, jpeg)}}, options);
}

// A range that runs past the end is cut short; a start beyond the end throws.
void WriteFileRange(const std::string& from, size_t start, size_t size, const std::string& path) {
    WriteFile(path, ReadFile(from).substr(start, size));
}

}  // namespace ovtest
