#include "trainer/ui/MainVL.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/core/Cp1251.h"
#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/IniFile.h"
#include "platform/core/InstanceLock.h"
#include "platform/core/Messages.h"
#include "platform/core/ProgramFolder.h"
#include "platform/qt/Application.h"
#include "platform/qt/Controls.h"
#include "platform/qt/Conversions.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"
#include "trainer/ui/AboutVL.h"
#include "trainer/ui/AdminVL.h"
#include "trainer/ui/AnketaVL.h"
#include "trainer/ui/HelpVL.h"
#include "trainer/ui/ResultVL.h"
#include "trainer/ui/SkyPicture.h"
#include "trainer/ui/UserMenu.h"

TMainForm* MainForm = nullptr;

namespace {

const char* const kNewUserEntry = "<Новый пользователь>";
const char* const kAdminEntry = "Администратор";
const char* const kPasswordMessage = "Вспоминайте пароль! Или обратитесь к администратору!";

bool PasswordProtection() { return FmAdmin && FmAdmin->CPasword->isChecked(); }

// A frame shown over the panel takes the keyboard: the controls it covers (the password box
// above all) must not go on receiving what is typed.
void FocusInto(QWidget* frame) {
  if (frame->isHidden()) return;  // it may have closed itself at once
  for (QWidget* w = frame->nextInFocusChain(); w && w != frame; w = w->nextInFocusChain()) {
    if (frame->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(frame) &&
        (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  frame->setFocus(Qt::OtherFocusReason);
}

}  // namespace

TMainForm::TMainForm(TSharedState& state, QWidget* parent)
    : TMainForm(state, std::string(), parent) {}

TMainForm::TMainForm(TSharedState& state, const std::string& programFolder, QWidget* parent)
    : QWidget(parent), State(state), folderOverride_(programFolder) {
  if (!MainForm) MainForm = this;
  BuildControls();
  FormCreate();
}

TMainForm::TMainForm(TSharedState& state, const std::string& programFolder,
                     const TInstanceLock& folderLock, QWidget* parent)
    : QWidget(parent), State(state), folderOverride_(programFolder), folderLock_(&folderLock) {
  if (!MainForm) MainForm = this;
  BuildControls();
  FormCreate();
}

TMainForm::~TMainForm() {
  FormDestroy();
  if (MainForm == this) MainForm = nullptr;
  // The frames go with the window; nobody may reach them through the globals afterwards.
  auto release = [this](auto*& frame) {
    if (frame && frame->parentWidget() == this) {
      delete frame;
      frame = nullptr;
    }
  };
  release(FmResult);
  release(FmHelp);
  release(FmMenu);
  release(FmAdmin);
}

void TMainForm::BuildControls() {
  setWindowTitle("Видолик  ");
  // A single border that cannot be resized by dragging.
  setFixedSize(kClientWidth, kClientHeight);
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);

  Image1 = new QLabel(this);
  Image1->setGeometry(kPanelWidth, 0, kClientWidth - kPanelWidth, kClientHeight);
  Image1->setAlignment(Qt::AlignCenter);

  Panel = new QWidget(this);
  Panel->setObjectName("Panel");
  Panel->setGeometry(0, 0, kPanelWidth, kClientHeight);

  BuildUserList();
  BuildPersonaBox();

  BAbout = new QPushButton("О программе..", this);
  // A small button in the corner of the picture: narrow padding so the caption fits in
  // whatever skin is in use.
  BAbout->setStyleSheet("QPushButton { padding: 2px 4px; }");
  QFont aboutFont = BAbout->font();
  aboutFont.setPointSize(8);
  BAbout->setFont(aboutFont);
  BAbout->setGeometry(611, 8, 97, 26);

  BuildListMenu();
  ConnectHandlers();

  picture_ = BuiltInPicture();
  ShowPicture();
}

// The heading and the list of users over the panel.
void TMainForm::BuildUserList() {
  Label1 = new QLabel("Как Вас зовут?", Panel);
  QFont headingFont = Label1->font();
  headingFont.setPointSize(14);
  headingFont.setBold(true);
  Label1->setFont(headingFont);
  Label1->setGeometry(72, 12, kPanelWidth - 72 - 8, 32);

  ListNames = new QListWidget(Panel);
  ListNames->setGeometry(16, 52, kPanelWidth - 32, 300);
  QFont listFont = ListNames->font();
  listFont.setPointSize(11);
  ListNames->setFont(listFont);
  ListNames->setUniformItemSizes(true);
  ListNames->setStyleSheet("QListWidget::item { height: 24px; }");
  ListNames->addItem(kNewUserEntry);
  ListNames->addItem(kAdminEntry);
  ListNames->installEventFilter(this);
  ListNames->viewport()->installEventFilter(this);
  ListNames->setContextMenuPolicy(Qt::CustomContextMenu);
}

// The chosen user's box: the password and the buttons that act on the user.
void TMainForm::BuildPersonaBox() {
  BoxPersona = new QGroupBox(Panel);
  BoxPersona->setGeometry(16, 364, kPanelWidth - 32, 150);
  BoxPersona->hide();

  Label2 = new QLabel("Введите пароль:", BoxPersona);
  Label2->setGeometry(16, 28, 200, 22);
  EPasword = new QLineEdit(BoxPersona);
  MakePasswordBox(EPasword);
  EPasword->setGeometry(16, 54, BoxPersona->width() - 32, 26);
  EPasword->installEventFilter(this);
  BDel = new QPushButton("Удалить", BoxPersona);
  BDel->setGeometry(16, 100, 110, 30);
  BOk = new QPushButton("Далее", BoxPersona);
  BOk->setGeometry(BoxPersona->width() - 16 - 110, 100, 110, 30);
}

void TMainForm::BuildListMenu() {
  PopMenu = new QMenu(this);
  N1 = PopMenu->addAction("Выбрать");
  N3 = PopMenu->addAction("Изменить");
  N3->setVisible(false);
  PopMenu->addSeparator();
  N4 = PopMenu->addAction("Удалить");
  N4->setVisible(false);
}

void TMainForm::ConnectHandlers() {
  ConnectGuarded(ListNames, &QListWidget::currentRowChanged, this, &TMainForm::ListNamesClick);
  // A click on the entry already selected counts as a selection too (it closes the box of a
  // fixed entry); a double click's second release reports no click.
  ConnectGuarded(ListNames, &QListWidget::itemClicked, this, &TMainForm::ListNamesClick);
  ConnectGuarded(ListNames, &QListWidget::itemDoubleClicked, this, &TMainForm::ListNamesDblClick);
  connect(ListNames, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopMenu->popup(ListNames->viewport()->mapToGlobal(at)); });
  ConnectGuarded(N1, &QAction::triggered, this, &TMainForm::ListNamesDblClick);
  ConnectGuarded(N3, &QAction::triggered, this, &TMainForm::N3Click);
  ConnectGuarded(N4, &QAction::triggered, this, &TMainForm::BDelClick);
  ConnectGuarded(BDel, &QPushButton::clicked, this, &TMainForm::BDelClick);
  ConnectGuarded(BOk, &QPushButton::clicked, this, &TMainForm::BOkClick);
  ConnectGuarded(BAbout, &QPushButton::clicked, this, &TMainForm::BAboutClick);
}

QImage TMainForm::BuiltInPicture() {
  // A calm drawn picture: a sky gradient, a low sun and soft hills.
  const int w = kClientWidth - kPanelWidth, h = kClientHeight;
  TSkyLook look;
  look.Size = QSize(w, h);
  look.Sky = {{0, QColor(0x2b, 0x5f, 0x9e)},
              {0.6, QColor(0xa9, 0xcf, 0xee)},
              {1, QColor(0xf4, 0xf1, 0xe4)}};
  look.Sun = QPointF(w * 0.68, h * 0.42);
  const QColor hills[] = {QColor(0x6e, 0x9f, 0x6a), QColor(0x4f, 0x80, 0x52),
                          QColor(0x35, 0x63, 0x3d)};
  for (int i = 0; i < 3; ++i) {
    const double base = h * (0.62 + 0.1 * i);
    look.Hills.push_back({hills[i], base, base - 70 + 25 * i, base + 40, base - 30 + 20 * i});
  }
  look.TitlePoints = 30;
  look.TitleAlpha = 230;
  look.TitleRect = QRect(0, 40, w, 80);
  return PaintSky(look);
}

void TMainForm::SetPicture(const QImage& picture) {
  picture_ = picture;
  ShowPicture();
}

void TMainForm::ShowPicture() {
  QImage shown = picture_;
  const QSize area = Image1->size();
  if (shown.width() > area.width() || shown.height() > area.height())
    shown = shown.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  Image1->setPixmap(QPixmap::fromImage(shown));
}

std::string TMainForm::ResolveProgramFolder(const std::string& programFolder) {
  std::string folder = programFolder;
  if (folder.empty())
    if (const char* env = std::getenv("VIDOLIK_FOLDER"); env && *env) folder = env;
  // The program claims its folder before the application object exists.
  if (folder.empty()) folder = ExecutableFolder();
  if (folder.back() != '/') folder += '/';
  return folder;
}

int TMainForm::Selected() const { return ListNames->currentRow(); }

void TMainForm::FormCreate() {
  CreateFrames();
  State.ProgramFolder = ResolveProgramFolder(folderOverride_);

  // The skin folder is always the program's "Skins"; BlueIce is chosen when it is there.
  sSkinManager1.SkinDirectory = Q(State.ProgramFolder + "Skins");
  if (DirectoryExists(State.ProgramFolder + "Skins/BlueIce")) sSkinManager1.SetSkinName("BlueIce");

  RecoverInterruptedSaves();
  LoadStore();

  delete State.IniFile;
  State.IniFile = new TIniFile(State.ProgramFolder + "Config.ini");
  State.IniFile->KeepToFolder(folderLock_);
  FmAdmin->LoadSettings();

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->geometry();
    const QSize outer = frameGeometry().size();
    move((s.width() - outer.width()) / 2, (s.height() - outer.height()) / 2);
  }

