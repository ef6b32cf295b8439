// The editor file: its exact lines, the round trip, the numbering after a load, and malformed files.
#include "editor/vte_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vte {
namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

ChipRef SampleTree(ChipCounter& counter) {
  ChipRef core = MakeChip(counter, kTypeCore);
  counter.last = 5;
  ChipRef chip = core->AddChild(counter, kTypeChip, kVecNorth);
  chip->Angle = 0.1;
  chip->MinAngle = -90;
  chip->MaxAngle = 90;
  chip->StepAngle = 1e-20;
  chip->Color = 255;
  chip->SetKeyAngle(0, 2.5);
  chip->SetKeyPower(9, -3.5);
  ChipRef wheel = chip->AddChild(counter, kTypeWheel, kVecEast);
  wheel->Power = -1234.5678;
  ChipRef gone = core->AddChild(counter, kTypeJet, kVecWest);
  gone->AddChild(counter, kTypeTrim, kVecSouth);
  gone->Del();
  core->AddChild(counter, kTypeRudder, kVecSouth)->Angle = 1e20;
  return core;
}

TEST(VteFileTest, StartModelIsThirtyFiveLines) {
  ChipCounter counter;
  ChipRef core = MakeChip(counter, kTypeCore);
  const std::vector<std::string> lines = SplitLines(WriteVteText(*core, 5));
  ASSERT_EQ(lines.size(), 35u);
  EXPECT_EQ(lines[0], "3D0.1");
  EXPECT_EQ(lines[1], " 5 ");
  EXPECT_EQ(lines[2], " 9 ");   // ChipType
  EXPECT_EQ(lines[11], "-1 ");  // Color
  EXPECT_EQ(lines[12], "-1 ");  // ChildNum
  EXPECT_EQ(lines[13], "-1 ");  // Vec
  EXPECT_EQ(lines[14], " 1 ");  // Num
  EXPECT_EQ(lines[34], " 0 ");
}

TEST(VteFileTest, RoundTripKeepsEveryChipLine) {
  ChipCounter counter;
  ChipRef core = SampleTree(counter);
  const std::string first = WriteVteText(*core, counter.last);
  const VteModel model = ReadVteText(first);
  ASSERT_EQ(model.status, VteStatus::Ok);
  // The numbering goes on past the file's number: one for the core and one per chip read.
  const int chips = static_cast<int>(SplitLines(first).size() - 2) / kVteLinesPerChip;
  EXPECT_EQ(chips, 5);  // the deleted jet keeps its record, its deleted child does not
  EXPECT_EQ(model.chipNum, counter.last + chips);
  const std::string second = WriteVteText(*model.root, counter.last);
  EXPECT_EQ(second, first);  // byte for byte, the chip number line aside
  EXPECT_TRUE(model.root->GetChild(1)->IsDeleted());
  EXPECT_EQ(model.root->GetChild(1)->ChildNum, -1);
  EXPECT_EQ(model.root->GetChild(0)->RawKeyAngle(0), 2);  // stored rounded
  EXPECT_EQ(model.root->GetChild(0)->GetKeyPower(9), -4);
  EXPECT_EQ(model.root->GetChild(0)->StepAngle, 1e-20);
  EXPECT_EQ(model.root->GetChild(2)->Angle, 1e20);
}

TEST(VteFileTest, LoadedNumbersNeverRepeat) {
  // A file saved with chip number 40 and 12 chips leaves the counter at 52.
  ChipCounter counter;
  ChipRef core = MakeChip(counter, kTypeCore);
  for (int i = 0; i < 11; ++i) core->AddChild(counter, kTypeChip, kVecNorth);
  const VteModel model = ReadVteText(WriteVteText(*core, 40));
  ASSERT_EQ(model.status, VteStatus::Ok);
  EXPECT_EQ(model.chipNum, 52);
}

