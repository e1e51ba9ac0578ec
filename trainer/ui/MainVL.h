#pragma once
#include <QImage>
#include <QWidget>

#include <cstddef>
#include <string>

#include "platform/qt/Skins.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"

class QLabel;
class QListWidget;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QMenu;
class QAction;
class TInstanceLock;

// The main window: the user list, sign-in, the four frames.
//
// The program folder (ProgramFolder) is the executable's folder. Tests and tools that need
// another one pass it to the constructor; the environment variable VIDOLIK_FOLDER does the
// same for a whole program run (the constructor's argument wins over it).
class TMainForm : public QWidget {
public:
  explicit TMainForm(TSharedState& state, QWidget* parent = nullptr);
  TMainForm(TSharedState& state, const std::string& programFolder, QWidget* parent = nullptr);
  // The program as main() starts it: Users.dat and Config.ini are written only into the
  // folder `folderLock` holds (not owned; it outlives the window).
  TMainForm(TSharedState& state, const std::string& programFolder, const TInstanceLock& folderLock,
            QWidget* parent = nullptr);

  // The program's shared state; the application owns it.
  TSharedState& State;
  ~TMainForm() override;

  // The typed password against a stored one, both as a field of `capacity` characters holds
  // them (the user record's password field, or Config.ini's value for the administrator).
  bool CheckPassword(const QString& expected, std::size_t capacity = TUserRecord::PasswordCapacity);
  void SelectUser(const QString& entry);
  void SignIn(bool administrator);

  // Event handlers, callable directly (tests, menus).
  void FormCreate();
  void FormDestroy();
  void ListNamesClick();
  void ListNamesDblClick();
  void BOkClick();
  void N3Click();
  void BDelClick();
  // Returns true when the key was handled here (the list then does not see it).
  bool ListNamesKeyDown(int key);
  void EPaswordKeyPress(QChar key);
  void BAboutClick();

  // The program folder this window will use, ending with "/": the given folder, else
  // VIDOLIK_FOLDER, else the executable's folder. Needs no application object: main()
  // claims the folder before it makes one.
  static std::string ResolveProgramFolder(const std::string& programFolder = std::string());

  // Image1's picture: shown centred, shrunk proportionally when it is larger than the area.
  void SetPicture(const QImage& picture);
  // The picture built into the window.
  static QImage BuiltInPicture();

  QWidget* Panel = nullptr;
  QLabel* Label1 = nullptr;
  QListWidget* ListNames = nullptr;
  QGroupBox* BoxPersona = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* EPasword = nullptr;
  QPushButton* BDel = nullptr;
  QPushButton* BOk = nullptr;
  QLabel* Image1 = nullptr;
  QPushButton* BAbout = nullptr;
  QMenu* PopMenu = nullptr;
  QAction* N1 = nullptr;
  QAction* N3 = nullptr;
  QAction* N4 = nullptr;
  TSkinManager sSkinManager1;

  // Outer size of the window's client area.
  static constexpr int kClientWidth = 716;
  static constexpr int kClientHeight = 552;
  static constexpr int kPanelWidth = 361;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildControls();
  void BuildUserList();
  void BuildPersonaBox();
  void BuildListMenu();
  void ConnectHandlers();
  void ShowPicture();
  // Start-up steps: the four frames, saves cut off in an earlier run put back, and the store
  // loaded with its names in the list.
  void CreateFrames();
  void RecoverInterruptedSaves();
  void LoadStore();
  // The selected entry; -1 when none.
  int Selected() const;
  // Start-up: a store that could not be saved in the program folder is reported at once.
  void WarnIfStoreCannotBeSaved();
  // Exit: Users.dat written, tried again as often as the person asks; given up, or when the
  // file could not be read at start, the store goes to a rescue copy that a message names.
  void SaveStore();

  std::string folderOverride_;
  const TInstanceLock* folderLock_ = nullptr;
  QImage picture_;
  bool destroyed_ = false;
  bool storeUnread_ = false;  // Users.dat exists but could not be read
};

extern TMainForm* MainForm;
