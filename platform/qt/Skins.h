#pragma once
// Skins: a skin is a folder <skin folder>/<name>/ holding a Qt style sheet skin.qss and,
// optionally, palette.ini with the colours of the application palette ("Window=#e6f1fa",
// one QPalette role a line). Window backgrounds and plain text go by the palette, so a
// window that sets a palette of its own keeps its colours under every skin. Setting a name
// restyles the whole application at once.
#include <QString>
#include <QStringList>

class TSkinManager {
public:
  QString SkinDirectory;  // the folder holding the skins ("<program>/Skins")
  // The name last set; "BlueIce" when none was set.
  QString SkinName() const;
  // Applies the skin of that name when its folder exists (an empty or missing name
  // changes nothing) and remembers the name.
  void SetSkinName(const QString& name);
  // Names of the sub-folders of SkinDirectory that hold a skin.qss, sorted by name.
  QStringList AvailableSkins() const;

private:
  QString name_;
};
