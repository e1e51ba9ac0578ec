#include "platform/qt/Skins.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QPalette>
#include <QStyle>

namespace {
const QString kSheetName = QStringLiteral("skin.qss");
const QString kPaletteName = QStringLiteral("palette.ini");

// The style's own palette with the roles the file names; lines that name no role or no
// colour are passed over.
QPalette SkinPalette(const QString& file) {
  QPalette palette = QApplication::style()->standardPalette();
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return palette;
  const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
  for (const QByteArray& raw : f.readAll().split('\n')) {
    const QByteArray line = raw.trimmed();
    const int eq = line.indexOf('=');
    if (eq <= 0 || line.startsWith(';') || line.startsWith('#')) continue;
    bool ok = false;
    const int role = roles.keyToValue(line.left(eq).trimmed().constData(), &ok);
    const QColor colour = QColor::fromString(QLatin1String(line.mid(eq + 1).trimmed()));
    if (!ok || !colour.isValid()) continue;
    const auto r = static_cast<QPalette::ColorRole>(role);
    palette.setColor(QPalette::Active, r, colour);
    palette.setColor(QPalette::Inactive, r, colour);
    // Disabled controls keep the style's faded text but stand on the skin's backgrounds.
    if (r == QPalette::Window || r == QPalette::Base || r == QPalette::Button ||
        r == QPalette::AlternateBase)
      palette.setColor(QPalette::Disabled, r, colour);
  }
  return palette;
}
}  // namespace

QString TSkinManager::SkinName() const {
  return name_.isEmpty() ? QStringLiteral("BlueIce") : name_;
}

void TSkinManager::SetSkinName(const QString& name) {
  // A skin is a folder right inside the skin folder, never a path out of it.
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
      name.contains(QLatin1Char('/')))
    return;
  const QString folder = QDir(SkinDirectory).filePath(name);
  if (!QFileInfo(folder).isDir()) return;
  // A skin folder without a readable sheet is a skin without styling: the plain look.
  QFile sheet(QDir(folder).filePath(kSheetName));
  const QString text =
      sheet.open(QIODevice::ReadOnly) ? QString::fromUtf8(sheet.readAll()) : QString();
  if (qApp) {
    QApplication::setPalette(SkinPalette(QDir(folder).filePath(kPaletteName)));
    qApp->setStyleSheet(text);
  }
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
