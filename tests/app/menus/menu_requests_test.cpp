// The menu's requests as the frame update carries them out: the pause calls balance, full screen is
// left for a dialog and comes back, the input is cleared, a cancelled dialog changes nothing, and
// faulty files leave the model and the land as they were.
#include "app/menus/menu_requests.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include <QDialog>
#include <QLabel>

#include "app/frame/frame_state.h"
#include "app/scene/land_loader.h"
#include "app/menus/menu_state.h"
#include "app/menus/command_requests.h"
#include "model/log_replay.h"
#include "resources/menu_commands.h"
#include "model/model_chips.h"
#include "physics/chip.h"
#include "physics/land_mesh.h"
#include "physics/world.h"
#include "script/seam/script_frame_output.h"
#include "script/seam/script_state.h"
#include "model/model_error.h"
#include "tests/app/app_test_fixture.h"
#include "tests/base/scratch_folder.h"

namespace {

using app_test::AppTest;

// VANTOR_TEST_DATA_DIR is set by the build; its models folder holds the plane and script models
// the tests load.
const std::filesystem::path kModels = std::filesystem::path(VANTOR_TEST_DATA_DIR) / "models";

class MenuRequestsTest : public AppTest {
 protected:
  // Each test starts the application and gets a folder of its own, named by process id, for the
  // files it writes; TearDown stops the application before deleting that folder.
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(Start());
    folder = std::filesystem::temp_directory_path() / ("vantor_menu_requests_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    AppTest::TearDown();
    std::filesystem::remove_all(folder);
  }
  // Writing under a name already used replaces that file, which the reload test uses to change the
  // current model between frames.
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
    return folder / name;
  }
  // Runs one frame update; inside every dialog it notes the screen mode and the pause depth.
  void FrameWithDialog() {
    // The fake UI calls inside within each dialog it runs, so the vectors gain one entry per
    // dialog shown during the frame; callers clear them between cases.
    ui.inside = [this] {
      windowedInside.push_back(app->windowed);
      pausedInside.push_back(app->PauseCount());
    };
    app->UpdateFrame();
  }

  std::filesystem::path folder;
  std::vector<bool> windowedInside;
  std::vector<std::uint32_t> pausedInside;
};

// For each file request: enter full screen, set the flag, run one frame with the dialog cancelled.
// The dialog must show over a window, with a pause held, and must carry its title, first filter
// and "*.*". Afterwards the program is back in full screen with no pause, the flag cleared, input
// clearing pending, and the model, land and core chip unchanged.
TEST_F(MenuRequestsTest, FileRequestsLeaveFullScreenForTheDialogAndACancelChangesNothing) {
  const struct {
    std::int32_t InputState::*flag;
    const char* title;
    const char* firstPattern;
    bool save;
  } rows[] = {
      {&InputState::requestOpenChips, "Open Chips-Data", "*.txt;*.vtd", false},
      {&InputState::requestOpenLand, "Open Land-Data", "*.x", false},
      {&InputState::requestOpenGame, "Open Game-Data", "*.vtg", false},
      {&InputState::requestOpenScenario, "Open Scenario-Data", "*.vts", false},
      {&InputState::requestSaveLog, "Save Log", "*.vtl", true},
      {&InputState::requestLoadLog, "Open Log-Data", "*.vtl", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.title);
    // SwitchFullScreen toggles the mode; the switch at the end of each row returns to a window, so
    // every row enters full screen from the same state.
    ASSERT_EQ(app->SwitchFullScreen(), kOk);
    ASSERT_FALSE(app->windowed);
    const std::string model = g_ProgramPaths.modelPath, land = g_ProgramPaths.landName;
    // The core chip's address is kept to show that the chip table was not rebuilt by a cancelled
    // dialog.
    const Chip* core = g_ModelTables.chips[0];
    ui.fileDialogs.clear();
    windowedInside.clear();
    pausedInside.clear();
    // Cleared first so the later check shows that this frame's request set it.
    g_Frame.inputClearPending = 0;
    app->input.*row.flag = 1;
    FrameWithDialog();
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].title, row.title);
    EXPECT_EQ(ui.fileDialogs[0].filters.at(0).second, row.firstPattern);
    EXPECT_EQ(ui.fileDialogs[0].filters.at(1).second, "*.*");
    EXPECT_EQ(ui.fileDialogs[0].save, row.save);
    EXPECT_TRUE(windowedInside.at(0));
    EXPECT_GE(pausedInside.at(0), 1u);
    EXPECT_FALSE(app->windowed);  // back to full screen
    EXPECT_EQ(app->PauseCount(), 0u);
    EXPECT_EQ(app->input.*row.flag, 0);
    EXPECT_EQ(g_Frame.inputClearPending, 1);
    EXPECT_EQ(g_ProgramPaths.modelPath, model);
    EXPECT_EQ(g_ProgramPaths.landName, land);
    EXPECT_EQ(g_ModelTables.chips[0], core);
    ASSERT_EQ(app->SwitchFullScreen(), kOk);
  }
  EXPECT_TRUE(ui.texts.empty());
}

