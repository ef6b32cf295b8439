// What the menu's Log commands and the Open Game request ask of the log and game-file code. Main
// thread only.
#pragma once

#include <filesystem>
#include <string>

class RenderDevice;

// Record (1), Stop (2) and Play (3) for the next frame. These forward to the log and game-file code
// (app/menus/log_game_files.h, model/log_replay.h, model/game_file.h).
void SetLogCommand(int command);
// Save Log and Load Log: a recording in progress ends its count at the current replay frame. True
// when there is a recorded frame to save.
bool TakeRecordedFrames();
// Ends a recording (keeping what was recorded) or a playback.
void EndLogReplay();
// Writes the recording as a log file; false, with the reason in `error`, when it cannot.
bool SaveLogTo(const std::filesystem::path& path, std::string& error);
// Loads a log (its model, start state and, when it names another land, that land) and asks for Play.
// False, with the scene as it was, when it cannot.
bool LoadLogFrom(const std::filesystem::path& path, RenderDevice* device, std::string& error);
// Reads a game file's courses. The land it names, empty when none, when it is no plain file name or when
// the file cannot be read.
std::string ReadGameFile(const std::filesystem::path& path);