std::string Replace(std::string text, int line, const std::string& value) {
  std::vector<std::string> lines = SplitLines(text);
  lines.at(static_cast<std::size_t>(line)) = value;
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

TEST(VteFileTest, FieldsReadByTheValRule) {
  ChipCounter counter;
  ChipRef core = MakeChip(counter, kTypeCore);
  core->AddChild(counter, kTypeChip, kVecNorth);
  const std::string text = WriteVteText(*core, 9);
  const int child = 2 + kVteLinesPerChip;  // first line of the child's record
  const struct {
    const char* name;
    int line;
    const char* value;
    VteStatus status;
    int type;
    double angle;
  } cases[] = {
      {"type above 10", child, " 42 ", VteStatus::Ok, 10, 0},
      {"type below deleted", child, "-7 ", VteStatus::Ok, kTypeDeleted, 0},
      {"type rounds half to even", child, " 2.5 ", VteStatus::Ok, kTypeWheel, 0},
      {"angle with text after it", child + 1, " 12.5abc", VteStatus::Ok, kTypeChip, 12.5},
      {"angle without a number", child + 1, "abc", VteStatus::Ok, kTypeChip, 0},
      // A comma ends a field: the 75 becomes the next one, the rest shifts and the file ends early.
      {"comma ends the field", child + 1, " 3,75", VteStatus::Unreadable, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const VteModel model = ReadVteText(Replace(text, c.line, c.value));
    ASSERT_EQ(model.status, c.status);
    if (c.status != VteStatus::Ok) continue;
    EXPECT_EQ(model.root->GetChild(0)->ChipType, c.type);
    EXPECT_EQ(model.root->GetChild(0)->Angle, c.angle);
  }
}

// The first n lines of a text, each with its line end.
std::string FirstLines(const std::string& text, int n) {
  std::size_t end = 0;
  for (int i = 0; i < n; ++i) end = text.find("\r\n", end) + 2;
  return text.substr(0, end);
}

TEST(VteFileTest, MalformedFilesAreRefusedWholeWithTheirReasonAndLine) {
  ChipCounter counter;
  ChipRef core = MakeChip(counter, kTypeCore);
  core->AddChild(counter, kTypeChip, kVecNorth);
  const std::string text = WriteVteText(*core, 9);  // 68 lines: the child's record is lines 36..68
  const int child = 2 + kVteLinesPerChip;           // index of the child's first line
  const struct {
    const char* name;
    std::string input;
    VteStatus status;
    VteRefusal refusal;
    int line;
  } cases[] = {
      {"wrong tag", Replace(text, 0, "3D0.2"), VteStatus::WrongTag, VteRefusal::None, 1},
      {"empty", "", VteStatus::Unreadable, VteRefusal::EndsEarly, 1},
      {"tag only", "3D0.1\r\n", VteStatus::Unreadable, VteRefusal::EndsEarly, 2},
      {"ends inside a chip", FirstLines(text, 50), VteStatus::Unreadable, VteRefusal::EndsEarly, 51},
      {"ends inside a line", text.substr(0, text.size() - 7), VteStatus::Unreadable, VteRefusal::EndsEarly, 68},
      {"more children than lines", Replace(text, child + 10, " 30000 "), VteStatus::Unreadable, VteRefusal::EndsEarly, 69},
      {"child count beyond an integer", Replace(text, 12, " 32767.5 "), VteStatus::Unreadable, VteRefusal::TooManyChildren, 13},
      {"child count far beyond an integer", Replace(text, 12, " 1e9 "), VteStatus::Unreadable, VteRefusal::TooManyChildren, 13},
      {"child count far below an integer", Replace(text, 12, "-1e9 "), VteStatus::Unreadable, VteRefusal::BadNumber, 13},
      {"type beyond an integer", Replace(text, child, " 1e9 "), VteStatus::Unreadable, VteRefusal::BadNumber, 36},
      {"chip number beyond 32 bits", Replace(text, 1, " 3e9 "), VteStatus::Unreadable, VteRefusal::BadNumber, 2},
      {"negative chip number", Replace(text, 1, "-1 "), VteStatus::Unreadable, VteRefusal::BadNumber, 2},
      {"live chip without a side", Replace(text, child + 11, " 7 "), VteStatus::Unreadable, VteRefusal::BadChip, 47},
      {"live chip with a negative number", Replace(text, child + 12, "-6 "), VteStatus::Unreadable, VteRefusal::BadChip, 48},
      {"deleted chip without a side", Replace(Replace(text, child, "-1 "), child + 11, " 7 "), VteStatus::Ok,
       VteRefusal::None, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const VteModel model = ReadVteText(c.input);
    EXPECT_EQ(model.status, c.status);
    EXPECT_EQ(model.refusal, c.refusal);
    EXPECT_EQ(model.line, c.line);
    EXPECT_EQ(model.root != nullptr, c.status == VteStatus::Ok);
  }
}

// One chip's 33 lines: its type, child count and number, every other value 0, on the north side.
void AddRecord(std::string& out, int type, int lastChild, int num) {
  out += " " + std::to_string(type) + " \r\n";
  for (int v = 0; v < 8; ++v) out += " 0 \r\n";
  out += "-1 \r\n";
  out += (lastChild < 0 ? "" : " ") + std::to_string(lastChild) + " \r\n 3 \r\n " + std::to_string(num) + " \r\n";
  for (int k = 0; k < 20; ++k) out += " 0 \r\n";
}

// A core with a chain of chips, each the only child of the one before.
std::string ChainFile(int chain) {
  std::string out = "3D0.1\r\n 1 \r\n";
  for (int i = 0; i <= chain; ++i) AddRecord(out, i == 0 ? kTypeCore : kTypeChip, i < chain ? 0 : -1, i + 1);
  return out;
}

// A core with one chip per entry of fans, each with that many chips on it.
std::string FanFile(const std::vector<int>& fans) {
  std::string out = "3D0.1\r\n 1 \r\n";
  int num = 1;
  AddRecord(out, kTypeCore, static_cast<int>(fans.size()) - 1, num++);
  for (int fan : fans) {
    AddRecord(out, kTypeChip, fan - 1, num++);
    for (int i = 0; i < fan; ++i) AddRecord(out, kTypeChip, -1, num++);
  }
  return out;
}

TEST(VteFileTest, DepthAndCountAreBounded) {
  // The depth bound stops the read, not the stack: the chip one level too deep is refused at its
  // first line.
  EXPECT_EQ(ReadVteText(ChainFile(kMaxVteDepth)).status, VteStatus::Ok);
  const VteModel deep = ReadVteText(ChainFile(kMaxVteDepth + 5));
  EXPECT_EQ(deep.status, VteStatus::Unreadable);
  EXPECT_EQ(deep.refusal, VteRefusal::TooDeep);
  EXPECT_EQ(deep.line, 3 + (kMaxVteDepth + 1) * kVteLinesPerChip);
  // As many chips as a file may hold, and one more (the last one is refused at its first line).
  EXPECT_EQ(ReadVteText(FanFile({32768, kMaxVteChips - 32768 - 3})).status, VteStatus::Ok);
  const VteModel many = ReadVteText(FanFile({32768, kMaxVteChips - 32768 - 2}));
  EXPECT_EQ(many.status, VteStatus::Unreadable);
  EXPECT_EQ(many.refusal, VteRefusal::TooManyChips);
  EXPECT_EQ(many.line, 3 + kMaxVteChips * kVteLinesPerChip);
}

TEST(VteFileTest, RefusalTextSaysWhyAndWhere) {
  VteModel model;
  model.status = VteStatus::WrongTag;
  EXPECT_EQ(VteRefusalText(model), kWrongVersionMessage);
  model.status = VteStatus::Unreadable;
  model.refusal = VteRefusal::TooManyChildren;
  model.line = 13;
  EXPECT_EQ(VteRefusalText(model), "ファイルを読み込めません。\n13行目: 子チップが32768個を越えています。");
  model.refusal = VteRefusal::TooLarge;
  model.line = 0;
  EXPECT_EQ(VteRefusalText(model), "ファイルを読み込めません。\nファイルが32MBを越えています。");
}

TEST(VteFileTest, FilesThatCannotBeReadWhole) {
  const std::string folder = ::testing::TempDir();
  const struct {
    const char* name;
    std::string path;
    VteRefusal refusal;
  } cases[] = {
      {"missing", folder + "/no such file.vte", VteRefusal::CannotOpen},
      {"a folder", folder, VteRefusal::CannotOpen},
      // Named for this process: the program runs whole and test by test at the same time.
      {"too large", folder + "/vantor_large_" + std::to_string(getpid()) + ".vte", VteRefusal::TooLarge},
  };
  std::ofstream(cases[2].path, std::ios::binary) << "3D0.1\r\n";
  std::filesystem::resize_file(cases[2].path, kMaxVteFileBytes + 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const VteModel model = ReadVteFile(c.path);
    EXPECT_EQ(model.status, VteStatus::Unreadable);
    EXPECT_EQ(model.refusal, c.refusal);
    EXPECT_EQ(model.line, 0);
  }
  std::filesystem::remove(cases[2].path);
}

}  // namespace
}  // namespace vte
