// The simulator's menus in a real window, driven as a user would: menu items triggered, the program's
// own dialogs answered by the test, files dropped on the window and sent by the sender tool.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <functional>
#include <set>

#include "app/scene/camera.h"
#include "app/scene/land_loader.h"
#include "app/menus/menu_state.h"
#include "app/program/sim_application.h"
#include "model/model_chips.h"
#include "platform/render/gl_device.h"
#include "platform/ui/main_window.h"
#include "resources/menu_commands.h"
#include "tests/gui/test_sim_services.h"
#include "tests/support/qt_dialog_answer.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/scoped_env.h"
#include "tests/support/qt_idle_pump.h"

namespace {

// The program's directory; TearDown makes it the current directory again after each test.
const std::filesystem::path kBin = VANTOR_BIN_DIR;
const std::filesystem::path kModels = std::filesystem::path(VANTOR_TEST_DATA_DIR) / "models";

// Queues the answer for the next modal dialog, so this must be called before the Trigger that
// opens it. The dialog must be a file dialog, since the reference dynamic_cast throws otherwise.
// The answer selects the path and accepts, so the command reads that file with no user present.
void ChooseFileInDialog(const std::filesystem::path& file) {
  AnswerNextDialog([file](QDialog& dialog) {
    auto& files = dynamic_cast<QFileDialog&>(dialog);
    files.selectFile(QString::fromStdString(file.string()));
    static_cast<QDialog&>(files).accept();
  });
}

// Colours in a frame: many for a drawn scene.
std::size_t FrameColours(CSimApplication& app) {
  // Counts the distinct RGB values in the whole back buffer, with the top byte masked off. A
  // cleared frame gives very few values, which is why the tests expect more than 100.
  RenderDevice& device = *app.Device();
  const std::vector<std::uint32_t> pixels = device.ReadPixels(0, 0, device.Width(), device.Height());
  std::set<std::uint32_t> colours;
  for (std::uint32_t p : pixels) colours.insert(p & 0xFFFFFF);
  return colours.size();
}

class MenusGui : public ::testing::Test {
 protected:
  // Each test gets its own directory named after the process id, with owner-only access, and
  // XDG_RUNTIME_DIR points at it before the application is created. The socket the sender tool
  // uses is therefore made there; a later test checks for it as runtime/vantor-load.
  void SetUp() override {
    TestApplication();
    runtime = std::filesystem::temp_directory_path() / ("vantor_menus_gui_" + std::to_string(getpid()));
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    runtimeEnv.emplace("XDG_RUNTIME_DIR", runtime.string());
    app = std::make_unique<CSimApplication>(sim.Framework(pump), kBin, sim.Services());
    ASSERT_EQ(app->Create(), kOk) << app->LastError();
  }
  // The device is closed and the application destroyed before the variable is restored and the
  // directory removed, so nothing still holds the socket or files inside it when remove_all runs.
  void TearDown() override {
    if (app) app->CloseDevice();
    app.reset();
    std::filesystem::current_path(kBin);
    runtimeEnv.reset();
    std::filesystem::remove_all(runtime);
  }
  // Drives frames by hand instead of through Run. Each pass first handles pending Qt events, so
  // that triggered commands and drops reach the application, then updates, draws and presents. A
  // failing step ends the loop through ASSERT.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      QCoreApplication::processEvents();
      ASSERT_EQ(app->UpdateFrame(), kOk);
      ASSERT_EQ(app->DrawFrame(), kOk);
      app->Device()->Present();
    }
  }
  // A null action fails the test with the command number printed, instead of crashing on the
  // trigger.
  void Trigger(std::uint16_t command) {
    QAction* action = app->Window()->Action(command);
    ASSERT_NE(action, nullptr) << command;
    action->trigger();
  }

  QtIdlePump pump;
  TestSimServices sim;
  std::filesystem::path runtime;
  std::optional<ScopedEnv> runtimeEnv;
  std::unique_ptr<CSimApplication> app;
};

