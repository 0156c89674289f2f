#include "app/gui/dropped_paths.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace vz::gui {

namespace {

void AddLocalUrl(const QUrl& url, std::vector<std::string>& paths) {
  if (!url.isLocalFile()) return;
  const QByteArray bytes = QFile::encodeName(url.toLocalFile());
  if (!bytes.isEmpty()) paths.emplace_back(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::vector<std::string> UriListPaths(const QMimeData& data) {
  std::vector<std::string> paths;
  for (const QUrl& url : data.urls()) AddLocalUrl(url, paths);
  return paths;
}

std::vector<std::string> CopiedFilesPaths(const QMimeData& data) {
  std::vector<std::string> paths;
  const QList<QByteArray> lines = data.data(kCopiedFilesFormat).split('\n');
  // The first line is "copy" or "cut"; a paste never moves, so either is read as a copy.
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    if (!line.isEmpty()) AddLocalUrl(QUrl::fromEncoded(line), paths);
  }
  return paths;
}

std::vector<std::string> MozUrlPaths(const QMimeData& data) {
  std::vector<std::string> paths;
  const QByteArray bytes = data.data(kMozUrlFormat);
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                          bytes.size() / 2);
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); i += 2) {  // a URL, then its title
    const QString line = lines[i].trimmed();
    if (!line.isEmpty()) AddLocalUrl(QUrl(line), paths);
  }
  return paths;
}

// Only lines that are file URLs or absolute paths of existing files or folders: dropped prose
// must not turn into a search of the file system.
std::vector<std::string> PlainTextPaths(const QMimeData& data) {
  std::vector<std::string> paths;
  for (const QString& raw : data.text().split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (line.startsWith(QStringLiteral("file:"))) {
      AddLocalUrl(QUrl(line), paths);
    } else if (line.startsWith(QLatin1Char('/')) && QFileInfo::exists(line)) {
      const QByteArray bytes = QFile::encodeName(line);
      paths.emplace_back(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
  }
  return paths;
}

}  // namespace

std::vector<std::string> DroppedPaths(const QMimeData* data) {
  if (data == nullptr) return {};
  if (data->hasUrls()) return UriListPaths(*data);
  std::vector<std::string> paths;
  if (data->hasFormat(kCopiedFilesFormat)) paths = CopiedFilesPaths(*data);
  if (paths.empty() && data->hasFormat(kMozUrlFormat)) paths = MozUrlPaths(*data);
  if (paths.empty() && data->hasText()) paths = PlainTextPaths(*data);
  return paths;
}

bool HasFileList(const QMimeData* data) {
  if (data == nullptr) return false;
  if (data->hasUrls() || data->hasFormat(kCopiedFilesFormat)) return true;
  return !DroppedPaths(data).empty();
}

}  // namespace vz::gui
