// The bad-file catalogue: every hostile file of tests/corpus/bad given to the
// real viewer, which must end the way NAME.expect says and never crash.
//
// NAME.expect holds one word, optionally followed by a line of text:
//   refused       a picture the loader turns down: the viewer's own message
//   shown         a picture with an odd but allowed layout, shown as it is
//   filler        a picture shown with filler data where its bytes ran out
//   library-exit  the JPEG library ends the process with status 1; the
//                 second line is its message on standard error
//   built-in      a language module the viewer does not use: its dialogs
//                 come from the program itself
//   from-module   a language module the viewer uses despite the fault
#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/paths.h"
#include "support/scenario.h"

namespace {

using ovtest::RunResult;
using ovtest::Scenario;

std::string CatalogueDir() { return ovtest::SourceDir() + "/tests/corpus/bad"; }

std::string Extension(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot + 1);
}

std::string Stem(const std::string& name) { return name.substr(0, name.rfind('.')); }

bool IsCatalogueFile(const std::string& name) {
    std::string ext = Extension(name);
    return ext == "bmp" || ext == "jps" || ext == "dll";
}

std::vector<std::string> FolderNames() {
    std::vector<std::string> names;
    if (DIR* dir = opendir(CatalogueDir().c_str())) {
        while (dirent* e = readdir(dir)) names.push_back(e->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> CatalogueFiles() {
    std::vector<std::string> files;
    for (const std::string& name : FolderNames())
        if (IsCatalogueFile(name)) files.push_back(name);
    return files;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string CopyBytes(const std::string& from, const std::string& to) {
    std::string bytes = ReadText(from);
    std::ofstream(to, std::ios::binary) << bytes;
    return bytes;
}

struct Expectation {
    std::string kind;
    std::string detail;
};

Expectation ReadExpectation(const std::string& file) {
    std::istringstream text(ReadText(CatalogueDir() + "/" + Stem(file) + ".expect"));
    Expectation e;
    std::getline(text, e.kind);
    std::getline(text, e.detail);
    return e;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A sanitizer or a signal would show here whatever the file's class.
void ExpectNoCrash(const RunResult& r) {
    EXPECT_LT(r.exitStatus, 128) << r.describe();
    EXPECT_FALSE(r.timedOut) << r.describe();
    EXPECT_FALSE(Contains(r.stdErr, "Sanitizer")) << r.describe();
    EXPECT_FALSE(Contains(r.stdErr, "runtime error")) << r.describe();
}

RunResult RunPicture(const std::string& file, const Expectation& e) {
    Scenario s;
    CopyBytes(CatalogueDir() + "/" + file, s.path(file));
    // The library ends the process with the viewer's blocks still in use;
    // that is its documented way out, not a leak to report.
    if (e.kind == "library-exit") s.env("ASAN_OPTIONS", "detect_leaks=0");
    // A refused first picture is a fatal message box; anything shown is closed.
    s.args({file}).script(e.kind == "refused" ? "key RETURN\n" : "key ESCAPE\n").timeoutSeconds(60);
    return s.run();
}

RunResult RunModule(const std::string& file) {
    Scenario s;
    CopyBytes(CatalogueDir() + "/" + file, s.path("OCULV_de.dll"));
    // German asks for the module; the prompt is declined at once.
    s.env("OCULVIEW_LANGID", "0x0407").args({"-R"}).script("click 2\n").timeoutSeconds(60);
    return s.run();
}

class BadFile : public ::testing::TestWithParam<std::string> {};

TEST_P(BadFile, EndsAsExpectedWithoutCrashing) {
    const std::string file = GetParam();
    const Expectation e = ReadExpectation(file);
    ASSERT_FALSE(e.kind.empty()) << "no " << Stem(file) << ".expect";

    if (Extension(file) == "dll") {
        RunResult r = RunModule(file);
        ExpectNoCrash(r);
        ASSERT_EQ(r.exitStatus, 0) << r.describe();
        const ovtest::TraceLine* prompt = r.first("dialog");
        ASSERT_NE(prompt, nullptr) << r.describe();
        EXPECT_EQ(prompt->num("id"), 101);
        if (e.kind == "built-in") {
            EXPECT_EQ(prompt->str("module"), "oculview") << r.describe();
        } else {
            ASSERT_EQ(e.kind, "from-module");
            EXPECT_EQ(prompt->str("module"), "OCULV_de.dll") << r.describe();
        }
        return;
    }

    RunResult r = RunPicture(file, e);
    ExpectNoCrash(r);
    if (e.kind == "refused") {
        EXPECT_EQ(r.exitStatus, 0) << r.describe();
        EXPECT_TRUE(Contains(r.debugOutput, "Can't find bitmap or wrong format\n")) << r.describe();
        const ovtest::TraceLine* box = r.first("message-box");
        ASSERT_NE(box, nullptr) << r.describe();
        EXPECT_EQ(box->str("text"), "DDLoadBitmap FAILED");
        EXPECT_EQ(r.first("present"), nullptr) << r.describe();
    } else if (e.kind == "shown" || e.kind == "filler") {
        EXPECT_EQ(r.exitStatus, 0) << r.describe();
        if (e.kind == "filler") {
            EXPECT_TRUE(Contains(r.stdErr, "Premature end of JPEG file")) << r.describe();
        }
        EXPECT_FALSE(Contains(r.debugOutput, "Can't find bitmap")) << r.describe();
        EXPECT_NE(r.first("present"), nullptr) << r.describe();
        EXPECT_EQ(r.first("message-box"), nullptr) << r.describe();
    } else {
        ASSERT_EQ(e.kind, "library-exit");
        EXPECT_EQ(r.exitStatus, 1) << r.describe();
        EXPECT_TRUE(Contains(r.stdErr, e.detail)) << "wanted \"" << e.detail << "\"\n" << r.describe();
        EXPECT_EQ(r.first("present"), nullptr) << r.describe();
        EXPECT_EQ(r.first("window-destroyed"), nullptr) << "the viewer's own ending ran\n" << r.describe();
    }
}

std::string CaseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, BadFile, ::testing::ValuesIn(CatalogueFiles()), CaseName);

// A file without an expectation, or an expectation without its file, would
// quietly drop a class from the catalogue.
TEST(BadFileCatalogue, EveryFileHasItsExpectationAndEveryClassIsThere) {
    std::vector<std::string> names = FolderNames();
    std::vector<std::string> files = CatalogueFiles();
    for (const std::string& file : files)
        EXPECT_TRUE(std::count(names.begin(), names.end(), Stem(file) + ".expect")) << file;
    for (const std::string& name : names) {
        if (Extension(name) != "expect") continue;
        bool found =
            std::any_of(files.begin(), files.end(), [&](const std::string& f) { return Stem(f) == Stem(name); });
        EXPECT_TRUE(found) << name << " names no file";
    }
    size_t bmp = std::count_if(files.begin(), files.end(), [](const std::string& f) { return Extension(f) == "bmp"; });
    size_t jps = std::count_if(files.begin(), files.end(), [](const std::string& f) { return Extension(f) == "jps"; });
    size_t dll = std::count_if(files.begin(), files.end(), [](const std::string& f) { return Extension(f) == "dll"; });
    EXPECT_GE(bmp, 10u);
    EXPECT_GE(jps, 4u);
    EXPECT_GE(dll, 6u);
}

}  // namespace
