// The first run as an installer sets it up: tools/install-first-run writes
// the autostart entry, the viewer is started with the command line that
// entry holds, the user answers "OK" to the glasses test and sees the stereo
// test card, each eye its own word, until the viewer closes itself.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/unprivileged.h"
#include "src/resources/test_card_layout.h"
#include "support/image.h"
#include "support/paths.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace {

using ovtest::Image;
using ovtest::RunResult;
using ovtest::Scenario;

// Runs the installer with the scenario's autostart folders; its exit status.
int RunInstaller(const Scenario& s, const std::vector<std::string>& arguments) {
    std::string script = ovtest::SourceDir() + "/tools/install-first-run";
    std::vector<char*> argv{const_cast<char*>(script.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::string folders = s.work("xdg");
    std::string home = s.work("config");
    pid_t child = fork();
    if (child == 0) {
        setenv("XDG_CONFIG_DIRS", folders.c_str(), 1);
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        execv(script.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The arguments a desktop session starts from an entry's Exec key: the
// string's own escapes first, then the quoting of the command line, in which
// a backslash inside double quotes escapes '"', '`', '$' and '\', and "%%"
// stands for '%'. Empty when the entry has no Exec key.
std::vector<std::string> ExecArguments(const std::string& entry) {
    size_t start = entry.find("\nExec=");
    if (start == std::string::npos) return {};
    start += 6;
    std::string value = entry.substr(start, entry.find('\n', start) - start);
    std::string line;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            char next = value[++i];
            line += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
        } else {
            line += value[i];
        }
    }
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '%' && i + 1 < line.size() && line[i + 1] == '%') {
            current += '%';
            ++i;
            inArgument = true;
        } else if (quoted && c == '\\' && i + 1 < line.size()) {
            current += line[++i];
        } else if (c == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if (c == ' ' && !quoted) {
            if (inArgument) arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) arguments.push_back(current);
    return arguments;
}

bool Bright(uint32_t rgb) { return (rgb >> 16 & 255) > 128 && (rgb >> 8 & 255) > 128 && (rgb & 255) > 128; }

// Bright pixels of one eye (0 left, 1 right) of an eyes capture inside a box.
int BrightPixels(const Image& eyes, int eye, const TestCardBox& box) {
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) count += Bright(eyes.at(eye * kTestCardEyeWidth + x, y));
    return count;
}

// Where an eye sees a shape: the mean column of its bright pixels.
double ShapeColumn(const Image& eyes, int eye, const TestCardShape& shape) {
    double sum = 0;
    int count = 0;
    for (int y = shape.centreY - shape.halfSize; y < shape.centreY + shape.halfSize; ++y)
        for (int x = shape.centreX - shape.halfSize - 20; x < shape.centreX + shape.halfSize + 20; ++x)
            if (Bright(eyes.at(eye * kTestCardEyeWidth + x, y))) {
                sum += x;
                count++;
            }
    return count ? sum / count : -1;
}

// The mean red level of each step of a ramp row, inside a margin that keeps
// the row's frame out.
std::vector<double> StepLevels(const Image& eyes, int eye, const TestCardBox& row) {
    std::vector<double> levels;
    int width = (row.right - row.left) / kTestCardSteps;
    for (int i = 0; i < kTestCardSteps; ++i) {
        double sum = 0;
        int count = 0;
        for (int y = row.top + 6; y < row.bottom - 6; ++y)
            for (int x = row.left + i * width + 6; x < row.left + (i + 1) * width - 6; ++x) {
                sum += eyes.at(eye * kTestCardEyeWidth + x, y) >> 16 & 255;
                count++;
            }
        levels.push_back(sum / count);
    }
    return levels;
}

void ExpectTheCardInEachEye(const Image& eyes, const std::string& what) {
    ASSERT_EQ(eyes.width, 2 * kTestCardEyeWidth) << what;
    ASSERT_EQ(eyes.height, kTestCardEyeHeight) << what;
    const int left = 0, right = 1;
    EXPECT_GT(BrightPixels(eyes, left, kTestCardLeftWord), 1500) << what << ": LEFT in the left eye";
    EXPECT_EQ(BrightPixels(eyes, right, kTestCardLeftWord), 0) << what << ": LEFT in the right eye";
    EXPECT_GT(BrightPixels(eyes, right, kTestCardRightWord), 1500) << what << ": RIGHT in the right eye";
    EXPECT_EQ(BrightPixels(eyes, left, kTestCardRightWord), 0) << what << ": RIGHT in the left eye";

    // Crossed disparity puts the left eye's view of a shape to the right.
    for (const TestCardShape& shape : {kTestCardFront, kTestCardScreen, kTestCardBehind}) {
        double shift = ShapeColumn(eyes, left, shape) - ShapeColumn(eyes, right, shape);
        EXPECT_NEAR(shift, shape.disparity, 0.5) << what << ": the shape at " << shape.centreX;
    }

    // The words that say what to look for, and the rows' names, are at
    // screen depth: the same pixels in both eyes.
    const TestCardBox names = {kTestCardRampNamesLeft, kTestCardLeftRamp.top, kTestCardLeftRamp.left - 4,
                               kTestCardRightRamp.bottom};
    for (const TestCardBox& words : {kTestCardHint, names}) {
        EXPECT_GT(BrightPixels(eyes, left, words), 300) << what << ": words at " << words.top;
        int differing = 0;
        for (int y = words.top; y < words.bottom; ++y)
            for (int x = words.left; x < words.right; ++x)
                differing += Bright(eyes.at(x, y)) != Bright(eyes.at(kTestCardEyeWidth + x, y));
        EXPECT_EQ(differing, 0) << what << ": words at " << words.top << " differ between the eyes";
    }

    // Each eye sees its own row of steps from black to white, and black
    // where the other eye's row is.
    for (int eye : {left, right}) {
        const TestCardBox& own = eye == left ? kTestCardLeftRamp : kTestCardRightRamp;
        const TestCardBox& other = eye == left ? kTestCardRightRamp : kTestCardLeftRamp;
        std::vector<double> steps = StepLevels(eyes, eye, own);
        EXPECT_LT(steps.front(), 8) << what << " eye " << eye;
        EXPECT_GT(steps.back(), 247) << what << " eye " << eye;
        for (size_t i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i], steps[i - 1] + 15) << what << " step " << i;
        for (double level : StepLevels(eyes, eye, other)) EXPECT_LT(level, 4) << what << " eye " << eye;
    }
}

struct InstallCase {
    std::vector<std::string> options;  // given to the installer
    std::string card;                  // the card's name beside the viewer
    long long seconds;
};

TEST(FirstRunTestCard, TheRegisteredCommandShowsTheCardAfterOkAndClosesAfterTheSeconds) {
    const InstallCase cases[] = {
        {{}, "testcard.jps", 30},
        {{"--card", "Glasses test 100%.jps", "--seconds", "5"}, "Glasses test 100%.jps", 5},
    };
    for (const InstallCase& c : cases) {
        Scenario s;
        ovtest::CopyFile(ovtest::TestCardFile(), s.path(c.card));
        std::vector<std::string> installer = c.options;
        installer.push_back(s.viewer());
        ASSERT_EQ(RunInstaller(s, installer), 0) << c.card;
        std::string entry = s.work("xdg") + "/autostart/OculView.desktop";
        std::vector<std::string> command = ExecArguments(ovtest::ReadFile(entry));
        ASSERT_EQ(command.size(), 4u) << ovtest::ReadFile(entry);
        EXPECT_EQ(command[0], s.viewer());
        EXPECT_EQ(command[1], "-R");
        EXPECT_EQ(command[2], c.card);
        EXPECT_EQ(command[3], std::to_string(c.seconds));

        // "OK" at the prompt, a look at both eyes, then nothing until the
        // viewer has closed itself; "OK" at the hint.
        std::string eyes = s.work("eyes.png");
        std::string late = s.work("late.png");
        s.args(std::vector<std::string>(command.begin() + 1, command.end()))
            .script("click 1\neyes " + eyes + "\nwait " + std::to_string(c.seconds * 1000 - 1) + "\neyes " + late +
                    "\nwait 1\nclick 1\n");
        RunResult r = s.run();
        ASSERT_EQ(r.exitStatus, 0) << c.card << r.describe();
        std::vector<const ovtest::TraceLine*> dialogs = r.all("dialog");
        ASSERT_EQ(dialogs.size(), 2u) << r.describe();
        EXPECT_EQ(dialogs[0]->num("id"), 101);
        EXPECT_EQ(dialogs[1]->num("id"), 103);
        EXPECT_EQ(r.first("message-box"), nullptr) << r.describe();
        ASSERT_NE(r.first("window-destroyed"), nullptr) << r.describe();
        EXPECT_EQ(r.first("window-destroyed")->t, c.seconds * 1000) << c.card;
        EXPECT_NE(r.first("registry-value-deleted"), nullptr) << r.describe();
        EXPECT_FALSE(ovtest::FileExists(entry));

        Image shown, stillShown;
        ASSERT_TRUE(ovtest::ReadPng(eyes, &shown)) << r.describe();
        ExpectTheCardInEachEye(shown, c.card);
        ASSERT_TRUE(ovtest::ReadPng(late, &stillShown)) << r.describe();
        EXPECT_EQ(stillShown.rgb, shown.rgb) << c.card << ": the card a moment before the viewer closes";
    }
}

// What a session would start at the next log-on, by the XDG autostart
// rules: the user's entry of the name where there is one (unless it is
// Hidden), else the system's.
bool StartsAtLogOn(const Scenario& s) {
    std::string user = s.work("config") + "/autostart/OculView.desktop";
    if (ovtest::FileExists(user)) return ovtest::ReadFile(user).find("\nHidden=true\n") == std::string::npos;
    return ovtest::FileExists(s.work("xdg") + "/autostart/OculView.desktop");
}

// The first run ends by deleting the machine's Run value; it must not come
// back at the next log-on, whether the entry that started it was the
// user's, or the system's and out of this user's reach.
TEST(FirstRunTestCard, TheFirstRunDoesNotComeBackWhereverItsEntryLies) {
    const char* kSetpriv = "/usr/bin/setpriv";
    for (bool user : {true, false}) {
        SCOPED_TRACE(user ? "--user" : "an unremovable system entry");
        Scenario s;
        ovtest::CopyFile(ovtest::TestCardFile(), s.path("testcard.jps"));
        std::vector<std::string> installer{"--seconds", "1", s.viewer()};
        if (user) installer.insert(installer.begin(), "--user");
        ASSERT_EQ(RunInstaller(s, installer), 0);
        ASSERT_TRUE(StartsAtLogOn(s));
        std::string entry = ovtest::ReadFile(s.work(user ? "config" : "xdg") + "/autostart/OculView.desktop");
        std::vector<std::string> command = ExecArguments(entry);
        ASSERT_EQ(command.size(), 4u) << entry;
        std::vector<std::string> arguments(command.begin() + 1, command.end());
        if (!user) {
            // The superuser may remove anything: the run is another user's.
            if (geteuid() == 0) {
                if (access(kSetpriv, X_OK) != 0) GTEST_SKIP() << "no setpriv to run the viewer as another user";
                chmod(s.folder().c_str(), 0755);
                chmod(s.work("").c_str(), 0777);
                const std::string program = s.viewer();
                if (ovtest::RunUnprivileged([&] { return access(program.c_str(), X_OK) == 0 ? 0 : 1; }) != 0)
                    GTEST_SKIP() << "the temporary folder is out of an unprivileged user's reach";
                s.program(kSetpriv);
                arguments.insert(arguments.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", s.viewer()});
            } else {
                chmod((s.work("xdg") + "/autostart").c_str(), 0555);
            }
        }
        s.args(arguments).script("click 1\nwait 1000\nclick 1\n");
        RunResult r = s.run();
        chmod((s.work("xdg") + "/autostart").c_str(), 0755);
        ASSERT_EQ(r.exitStatus, 0) << r.describe();
        ASSERT_EQ(r.all("dialog").size(), 2u) << r.describe();
        EXPECT_FALSE(StartsAtLogOn(s)) << r.describe();
        if (user) {
            const ovtest::TraceLine* removed = r.first("registry-value-deleted");
            ASSERT_NE(removed, nullptr) << r.describe();
            EXPECT_EQ(removed->str("key"), "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
        } else {
            EXPECT_TRUE(ovtest::FileExists(s.work("xdg") + "/autostart/OculView.desktop"));
            EXPECT_EQ(r.first("registry-value-deleted"), nullptr) << r.describe();
            const ovtest::TraceLine* hidden = r.first("registry-value-hidden");
            ASSERT_NE(hidden, nullptr) << r.describe();
            EXPECT_EQ(hidden->str("file"), s.work("config") + "/autostart/OculView.desktop");
        }
    }
}

}  // namespace
