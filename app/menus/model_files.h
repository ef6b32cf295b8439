// The model files and logs that the menus, dropped files and the load channel open: a model opened or
// built again from its file, the model reader's errors shown, files loaded one after the other or kept
// for the next frame, and logs saved and loaded. Main thread only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/errors/framework_errors.h"

class RenderDevice;
class Ui;
struct MenuState;

// The file's bytes, at most the model reader's largest file; empty when it cannot be read.
std::string ReadModelText(const std::string& path);

class ModelFiles {
 public:
  // The boxes go through `ui`; the files waiting and the text of the model last built are the menus'.
  ModelFiles(Ui& ui, MenuState& menus) : ui_(ui), menus_(menus) {}

  // Opens a model file from the menu, a drop or the load channel: 0, or the model reader's error code
  // with the current model left as it was. The new model stands where model 0 stood, heading 0.
  int OpenModelFile(const std::string& path);
  // Reads the model file again (check, then build): 0, or the error code with the model as it was.
  // A file that builds without chips is refused with kModelNoCore and the model before comes back.
  int RebuildModel(const std::string& path);
  // The model reader's message for a code, in an error box without caption.
  void ShowModelError(int code);
  // Dropped model files (or those that waited for the frame), loaded one after the other (the last
  // stays), each faulty one with its own message; inside a modal box they wait for the next frame.
  void LoadModelFiles(const std::vector<std::string>& files);
  // A model file sent through the load channel: it waits for the next frame (see load_queue.h).
  void QueueModelLoad(const std::string& path);
  // The frame's turn for the waiting files: a note on the error output for requests the full queue
  // refused, then the files loaded as LoadModelFiles loads them.
  void LoadWaitingFiles();

  // Logs (see log_game_files.h): Save Log writes the current recording; Load Log makes the log's model
  // current at its recorded start, loads its land (with its drawn copy on `device`) when it differs and
  // asks for Play. kFail when the log could not be written or loaded (the scene is left as it was).
  HResult SaveLog(const std::filesystem::path& path);
  HResult LoadLog(const std::filesystem::path& path, RenderDevice* device);

 private:
  Ui& ui_;
  MenuState& menus_;
};
