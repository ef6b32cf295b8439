// The program's own pictures: the splash shown while the scene loads and the window icon.
#pragma once

#include <QImage>

// 320 x 120: the program's name on a sky-to-land gradient.
QImage SplashPicture();
// 64 x 64: a wheel on a blue square.
QImage ProgramIcon();
