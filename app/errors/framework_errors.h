// Result codes of the application framework and the texts of its error boxes.
#pragma once

#include <cstdint>
#include <string>

using HResult = std::int32_t;

constexpr HResult kOk = 0;
constexpr HResult kFail = static_cast<HResult>(0x80004005);
constexpr HResult kOutOfMemory = static_cast<HResult>(0x8007000E);
constexpr HResult kOutOfVideoMemory = static_cast<HResult>(0x8876017C);

constexpr HResult kErrNoGraphics = static_cast<HResult>(0x82000001);
constexpr HResult kErrNoCompatibleDevices = static_cast<HResult>(0x82000003);
constexpr HResult kErrNoWindowableDevices = static_cast<HResult>(0x82000004);
constexpr HResult kErrNoHardwareDevice = static_cast<HResult>(0x82000005);
constexpr HResult kErrHalNotCompatible = static_cast<HResult>(0x82000006);
constexpr HResult kErrNoWindowedHal = static_cast<HResult>(0x82000007);
constexpr HResult kErrNoDesktopHal = static_cast<HResult>(0x82000008);
constexpr HResult kErrNoHalThisMode = static_cast<HResult>(0x82000009);
constexpr HResult kErrNonZeroRefCount = static_cast<HResult>(0x8200000A);
constexpr HResult kErrMediaNotFound = static_cast<HResult>(0x8200000B);
constexpr HResult kErrResizeFailed = static_cast<HResult>(0x8200000C);
constexpr HResult kErrNullRefDevice = static_cast<HResult>(0x8200000D);

constexpr bool Failed(HResult result) { return result < 0; }

// How an error box ends.
enum class ErrorKind : int {
  Warning = 0,             // the text alone, as a warning
  MustExit = 1,            // + "This application will now exit.", an error box, then the window closes
  SwitchingToReference = 2,  // + the reference-device text, as a warning
};

// The text of a framework code; unknown codes get the generic text.
std::string FrameworkErrorText(HResult code);
// The text as the box shows it for a kind.
std::string FrameworkErrorMessage(HResult code, ErrorKind kind);
