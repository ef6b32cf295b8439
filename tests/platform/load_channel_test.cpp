// The load channel: the records build a bounded path, malformed records change nothing, and the socket
// is the user's own.
#include "platform/ui/load_channel.h"

#include <gtest/gtest.h>

#include <linux/sockios.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/ui/load_records.h"
#include "tests/platform/qt_application.h"

namespace {

std::optional<std::string> SendPath(LoadPathAssembler& assembler, const std::string& path) {
  std::optional<std::string> loaded;
  for (const LoadRecord& record : LoadRecordsForPath(path)) {
    for (std::string& p : assembler.FeedBytes(record)) loaded = p;
  }
  return loaded;
}

TEST(LoadRecords, APathTravelsTwoCharactersARecord) {
  LoadPathAssembler assembler;
  EXPECT_EQ(SendPath(assembler, "/a/model.txt"), "/a/model.txt");
  EXPECT_EQ(SendPath(assembler, "/odd"), "/odd");  // the last record's second character is 0
  EXPECT_EQ(LoadRecordsForPath("/odd").size(), 4u);
  EXPECT_EQ(SendPath(assembler, std::string(255, 'a')), std::string(255, 'a'));
}

TEST(LoadRecords, MalformedRecordsChangeNothing) {
  const struct {
    const char* name;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> records;
    std::optional<std::string> loaded;
    std::string path;
  } rows[] = {
      {"unknown commands", {{0, 0}, {1, 'a' | 'b' << 8}, {3, 'x'}, {0xFFFFFFFF, 'y'}, {2, 0}}, "ab", "ab"},
      {"zero first character appends nothing", {{0, 0}, {1, 'a'}, {1, 'b' << 8}, {2, 0}}, "a", "a"},
      {"high bits ignored", {{0, 0}, {1, 0xFFFF0000u | 'a' | 'b' << 8}, {2, 0}}, "ab", "ab"},
      {"load of an empty path", {{0, 0}, {2, 0}}, std::nullopt, ""},
      {"load without empty first", {{1, 'q'}, {2, 7}}, "q", "q"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    LoadPathAssembler assembler;
    std::optional<std::string> loaded;
    for (auto [command, argument] : row.records) {
      if (auto p = assembler.Feed(command, argument)) loaded = p;
    }
    EXPECT_EQ(loaded, row.loaded);
    EXPECT_EQ(assembler.Path(), row.path);
  }
}

TEST(LoadRecords, AnOverlongPathIsRefusedUntilTheNextEmpty) {
  LoadPathAssembler assembler;
  EXPECT_EQ(SendPath(assembler, std::string(256, 'a')), std::nullopt);
  EXPECT_TRUE(assembler.Overflowed());
  EXPECT_LE(assembler.Path().size(), kLoadPathMax);
  EXPECT_EQ(assembler.Feed(kLoadRun, 0), std::nullopt);
  EXPECT_EQ(SendPath(assembler, "/b"), "/b");
  // A partial record waits for its remaining bytes.
  const LoadRecord load = EncodeLoadRecord(kLoadRun, 0);
  EXPECT_TRUE(assembler.FeedBytes(std::span(load).first(5)).empty());
  EXPECT_EQ(assembler.FeedBytes(std::span(load).subspan(5)).size(), 1u);
}

TEST(LoadRecords, OnlyReadableRegularFilesByAbsolutePathAreAccepted) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vantor_load_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "m.txt";
  std::ofstream(file) << "x";
  const std::filesystem::path locked = folder / "locked.txt";
  std::ofstream(locked) << "x";
  chmod(locked.c_str(), 0);
  EXPECT_TRUE(LoadPathAcceptable(file.string()));
  EXPECT_FALSE(LoadPathAcceptable("m.txt"));
  EXPECT_FALSE(LoadPathAcceptable(folder.string()));
  EXPECT_FALSE(LoadPathAcceptable((folder / "missing.txt").string()));
  EXPECT_FALSE(LoadPathAcceptable("/dev/zero"));
  EXPECT_FALSE(LoadPathAcceptable("/" + std::string(300, 'a')));
  if (getuid() != 0) {
    EXPECT_FALSE(LoadPathAcceptable(locked.string()));
  }
  std::filesystem::remove_all(folder);
}

class LoadChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    folder = std::filesystem::temp_directory_path() / ("vantor_channel_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    model = folder / "model.txt";
    std::ofstream(model) << "x";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  static constexpr int kDeadlineMs = 60000;

  // Sends raw records and runs the channel's events until it has read them all: a Unix socket's send
  // queue (SIOCOUTQ) keeps the bytes that the reading end has not yet taken.
  void Send(const std::vector<LoadRecord>& records) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString((folder / kLoadSocketName).string()));
    ASSERT_TRUE(socket.waitForConnected(kDeadlineMs));
    for (const LoadRecord& record : records) socket.write(reinterpret_cast<const char*>(record.data()), 8);
    socket.flush();
    ASSERT_TRUE(socket.bytesToWrite() == 0 || socket.waitForBytesWritten(kDeadlineMs));
    QElapsedTimer timer;
    timer.start();
    int unread = 1;
    while (unread > 0 && timer.elapsed() < kDeadlineMs) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      if (ioctl(static_cast<int>(socket.socketDescriptor()), SIOCOUTQ, &unread) != 0) break;
    }
    ASSERT_EQ(unread, 0) << "the channel did not read the records";
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);  // what the read handed on
    socket.disconnectFromServer();
  }

  std::filesystem::path folder, model;
  std::vector<std::string> loads;
};