// The device dialog also shows over a window and a cancel returns to full screen; Reload Chips
// reads the current model again with no file dialog, keeps full screen and ends its pause.
TEST_F(MenuRequestsTest, ConfigDisplayAndReloadKeepTheScreenModeAndEndTheirPause) {
  ASSERT_EQ(app->SwitchFullScreen(), kOk);
  app->input.requestConfigDisplay = 1;
  FrameWithDialog();
  EXPECT_EQ(ui.deviceDialogs, 1);
  ASSERT_EQ(windowedInside.size(), 1u);
  EXPECT_TRUE(windowedInside[0]);  // the device dialog shows over a window
  EXPECT_FALSE(app->windowed);     // cancelled: full screen again
  EXPECT_EQ(app->PauseCount(), 0u);

  app->input.requestReloadChips = 1;
  FrameWithDialog();
  EXPECT_FALSE(app->windowed);
  EXPECT_EQ(app->PauseCount(), 0u);
  EXPECT_GT(g_ModelTables.chipCount, 0);
  EXPECT_TRUE(ui.fileDialogs.empty());
}

TEST_F(MenuRequestsTest, OpenChipsReplacesTheModelAndAFaultyFileKeepsIt) {
  const std::filesystem::path plane = kModels / "plane.txt";
  ui.fileAnswers = {plane};
  app->input.requestOpenChips = 1;
  // The model before printed all it may: the new one's scripts may print again.
  g_Script.frameOutput.printedInAll = kScriptPrintBytesInAll;
  g_Script.frameOutput.allSpentNoted = true;
  app->UpdateFrame();
  EXPECT_FALSE(g_Script.frameOutput.allSpentNoted);
  EXPECT_LT(g_Script.frameOutput.printedInAll, kScriptPrintBytesInAll);
  EXPECT_EQ(g_ProgramPaths.modelPath, plane.string());
  EXPECT_EQ(g_ProgramPaths.modelName, "plane.txt");
  EXPECT_EQ(g_ProgramPaths.currentDir, kModels);
  const int planeChips = g_ModelTables.chipCount;
  EXPECT_GT(planeChips, 3);

  // A model whose blocks are never closed: the load fails with one message containing "Error", and
  // the plane, its path, its chip count and its used-up print note all stay.
  const std::filesystem::path broken = Write("broken.txt", "BODY {\n CORE() {\n");
  ui.fileAnswers = {broken};
  app->input.requestOpenChips = 1;
  g_Script.frameOutput.allSpentNoted = true;
  app->UpdateFrame();
  EXPECT_TRUE(g_Script.frameOutput.allSpentNoted);  // the same model goes on
  ASSERT_EQ(ui.texts.size(), 1u);
  EXPECT_NE(ui.texts[0].find("Error"), std::string::npos) << ui.texts[0];
  EXPECT_EQ(g_ProgramPaths.modelPath, plane.string());
  EXPECT_EQ(g_ModelTables.chipCount, planeChips);
  EXPECT_EQ(app->PauseCount(), 0u);
}

