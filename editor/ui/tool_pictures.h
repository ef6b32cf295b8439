// The pictures of the chip tool buttons, drawn by the program: each chip type seen from above in the
// colour the view draws it in.
#pragma once

#include <QPixmap>

namespace vte {

QPixmap ToolPicture(int chipType, int size);

}  // namespace vte