  const QSignalBlocker quiet(ListNames);
  ListNames->setCurrentRow(0);
}

void TMainForm::CreateFrames() {
  // The frames lie over the left panel; help and results cover the whole window.
  FmAdmin = new TFmAdmin(State, this);
  FmAdmin->setGeometry(Panel->geometry());
  FmAdmin->hide();
  FmMenu = new TFmMenu(State, this);
  FmMenu->setGeometry(Panel->geometry());
  FmMenu->hide();
  FmHelp = new TFmHelp(this);
  FmHelp->setGeometry(0, 0, width(), height());
  FmHelp->hide();
  FmResult = new TFmResult(State, this);
  FmResult->setGeometry(0, 0, width(), height());
  FmResult->hide();
}

void TMainForm::RecoverInterruptedSaves() {
  // What saves interrupted in an earlier run left behind (up to the size of the store); a
  // save another program is making at this moment keeps its file.
  RemoveStaleTemporary(State.ProgramFolder + "Users.dat");
  RemoveStaleTemporary(State.ProgramFolder + "Config.ini");
  // A save written in place that was cut off (the program killed, the power gone) left a
  // copy of what it was writing: it is put back before anything reads the file.
  for (const char* name : {"Users.dat", "Config.ini"}) {
    const std::string path = State.ProgramFolder + name;
    Guarded([&] {
      if (RestoreInterruptedSave(path))
        ShowMessage("В прошлый раз программа была прервана во время записи файла " + path +
                    ".\nФайл восстановлен из копии, записанной перед этим, и содержит всё, "
                    "что тогда сохранялось.");
    });
  }
}

