#include "platform/trace/trace.h"

#include <stdlib.h>

#include <cstdio>
#include <string>

#include "platform/device/device.h"

namespace ov {
namespace {

struct TraceFile {
    FILE* file = nullptr;
    bool opened = false;
    // Set once the exit line is out: whatever static destructors still do
    // must not follow it.
    bool closed = false;
};

TraceFile& Trace() {
    // Never destroyed: the exit handler writes after static destructors ran.
    static TraceFile* trace = new TraceFile;
    return *trace;
}

FILE* TraceStream() {
    TraceFile& trace = Trace();
    if (trace.closed) return nullptr;
    if (!trace.opened) {
        trace.opened = true;
        const char* path = getenv("OCULVIEW_TRACE");
        if (path && *path) trace.file = fopen(path, "w");
    }
    return trace.file;
}

void WriteLine(const std::string& line) {
    FILE* stream = TraceStream();
    if (!stream) return;
    fwrite(line.data(), 1, line.size(), stream);
    fflush(stream);
}

// Length of the well-formed UTF-8 sequence at text[i], or 0.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length;
    uint32_t minimum;
    uint32_t code;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = code << 6 | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

void ExitHandler(int status, void*) {
    TraceEvent("exit").Int("code", status);
    TraceFile& trace = Trace();
    if (trace.file) fclose(trace.file);
    trace.file = nullptr;
    trace.closed = true;
}

}  // namespace

std::string JsonEscape(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            size_t length = Utf8SequenceLength(text, i);
            if (length) {
                out.append(text.substr(i, length));
                i += length;
                continue;
            }
            // A byte that is not UTF-8 is shown as the Latin-1 character of
            // that value, so the line stays valid JSON.
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            ++i;
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    return out;
}

TraceEvent::TraceEvent(const char* event) {
    line_ = "{\"t\":" + std::to_string(Now()) + ",\"event\":\"" + JsonEscape(event) + "\"";
}

TraceEvent::~TraceEvent() {
    line_ += "}\n";
    WriteLine(line_);
}

TraceEvent& TraceEvent::Str(const char* name, std::string_view value) {
    line_ += ",\"" + JsonEscape(name) + "\":\"" + JsonEscape(value) + "\"";
    return *this;
}

TraceEvent& TraceEvent::Int(const char* name, long long value) {
    line_ += ",\"" + JsonEscape(name) + "\":" + std::to_string(value);
    return *this;
}

TraceEvent& TraceEvent::StrArray(const char* name, const std::vector<std::string>& values) {
    line_ += ",\"" + JsonEscape(name) + "\":[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) line_ += ',';
        line_ += "\"" + JsonEscape(values[i]) + "\"";
    }
    line_ += "]";
    return *this;
}

void ReopenTrace() {
    TraceFile& trace = Trace();
    if (trace.file) fclose(trace.file);
    trace.file = nullptr;
    trace.opened = false;
    trace.closed = false;
}

void InstallExitTrace() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Exit handlers run in the reverse order of their registration: asking
    // the clock first makes the device's record outlive this handler.
    Now();
    on_exit(ExitHandler, nullptr);
}

}  // namespace ov
