// rescomp: compiles a resource script into a resource-only PE DLL (--dll)
// or into a raw .rsrc section for an ELF file (--section).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "packing.h"
#include "script_model.h"

namespace {

// Exit status 2 marks a bad command line, while main returns 1 when reading, parsing or writing
// fails.
int Usage() {
    std::fprintf(stderr, "usage: rescomp (--dll | --section) [-I folder]... script.rc -o output\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // If both mode switches are given, the last one wins; None survives only when neither appears,
    // and is rejected after the loop.
    enum { None, Dll, Section } mode = None;
    std::string input, output;
    rescomp::ParseOptions options;
    options.load = rescomp::LoadFileFromDisk;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--dll") {
            mode = Dll;
        } else if (a == "--section") {
            mode = Section;
        } else if (a == "-o" && i + 1 < argc) {
            // The pre-increment consumes the value so the loop doesn't see it as an argument. A
            // trailing -o has no value, fails the bound check and ends in Usage, since it starts
            // with a dash.
            output = argv[++i];
        } else if (a == "-I" && i + 1 < argc) {
            options.includeDirs.push_back(argv[++i]);
        } else if (a.rfind("-I", 0) == 0 && a.size() > 2) {
            // Joined form: "-Iinc" adds "inc". The size check sends a bare trailing "-I" to Usage
            // rather than adding an empty folder.
            options.includeDirs.push_back(a.substr(2));
        } else if (!a.empty() && a[0] != '-' && input.empty()) {
            // Accepted only while input is empty, so a second script name is a usage error.
            input = a;
        } else {
            return Usage();
        }
    }
    if (mode == None || input.empty() || output.empty()) return Usage();

    std::string text;
    if (!rescomp::LoadFileFromDisk(input, &text)) {
        std::fprintf(stderr, "%s: error: cannot read the script\n", input.c_str());
        return 1;
    }
    std::vector<rescomp::Resource> resources;
    rescomp::Diagnostic error;
    if (!rescomp::ParseResourceScript(text, input, options, &resources, &error)) {
        std::fprintf(stderr, "%s\n", error.Format().c_str());
        return 1;
    }
    // Base 0 makes the data addresses plain offsets from the start of the section.
    std::vector<uint8_t> bytes =
        mode == Dll ? rescomp::BuildResourceDll(resources) : rescomp::BuildResourceSection(resources, 0);

    // Written beside the target and renamed, so that a failed run never
    // leaves a half-written output behind.
    std::string temporary = output + ".tmp";
    {
        // The enclosing block destroys the stream, which flushes and closes the file before it is
        // renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "%s: error: cannot write the output\n", output.c_str());
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "%s: error: cannot write the output\n", output.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
