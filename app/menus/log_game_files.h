// The application's side of logs, replay and game courses: what the frame update runs for them each
// frame, and the file operations the menu's requests carry out once their file dialog has given a path.
// Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/frame/frame_partners.h"

class MenuHost;
class RenderDevice;

// The frame update's course, log command, key replay and replay counter steps; a course start or a
// playback that changes the regulation refreshes the application's Regulation menu.
class LogAndCourseFrames final : public FrameCourses, public FrameReplay {
 public:
  explicit LogAndCourseFrames(MenuHost& app) : app_(app) {}

  void RunCourseCheckpoints() override;
  float CourseStartHeading(std::int32_t course) override;

  void RunLogCommand() override;
  void EndReplay() override;
  std::int32_t RecordOrReplayKey(int key, std::int32_t live) override;
  void AdvanceReplay() override;

 private:
  MenuHost& app_;
};

// Course checkpoints for model 0's core (running frames). True when a course start changed the
// regulation settings: the caller refreshes the menu and the world from them.
bool RunCourseCheckpointsOfFrame();

// The Log menu's pending command (Record, Stop, Play) for the camera's model. True when a playback
// restored the recorded regulation settings: the caller refreshes the menu and the world from them.
bool RunLogCommandOfFrame();

// The start heading of course `course` in degrees (0 for no course or one out of range).
float CourseStartHeading(int course);

// Save Log: the current recording with the current model file, model and land names. False when the
// model file cannot be read, nothing was recorded for the current model, or the log cannot be written.
// `error` says why (log_file.h).
bool SaveLogFile(const std::filesystem::path& path, std::string& error);
bool SaveLogFile(const std::filesystem::path& path);

// Load Log: the log's model becomes the current model ("temp.txt" in the Data folder) at the recorded
// start; when the log names another land it is loaded (from the Resources folder for "Land.x", else
// the Data folder) and, with a device, given its device copy; then Play is asked for the next frame.
// False, with the model and scene as they were, when the log cannot be loaded; a land that does not
// load leaves the current one and is reported in `error` without failing the log.
bool LoadLogFile(const std::filesystem::path& path, RenderDevice* device, std::string& error);
