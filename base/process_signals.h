// The signal dispositions both programs (the simulator and the editor) set before anything else runs.
#pragma once

// A file size limit (RLIMIT_FSIZE) that a write runs into must not end the program: SIGXFSZ is ignored,
// so the write fails with EFBIG and the writer reports the failure and removes its new file.
void SetUpProcessSignals();
