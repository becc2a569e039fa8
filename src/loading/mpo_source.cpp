/*
 * Feeds the library one byte range of a stream through a fixed buffer. UseMpoSource must run again
 * for each image, as it resets the position and the started flag; the library then calls fill when
 * the buffer runs dry and skip for data it does not need. Both move next and remaining by the same
 * amount, which keeps the range's end fixed.
 */
#include "loading/mpo_source.h"

#include <jerror.h>

static void InitMpoSource(j_decompress_ptr decoder) { (void)decoder; }

static boolean FillMpoSource(j_decompress_ptr decoder) {
    MpoSource* source = (MpoSource*)decoder->src;
    size_t want = source->remaining < sizeof source->buffer ? (size_t)source->remaining : sizeof source->buffer;
    size_t got = 0;
    // Seeks on each fill because a skip moves only next, not the stream.
    if (want > 0 && fseek(source->stream, (long)source->next, SEEK_SET) == 0)
        got = fread(source->buffer, 1, want, source->stream);
    if (got == 0) {
        // Without a single byte there is no image, and ERREXIT does not return. Once something has
        // been read, running out is only a warning.
        if (!source->started) ERREXIT(decoder, JERR_INPUT_EMPTY);
        WARNMS(decoder, JWRN_JPEG_EOF);
        source->buffer[0] = (JOCTET)0xFF;
        source->buffer[1] = (JOCTET)JPEG_EOI;
        got = 2;
    } else {
        source->next += got;
        source->remaining -= got;
    }
    source->started = 1;
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = got;
    return TRUE;
}

static void SkipMpoSource(j_decompress_ptr decoder, long count) {
    MpoSource* source = (MpoSource*)decoder->src;
    if (count <= 0) return;
    if ((size_t)count <= source->pub.bytes_in_buffer) {
        source->pub.next_input_byte += count;
        source->pub.bytes_in_buffer -= (size_t)count;
        return;
    }
    // Past the buffer the skip costs no read: only the position moves. A
    // skip past the range's end leaves nothing, and the next fill ends it.
    uint64_t beyond = (uint64_t)count - source->pub.bytes_in_buffer;
    // Keeps remaining from wrapping: skipping 500 with 200 buffered and 100 remaining moves next
    // by 100, not 300.
    if (beyond > source->remaining) beyond = source->remaining;
    source->next += beyond;
    source->remaining -= beyond;
    source->pub.bytes_in_buffer = 0;
}

static void TermMpoSource(j_decompress_ptr decoder) { (void)decoder; }

void UseMpoSource(j_decompress_ptr decoder, MpoSource* source, FILE* stream, uint64_t start, uint64_t size) {
    source->pub.init_source = InitMpoSource;
    source->pub.fill_input_buffer = FillMpoSource;
    source->pub.skip_input_data = SkipMpoSource;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = TermMpoSource;
    source->pub.next_input_byte = NULL;
    source->pub.bytes_in_buffer = 0;
    source->stream = stream;
    source->next = start;
    source->remaining = size;
    source->started = 0;
    decoder->src = &source->pub;
}
