#include "app/gui/program_icon.h"

static void InitIconResources() { Q_INIT_RESOURCE(program_icon); }

namespace vz::gui {

QIcon ProgramIcon() {
  InitIconResources();  // the resources live in a static library
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/vuzuzavarid-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace vz::gui
