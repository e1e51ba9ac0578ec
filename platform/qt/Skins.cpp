#include "platform/qt/Skins.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kSheetName = QStringLiteral("skin.qss");
}

QString TSkinManager::SkinName() const {
  return name_.isEmpty() ? QStringLiteral("BlueIce") : name_;
}

void TSkinManager::SetSkinName(const QString& name) {
  if (name.isEmpty()) return;
  const QString folder = QDir(SkinDirectory).filePath(name);
  if (!QFileInfo(folder).isDir()) return;
  // A skin folder without a readable sheet is a skin without styling: the plain look.
  QFile sheet(QDir(folder).filePath(kSheetName));
  const QString text = sheet.open(QIODevice::ReadOnly) ? QString::fromUtf8(sheet.readAll()) : QString();
  if (qApp) qApp->setStyleSheet(text);
  name_ = name;
}

QStringList TSkinManager::AvailableSkins() const {
  QStringList names;
  if (SkinDirectory.isEmpty()) return names;
  const QDir dir(SkinDirectory);
  for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    if (QFileInfo(dir.filePath(entry + '/' + kSheetName)).isFile()) names << entry;
  }
  return names;
}
