// The main window's rules without the window: tools on markers and chips, the panels, colours, the
// file commands and the options.
#include "editor/editor_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "editor/editor_options.h"
#include "editor/model_export.h"
#include "editor/vte_file.h"
#include "tests/editor/editor_fixture.h"

namespace vte {
namespace {

using test::EditorFixture;

// Reads in binary so "\r\n" stays as written. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A folder of this process, removed when the program ends: the program runs whole and test by test at
// the same time, and the tests write the same file names.
const std::filesystem::path& TempFolder() {
  // Function-local static: the path is built on the first call, and its destructor removes the
  // folder at program exit, ignoring errors.
  static const struct Folder {
    std::filesystem::path path =
        std::filesystem::path(::testing::TempDir()) / ("vte_commands_" + std::to_string(getpid()));
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } folder;
  return folder.path;
}

std::string TempPath(const std::string& name) {
  // create_directories does nothing when the folder already exists, so any test may be the first
  // caller.
  std::filesystem::create_directories(TempFolder());
  return (TempFolder() / name).string();
}

// The fixture numbers the core and four markers first, so the first added chip is 6.
TEST(EditorCommandsTest, ToolOnMarkerAddsAndSelects) {
  EditorFixture f;
  f.commands.SelectTool(kTypeWheel);
  EXPECT_TRUE(f.ClickMarker(kVecEast));
  ASSERT_EQ(f.state.mapStat->ChildNum, 0);
  const ChipRef wheel = f.state.mapStat->GetChild(0);
  EXPECT_EQ(f.state.nowFocus, wheel);
  EXPECT_EQ(wheel->ChipType, kTypeWheel);
  EXPECT_EQ(wheel->Vec, kVecEast);
  EXPECT_EQ(wheel->Num, 6);
  EXPECT_EQ(f.state.mode, kTypeWheel);  // adding keeps the tool
  // Clicking the core with an add tool selects it; a miss changes nothing and redraws nothing.
  EXPECT_TRUE(f.ClickChip(kCoreNumber));
  EXPECT_EQ(f.state.nowFocus, f.state.mapStat);
  EXPECT_FALSE(f.commands.Pick(std::nullopt));
}

TEST(EditorCommandsTest, DeleteAndCutRefuseTheCoreAndUnknownNumbers) {
  // Delete and cut follow the same rules, so each runs the same checks with a fresh fixture.
  for (int tool : {kToolDelete, kToolCut}) {
    SCOPED_TRACE(tool);
    EditorFixture f;
    f.commands.SelectTool(kTypeChip);
    f.ClickMarker(kVecNorth);
    const ChipRef chip = f.state.nowFocus;
    f.commands.SelectTool(tool);
    // A refused click keeps the tool. A successful one resets the mode to 0 and the focus to the
    // core.
    EXPECT_FALSE(f.ClickChip(kCoreNumber));
    EXPECT_FALSE(f.ClickChip(77));
    EXPECT_EQ(f.state.mode, tool);
    EXPECT_TRUE(f.ClickChip(chip->Num));
    EXPECT_TRUE(chip->IsDeleted());
    EXPECT_EQ(f.state.nowFocus, f.state.mapStat);
    EXPECT_EQ(f.state.mode, 0);
    // Only cut also puts the chip on the clipboard.
    EXPECT_EQ(f.state.clipChip != nullptr, tool == kToolCut);
    // A deleted chip can never be selected again.
    f.commands.SelectTool(kTypeChip);
    f.ClickChip(chip->Num);
    EXPECT_EQ(f.state.nowFocus, f.state.mapStat);
  }
}

TEST(EditorCommandsTest, PasteWithNothingCopiedDoesNothing) {
  EditorFixture f;
  f.commands.SelectTool(kToolPaste);
  // The tree keeps no children (ChildNum −1) and the paste tool stays selected.
  EXPECT_FALSE(f.ClickMarker(kVecNorth));
  EXPECT_EQ(f.state.mapStat->ChildNum, -1);
  EXPECT_EQ(f.state.mode, kToolPaste);
  f.commands.SelectTool(kToolCopy);
  EXPECT_FALSE(f.ClickChip(99));  // copying a number no chip has
  EXPECT_EQ(f.state.clipChip, nullptr);
}

TEST(EditorCommandsTest, CutThenPasteTwiceGivesIndependentCopies) {
  EditorFixture f;
  f.commands.SelectTool(kTypeJet);
  f.ClickMarker(kVecNorth);
  const ChipRef jet = f.state.nowFocus;
  jet->Power = 500;
  f.commands.SelectTool(kToolCut);
  f.ClickChip(jet->Num);
  for (int side : {kVecSouth, kVecWest}) {
    f.commands.SelectTool(kToolPaste);
    EXPECT_TRUE(f.ClickMarker(side));
    EXPECT_EQ(f.state.mode, 0);
  }
  // The cut jet keeps its slot at index 0 after deletion, so the first pasted copy is child 1.
  ASSERT_EQ(f.state.mapStat->ChildNum, 1);  // the second paste hangs on the first copy
  const ChipRef first = f.state.mapStat->GetChild(1);
  ASSERT_EQ(first->ChildNum, 0);
  const ChipRef second = first->GetChild(0);
  EXPECT_EQ(first->Vec, kVecSouth);
  EXPECT_EQ(second->Vec, kVecWest);
  // Each paste clones again, so the copies have their own numbers and fields.
  EXPECT_NE(first->Num, second->Num);
  EXPECT_EQ(second->Power, 500);
  second->Power = 1;
  EXPECT_EQ(first->Power, 500);
}

TEST(EditorCommandsTest, CopyOfTheCorePastesTheWholeModelAsOneTree) {
  EditorFixture f;
  f.commands.SelectTool(kTypeChip);
  f.ClickMarker(kVecNorth);
  f.ClickMarker(kVecEast);
  f.commands.SelectTool(kToolCopy);
  f.ClickChip(kCoreNumber);
  f.commands.SelectTool(kToolPaste);
  f.ClickMarker(kVecSouth);
  const ChipRef copy = f.state.nowFocus;
  EXPECT_EQ(copy->ChipType, kTypeChip);  // the copied core hangs on a side as a chip
  EXPECT_EQ(copy->ChildNum, 0);
  const std::string text = ExportModel(*f.state.mapStat, 1).text;
  // The search for a second "Core" starts just past the first; npos means the export names only
  // one core.
  EXPECT_EQ(text.find("Core", text.find("Core") + 1), std::string::npos) << text;
}

TEST(EditorCommandsTest, PanelsStoreValNumbersAndKeys) {
  EditorFixture f;
  // The panel order, as the checks below show: Angle, MaxAngle, MaxPower, MinAngle, MinPower,
  // StepAngle, StepPower, Power.
  f.commands.StoreValues({"30", "90", "1000", "-90", "-1000", "5", "50", "abc"});
  const ChipStat& core = *f.state.mapStat;
  EXPECT_EQ(core.Angle, 30);
  EXPECT_EQ(core.MaxAngle, 90);
  EXPECT_EQ(core.MaxPower, 1000);
  EXPECT_EQ(core.MinAngle, -90);
  EXPECT_EQ(core.MinPower, -1000);
  EXPECT_EQ(core.StepAngle, 5);
  EXPECT_EQ(core.StepPower, 50);
  EXPECT_EQ(core.Power, 0);  // text that does not begin with a number
  // info[0] shows Angle and info[7] shows Power.
  const ChipInfoTexts shown = ShowChipInfo(core);
  EXPECT_EQ(shown.info[0], "30");
  EXPECT_EQ(shown.info[7], "0");
  // Unset key texts stay empty. "100x" stores its leading number, 100. Keys are stored raw and
  // shown rounded half to even, so 2.5 shows "2" and 3.5 shows "4".
  std::array<std::string, kKeyAmountCount> angles{"2.5", "3.5", "-1"}, powers{};
  powers[9] = "100x";
  f.commands.StoreKeys(angles, powers);
  EXPECT_EQ(core.RawKeyAngle(0), 2.5);
  const ChipInfoTexts keys = ShowChipInfo(core);
  EXPECT_EQ(keys.keyAngle[0], "2");
  EXPECT_EQ(keys.keyAngle[1], "4");
  EXPECT_EQ(keys.keyAngle[2], "-1");
  EXPECT_EQ(keys.keyPower[9], "100");
}

TEST(EditorCommandsTest, ColourDialogAndDefaultColour) {
  EditorFixture f;
  // The fake dialog answers in order: 255 first, then a cancel.
  f.dialogs.colors = {255.0, std::nullopt};
  EXPECT_TRUE(f.commands.ChooseColor());
  EXPECT_EQ(f.state.mapStat->Color, 255);
  EXPECT_FALSE(f.commands.ChooseColor());  // cancelled: the chip keeps its colour
  EXPECT_EQ(f.state.mapStat->Color, 255);
  f.commands.DefaultColor();
  // The default colour is −1, the same value Del leaves.
  EXPECT_EQ(f.state.mapStat->Color, -1);
}

TEST(EditorCommandsTest, SaveOpenAndRefusedFilesKeepTheModel) {
  EditorFixture f;
  f.commands.SelectTool(kTypeRudder);
  f.ClickMarker(kVecWest);
  const std::string path = TempPath("model.vte");
  f.dialogs.files = {path};
  f.commands.SaveVte();
  const std::string saved = ReadAll(path);
  // A saved file begins with the tag line "3D0.1" and CRLF.
  EXPECT_EQ(saved.substr(0, 7), "3D0.1\r\n");

  EditorFixture g;
  const std::string bad = TempPath("bad.vte");
  std::ofstream(bad) << "3D0.2\r\n";
  const std::string cut = TempPath("cut.vte");
  // The file is cut after the first line ending at or past byte 200, so it stops in the middle of
  // the model. The error names the line after the last complete one, cutLines + 1.
  std::ofstream(cut, std::ios::binary) << saved.substr(0, saved.find("\r\n", 200) + 2);
  const std::string missing = TempPath("missing.vte");
  // Removed first, so the file is surely absent.
  std::filesystem::remove(missing);
  g.commands.SelectTool(kTypeJet);
  g.ClickMarker(kVecNorth);
  // A snapshot of the model, focus and numbering, compared after each refused open.
  const ChipRef before = g.state.mapStat;
  const ChipRef focus = g.state.nowFocus;
  const std::int32_t numbers = g.state.chipNum.last;
  const std::string cutText = ReadAll(cut);
  const auto cutLines = std::count(cutText.begin(), cutText.end(), '\n');
  // Each refused file says why in a box; the model, the selection and the numbering stay.
  const struct {
    const char* name;
    std::optional<std::string> file;
    std::string message;  // empty: no box
  } cases[] = {
      {"wrong tag", bad, kWrongVersionMessage},
      {"missing", missing, std::string(kVteRefusedMessage) + "\nファイルが開けません。"},
      {"ends early", cut,
       std::string(kVteRefusedMessage) + "\n" + std::to_string(cutLines + 1) + "行目: ファイルが途中で終わっています。"},
      {"cancelled", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages are cleared and one file answer is queued for each case, so each case sees only its
    // own box.
    g.dialogs.messages.clear();
    g.dialogs.files = {c.file};
    EXPECT_FALSE(g.commands.OpenVte());
    if (c.message.empty()) {
      EXPECT_TRUE(g.dialogs.messages.empty());
    } else {
      EXPECT_EQ(g.dialogs.messages, std::vector<std::string>{c.message});
    }
    EXPECT_EQ(g.state.mapStat, before);
    EXPECT_EQ(g.state.mapStat->ChildNum, 0);
    EXPECT_EQ(g.state.nowFocus, focus);
    EXPECT_EQ(g.state.chipNum.last, numbers);
  }
  g.dialogs.messages.clear();
  g.dialogs.files = {path};
  EXPECT_TRUE(g.commands.OpenVte());
  EXPECT_TRUE(g.dialogs.messages.empty());
  // A successful open shows no message and moves the focus to the loaded core.
  EXPECT_EQ(g.state.nowFocus, g.state.mapStat);
  EXPECT_EQ(g.state.mapStat->GetChild(0)->ChipType, kTypeRudder);
  EXPECT_EQ(g.state.chipNum.last, 6 + 2);  // the file's 6, one for the core, one for the rudder
}

TEST(EditorCommandsTest, ExportAsThenOverwriteWithoutDialog) {
  EditorFixture f;
  const std::string path = TempPath("export.txt");
  std::filesystem::remove(path);
  // The file list is empty, so the dialog cancels.
  f.commands.ExportOver();  // no export yet: asks like "save as"; cancelled
  EXPECT_FALSE(std::filesystem::exists(path));
  f.dialogs.files = {path};
  f.commands.ExportOver();
  EXPECT_EQ(f.state.exportPath, path);
  // Two dialogs so far, the cancelled one and the answered one.
  EXPECT_EQ(f.dialogs.asked.size(), 2u);
  f.commands.SelectTool(kTypeChip);
  f.ClickMarker(kVecNorth);
  f.commands.ExportOver();
  // With an export path set, ExportOver writes without asking. The export has an "N:Chip(){}"
  // entry for the north chip.
  EXPECT_EQ(f.dialogs.asked.size(), 2u);
  EXPECT_NE(ReadAll(path).find("N:Chip(){}"), std::string::npos);
  EXPECT_TRUE(f.dialogs.messages.empty());
  // An unwritable path ends the command silently and keeps the last export path.
  f.dialogs.files = {TempPath("no/such/folder/x.txt")};
  f.commands.ExportAs();
  // The failed export leaves the earlier export path in place.
  EXPECT_EQ(f.state.exportPath, path);
}

TEST(EditorCommandsTest, TooManyChipsWarnsAndStillWrites) {
  EditorFixture f;
  f.commands.SelectTool(kTypeWheel);
  for (int i = 0; i < 256; ++i) f.ClickMarker(kVecNorth);  // a chain of 256 wheels: 513 chips
  const std::string path = TempPath("big.txt");
  // ExportTo shows exactly one warning box and still writes the file; it returns true despite the
  // warning.
  EXPECT_TRUE(f.commands.ExportTo(path));
  ASSERT_EQ(f.dialogs.messages.size(), 1u);
  EXPECT_EQ(f.dialogs.messages[0], kTooManyChipsMessage);
  EXPECT_NE(ReadAll(path).find("Script {"), std::string::npos);
}

TEST(EditorCommandsTest, OptionsKeepTheStyleInTheSettingsFile) {
  EditorFixture f;
  const std::string dir = TempPath("program");
  std::filesystem::create_directories(dir);
  // A program folder that can be written to holds vte.ini itself.
  f.state.iniPath = SettingsFilePath(dir, TempPath("config"));
  EXPECT_EQ(f.state.iniPath, dir + "/vte.ini");
  std::filesystem::remove(f.state.iniPath);
  // A missing settings file reads as style 1.
  EXPECT_EQ(ReadCodeStyle(f.state.iniPath), 1);
  // The fake dialog answers style 2 first, then a cancel.
  f.dialogs.styles = {2, std::nullopt};
  f.commands.Options();
  EXPECT_EQ(f.state.codeStyle, 2);
  f.commands.Options();  // cancelled
  EXPECT_EQ(f.state.codeStyle, 2);
  const std::string ini = ReadAll(f.state.iniPath);
  EXPECT_NE(ini.find("[OPTION]"), std::string::npos);
  // The style is written as CODESTYLE=2 under [OPTION].
  EXPECT_NE(ini.find("CODESTYLE=2"), std::string::npos);
  EXPECT_EQ(ReadCodeStyle(f.state.iniPath), 2);
  const struct {
    const char* text;
    int style;
  } cases[] = {{"1", 1}, {"2", 2}, {"2.0", 2}, {"3", 1}, {"abc", 1}, {"", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CodeStyleFromText(c.text), c.style);
  }
}

TEST(EditorCommandsTest, SettingsGoToTheConfigFolderWhenTheProgramFolderIsReadOnly) {
  // A program folder that does not exist sends the file to the config folder.
  EXPECT_EQ(SettingsFilePath(TempPath("no/such/program"), TempPath("config")), TempPath("config") + "/vte.ini");
  if (geteuid() == 0) return;  // root writes into read-only folders
  const std::string dir = TempPath("readonly");
  std::filesystem::create_directories(dir);
  // Read and execute only, no write, so the config folder is chosen.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_EQ(SettingsFilePath(dir, TempPath("config")), TempPath("config") + "/vte.ini");
  // Write access is restored so the folder can be removed at exit.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace vte
