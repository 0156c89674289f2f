// The program's icon (data/icons), built into the program for its windows.
#pragma once

#include <QIcon>

namespace vz::gui {

QIcon ProgramIcon();

}  // namespace vz::gui
