// The application that answers the script engines when no program has handed them its own (tests, tools, the
// program before start-up): no input, no frame values, no land, and lines and camera calls that do
// nothing. The camera values a script sets are kept, so that reading them back gives what was set.
#pragma once

#include "script/seam/script_services.h"

// The one inert ScriptServices; it lives as long as the program.
ScriptServices& InertScriptServices();
