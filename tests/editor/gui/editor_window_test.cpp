// vte3d's window on a real display, used as a user would: tools and clicks in the view, the panels,
// save and export through the menu and its keys; the export loads in the simulator's reader, and a
// screenshot shows the captions, the background, the core and the markers.
#include "editor/ui/editor_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <sstream>

#include "editor/ui/options_dialog.h"
#include "editor/ui/qt_editor_dialogs.h"
#include "editor/model_export.h"
#include "editor/vte_file.h"
#include "model/model_chips.h"
#include "model/model_reader.h"
#include "physics/chip.h"
#include "platform/render/gl_view.h"
#include "platform/ui/form_window.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/qt_dialog_answer.h"
#include "tests/support/qt_test_app.h"

namespace vte {
namespace {

struct Colour {
  int r, g, b;
};

Colour At(const QImage& image, QPoint p) {
  const QColor c = image.pixelColor(p);
  return {c.red(), c.green(), c.blue()};
}

// Files come from the queue; with `boxes` set, the message boxes are shown for real by the editor's
// own dialogs as well as recorded.
class BoxDialogs : public test::FakeDialogs {
 public:
  QtEditorDialogs* boxes = nullptr;
  void ShowMessage(const std::string& text) override {
    FakeDialogs::ShowMessage(text);
    if (boxes != nullptr) boxes->ShowMessage(text);
  }
};

class EditorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication().setFont(QFont("IPAGothic", 9));
    ASSERT_TRUE(folder_.isValid());
    window_ = std::make_unique<EditorWindow>(folder_.path().toStdString(), &dialogs_);
    ASSERT_TRUE(window_->Start());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_->Window()));
  }

  // The canvas pixel of a chip's (or marker's) centre.
  QPoint PixelOf(std::int32_t num) const {
    const Matrix4 m = window_->View().ChipFrame(num)->World();
    const auto pixel = window_->View().ProjectToPixel({m.m41, m.m42, m.m43}, window_->Canvas().width(),
                                                      window_->Canvas().height());
    return {static_cast<int>((*pixel)[0]), static_cast<int>((*pixel)[1])};
  }
  void ClickInView(std::int32_t num) {
    QTest::mouseClick(&window_->Canvas(), Qt::LeftButton, {}, PixelOf(num));
  }
  QImage Screenshot() {
    QApplication::processEvents();
    return window_->Window().grab().toImage();
  }
  QPoint CanvasToWindow(QPoint p) const { return window_->Canvas().mapTo(&window_->Window(), p); }
  std::string Path(const char* name) const { return QDir(folder_.path()).filePath(name).toStdString(); }

  QTemporaryDir folder_;
  BoxDialogs dialogs_;
  std::unique_ptr<EditorWindow> window_;
};

TEST_F(EditorWindowTest, CaptionsMenusAndStartPicture) {
  FormWindow& w = window_->Window();
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("やっつけVantor Editor 3D 0.03"));
  QStringList menus;
  for (QAction* a : w.menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{QString::fromUtf8("ファイル"), QString::fromUtf8("編集")}));
  EXPECT_EQ(w.Action(kCmdExportOver)->text(), QString::fromUtf8("Vantor形式で上書き保存"));
  EXPECT_EQ(w.Action(kCmdExportOver)->shortcut(), QKeySequence("Ctrl+S"));
  EXPECT_EQ(w.Action(kCmdOpen)->shortcut(), QKeySequence("Ctrl+O"));
  EXPECT_FALSE(w.Action(kCmdUndo)->isEnabled());
  EXPECT_EQ(w.findChild<QGroupBox*>("Frame2")->title(), QString::fromUtf8("チップ情報"));
  EXPECT_EQ(w.findChild<QGroupBox*>("Frame1")->title(), QString::fromUtf8("キー操作(変化量)"));
  EXPECT_EQ(window_->ToolButton(kToolDelete)->text(), QString::fromUtf8("削除"));
  EXPECT_EQ(window_->ToolButton(2)->toolTip(), QString::fromUtf8("ホイール"));
  EXPECT_EQ(window_->Info(0)->text(), "0");

  const QImage shot = Screenshot();
  shot.save(QString::fromStdString(std::string(VANTOR_BIN_DIR) + "/../tests/vte3d_start.png"));
  // Background in the canvas's corner, the core in its middle, the four red markers around it.
  const Colour corner = At(shot, CanvasToWindow({3, 3}));
  EXPECT_NEAR(corner.r, 64, 3);
  EXPECT_NEAR(corner.g, 102, 3);
  EXPECT_NEAR(corner.b, 128, 3);
  const Colour core = At(shot, CanvasToWindow(PixelOf(kCoreNumber)));
  EXPECT_GT(core.r, 150);
  EXPECT_GT(core.r, core.b + 60);  // yellow
  for (std::int32_t marker = kFirstMarkerNumber; marker <= kLastMarkerNumber; ++marker) {
    SCOPED_TRACE(marker);
    const Colour c = At(shot, CanvasToWindow(PixelOf(marker)));
    EXPECT_GT(c.r, 150);
    EXPECT_LT(c.g, 60);
    EXPECT_LT(c.b, 60);
  }
  // The Japanese captions are drawn with glyphs, not boxes: the label of the chip panel has ink.
  const QImage label = w.findChild<QGroupBox*>("Frame2")->grab().toImage();
  int dark = 0;
  for (int x = 0; x < label.width(); ++x)
    for (int y = 0; y < 14; ++y) dark += label.pixelColor(x, y).lightness() < 100;
  EXPECT_GT(dark, 20);
}

