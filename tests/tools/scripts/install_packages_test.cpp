// tools/install-packages as root without sudo and as a user with it, on a
// PATH that holds only what the script may call: apt-get, id and sudo are
// stand-ins that write down how they were called.
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/command_run.h"
#include "support/paths.h"
#include "support/temp_dir.h"

namespace {

using ovtest::CommandResult;

// The package list as apt-get must receive it: one argument a line.
std::string PackageArguments() {
    std::istringstream list(ovtest::ReadFile(ovtest::SourceDir() + "/.ci/packages"));
    std::string line, arguments;
    while (std::getline(list, line)) {
        if (!line.empty() && line[0] != '#') arguments += " " + line;
    }
    return arguments;
}

class InstallPackages : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir(bin.file("bin").c_str(), 0755);
        for (const char* tool : {"grep", "dirname", "env"}) {
            std::string real = std::string("/usr/bin/") + tool;
            if (access(real.c_str(), X_OK) != 0) real = std::string("/bin/") + tool;
            ASSERT_EQ(symlink(real.c_str(), bin.file(std::string("bin/") + tool).c_str()), 0) << tool;
        }
        Stub("apt-get", "echo \"$PREFIX apt-get $* [$DEBIAN_FRONTEND]\" >>\"$LOG\"; exit \"${APT_STATUS:-0}\"");
    }
    void Stub(const std::string& name, const std::string& body) {
        std::string path = bin.file("bin/" + name);
        ovtest::WriteFile(path, "#!/bin/sh\n" + body + "\n");
        chmod(path.c_str(), 0755);
    }
    void User(int uid) { Stub("id", "echo " + std::to_string(uid)); }
    void WithSudo() { Stub("sudo", "PREFIX=sudo; export PREFIX; exec \"$@\""); }
    CommandResult Run(const std::string& aptStatus = "0") {
        ovtest::CommandRun run;
        run.argv = {ovtest::SourceDir() + "/tools/install-packages"};
        run.env = {{"PATH", bin.file("bin")}, {"LOG", log()}, {"APT_STATUS", aptStatus}};
        run.unset = {"PREFIX", "DEBIAN_FRONTEND"};
        return ovtest::RunCommand(run);
    }
    std::string log() const { return bin.file("apt.log"); }
    std::string Calls() const { return ovtest::FileExists(log()) ? ovtest::ReadFile(log()) : ""; }

    ovtest::TempDir bin;
};

TEST_F(InstallPackages, RootCallsAptGetItselfAndAUserGoesThroughSudo) {
    const struct {
        int uid;
        bool sudo;
        const char* prefix;
    } cases[] = {
        {0, false, ""},  // a machine set up with a root password and no sudo
        {0, true, ""},   // root needs no sudo even where it is installed
        {1000, true, "sudo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("uid " + std::to_string(c.uid) + (c.sudo ? " with sudo" : ""));
        ::unlink(log().c_str());
        ::unlink(bin.file("bin/sudo").c_str());
        User(c.uid);
        if (c.sudo) WithSudo();
        CommandResult r = Run();
        EXPECT_EQ(r.status, 0) << r.describe();
        std::string p = c.prefix;
        EXPECT_EQ(Calls(),
                  p + " apt-get update []\n" + p + " apt-get install -y" + PackageArguments() + " [noninteractive]\n");
    }
}

TEST_F(InstallPackages, AUserWithoutSudoIsToldAndNothingRuns) {
    User(1000);
    CommandResult r = Run();
    EXPECT_EQ(r.status, 1) << r.describe();
    EXPECT_NE(r.err.find("run this as root"), std::string::npos) << r.err;
    EXPECT_EQ(Calls(), "");
}

TEST_F(InstallPackages, AFailedUpdateStopsBeforeTheInstall) {
    User(0);
    CommandResult r = Run("100");
    EXPECT_EQ(r.status, 100) << r.describe();
    EXPECT_EQ(Calls(), " apt-get update []\n");
}

}  // namespace
