#include "platform/qt/Shell.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {
// A program is a file the system can run: executable, and a binary or a script with "#!".
// The executable bit alone is not enough: on FAT and NTFS drives every file carries it.
bool IsProgram(const QFileInfo& info) {
  if (!info.isFile() || !info.isExecutable()) return false;
  QFile f(info.absoluteFilePath());
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = f.read(4);
  return head == QByteArray(
                     "\x7f"
                     "ELF",
                     4) ||
         head.startsWith("#!");
}
}  // namespace

bool ShellOpen(const QString& fileOrUrl) {
  if (fileOrUrl.isEmpty()) return false;
  const QString lower = fileOrUrl.toLower();
  if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://")) ||
      lower.startsWith(QLatin1String("mailto:"))) {
    return QDesktopServices::openUrl(QUrl(fileOrUrl));
  }
  const QFileInfo info(fileOrUrl);
  if (!info.exists()) return false;
  if (IsProgram(info)) {
    // Started directly, never through a shell: the name cannot smuggle in a command.
    return QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath());
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}