TEST_F(LoadChannelTest, TheSocketIsTheUsersAndLoadsOnlySoundPaths) {
  LoadChannel channel([this](const std::string& path) { loads.push_back(path); });
  std::string why;
  ASSERT_TRUE(channel.Listen(folder, &why)) << why;
  struct stat info {};
  ASSERT_EQ(stat(channel.SocketPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_uid, getuid());

  Send(LoadRecordsForPath(model.string()));
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0], model.string());
  Send(LoadRecordsForPath("/" + std::string(300, 'a')));
  Send(LoadRecordsForPath((folder / "missing.txt").string()));
  Send(LoadRecordsForPath("model.txt"));
  std::vector<LoadRecord> junk = {EncodeLoadRecord(7, 0), EncodeLoadRecord(kLoadRun, 0xFFFFFFFF)};
  Send(junk);
  EXPECT_EQ(loads.size(), 1u);
  // A dropped path is told on stderr, one line each, control characters shown as '?'.
  ::testing::internal::CaptureStderr();
  Send(LoadRecordsForPath(folder.string()));
  Send(LoadRecordsForPath(folder.string() + "/a\x1b[2Jb"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "load request for " + folder.string() + " dropped: not a regular file\n" + "load request for " +
                folder.string() + "/a?[2Jb dropped: not a regular file\n");
  EXPECT_EQ(loads.size(), 1u);

  // A second program cannot take the channel over while this one listens.
  LoadChannel second([](const std::string&) {});
  EXPECT_FALSE(second.Listen(folder));
  channel.Close();
  EXPECT_FALSE(std::filesystem::exists(folder / kLoadSocketName));
}

// Another user: the socket's mode keeps them out; and were the socket opened to them, the channel
// still reads nothing they send. Needs root to act as another user.
TEST_F(LoadChannelTest, AnotherUserCannotLoad) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  LoadChannel channel([this](const std::string& path) { loads.push_back(path); });
  ASSERT_TRUE(channel.Listen(folder));
  const std::vector<LoadRecord> records = LoadRecordsForPath(model.string());
  // 0: sent, 1: could not connect.
  const auto sendAsNobody = [&] {
    const pid_t child = fork();
    if (child == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::snprintf(address.sun_path, sizeof address.sun_path, "%s", channel.SocketPath().c_str());
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) _exit(1);
      for (const LoadRecord& record : records) {
        if (write(fd, record.data(), record.size()) != 8) _exit(3);
      }
      close(fd);
      _exit(0);
    }
    // The channel's events run while the child works, as they would in the program.
    int status = 0;
    pid_t ended = 0;
    QElapsedTimer timer;
    timer.start();
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && timer.elapsed() < kDeadlineMs) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (ended != child) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(sendAsNobody(), 1);
  chmod(folder.c_str(), 0711);
  chmod(channel.SocketPath().c_str(), 0666);
  EXPECT_EQ(sendAsNobody(), 0);
  EXPECT_TRUE(loads.empty());
  // The owner still gets through; by the time the channel has read the owner's records it has had the
  // other user's too, and loaded none of them.
  Send(records);
  EXPECT_EQ(loads.size(), 1u);
}

TEST_F(LoadChannelTest, AFolderOpenToOthersIsRefused) {
  std::filesystem::permissions(folder, std::filesystem::perms::others_write | std::filesystem::perms::group_write,
                               std::filesystem::perm_options::add);
  LoadChannel channel([](const std::string&) {});
  std::string why;
  EXPECT_FALSE(channel.Listen(folder, &why));
  EXPECT_FALSE(channel.Listen(folder / "missing"));
}

}  // namespace
