/*
 * Chooses where the settings file goes. It sits beside the program when that folder is outside
 * /usr and writable; otherwise it goes into a program folder under the user's generic config
 * location, which is created when missing. Writability is tested by actually creating a file.
 */
#include "app/gui/settings_location.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "settings/settings_file.h"

namespace vz::gui {

bool FolderIsWritable(const QString& folder) {
  if (folder.isEmpty() || !QDir(folder).exists()) return false;
  QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".vz-write-probe-XXXXXX")));
  // Opening a uniquely named temporary file is the test. The probe is deleted again when it goes
  // out of scope.
  return probe.open();
}

QString SettingsFilePath(const QString& program_folder) {
  const QString name = QString::fromUtf8(settings::kSettingsFileName.data(),
                                         static_cast<qsizetype>(settings::kSettingsFileName.size()));
  const QString clean = QDir::cleanPath(QDir(program_folder).absolutePath());
  // /usr itself and anything below it, such as /usr/bin, count as installed. A name like /usrlocal
  // does not, because the slash is required.
  const bool installed = clean == QStringLiteral("/usr") || clean.startsWith(QStringLiteral("/usr/"));
  if (!installed && FolderIsWritable(clean)) return QDir(clean).filePath(name);
  const QString config =
      QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
          .filePath(QStringLiteral("VuzuZavarid"));
  QDir().mkpath(config);
  return QDir(config).filePath(name);
}

}  // namespace vz::gui