TEST_F(MenuRequestsTest, ReloadOfAFileThatLostItsChipsKeepsTheModelAndEndsThePause) {
  // A copy of the plane in the test's folder, so the file behind the current model can be
  // rewritten without touching the test data.
  const std::filesystem::path file = Write("model.txt", [] {
    std::ifstream in(kModels / "plane.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }());
  ASSERT_EQ(app->Models().OpenModelFile(file.string()), 0);
  const int chips = g_ModelTables.chipCount;
  // An empty body, empty VAL and KEY blocks, and text that is not a model: each reload reports
  // once and keeps the loaded chips with a core at index 0.
  for (const char* text : {"BODY {\n}\n", "VAL {\n}\nKEY {\n}\nBODY {\n}\n", "garbage"}) {
    SCOPED_TRACE(text);
    Write("model.txt", text);
    ui.texts.clear();
    app->input.requestReloadChips = 1;
    app->UpdateFrame();
    EXPECT_EQ(ui.texts.size(), 1u);
    EXPECT_EQ(g_ModelTables.chipCount, chips);
    EXPECT_EQ(app->PauseCount(), 0u);
    ASSERT_NE(g_ModelTables.chips[0], nullptr);
    EXPECT_EQ(g_ModelTables.chips[0]->type, ChipType::kCore);
  }
}

TEST_F(MenuRequestsTest, OpenLandLoadsTheLandAndAFailedOneKeepsTheOldLand) {
  // A land file cut off inside its mesh: the load fails with one message, both land meshes stay in
  // place and frames go on over them.
  const std::filesystem::path bad = Write("bad.x", "xof 0303txt 0032\nMesh {\n 3;\n");
  ui.fileAnswers = {bad};
  app->input.requestOpenLand = 1;
  app->UpdateFrame();
  EXPECT_EQ(ui.texts.size(), 1u);
  EXPECT_EQ(g_ProgramPaths.landName, "Land.x");
  ASSERT_NE(g_World.landMesh, nullptr);
  ASSERT_NE(g_LoadedLand.mesh, nullptr);
  EXPECT_EQ(app->PauseCount(), 0u);
  // Frames go on over the old land.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(app->UpdateFrame(), kOk);

  // A copy of Land.x under another name loads: land name, path and current folder follow the file,
  // the course resets to 0, and the core is placed again near x 0 above the ground at the origin.
  const std::filesystem::path copy = folder / "Other.x";
  std::filesystem::copy_file(g_ProgramPaths.resourcesDir / "Land.x", copy);
  ui.fileAnswers = {copy};
  app->input.requestOpenLand = 1;
  app->UpdateFrame();
  EXPECT_EQ(g_ProgramPaths.landName, "Other.x");
  EXPECT_EQ(g_ProgramPaths.landPath, copy.string());
  EXPECT_EQ(g_ProgramPaths.currentDir, folder);
  EXPECT_EQ(g_Course.currentCourse, 0);
  const float ground = g_World.landMesh->TopHeight(0.0f, 0.0f);
  EXPECT_NEAR(g_ModelTables.chips[0]->position.x, 0.0f, 0.5f);
  EXPECT_GT(g_ModelTables.chips[0]->position.y, ground);
}

TEST_F(MenuRequestsTest, AFailedSaveLogNamesTheFileAndTheReason) {
  g_Replay.logCommand = kLogCommandRecord;
  app->UpdateFrame();
  app->UpdateFrame();
  const std::string model = g_ProgramPaths.modelPath;
  // A link to a file that does not exist, so a save through it has no regular file to write to.
  std::filesystem::create_symlink(folder / "elsewhere.vtl", folder / "link.vtl");
  const struct {
    const char* why;
    std::string modelPath;
    std::filesystem::path file;
    const char* reason;
  } rows[] = {
      {"the model file is gone", (folder / "gone.txt").string(), folder / "a.vtl", "gone.txt cannot be read"},
      {"no such folder", model, folder / "no such folder" / "a.vtl", "cannot be written"},
      {"a link by the name", model, folder / "link.vtl", "not a file"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    g_ProgramPaths.modelPath = row.modelPath;
    ui.texts.clear();
    ui.captions.clear();
    ui.fileAnswers = {row.file};
    app->input.requestSaveLog = 1;
    app->UpdateFrame();
    ASSERT_EQ(ui.texts.size(), 1u);
    // rfind from position 0 tests for a prefix: each message must begin with the chosen file's
    // path and ": ".
    EXPECT_EQ(ui.texts[0].rfind(row.file.string() + ": ", 0), 0u) << ui.texts[0];
    EXPECT_NE(ui.texts[0].find(row.reason), std::string::npos) << ui.texts[0];
    EXPECT_EQ(ui.captions[0], "Save Log");
    EXPECT_EQ(app->PauseCount(), 0u);
  }
}

// Both dialog requests in one frame open both dialogs and clear both requests; unlike the file
// dialogs these are not modal, so full screen and an unpaused frame stay. The Model-Data window is
// a real QDialog whose "summary" label names the start model.
TEST_F(MenuRequestsTest, DialogRequestsOpenEachDialogOnceAndLeaveFullScreenForIt) {
  ASSERT_EQ(app->SwitchFullScreen(), kOk);
  g_CommandRequests.modelDataRequest = 1;
  g_CommandRequests.settingRequest = 1;
  app->UpdateFrame();
  EXPECT_EQ(g_CommandRequests.modelDataRequest, 0);
  EXPECT_EQ(g_CommandRequests.settingRequest, 0);
  ASSERT_TRUE(app->Menus().modelData.IsOpen());
  ASSERT_TRUE(app->Menus().setting.IsOpen());
  ModelDataDialogView* first = app->Menus().modelData.View();
  auto* window = dynamic_cast<QDialog*>(first);
  ASSERT_NE(window, nullptr);
  const std::string summary = window->findChild<QLabel*>("summary")->text().toStdString();
  EXPECT_NE(summary.find("Basic.txt  Chips="), std::string::npos) << summary;
  EXPECT_FALSE(app->windowed);
  EXPECT_EQ(app->PauseCount(), 0u);
  // A second request leaves the open dialog as it is.
  g_CommandRequests.modelDataRequest = 1;
  app->UpdateFrame();
  EXPECT_EQ(app->Menus().modelData.View(), first);
  // A new device keeps them.
  ui.deviceAnswer = DeviceChoice{.windowed = true};
  app->input.requestConfigDisplay = 1;
  app->UpdateFrame();
  EXPECT_TRUE(app->windowed);
  EXPECT_EQ(app->Menus().modelData.View(), first);
  EXPECT_TRUE(app->Menus().setting.IsOpen());
  window->close();
  EXPECT_FALSE(app->Menus().modelData.IsOpen());
}

// Closing a scenario needs no file, so the request is cleared without a dialog or a pause, but
// input clearing is still set pending.
TEST_F(MenuRequestsTest, CloseScenarioNeitherPausesNorOpensADialog) {
  app->input.requestCloseScenario = 1;
  FrameWithDialog();
  EXPECT_EQ(app->input.requestCloseScenario, 0);
  EXPECT_TRUE(ui.fileDialogs.empty());
  EXPECT_EQ(app->PauseCount(), 0u);
  EXPECT_EQ(g_Frame.inputClearPending, 1);
}

TEST_F(MenuRequestsTest, DroppedFilesLoadInTurnAndWaitOutAModalBox) {
  const std::filesystem::path broken = Write("broken.txt", "BODY {\n");
  const std::vector<std::string> files = {(kModels / "plane.txt").string(), broken.string(),
                                          (kModels / "script.txt").string()};
  WindowEvent drop{WindowMessage::DropFiles};
  drop.files = &files;
  {
    // While the modal scope lives, dropped files wait in the queue and the model stays Basic.txt;
    // the next frame after the box closes loads all three in turn, the faulty one gives one
    // message, and the last, script.txt, is what remains.
    Ui::ModalScope box(ui);
    app->HandleMessage(drop);
    EXPECT_EQ(g_ProgramPaths.modelName, "Basic.txt");
  }
  app->UpdateFrame();
  EXPECT_EQ(ui.texts.size(), 1u);  // the faulty one's message
  EXPECT_EQ(g_ProgramPaths.modelName, "script.txt");
  EXPECT_TRUE(app->Menus().pendingLoads.empty());
}

}  // namespace

namespace {

TEST_F(MenuRequestsTest, SaveLogWritesTheRecordingAndLoadLogAsksForPlay) {
  // Record starts a recording that the ten frames fill.
  app->HandleMessage({WindowMessage::Command, kCmdRecord});
  for (int i = 0; i < 10; ++i) app->UpdateFrame();
  ASSERT_EQ(g_Replay.state, kReplayRecording);
  const std::filesystem::path log = folder / "run";  // the dialog adds ".vtl"
  ui.fileAnswers = {log};
  app->HandleMessage({WindowMessage::Command, kCmdSaveLog});
  // The command only sets the request; the save dialog and the write happen in the next frame's
  // update.
  EXPECT_EQ(app->input.requestSaveLog, 1);
  app->UpdateFrame();
  EXPECT_TRUE(ui.texts.empty());
  ASSERT_TRUE(std::filesystem::exists(folder / "run.vtl"));
  EXPECT_EQ(g_ProgramPaths.currentDir, folder);

  const std::filesystem::path bad = Write("bad.vtl", "not a log");
  // The fake UI answers the two load dialogs in this order: first a file that is not a log, then
  // the saved log.
  ui.fileAnswers = {bad, folder / "run.vtl"};
  for (int round = 0; round < 2; ++round) {
    // Reset each round so the final check shows that only the valid log asked for play; the
    // invalid one gives the single "Error  " message.
    g_Replay.logCommand = kLogCommandNone;
    app->HandleMessage({WindowMessage::Command, kCmdLoadLog});
    app->UpdateFrame();
    EXPECT_EQ(app->PauseCount(), 0u);
  }
  ASSERT_EQ(ui.texts.size(), 1u);
  EXPECT_EQ(ui.texts[0], "Error  ");
  EXPECT_EQ(g_Replay.logCommand, kLogCommandPlay);
}

}  // namespace

namespace {

// Opening the game selects course 1 and loads the land it names from Resources, with no message.
TEST_F(MenuRequestsTest, OpenGameSelectsCourseOneAndLoadsTheLandItNames) {
  const std::filesystem::path games = std::filesystem::path(VANTOR_TEST_DATA_DIR) / "games";
  ui.fileAnswers = {games / "short_course.vtg"};
  app->input.requestOpenGame = 1;
  app->UpdateFrame();
  EXPECT_EQ(g_Course.currentCourse, 1);
  EXPECT_EQ(g_ProgramPaths.landName, "Land.x");
  EXPECT_TRUE(ui.texts.empty());

  // A game on another land of the Data folder: that land is loaded and recorded.
  const std::filesystem::path other = g_ProgramPaths.dataDir / ("vantor_game_land_" + std::to_string(getpid()) + ".x");
  std::filesystem::copy_file(g_ProgramPaths.resourcesDir / "Land.x", other, std::filesystem::copy_options::overwrite_existing);
  std::ifstream in(games / "short_course.vtg", std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  // The game text names a copy of Land.x placed in the Data folder; loading it records that land's
  // name and path and replaces the loaded mesh, compared through the pointer kept before.
  text.replace(text.find("Land.x"), 6, other.filename().string());
  ui.fileAnswers = {Write("other.vtg", text)};
  CMeshFile* before = g_LoadedLand.mesh.get();
  app->input.requestOpenGame = 1;
  app->UpdateFrame();
  // The copy is deleted right after loading, so missing.vtg, which still names it, later points at
  // a land that no longer exists.
  std::filesystem::remove(other);
  EXPECT_EQ(g_ProgramPaths.landName, other.filename().string());
  EXPECT_EQ(g_ProgramPaths.landPath, other.string());
  EXPECT_NE(g_LoadedLand.mesh.get(), before);
  EXPECT_EQ(g_Course.currentCourse, 1);

  // A game whose land is missing keeps the land on screen and says so.
  ui.fileAnswers = {games / "short_course.vtg", Write("missing.vtg", text)};
  app->input.requestOpenGame = 1;
  app->UpdateFrame();
  EXPECT_EQ(g_ProgramPaths.landName, "Land.x");
  app->input.requestOpenGame = 1;
  app->UpdateFrame();
  EXPECT_EQ(g_ProgramPaths.landName, "Land.x");
  EXPECT_EQ(ui.texts.size(), 1u);
  EXPECT_EQ(app->PauseCount(), 0u);
}

}  // namespace

namespace {

// A FIFO or a folder dropped on the window is refused at once with the model error message; the program
// does not wait for a writer.
TEST_F(MenuRequestsTest, ADroppedFifoOrFolderIsRefusedAtOnce) {
  const std::filesystem::path fifo = folder / "fifo.txt";
  // A named pipe in the test's folder; dropping it and the folder itself must each give the
  // cannot-open message through ReturnsPromptly, with the start model left loaded.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<std::string> files = {fifo.string(), folder.string()};
  WindowEvent drop{WindowMessage::DropFiles};
  drop.files = &files;
  ReturnsPromptly(fifo, [&] { return app->HandleMessage(drop); });
  ASSERT_EQ(ui.texts.size(), 2u);
  EXPECT_EQ(ui.texts[0], GetModelErrorText(kModelCannotOpen, 0));
  EXPECT_EQ(ui.texts[1], GetModelErrorText(kModelCannotOpen, 0));
  EXPECT_EQ(g_ProgramPaths.modelName, "Basic.txt");
}

// A sender asking for one model thousands of times gets one load; asking for many models, or while a
// modal box stays open, it fills the bounded queue and the rest is dropped.
TEST_F(MenuRequestsTest, LoadRequestsWaitInABoundedQueueAndABurstLoadsOnce) {
  const std::string broken = Write("broken.txt", "BODY {\n").string();  // each load shows one message
  // 3000 requests for the same file load it once, so the broken file shows a single message.
  for (int i = 0; i < 3000; ++i) app->Models().QueueModelLoad(broken);
  app->UpdateFrame();
  EXPECT_EQ(ui.texts.size(), 1u);

  const std::string other = Write("other.txt", "BODY {\n").string();
  {
    Ui::ModalScope box(ui);
    // Alternating two files while a box is open fills the queue to kMaxWaiting. The refused count
    // is half of the requests left over plus one for the drop: with a bound of 100, say, (3000 -
    // 100) / 2 + 1 = 1451.
    for (int i = 0; i < 3000; ++i) app->Models().QueueModelLoad(i % 2 == 0 ? broken : other);
    const std::vector<std::string> files = {(kModels / "plane.txt").string()};
    WindowEvent drop{WindowMessage::DropFiles};
    drop.files = &files;
    app->HandleMessage(drop);
    EXPECT_EQ(app->Menus().pendingLoads.paths.size(), LoadQueue::kMaxWaiting);
    // Once full, each request for the other file than the last queued is refused, and so is the drop.
    EXPECT_EQ(app->Menus().pendingLoads.refused, (3000u - LoadQueue::kMaxWaiting) / 2 + 1u);
  }
  // Once the box has closed, the next frame loads every waiting entry, each broken file adding one
  // message, then empties the queue and resets the refused count; LoadQueueNote says nothing for 0
  // and reports the dropped count otherwise.
  app->UpdateFrame();
  EXPECT_EQ(ui.texts.size(), 1u + LoadQueue::kMaxWaiting);
  EXPECT_TRUE(app->Menus().pendingLoads.empty());
  EXPECT_EQ(app->Menus().pendingLoads.refused, 0u);
  EXPECT_EQ(LoadQueueNote(0), "");
  EXPECT_NE(LoadQueueNote(5).find("5 model load request(s) dropped"), std::string::npos);
}

}  // namespace
