// The Model-Data and Setting dialogs' logic on fake windows: the model text as shown, the fog steps and
// colour text, the Setting dialog's refusal to close while its colour chooser is open, and a fresh
// window for each opening.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/menus/model_data_dialog.h"
#include "app/menus/setting_dialog.h"
#include "app/scene/camera.h"
#include "app/paths/program_paths.h"
#include "platform/settings/app_settings.h"
#include "platform/ui/ui.h"
#include "tests/app/menus/fake_menu_dialog_views.h"

namespace {

// Writes the bytes unchanged in binary mode to a temp file named by the process id, runs
// ModelDataText on it and deletes it again, so each case sees exactly its own line ends.
std::string TextOf(const std::string& bytes) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vantor_model_data_" + std::to_string(getpid()) + ".txt");
  std::ofstream(path, std::ios::binary) << bytes;
  std::string text = ModelDataText(path.string());
  std::filesystem::remove(path);
  return text;
}

// Every line ends in CR LF, whether the file used LF, CR LF or no end at all on its last line; an
// empty file and a file that cannot be opened both give an empty string.
TEST(ModelDataText, LinesEndInCrLfWithoutTheFilesOwnEnds) {
  EXPECT_EQ(TextOf("a\nbc\n"), "a\r\nbc\r\n");
  EXPECT_EQ(TextOf("a\r\nbc\r\n"), "a\r\nbc\r\n");  // no stray CR from a CR LF file
  EXPECT_EQ(TextOf("last"), "last\r\n");
  EXPECT_EQ(TextOf(""), "");
  EXPECT_EQ(ModelDataText("/nonexistent/model.txt"), "");
  // A line of 300 characters shows as pieces of 255 and 45.
  EXPECT_EQ(TextOf(std::string(300, 'x') + "\n"), std::string(255, 'x') + "\r\n" + std::string(45, 'x') + "\r\n");
}

// 20000 lines of 11 bytes become 12 bytes each, 240000 in all; the text stops at the last whole
// line that fits within kModelDataTextMax, so it is no more than one line short of the bound and
// ends in a complete line.
TEST(ModelDataText, ALongFileIsCutAtAWholeLineWithinTheBound) {
  std::string file;
  for (int i = 0; i < 20000; ++i) file += "0123456789\n";
  const std::string text = TextOf(file);
  EXPECT_LE(text.size(), kModelDataTextMax);
  EXPECT_GT(text.size(), kModelDataTextMax - 12);
  EXPECT_EQ(text.substr(text.size() - 12), "0123456789\r\n");
}

// Levels up to 300 give step 0, up to 600 step 1, and 4800 or more step 4; FogLevelOfStep maps
// each step to a level that maps back to the same step.
TEST(FogSettings, StepsAndColourText) {
  const struct {
    float level;
    int step;
  } rows[] = {{0.0f, 0}, {300.0f, 0}, {301.0f, 1}, {500.0f, 1}, {600.0f, 1}, {1200.0f, 2},
              {2000.0f, 3}, {4800.0f, 4}, {9000.0f, 4}};
  for (const auto& row : rows) EXPECT_EQ(FogStepOfLevel(row.level), row.step) << row.level;
  for (int step = 0; step <= 4; ++step) EXPECT_EQ(FogStepOfLevel(FogLevelOfStep(step)), step);
  // The colour text writes the three components in reverse order as hex: {200, 230, 255} gives FF,
  // E6, C8, so "FFE6C8", and pure red in component 0 ends up last, as "0000FF".
  const float fog[3] = {200.0f, 230.0f, 255.0f};
  EXPECT_EQ(FogColorText(fog), "FFE6C8");
  const float red[3] = {255.0f, 0.0f, 0.0f};
  EXPECT_EQ(FogColorText(red), "0000FF");
}

// The colour chooser always answers {1, 2, 3}; it keeps the custom colours it was given and runs
// inside while it is "open", which lets a test act on the dialog during the choice.
class ColorUi : public Ui {
 public:
  std::function<void()> inside;
  RgbColor answer{1, 2, 3};
  std::vector<RgbColor> custom;

 protected:
  void RunMessageBox(const std::string&, const std::string&, MessageIcon) override {}
  std::optional<RgbColor> RunColorDialog(RgbColor, const std::vector<RgbColor>& c) override {
    custom = c;
    if (inside) inside();
    return answer;
  }
};