TEST_F(MenusGui, TheMenusHoldTheirItemsWithTheirKeysAndTheWindowItsIcon) {
  const struct {
    std::uint16_t command;
    const char* text;
  } rows[] = {{kCmdOpenChips, "&Open Chips\tCtrl+O"}, {kCmdConfigDisplay, "Config Dis&play...\tF2"},
              {kCmdExtra, "Extra  ..."},               {kCmdShowModelData, "Show Model-&Data"},
              {kCmdViewJ, "View &J\tCtrl+F12"},        {kCmdRecord, "&Record\t]"}};
  for (const auto& row : rows) {
    QAction* action = app->Window()->Action(row.command);
    ASSERT_NE(action, nullptr) << row.text;
    EXPECT_EQ(action->text().toStdString(), row.text);
  }
  EXPECT_FALSE(app->Window()->windowIcon().isNull());
  EXPECT_FALSE(app->Window()->SplashShown());
}

TEST_F(MenusGui, TheViewInUseIsCheckedFromTheStart) {
  const std::uint16_t views[] = {kCmdViewA, kCmdViewB, kCmdViewC, kCmdViewD, kCmdViewE,
                                 kCmdViewF, kCmdViewG, kCmdViewH, kCmdViewI, kCmdViewJ};
  // The expected checks hold only for view mode 0, in which View A alone is checked and the user
  // view is not.
  ASSERT_EQ(g_Camera.viewMode, 0);
  for (std::uint16_t view : views) EXPECT_EQ(app->Window()->IsChecked(view), view == kCmdViewA) << view;
  EXPECT_FALSE(app->Window()->IsChecked(kCmdUserView));
}

