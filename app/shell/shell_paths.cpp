/*
 * Holds the program's one set of paths, which Reset empties by assigning a fresh default record.
 */
#include "app/shell/shell_paths.h"

ShellPaths g_ShellPaths;

void ShellPaths::Reset() { *this = ShellPaths{}; }
