/*
 * Keeps a bounded list of model paths in arrival order and builds a log note about the refused
 * ones.
 */
#include "app/menus/load_queue.h"

void LoadQueue::Add(const std::string& path) {
  // Only the last entry is compared, so the sequence A, B, A queues three paths.
  if (!paths.empty() && paths.back() == path) return;
  if (paths.size() >= kMaxWaiting) {
    ++refused;
    return;
  }
  paths.push_back(path);
}

std::vector<std::string> LoadQueue::Take() {
  std::vector<std::string> taken;
  taken.swap(paths);
  return taken;
}

std::string LoadQueueNote(std::size_t refused) {
  if (refused == 0) return {};
  return "vantor: " + std::to_string(refused) + " model load request(s) dropped: at most " +
         std::to_string(LoadQueue::kMaxWaiting) + " wait for the next frame\n";
}
