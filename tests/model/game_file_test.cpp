/*
 * Tests the game-file loader, which returns the land name from the file's header and fills the
 * global course table g_Course as it reads. The fixture writes each test's text to a temporary
 * file named by process id and test name, then calls LoadGameFile on it. Small builders put
 * together a header, quoted course names, start lines and checkpoint lists. Tests call
 * InitGameCourses before any load whose course counts they compare, because g_Course is shared by
 * every case.
 */
#include "model/game_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "model/course_progress.h"
#include "tests/model/model_summary.h"

namespace {

// A version line and a land name line; every text built on this header returns "Land.x".
const char kHeader[] = "Game 1.0\nLand.x\n";
// The three lines between a course's quoted name and its checkpoints. The fourth value of the
// first line is stored as start[3], as the CRLF case checks with 45.
const char kCourseBody[] = "1,2,3,45\n1,1,1,1,1,0,1,0\n0\n";

// Each line's first value is its own index, so no checkpoint reaches the list-end value.
std::string Checkpoints(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += std::to_string(i) + ",1,2,0,90,0,5\n";
  return text;
}

// Builds a quoted name, the body, n checkpoints and an end line whose -10000 closes the list; an
// empty end leaves that line out. The stored count includes the end line, so Course("A", 3) loads
// with count 4.
std::string Course(const std::string& name, int checkpoints,
                   const std::string& end = "-10000,0,0,0,0,0,0\n") {
  return "\"" + name + "\"\n" + kCourseBody + Checkpoints(checkpoints) + end;
}

class GameFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep the paths of different test runs and different tests
    // apart.
    path_ = std::filesystem::temp_directory_path() /
            ("vantor_game_" + std::to_string(::getpid()) + "_" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".vtg");
  }
  void TearDown() override { std::filesystem::remove(path_); }

  std::optional<std::string> Load(const std::string& text) {
    // Binary mode writes the text byte for byte, so the CRLF and high-byte cases reach the loader
    // unchanged.
    std::ofstream(path_, std::ios::binary) << text;
    return LoadGameFile(path_);
  }

  std::filesystem::path path_;
};

TEST_F(GameFileTest, TheShortCourseLoads) {
  // Set to a nonzero value first, so the check below shows that loading resets the course time.
  g_Course.courseTime = 55;
  const auto land = LoadGameFile(model_test::DataPath("games/short_course.vtg"));
  ASSERT_TRUE(land.has_value());
  EXPECT_EQ(*land, "Land.x");
  EXPECT_EQ(g_Course.courseTime, 0);
  // Courses are numbered from 1; slot 2 staying at 0 shows the file holds only one course.
  const GameCourse& c = g_Course.gameCourses[1];
  EXPECT_STREQ(c.name.data(), "Short course");
  EXPECT_EQ(c.count, 4);
  EXPECT_EQ(c.centre[2], Vector3(0, 1, 24));
  EXPECT_EQ(c.orientation[2], Vector3(90, 0, 0));
  EXPECT_EQ(c.radius[1], 4.0f);
  EXPECT_EQ(c.flags, (std::array<std::uint8_t, 7>{1, 1, 1, 1, 1, 0, 1}));  // CCD off, the rest on
  EXPECT_EQ(g_Course.gameCourses[2].count, 0);
}