TEST_F(MenusGui, OpenChipsThroughTheFileDialogAndByADropReplaceTheModel) {
  // The frames before and after the dialog let the first model load and be drawn. Plane's chip
  // count is kept so a different count after the drop shows that the model was replaced.
  Frames(2);
  ChooseFileInDialog(kModels / "plane.txt");
  Trigger(kCmdOpenChips);
  Frames(2);
  EXPECT_EQ(g_ProgramPaths.modelName, "plane.txt");
  const int planeChips = g_ModelTables.chipCount;

  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString((kModels / "script.txt").string()))});
  // The drag-enter must be accepted, or Qt sends no drop to the window. The drop loads script.txt
  // at once, because modelName is checked with no frame in between.
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(app->Window(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(app->Window(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(g_ProgramPaths.modelName, "script.txt");
  EXPECT_NE(g_ModelTables.chipCount, planeChips);
  Frames(3);
  EXPECT_GT(FrameColours(*app), 100u);
}

TEST_F(MenusGui, OpenLandChangesTheLandAndItIsDrawn) {
  // The land is copied under a new name into the runtime directory, so the new name and a new mesh
  // pointer show that a load happened. TearDown removes the copy along with the directory.
  const std::filesystem::path land = runtime / "Other.x";
  std::filesystem::copy_file(g_ProgramPaths.resourcesDir / "Land.x", land);
  CMeshFile* before = g_LoadedLand.mesh.get();
  ChooseFileInDialog(land);
  Trigger(kCmdOpenLand);
  Frames(3);
  EXPECT_EQ(g_ProgramPaths.landName, "Other.x");
  EXPECT_NE(g_LoadedLand.mesh.get(), before);
  EXPECT_GT(FrameColours(*app), 100u);
}

TEST_F(MenusGui, TheSenderToolLoadsAModel) {
  ASSERT_TRUE(std::filesystem::exists(runtime / "vantor-load"));
  // The tool as a separate process; what it sends waits in the socket until the program reads it.
  const std::string tool = (kBin / "vantor-load-send").string();
  const std::string model = (kModels / "plane.txt").string();
  char* argv[] = {const_cast<char*>(tool.c_str()), const_cast<char*>(model.c_str()), nullptr};
  pid_t sender = 0;
  // The tool is passed the current environ, so it sees the same XDG_RUNTIME_DIR and finds the
  // program's socket. waitpid blocks until the tool exits, and it must exit with status 0.
  ASSERT_EQ(posix_spawn(&sender, tool.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = -1;
  ASSERT_EQ(waitpid(sender, &status, 0), sender);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  QElapsedTimer waited;
  waited.start();
  // The request is read from the socket and the model loads at the next frame.
  while (g_ProgramPaths.modelName != "plane.txt" && waited.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    Frames(1);
  }
  EXPECT_EQ(g_ProgramPaths.modelName, "plane.txt");
}

TEST_F(MenusGui, TheSettingDialogChangesTheFog) {
  Trigger(kCmdExtra);
  Frames(1);
  auto* dialog = dynamic_cast<QDialog*>(app->Menus().setting.View());
  ASSERT_NE(dialog, nullptr);
  auto* slider = dialog->findChild<QSlider*>("fogLevel");
  ASSERT_NE(slider, nullptr);
  slider->setValue(4);
  // Moving the slider to step 4 sets fogLevel to 4800 at once, before any frame runs.
  EXPECT_FLOAT_EQ(app->settings.fogLevel, 4800.0f);
  Frames(1);
  // The colour chooser is the dialog's own: it shows above the dialog, not above the main window.
  QWidget* chooserOwner = nullptr;
  // The chooser is rejected so that the fog colour stays unchanged; only its parent widget is
  // recorded.
  AnswerNextDialog([&chooserOwner](QDialog& chooser) {
    chooserOwner = chooser.parentWidget();
    chooser.reject();
  });
  dialog->findChild<QPushButton*>("set")->click();
  EXPECT_EQ(chooserOwner, dialog);
  dialog->findChild<QPushButton*>("ok")->click();
  // Processing events lets the hide caused by OK run before IsOpen is checked.
  QCoreApplication::processEvents();
  EXPECT_FALSE(app->Menus().setting.IsOpen());
}

TEST_F(MenusGui, ADeviceChangeKeepsTheModelAndTheLandDrawnAndTheDialogsOpen) {
  Trigger(kCmdShowModelData);
  Frames(5);
  ASSERT_TRUE(app->Menus().modelData.IsOpen());
  const int chips = g_ModelTables.chipCount;
  // Full screen, with the most samples a pixel the context offers.
  int samples = 0;
  // Answers the display dialog: the radio button with the Fullscreen text and the last entry of
  // the samples combo are chosen. That entry's data is kept so it can be compared with the new
  // device's Samples.
  AnswerNextDialog([&samples](QDialog& dialog) {
    for (QRadioButton* button : dialog.findChildren<QRadioButton*>()) {
      if (button->text() == "&Fullscreen") button->setChecked(true);
    }
    auto* counts = dialog.findChild<QComboBox*>("samples");
    counts->setCurrentIndex(counts->count() - 1);
    samples = counts->currentData().toInt();
    dialog.accept();
  });
  Trigger(kCmdConfigDisplay);
  Frames(3);
  EXPECT_FALSE(app->windowed);
  EXPECT_EQ(dynamic_cast<GlDevice&>(*app->Device()).Samples(), samples);
  EXPECT_EQ(app->Window()->View()->cursor().shape(), Qt::BlankCursor);
  // The device change must keep the loaded chips, the land mesh and the open Model-Data dialog.
  // The cursor is blank in full screen and comes back after SwitchFullScreen returns to the
  // window.
  EXPECT_EQ(g_ModelTables.chipCount, chips);
  EXPECT_NE(g_LoadedLand.mesh, nullptr);
  EXPECT_GT(FrameColours(*app), 100u);
  EXPECT_TRUE(app->Menus().modelData.IsOpen());
  ASSERT_EQ(app->SwitchFullScreen(), kOk);
  EXPECT_NE(app->Window()->View()->cursor().shape(), Qt::BlankCursor);
}

}  // namespace
