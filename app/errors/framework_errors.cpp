/*
 * Turns framework result codes into the texts shown in error boxes. FrameworkErrorText picks the
 * fixed text of a code, and FrameworkErrorMessage builds on it, adding the ending that the box's
 * kind asks for. Each "\n" breaks a line in the box.
 */
#include "app/errors/framework_errors.h"

// The texts keep their wording; the graphics component they name is the one this program uses.
std::string FrameworkErrorText(HResult code) {
  // Codes without a case here get the generic text. These include kOk, kFail and any code outside
  // this list.
  switch (code) {
    case kErrNoGraphics:
      return "Could not initialize OpenGL. You may\nwant to check that the latest version of\nOpenGL is correctly "
             "installed on your\nsystem.  Also make sure that this program\nwas compiled with header files that "
             "match\nthe installed OpenGL DLLs.";
    case kErrNoCompatibleDevices: return "Could not find any compatible OpenGL\ndevices.";
    case kErrNoWindowableDevices:
      return "This application cannot run in a desktop\nwindow with the current display settings.\nPlease change "
             "your desktop settings to a\n16- or 32-bit display mode and re-run this\napplication.";
    case kErrNoHardwareDevice: return "No hardware-accelerated OpenGL devices\nwere found.";
    case kErrHalNotCompatible:
      return "This application requires functionality that is\nnot available on your OpenGL hardware\naccelerator.";
    case kErrNoWindowedHal:
      return "Your OpenGL hardware accelerator cannot\nrender into a window.\nPress F2 while the app is running to "
             "see a\nlist of available devices and modes.";
    case kErrNoDesktopHal:
      return "Your OpenGL hardware accelerator cannot\nrender into a window with the current\ndesktop display "
             "settings.\nPress F2 while the app is running to see a\nlist of available devices and modes.";
    case kErrNoHalThisMode:
      return "This application requires functionality that is\nnot available on your OpenGL hardware\naccelerator "
             "with the current desktop display\nsettings.\nPress F2 while the app is running to see a\nlist of "
             "available devices and modes.";
    case kErrNonZeroRefCount:
      return "An OpenGL object has a non-zero reference\ncount (meaning things were not properly\ncleaned up).";
    case kErrMediaNotFound: return "Could not load required media.";
    case kErrResizeFailed: return "Could not reset the OpenGL device.";
    case kErrNullRefDevice:
      // This is the one text that starts with "Warning:" and ends with its own newline.
      return "Warning: Nothing will be rendered.\nThe reference rendering device was selected, but your\ncomputer "
             "only has a reduced-functionality reference device\ninstalled.  Install the OpenGL SDK to get the "
             "full\nreference device.\n";
    case kOutOfMemory: return "Not enough memory.";
    case kOutOfVideoMemory: return "Not enough video memory.";
    // This text is also what kOk gives, since kOk has no case of its own.
    default: return "Generic application error. Enable\ndebug output for detailed information.";
  }
}

// The two leading newlines leave a blank line before the added ending. Warning adds nothing. A
// kind value outside the three cases also adds nothing, because the switch has no default.
std::string FrameworkErrorMessage(HResult code, ErrorKind kind) {
  std::string text = FrameworkErrorText(code);
  switch (kind) {
    case ErrorKind::Warning: break;
    case ErrorKind::MustExit: text += "\n\nThis application will now exit."; break;
    case ErrorKind::SwitchingToReference:
      text +=
          "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\nOpenGL feature "
          "set, but runs very slowly.";
      break;
  }
  return text;
}
