// Fuzz harness of the log reader: a log of any bytes loads or is refused; a loaded log can be written
// out again, and its playback starts and runs a few frames.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "model/log_file.h"
#include "model/log_replay.h"
#include "model/model_chips.h"
#include "physics/world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The folder that takes the model copy, removed when the run ends.
  struct Folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vantor_log_fuzz_" + std::to_string(::getpid()));
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  if (size > kMaxLogFileBytes) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!LoadLogText(bytes, folder.path)) return 0;
  const int frames = g_Replay.frameCount;
  if (frames < 0 || frames > kMaxReplayFrames) std::abort();
  const std::string written = WriteLogText("VAL{}KEY{}BODY{CORE(){}}", "fuzz.txt", g_Replay.logLandName);
  if (written.empty()) std::abort();  // a loaded log leaves a start to return to
  int viewTarget = 0;
  g_Replay.logCommand = kLogCommandPlay;
  RunLogCommand(viewTarget);
  for (int f = 0; f < 3 && g_Replay.state == kReplayPlaying; ++f) {
    for (int k = 0; k < 17; ++k) ReplayKeyInput(k, 0);
    g_World.Step(false);
    AdvanceReplayFrame();
  }
  EndReplay();
  return 0;
}
