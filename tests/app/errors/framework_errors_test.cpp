/*
 * Checks the framework's error texts and messages: no text in the listed set names Direct3D,
 * DirectX or D3D, some codes map to fixed OpenGL-worded texts, and the message builder adds an
 * exit notice for MustExit, nothing for Warning, and an OpenGL feature-set note when switching to
 * reference.
 */
#include "app/errors/framework_errors.h"

#include <gtest/gtest.h>

TEST(FrameworkErrors, TextsNameOpenGLAndEndByKind) {
  const HResult codes[] = {kErrNoGraphics,     kErrNoCompatibleDevices, kErrNoWindowableDevices, kErrNoHardwareDevice,
                           kErrHalNotCompatible, kErrNoWindowedHal,     kErrNoDesktopHal,        kErrNoHalThisMode,
                           kErrNonZeroRefCount, kErrMediaNotFound,      kErrResizeFailed,        kErrNullRefDevice,
                           kOutOfMemory,        kOutOfVideoMemory,      kFail};
  for (HResult code : codes) {
    const std::string text = FrameworkErrorText(code);
    EXPECT_EQ(text.find("Direct3D"), std::string::npos) << text;
    EXPECT_EQ(text.find("DirectX"), std::string::npos) << text;
    EXPECT_EQ(text.find("D3D"), std::string::npos) << text;
  }
  EXPECT_EQ(FrameworkErrorText(kErrResizeFailed), "Could not reset the OpenGL device.");
  EXPECT_EQ(FrameworkErrorText(kOutOfMemory), "Not enough memory.");
  // A code outside the known set gets the same text as kFail.
  EXPECT_EQ(FrameworkErrorText(0x12345), FrameworkErrorText(kFail));
  // MustExit puts a blank line between the text and the exit notice.
  EXPECT_EQ(FrameworkErrorMessage(kErrMediaNotFound, ErrorKind::MustExit),
            "Could not load required media.\n\nThis application will now exit.");
  EXPECT_EQ(FrameworkErrorMessage(kErrMediaNotFound, ErrorKind::Warning), "Could not load required media.");
  EXPECT_NE(FrameworkErrorMessage(kErrMediaNotFound, ErrorKind::SwitchingToReference).find("OpenGL feature set"),
            std::string::npos);
}