TEST_F(GameFileTest, CoursesAndTheirLimits) {
  struct Case {
    const char* name;
    std::string text;
    int courses;  // records from 1 with a count
    std::vector<int> counts;
  };
  std::string ten;
  // Ten courses of two checkpoints each, one more than the table keeps.
  for (int k = 1; k <= 10; ++k) ten += Course("C" + std::to_string(k), 2);
  const Case cases[] = {
      {"only END", std::string(kHeader) + "\"END\"\n", 0, {}},
      {"three checkpoints", std::string(kHeader) + Course("A", 3) + "\"END\"", 1, {4}},
      {"exactly -9999 ends the list",
       std::string(kHeader) + Course("A", 1, "-9999,0,0,0,0,0,0\n5,5,5,0,0,0,1\n") + "\"END\"",
       1,
       {2}},
      {"ten courses: nine kept", std::string(kHeader) + ten + "\"END\"", 9, {3, 3, 3, 3, 3, 3, 3, 3, 3}},
      {"101 lines: 100 kept, the next course read",
       std::string(kHeader) + Course("A", 101) + Course("B", 1) + "\"END\"",
       2,
       {100, 2}},
      {"no END", std::string(kHeader) + Course("A", 2) + Course("B", 1), 2, {3, 2}},
      {"no terminating line", std::string(kHeader) + Course("A", 2, ""), 1, {3}},
      {"name without its closing quote", std::string(kHeader) + "\"A\n1,2", 0, {}},
      {"text that is no number", std::string(kHeader) + "\"A\" what is this\n", 1, {1}},
      {"empty file", "", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InitGameCourses();
    const auto land = Load(c.text);
    // Every non-empty text here has a plain land name, so a land comes back exactly when the text
    // is not empty.
    EXPECT_EQ(land.has_value(), !c.text.empty());
    for (int k = 1; k <= kMaxCourses; ++k) {
      // Slots past the loaded courses must stay empty.
      const int expected = k <= c.courses ? c.counts[k - 1] : 0;
      EXPECT_EQ(g_Course.gameCourses[k].count, expected) << "course " << k;
      if (expected > 0) {
        // The last stored entry always holds the list-end marker, even when the file had none:
        // with no end line, two checkpoints load as count 3.
        EXPECT_LE(g_Course.gameCourses[k].centre[expected - 1].x, kCheckpointListEnd);
      }
    }
  }
  // The CRLF form of a file loads the same.
  std::string crlf;
  // Turns every LF into CRLF.
  for (const char ch : std::string(kHeader) + Course("A", 3) + "\"END\"")
    crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  InitGameCourses();
  EXPECT_EQ(Load(crlf), std::optional<std::string>("Land.x"));
  EXPECT_EQ(g_Course.gameCourses[1].count, 4);
  EXPECT_EQ(g_Course.gameCourses[1].start[3], 45.0f);
}

TEST_F(GameFileTest, NamesAreBounded) {
  const std::string longName(200, 'n');
  ASSERT_TRUE(Load(std::string(kHeader) + Course(longName, 1) + "\"END\""));
  // A 200-character name keeps only its first kMaxCourseName characters.
  EXPECT_EQ(std::string(g_Course.gameCourses[1].name.data()), longName.substr(0, kMaxCourseName));
  EXPECT_EQ(g_Course.gameCourses[1].count, 2);
  // A land that is a path is not returned; the courses load all the same.
  InitGameCourses();
  EXPECT_FALSE(Load("Game 1.0\n../../secret.x\n" + Course("A", 1) + "\"END\"").has_value());
  EXPECT_EQ(g_Course.gameCourses[1].count, 2);
  // A 300-character land line is refused as well.
  EXPECT_FALSE(Load("Game 1.0\n" + std::string(300, 'x') + "\n\"END\"").has_value());
}

TEST_F(GameFileTest, SumTakesSignedBytesUpToTheFirstFF) {
  const std::string header(kHeader);
  int headerSum = 0;
  // Summed as char, as the loader does; the header is plain ASCII, so the sign of char does not
  // matter here.
  for (const char c : header) headerSum += c;
  ASSERT_TRUE(Load(header + "\x80\x7f\xfe").has_value());
  // Bytes count as signed: 0x80 adds -128, 0x7f adds 127 and 0xfe adds -2.
  EXPECT_EQ(g_Course.gameFileSum, headerSum - 128 + 127 - 2);
  ASSERT_TRUE(Load(header + "ab\xffzzz").has_value());
  // The 0xFF byte ends the sum, so "zzz" after it is not counted.
  EXPECT_EQ(g_Course.gameFileSum, headerSum + 'a' + 'b');
  g_Course.gameFileSum = 5;
  // A missing file returns no land and sets the sum to 0, where it was 5.
  EXPECT_FALSE(LoadGameFile(path_.string() + ".missing").has_value());
  EXPECT_EQ(g_Course.gameFileSum, 0);
}

}  // namespace
