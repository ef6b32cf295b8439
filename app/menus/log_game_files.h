// The application's side of logs, replay and game courses: what the frame update runs for them each
// frame, and the file operations the menu's requests carry out once their file dialog has given a path.
// Main thread only.
#pragma once

#include <filesystem>
#include <string>

class CSimApplication;
class RenderDevice;

// Hands the frame update's course, log command, key replay and replay counter steps to the functions
// below; a course start or a playback that changes the regulation refreshes the application's menu.
void InstallLogAndCourseHooks(CSimApplication& app);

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
bool SaveLogFile(const std::filesystem::path& path);

// Load Log: the log's model becomes the current model ("temp.txt" in the Data folder) at the recorded
// start; when the log names another land it is loaded (from the Resources folder for "Land.x", else
// the Data folder) and, with a device, given its device copy; then Play is asked for the next frame.
// False, with the model and scene as they were, when the log cannot be loaded; a land that does not
// load leaves the current one and is reported in `error` without failing the log.
bool LoadLogFile(const std::filesystem::path& path, RenderDevice* device, std::string& error);

// Open Game: the game file's courses; its land's path and name are recorded (the land is not loaded),
// the scene starts afresh and course 1 is selected. False when the file cannot be read (the scene
// still starts afresh, as with a file that names no land).
bool OpenGameFile(const std::filesystem::path& path);
