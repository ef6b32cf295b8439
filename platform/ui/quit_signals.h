// SIGTERM and SIGINT end the program as closing its main window does. The handler only writes a byte
// to a pipe; the event loop reads it on the main thread and calls `close` there, so the final clean-up
// runs as on any clean exit (the settings are written, temporary files removed). Each handler serves
// once: the same signal a second time ends the program at once, as by default, so that a program
// whose event loop is held up can still be stopped.
#pragma once

#include <functional>

// Call once, on the main thread, while the QCoreApplication lives. False when the pipe or the
// handlers could not be set up: the signals then keep their default action.
bool CloseOnQuitSignals(std::function<void()> close);