void TMainForm::LoadStore() {
  delete State.UserFile;
  State.UserFile = new TUserFile;
  const std::string usersPath = State.ProgramFolder + "Users.dat";
  // An unreadable Users.dat is reported and the start goes on with an empty store: the
  // remaining steps are needed by everything that follows. That empty store is never
  // written over the file, which still holds every user's results.
  if (FileExists(usersPath)) {
    storeUnread_ = true;
    Guarded([&] {
      State.UserFile->LoadFromFile(usersPath);
      storeUnread_ = false;
    });
  }
  // Damage anywhere in the store is told now, once, rather than first when the damaged
  // user signs in. The check walks the counts only: it costs next to nothing.
  if (!storeUnread_) State.UserFile->CheckStore();
  // Said now rather than at exit, after a whole session.
  if (!storeUnread_) WarnIfStoreCannotBeSaved();

  std::vector<std::string> names;
  Guarded([&] { State.UserFile->GetUserNames(names); });
  for (const std::string& name : names) ListNames->addItem(Q(name));
}

void TMainForm::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // The only moment the store reaches the disk: always written, also when empty.
  if (State.UserFile && !State.ProgramFolder.empty()) Guarded([this] { SaveStore(); });
  delete State.UserFile;
  State.UserFile = nullptr;
  delete State.IniFile;
  State.IniFile = nullptr;
}

