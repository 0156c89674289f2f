// Icons of the desktop's icon theme for folders and the drawing types, with the style's own
// icons where the theme has none.
#pragma once

#include <QIcon>

namespace vz::gui {

QIcon FolderIcon();
// upper_extension: ".DWG", ".DXF" or ".DWF".
QIcon DrawingIcon(const QString& upper_extension);

}  // namespace vz::gui
