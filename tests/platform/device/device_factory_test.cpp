/*
 * Checks how the process-wide device is chosen and replaced. The tests set environment variables,
 * drop the current device with SetDeviceForTesting(nullptr) and let the next GetDeviceOrNull or
 * GetDevice choose again, so the variables have to be set before that call. The fixture removes
 * the device settings and the device after each test, so that no choice carries over to the next
 * one.
 */
#include "platform/device/device.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>

namespace ov {
namespace {

class DeviceFactory : public ::testing::Test {
protected:
    void TearDown() override {
        unsetenv("OCULVIEW_DEVICE");
        unsetenv("OCULVIEW_SCREEN");
        SetDeviceForTesting(nullptr);
    }
};

TEST_F(DeviceFactory, HeadlessTakesItsDesktopFromTheEnvironment) {
    setenv("OCULVIEW_DEVICE", "headless", 1);
    setenv("OCULVIEW_SCREEN", "1024x600", 1);
    SetDeviceForTesting(nullptr);
    Device* device = GetDeviceOrNull();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->desktopWidth(), 1024);
    EXPECT_EQ(device->desktopHeight(), 600);
    EXPECT_EQ(&GetDevice(), device);

    unsetenv("OCULVIEW_SCREEN");
    SetDeviceForTesting(nullptr);
    EXPECT_EQ(GetDevice().desktopWidth(), 1920);
    EXPECT_EQ(GetDevice().desktopHeight(), 1080);
}

TEST_F(DeviceFactory, NoDeviceSaysSoOnceNamingTheHeadlessDevice) {
    // An unknown name, and the sdl device where it cannot reach a display.
    setenv("SDL_VIDEODRIVER", "oculview-no-such-driver", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    for (const char* name : {"nonsense", "sdl"}) {
        setenv("OCULVIEW_DEVICE", name, 1);
        SetDeviceForTesting(nullptr);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(GetDeviceOrNull(), nullptr) << name;
        EXPECT_EQ(GetDeviceOrNull(), nullptr) << name;
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("OCULVIEW_DEVICE=headless"), std::string::npos) << name << ": " << err;
        // Two calls but one line of text: the first failure is reported, and the second returns
        // null silently.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << name << ": " << err;
        // Late callers still get a clock and a desktop.
        EXPECT_GT(GetDevice().desktopWidth(), 0);
    }
    unsetenv("SDL_VIDEODRIVER");
}

class FixedDevice : public Device {
public:
    int desktopWidth() const override { return 3; }
    int desktopHeight() const override { return 2; }
    uint64_t now() override { return 777; }
    void waitForInput(uint64_t) override {}
    void showFrame(const std::shared_ptr<const Frame>&) override {}
    void beep() override {}
    bool stereoChainAvailable(stereo::Mode) override { return true; }
};

TEST_F(DeviceFactory, TestSeamReplacesTheDeviceAndItsClock) {
    // Lives on this function's stack, so it has to be taken out again before the body ends;
    // TearDown runs only after it is gone.
    FixedDevice fixed;
    SetDeviceForTesting(&fixed);
    EXPECT_EQ(GetDeviceOrNull(), &fixed);
    // Now() takes its time from the installed device, so the fixed 777 comes through.
    EXPECT_EQ(Now(), 777u);
    SetDeviceForTesting(nullptr);
    setenv("OCULVIEW_DEVICE", "headless", 1);
    EXPECT_NE(GetDeviceOrNull(), &fixed);
    EXPECT_LT(Now(), 777000u);
}

}  // namespace
}  // namespace ov
