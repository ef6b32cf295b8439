/*
 * Defines the one shared ProgramPaths; Reset assigns a default-constructed value.
 */
#include "app/paths/program_paths.h"

ProgramPaths g_ProgramPaths;

void ProgramPaths::Reset() { *this = ProgramPaths{}; }