void TMainForm::WarnIfStoreCannotBeSaved() {
  // Room for the store and for what a few sessions add to it.
  constexpr std::int64_t kSessionRoom = 64 * 1024;
  const int reason =
      SaveObstacle(State.ProgramFolder + "Users.dat", State.UserFile->Size() + kSessionRoom);
  if (reason == 0) return;
  MessageBox("Данные пользователей не удастся сохранить в папке " + State.ProgramFolder + ": " +
                 SystemErrorText(reason) + ".\nОбратитесь к администратору.",
             "Внимание!", TMsgIcon::Warning, TMsgButtons::Ok);
}

void TMainForm::SaveStore() {
  const std::string usersPath = State.ProgramFolder + "Users.dat";
  for (;;) {
    if (storeUnread_) {
      // The file that could not be read still holds everyone's results: it is never written
      // over. What this run added (the store started empty) goes to a copy of its own.
      if (State.UserFile->Size() == 0) return;
    } else {
      // Only into the folder this program holds: a folder put in its place is another
      // program's, whose users this store would wipe out.
      std::string failure = folderLock_ ? folderLock_->ReplacedText(State.ProgramFolder) : "";
      if (!failure.empty()) {
        failure += "\nФайл " + usersPath + " не записан, чтобы не стереть чужие данные.";
      } else {
        try {
          State.UserFile->SaveToFile(usersPath);
          return;
        } catch (const EError& e) {
          failure = e.what();
        }
      }
      if (MessageBox(failure + "\nРезультаты этого сеанса ещё не сохранены. Повторить попытку?",
                     "Внимание!", TMsgIcon::Warning, TMsgButtons::RetryCancel) == TMsgResult::Retry)
        continue;
    }
    // Given up: a copy in the program folder, else in the home folder, so nothing is lost.
    std::string failure;
    try {
      // The folder held, wherever it is now; never a folder put in its place.
      const bool replaced = folderLock_ && !folderLock_->Names(State.ProgramFolder);
      const std::string copy =
          State.UserFile->SaveRescueCopy({replaced ? folderLock_->WhereNow() : State.ProgramFolder,
                                          QDir::homePath().toStdString()},
                                         std::time(nullptr));
      const std::string text =
          storeUnread_
              ? "Файл " + usersPath +
                    " не удалось прочитать при запуске программы, поэтому он не перезаписан.\n"
                    "Пользователи и результаты этого сеанса сохранены в файл " +
                    copy
              : "Файл " + usersPath +
                    " записать не удалось.\n"
                    "Все данные пользователей сохранены в файл " +
                    copy;
      MessageBox(text + "\nСообщите об этом администратору.", "Внимание!", TMsgIcon::Warning,
                 TMsgButtons::Ok);
      return;
    } catch (const EError& e) {
      failure = e.what();
    }
    if (MessageBox(failure + "\nРезультаты этого сеанса не сохранены. Повторить попытку?",
                   "Внимание!", TMsgIcon::Warning, TMsgButtons::RetryCancel) != TMsgResult::Retry)
      return;
  }
}

void TMainForm::ListNamesClick() {
  const int index = Selected();
  if (index < 2) {
    N3->setVisible(false);
    N4->setVisible(false);
    BoxPersona->hide();
    return;
  }
  const std::string name = ListNames->item(index)->text().toStdString();
  if (name == State.CurrentUser.Name) return;
  N3->setVisible(true);
  N4->setVisible(true);
  State.UserFile->ReadUser(name, State.CurrentUser);
  BoxPersona->hide();
}