TEST(SettingDialog, TheLevelChangesOnlyWhenMovedAndTheDialogStaysWhileTheChooserIsOpen) {
  AppSettings settings;
  settings.fogLevel = 500.0f;
  ColorUi ui;
  // g_Camera is shared with other tests, so its current fog colour is read first and used as the
  // expected start.
  const float before[3] = {g_Camera.fogColor[0], g_Camera.fogColor[1], g_Camera.fogColor[2]};
  // The dialog makes its windows through the factory it is given, so the test can reach the fake
  // behind View() with a dynamic_cast.
  SettingDialog dialog([] { return std::make_unique<FakeSettingView>(); });
  dialog.Open(ui, settings);
  auto& view = dynamic_cast<FakeSettingView&>(*dialog.View());
  EXPECT_TRUE(dialog.IsOpen());
  EXPECT_EQ(view.step, 1);
  EXPECT_EQ(view.colorText, FogColorText(before));
  // Opening shows step 1 for a level of 500 but does not round the level to that step; only moving
  // the trackbar writes a level, and step 3 becomes 2400.
  EXPECT_FLOAT_EQ(settings.fogLevel, 500.0f);
  view.MoveStep(3);
  EXPECT_FLOAT_EQ(settings.fogLevel, 2400.0f);

  bool closedInside = true;
  // The close is tried while the colour chooser is open; MayClose refuses it, so the dialog stays
  // open.
  ui.inside = [&] { closedInside = view.Close(); };
  view.PressSet();
  EXPECT_FALSE(closedInside);
  EXPECT_TRUE(dialog.IsOpen());
  // After the chooser returns {1, 2, 3}, the colour text shows it reversed as "030201" and the
  // camera's third fog component becomes 3; the chooser received {200, 230, 255} first and the old
  // fog colour second as custom colours.
  EXPECT_EQ(view.colorText, "030201");
  EXPECT_EQ(ui.custom.at(0), (RgbColor{200, 230, 255}));
  EXPECT_EQ(ui.custom.at(1), (RgbColor{static_cast<std::uint8_t>(before[0]), static_cast<std::uint8_t>(before[1]),
                                       static_cast<std::uint8_t>(before[2])}));
  EXPECT_FLOAT_EQ(g_Camera.fogColor[2], 3.0f);
  EXPECT_TRUE(view.Close());
  EXPECT_FALSE(dialog.IsOpen());
}

// Open on an open dialog reuses its window and does not show it again; after a close the next Open
// builds a new window from the current level (600 gives step 1), and Destroy leaves no window.
TEST(SettingDialog, AnOpenWindowStaysAndAClosedOneIsReplacedByAFreshOne) {
  AppSettings settings;
  settings.fogLevel = 4800.0f;
  ColorUi ui;
  int made = 0;
  SettingDialog dialog([&made] {
    ++made;
    return std::make_unique<FakeSettingView>();
  });
  dialog.Open(ui, settings);
  SettingDialogView* first = dialog.View();
  dialog.Open(ui, settings);
  EXPECT_EQ(dialog.View(), first);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(dynamic_cast<FakeSettingView&>(*first).shown, 1);
  // A level changed elsewhere shows in the next window.
  ASSERT_TRUE(dynamic_cast<FakeSettingView&>(*first).Close());
  settings.fogLevel = 600.0f;
  dialog.Open(ui, settings);
  EXPECT_EQ(made, 2);
  auto& second = dynamic_cast<FakeSettingView&>(*dialog.View());
  EXPECT_EQ(second.step, 1);
  EXPECT_EQ(second.shown, 1);
  dialog.Destroy();
  EXPECT_FALSE(dialog.IsOpen());
  EXPECT_EQ(dialog.View(), nullptr);
}

// The dialog reads the model named by g_ProgramPaths when it opens; its summary comes from
// modelName, and the view's text has the file's CR LF lines as plain LF.
TEST(ModelDataDialog, ShowsTheLoadedModelsSummaryAndTextInLinesOncePerOpening) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vantor_model_data_" + std::to_string(getpid()) + ".txt");
  std::ofstream(path, std::ios::binary) << "Chips {\r\n  Core() { }\r\n}\r\n";
  g_ProgramPaths.modelPath = path.string();
  g_ProgramPaths.modelName = "shown.txt";
  int made = 0;
  ModelDataDialog dialog([&made] {
    ++made;
    return std::make_unique<FakeModelDataView>();
  });
  dialog.Open();
  // The model file is removed right after the first opening, so the empty text of the later window
  // shows that each fresh window reads the file again.
  std::filesystem::remove(path);
  auto& view = dynamic_cast<FakeModelDataView&>(*dialog.View());
  EXPECT_EQ(view.summary, ModelDataSummary("shown.txt"));
  EXPECT_EQ(view.text, "Chips {\n  Core() { }\n}\n");
  EXPECT_EQ(view.shown, 1);
  dialog.Open();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(view.shown, 1);
  // Clearing open stands for the user closing the window; the dialog then reports closed and the
  // next Open builds a second window.
  view.open = false;
  EXPECT_FALSE(dialog.IsOpen());
  dialog.Open();
  EXPECT_EQ(made, 2);
  EXPECT_TRUE(dialog.IsOpen());
  // The file has gone: the fresh window shows no text.
  EXPECT_EQ(dynamic_cast<FakeModelDataView&>(*dialog.View()).text, "");
}

}  // namespace