TEST_F(EditorWindowTest, BuildSaveAndExportByClicks) {
  QTest::mouseClick(window_->ToolButton(kTypeWheel), Qt::LeftButton);
  EXPECT_EQ(window_->ToolCaption()->text(), QString::fromUtf8("ホイール"));
  ClickInView(kFirstMarkerNumber + kVecEast);
  const ChipRef wheel = window_->State().nowFocus;
  ASSERT_EQ(wheel->ChipType, kTypeWheel);
  EXPECT_EQ(wheel->Vec, kVecEast);

  QTest::mouseClick(window_->ToolButton(kTypeJet), Qt::LeftButton);
  ClickInView(kFirstMarkerNumber + kVecNorth);
  const ChipRef jet = window_->State().nowFocus;
  ASSERT_EQ(jet->ChipType, kTypeJet);
  // Values typed into the panel and stored.
  window_->Info(7)->clear();
  QTest::keyClicks(window_->Info(7), "250");
  window_->Info(4)->clear();
  QTest::keyClicks(window_->Info(4), "-500");
  window_->Info(2)->clear();
  QTest::keyClicks(window_->Info(2), "500");
  QTest::mouseClick(window_->StoreValuesButton(), Qt::LeftButton);
  window_->KeyPower(0)->clear();
  QTest::keyClicks(window_->KeyPower(0), "50");
  QTest::mouseClick(window_->StoreKeysButton(), Qt::LeftButton);
  EXPECT_EQ(jet->Power, 250);
  EXPECT_EQ(jet->GetKeyPower(0), 50);

  // Clicking the core with a chip tool selects it and fills the panel from it.
  ClickInView(kCoreNumber);
  EXPECT_EQ(window_->State().nowFocus, window_->State().mapStat);
  EXPECT_EQ(window_->Info(7)->text(), "0");

  dialogs_.files = {Path("model.vte"), Path("model.txt")};
  window_->Window().Action(kCmdSave)->trigger();
  window_->Window().Action(kCmdExport)->trigger();
  std::ifstream vte(Path("model.vte"));
  std::string tag;
  std::getline(vte, tag);
  EXPECT_EQ(tag, "3D0.1\r");
  ASSERT_EQ(LoadModelFile(Path("model.txt").c_str(), true), kModelOk);
  ASSERT_EQ(LoadModelFile(Path("model.txt").c_str(), false), kModelOk);
  ASSERT_EQ(g_ModelTables.chipCount, 4);  // core, hub, wheel, jet
  EXPECT_EQ(g_ModelTables.chips[1]->type, ChipType::kHub);
  EXPECT_EQ(g_ModelTables.chips[3]->type, ChipType::kJet);
  EXPECT_EQ(g_ModelTables.chips[3]->parent, g_ModelTables.chips[2]);

  // Ctrl+S writes the export again to the same file, without a dialog.
  QTest::mouseClick(window_->ToolButton(kTypeChip), Qt::LeftButton);
  ClickInView(kFirstMarkerNumber + kVecSouth);
  window_->Window().activateWindow();
  QApplication::setActiveWindow(&window_->Window());
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_->Window()));
  QTest::keyClick(&window_->Window(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(LoadModelFile(Path("model.txt").c_str(), false), kModelOk);
  EXPECT_EQ(g_ModelTables.chipCount, 5);
  EXPECT_EQ(dialogs_.asked.size(), 2u);

  // Open brings the saved model back.
  dialogs_.files = {Path("model.vte")};
  window_->Window().Action(kCmdOpen)->trigger();
  EXPECT_EQ(window_->State().mapStat->ChildNum, 0);
  const QImage shot = Screenshot();
  shot.save(QString::fromStdString(std::string(VANTOR_BIN_DIR) + "/../tests/vte3d_model.png"));
}

// Chips of types 8 and 10 from a file are drawn as placeholders that a click selects and the
// delete tool removes; a refused file says why in the editor's box and the model stays.
TEST_F(EditorWindowTest, PlaceholderChipsAndTheRefusalBox) {
  ChipCounter counter;
  const ChipRef core = MakeChip(counter, kTypeCore);
  counter.last = 20;
  const ChipRef eight = core->AddChild(counter, 8, kVecEast);
  const ChipRef ten = core->AddChild(counter, 10, kVecNorth);
  ASSERT_TRUE(WriteTextFile(Path("odd.vte"), WriteVteText(*core, counter.last)));
  dialogs_.files = {Path("odd.vte")};
  window_->Window().Action(kCmdOpen)->trigger();
  ASSERT_EQ(window_->State().mapStat->ChildNum, 1);

  auto placeholderAt = [this](QPoint pixel) {
    const Colour c = At(Screenshot(), CanvasToWindow(pixel));
    return c.r > 100 && c.b > 100 && c.g + 50 < c.r;
  };
  // Type 8 keeps the core's place: its cube stands out of the core's middle.
  const auto overCore = window_->View().ProjectToPixel({0, 0.12f, 0}, window_->Canvas().width(), window_->Canvas().height());
  ASSERT_TRUE(overCore);
  const QPoint eightPixel(static_cast<int>((*overCore)[0]), static_cast<int>((*overCore)[1]));
  Screenshot().save(QString::fromStdString(std::string(VANTOR_BIN_DIR) + "/../tests/vte3d_placeholders.png"));
  EXPECT_TRUE(placeholderAt(eightPixel));
  EXPECT_TRUE(placeholderAt(PixelOf(ten->Num)));

  QTest::mouseClick(window_->ToolButton(kTypeChip), Qt::LeftButton);
  QTest::mouseClick(&window_->Canvas(), Qt::LeftButton, {}, eightPixel);
  EXPECT_EQ(window_->State().nowFocus->Num, eight->Num);
  QTest::mouseClick(window_->ToolButton(kToolDelete), Qt::LeftButton);
  const QPoint tenPixel = PixelOf(ten->Num);
  QTest::mouseClick(&window_->Canvas(), Qt::LeftButton, {}, tenPixel);
  EXPECT_TRUE(window_->State().mapStat->GetChild(1)->IsDeleted());
  EXPECT_EQ(window_->State().nowFocus, window_->State().mapStat);
  EXPECT_FALSE(placeholderAt(tenPixel));
  EXPECT_TRUE(placeholderAt(eightPixel));

  // A core whose child count is beyond an Integer: the box names the line, nothing else changes.
  std::string text = WriteVteText(*core, counter.last);
  const std::size_t childNumLine = text.find("\r\n 1 \r\n-1 \r\n 1 \r\n");  // core: ChildNum 1, Vec -1, Num 1
  ASSERT_NE(childNumLine, std::string::npos);
  text.replace(childNumLine + 2, 3, " 40000 ");
  ASSERT_TRUE(WriteTextFile(Path("wide.vte"), text));
  QtEditorDialogs boxes(&window_->Window());
  dialogs_.boxes = &boxes;
  const ChipRef before = window_->State().mapStat;
  QString shown, caption;
  AnswerNextDialog([&](QDialog& dialog) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    if (box != nullptr) {
      shown = box->text();
      caption = box->windowTitle();
    }
    dialog.accept();
  });
  dialogs_.files = {Path("wide.vte")};
  window_->Window().Action(kCmdOpen)->trigger();
  EXPECT_EQ(shown.toStdString(), std::string(kVteRefusedMessage) + "\n13行目: 子チップが32768個を越えています。");
  EXPECT_EQ(caption, kProgramTitle);
  EXPECT_EQ(window_->State().mapStat, before);
  EXPECT_EQ(window_->State().nowFocus->Num, kCoreNumber);
  EXPECT_TRUE(placeholderAt(eightPixel));
}

TEST_F(EditorWindowTest, OptionsDialogShowsTheStyle) {
  const struct {
    int style;
    bool option1;
  } cases[] = {{1, true}, {2, false}, {3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    OptionsDialog dialog(c.style, &window_->Window());
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("オプション"));
    EXPECT_EQ(dialog.Option1()->isChecked(), c.option1);
    EXPECT_EQ(dialog.Style(), c.option1 ? 1 : 2);
  }
}

TEST(Vte3dProgramTest, StartsAndKeepsRunning) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString program = QString(VANTOR_BIN_DIR) + "/vte3d";
  ASSERT_TRUE(QFile::copy(program, folder.filePath("vte3d")));
  QFile::setPermissions(folder.filePath("vte3d"), QFile::permissions(program));
  QProcess process;
  process.start(folder.filePath("vte3d"), {});
  ASSERT_TRUE(process.waitForStarted(10000));
  EXPECT_FALSE(process.waitForFinished(3000)) << process.readAllStandardError().toStdString();
  EXPECT_EQ(process.state(), QProcess::Running);
  process.terminate();
  process.waitForFinished(5000);
}

}  // namespace
}  // namespace vte
