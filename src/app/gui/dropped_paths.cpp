#include "app/gui/dropped_paths.h"

#include <QFile>
#include <QUrl>

namespace vz::gui {

namespace {
void AddLocalUrl(const QUrl& url, std::vector<std::string>& paths) {
  if (!url.isLocalFile()) return;
  const QByteArray bytes = QFile::encodeName(url.toLocalFile());
  if (!bytes.isEmpty()) paths.emplace_back(bytes.constData(), static_cast<size_t>(bytes.size()));
}
}  // namespace

std::vector<std::string> DroppedPaths(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr) return paths;
  if (data->hasUrls()) {
    for (const QUrl& url : data->urls()) AddLocalUrl(url, paths);
    return paths;
  }
  if (data->hasFormat(kCopiedFilesFormat)) {
    const QList<QByteArray> lines = data->data(kCopiedFilesFormat).split('\n');
    // The first line is "copy" or "cut"; a paste never moves, so either is read as a copy.
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QByteArray line = lines[i].trimmed();
      if (!line.isEmpty()) AddLocalUrl(QUrl::fromEncoded(line), paths);
    }
  }
  return paths;
}

bool HasFileList(const QMimeData* data) {
  return data != nullptr && (data->hasUrls() || data->hasFormat(kCopiedFilesFormat));
}

}  // namespace vz::gui
