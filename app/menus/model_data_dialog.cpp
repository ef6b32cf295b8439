#include "app/menus/model_data_dialog.h"

#include <unistd.h>

#include <cstdio>

#include "app/paths/program_paths.h"
#include "base/bounded_file.h"
#include "physics/chip.h"
#include "physics/world.h"

std::string ModelDataText(const std::string& path) {
  const int fd = OpenRegularFile(path);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fd >= 0 ? fdopen(fd, "rb") : nullptr, &std::fclose);
  if (fd >= 0 && !file) close(fd);
  std::string text;
  if (!file) return text;
  char buffer[kModelDataLineMax + 1];
  while (std::fgets(buffer, sizeof buffer, file.get()) != nullptr) {
    std::string line(buffer);
    // The file's own line end (LF, CR LF or a lone CR before it) goes; the dialog ends lines with CR LF.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (text.size() + line.size() + 2 > kModelDataTextMax) break;
    text += line;
    text += "\r\n";
  }
  return text;
}

std::string ModelDataSummary(const std::string& modelName) {
  const Chip* first = g_World.chipCount > 0 ? g_World.chips[0] : nullptr;
  char line[512];
  std::snprintf(line, sizeof line, "%s  Chips=%d (Cowl=%d), Weight=%f", modelName.c_str(),
                first ? first->treeChipCount : 0, first ? first->treeCowlCount : 0,
                first ? static_cast<double>(first->treeMass) : 0.0);
  return line;
}

void ModelDataDialog::Open() {
  if (IsOpen()) return;
  std::string text = ModelDataText(g_ProgramPaths.modelPath);
  // The view takes lines; the CR LF pairs are the dialog's own line ends.
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.erase(at, 1), ++at;
  view_ = makeView_();
  view_->Show(ModelDataSummary(g_ProgramPaths.modelName), text);
}
