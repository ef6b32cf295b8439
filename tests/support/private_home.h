// A test program runs in a home of its own: HOME and the XDG folders (config, data, cache, state,
// runtime) point into a fresh folder under the temporary folder, made before the first test and
// removed when the program ends. No test, nor a program a test starts, reads or writes the user's
// files, sockets or caches, and test programs running side by side do not share theirs.
//
// The simulator's settings file is planted (empty) in that home, and every test is watched: one that
// opens, makes or changes a file in the settings folder fails, naming the file. An application a test
// builds must bring a settings store of its own (SimServices::settings).
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

class PrivateHome : public ::testing::EmptyTestEventListener {
 public:
  PrivateHome() {
    std::string root = (std::filesystem::temp_directory_path() / "vantor_home_XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr) {
      std::perror("private home");
      std::abort();
    }
    root_ = root;
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", "home"},        {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"}, {"XDG_STATE_HOME", "state"},   {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& [name, folder] : folders) {
      std::filesystem::create_directories(root_ / folder);
      setenv(name, (root_ / folder).c_str(), 1);
    }
    std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    settingsFolder_ = root_ / "config" / "Vantor3D";
    std::filesystem::create_directories(settingsFolder_);
    std::ofstream(settingsFolder_ / "Voret.ini");
    // Without a watch (the system's limit on them reached) the home is still private, only unwatched.
    watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const uint32_t events = IN_OPEN | IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;
    if (watch_ >= 0 && inotify_add_watch(watch_, settingsFolder_.c_str(), events) < 0) {
      close(watch_);
      watch_ = -1;
    }
    if (watch_ < 0) std::perror("private home: the settings folder is not watched");
  }
  ~PrivateHome() override {
    if (watch_ >= 0) close(watch_);
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }

  void OnTestStart(const ::testing::TestInfo&) override { TouchedFiles(); }
  // Runs before the result printer's (listeners hear of a test's end in reverse order), so a failure
  // added here is the test's own.
  void OnTestEnd(const ::testing::TestInfo&) override {
    const std::string touched = TouchedFiles();
    if (!touched.empty()) {
      ADD_FAILURE() << "the test touched the user's settings folder (" << touched
                    << "): give the application a settings store of its own";
    }
  }

 private:
  // The names of the files in the settings folder that were opened, made or changed since the last
  // call.
  std::string TouchedFiles() {
    std::set<std::string> names;
    if (watch_ < 0) return {};
    alignas(inotify_event) char buffer[4096];
    ssize_t length = 0;
    while ((length = read(watch_, buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0) names.insert(event->name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return list;
  }

  std::filesystem::path root_;
  std::filesystem::path settingsFolder_;
  int watch_ = -1;
};

// Moves the program into its private home and watches the tests; called once, from a static
// initialiser, before anything reads the environment.
inline void StartInPrivateHome() { ::testing::UnitTest::GetInstance()->listeners().Append(new PrivateHome); }