void TMainForm::ListNamesDblClick() {
  const int index = Selected();
  if (index < 0) return;
  if (index == 0) {
    if (FAnketa && FAnketa->exec() == QDialog::Accepted) {
      FmMenu->show();
      FmMenu->RefreshMenu();
      FocusInto(FmMenu);
    }
    return;
  }
  SelectUser(ListNames->item(index)->text());
}

void TMainForm::SelectUser(const QString& entry) {
  State.CurrentUserName = entry.toStdString();
  const bool protection = PasswordProtection();
  Label2->setEnabled(protection);
  EPasword->setVisible(protection);
  BoxPersona->setTitle(entry);
  EPasword->clear();
  BDel->setVisible(Selected() != 1);
  BoxPersona->show();
  if (protection) EPasword->setFocus();
}

bool TMainForm::CheckPassword(const QString& expected, std::size_t capacity) {
  if (SameWhenStored(EPasword->text().toStdString(), expected.toStdString(), capacity)) return true;
  if (!PasswordProtection()) return true;
  MessageBox(kPasswordMessage, "Внимание!", TMsgIcon::Warning, TMsgButtons::Ok);
  return false;
}

void TMainForm::SignIn(bool administrator) {
  const QString expected = administrator ? FmAdmin->EAPas->text() : Q(State.CurrentUser.Password);
  // The password box is emptied and the edit request dropped whatever happens next.
  struct TCleanUp {
    QLineEdit* box;
    ~TCleanUp() {
      box->clear();
      TFAnketa::EditMode = false;
    }
  } cleanUp{EPasword};
  if (!CheckPassword(expected, administrator ? kIniValueCapacity : TUserRecord::PasswordCapacity))
    return;
  if (TFAnketa::EditMode) {
    if (FAnketa) FAnketa->exec();
  } else if (administrator) {
    FmAdmin->show();
    FmAdmin->raise();
    FmAdmin->LoadSettings();
    FocusInto(FmAdmin);
  } else {
    FmMenu->show();
    FmMenu->raise();
    FmMenu->RefreshMenu();
    FocusInto(FmMenu);
  }
}

void TMainForm::BOkClick() {
  const int index = Selected();
  if (index < 1) return;
  SignIn(index == 1);
}

void TMainForm::N3Click() {
  const int index = Selected();
  if (index < 2) return;
  TFAnketa::EditMode = true;
  SignIn(index == 1);
}

void TMainForm::BDelClick() {
  const int index = Selected();
  if (index < 2) return;
  const QString entry = ListNames->item(index)->text();
  // With password protection on, only the user's own password deletes the user.
  if (PasswordProtection()) {
    const bool passed = CheckPassword(Q(State.CurrentUser.Password));
    EPasword->clear();
    if (!passed) return;
  }
  const TMsgResult answer =
      MessageBox("Вы действительно хотите удалить пользователя " + entry.toStdString(), "Внимание!",
                 TMsgIcon::Warning, TMsgButtons::YesNo);
  if (answer == TMsgResult::Yes) {
    State.UserFile->DeleteUser(entry.toStdString());
    const QSignalBlocker quiet(ListNames);
    delete ListNames->takeItem(index);
    // As after any removal, no entry stays selected.
    ListNames->setCurrentRow(-1);
  }
  BoxPersona->hide();
}

bool TMainForm::ListNamesKeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
    ListNamesDblClick();
    return true;
  }
  if (key == Qt::Key_Delete && Selected() >= 2) {
    BDelClick();
    return true;
  }
  return false;
}

void TMainForm::EPaswordKeyPress(QChar key) {
  if (key == QChar(13)) BOkClick();
}

void TMainForm::BAboutClick() {
  if (About) About->exec();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (watched == ListNames) {
      bool handled = false;
      Guarded([&] { handled = ListNamesKeyDown(keyEvent->key()); });
      return handled;
    }
    if (watched == EPasword &&
        (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter)) {
      Guarded([&] { EPaswordKeyPress(QChar(13)); });
      return true;
    }
  }
  // A double click on the list's empty part chooses the selected entry too; one on an entry
  // arrives as itemDoubleClicked.
  if (event->type() == QEvent::MouseButtonDblClick && watched == ListNames->viewport()) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && !ListNames->itemAt(mouse->position().toPoint()))
      Guarded([this] { ListNamesDblClick(); });
  }
  return QWidget::eventFilter(watched, event);
}
