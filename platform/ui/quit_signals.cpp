/*
 * Turns SIGTERM and SIGINT into a call of `close` on the main thread: the handler writes a byte to
 * a non-blocking pipe whose read end a QSocketNotifier watches, and an open read end blocks a
 * second setup.
 */
#include "platform/ui/quit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>

namespace {

int g_QuitPipe[2] = {-1, -1};

void OnQuitSignal(int) {
  // errno is restored because write may change it under the code that the signal interrupted.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(g_QuitPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

bool CloseOnQuitSignals(std::function<void()> close) {
  if (g_QuitPipe[0] >= 0 || QCoreApplication::instance() == nullptr) return false;
  if (pipe2(g_QuitPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  auto* notifier = new QSocketNotifier(g_QuitPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [close = std::move(close)] {
    char bytes[16];
    // Empties the pipe so the notifier stops firing for signals already handled.
    while (read(g_QuitPipe[0], bytes, sizeof bytes) > 0) {
    }
    close();
  });
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}
