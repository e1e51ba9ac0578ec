#include "platform/qt/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

bool ShellOpen(const QString& fileOrUrl) {
  if (fileOrUrl.isEmpty()) return false;
  const QString lower = fileOrUrl.toLower();
  if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://")) ||
      lower.startsWith(QLatin1String("mailto:"))) {
    return QDesktopServices::openUrl(QUrl(fileOrUrl));
  }
  const QFileInfo info(fileOrUrl);
  if (!info.exists()) return false;
  if (info.isFile() && info.isExecutable()) {
    // Started directly, never through a shell: the name cannot smuggle in a command.
    return QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath());
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}
