// Every test of this program starts from a fresh start's state (ResetProgramState).
#include "app/program/program_state_reset.h"
#include "tests/support/clean_state_listener.h"

static const bool kEveryTestClean = StartEveryTestClean(&ResetProgramState);
