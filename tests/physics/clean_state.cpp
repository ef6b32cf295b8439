// Every test of this program starts from a fresh start's state (ResetPhysicsState).
#include "physics/physics_state_reset.h"
#include "tests/support/clean_state_listener.h"

static const bool kEveryTestClean = StartEveryTestClean(&ResetPhysicsState);
