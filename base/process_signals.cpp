/*
 * Ignores SIGXFSZ for the process; the previous disposition is not kept.
 */
#include "base/process_signals.h"

#include <csignal>

void SetUpProcessSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}
