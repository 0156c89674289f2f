/*
 * Builds icons from the desktop theme, with Qt's stock folder and file icons as fallbacks; a
 * drawing's icon comes from the MIME type that its extension maps to.
 */
#include "app/gui/file_icons.h"

#include <QFileIconProvider>
#include <QMimeDatabase>

namespace vz::gui {

QIcon FolderIcon() {
  return QIcon::fromTheme(QStringLiteral("folder"),
                          QFileIconProvider().icon(QFileIconProvider::Folder));
}

QIcon DrawingIcon(const QString& upper_extension) {
  // A placeholder base name with the lowercased extension lets the MIME database match on the
  // extension alone, so no file has to exist on disk.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(
      QStringLiteral("drawing") + upper_extension.toLower(), QMimeDatabase::MatchExtension);
  for (const QString& name : {type.iconName(), type.genericIconName()}) {
    if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
  }
  return QIcon::fromTheme(QStringLiteral("image-x-generic"),
                          QFileIconProvider().icon(QFileIconProvider::File));
}

}  // namespace vz::gui
