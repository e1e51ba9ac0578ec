// tool: qt
// Pictures of the windows, to look at as a person sees them: the main window with the
// administrator frame and the about window, the user's menu, the questionnaire, the help,
// the run, the answers editor, the results, the set editor and the shipped skins. Each scene
// lays out a program folder of its own (a temporary one, built with the tests' fixtures),
// drives the real windows and saves PNG files into the folder given:
//   screenshots <folder> [<scene>...]
// Without scenes every scene runs, each in a process of its own, since the windows keep
// their state in globals. The windows are drawn offscreen unless QT_QPA_PLATFORM says
// otherwise; the scene "help-x11" grabs the help from a real X screen, and runs only where
// there is one (DISPLAY), e.g. under xvfb-run -a.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "editor/UAbout.h"
#include "editor/Umain.h"
#include "fixtures/EditStage.h"
#include "fixtures/HelpPage.h"
#include "fixtures/Looks.h"
#include "fixtures/PipedFile.h"
#include "fixtures/RunStage.h"
#include "fixtures/SampleForm.h"
#include "fixtures/SetFixture.h"
#include "fixtures/TempFolder.h"
#include "fixtures/Typing.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "platform/qt/Application.h"
#include "platform/qt/Conversions.h"
#include "platform/qt/MessageWindows.h"
#include "platform/qt/Regional.h"
#include "platform/qt/Skins.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"
#include "trainer/ui/AboutVL.h"
#include "trainer/ui/AdminVL.h"
#include "trainer/ui/AnketaVL.h"
#include "trainer/ui/EditVL.h"
#include "trainer/ui/HelpVL.h"
#include "trainer/ui/MainVL.h"
#include "trainer/ui/ResultVL.h"
#include "trainer/ui/TestVL.h"
#include "trainer/ui/UserMenu.h"

namespace {

QString OutputFolder;

void SaveImage(const QImage& image, const QString& name) {
  const QString path = OutputFolder + "/" + name + ".png";
  if (!image.save(path)) throw EError("Не удалось сохранить картинку " + path.toStdString());
  std::printf("%s\n", path.toUtf8().constData());
}

void Save(QWidget* w, const QString& name) { SaveImage(w->grab().toImage(), name); }

// The main window's list: selects an entry with the keys and chooses it with Enter.
void Choose(TMainForm& main, const QString& entry) {
  for (int i = 0; i < main.ListNames->count(); ++i)
    if (main.ListNames->item(i)->text() == entry) main.ListNames->setCurrentRow(i);
  QTest::keyClick(main.ListNames, Qt::Key_Return);
}

// Past the sign-in: the menu frame shown for the user.
void ShowMenuFor(const std::string& name) {
  FmMenu->State.CurrentUserName = name;
  FmMenu->show();
  FmMenu->RefreshMenu();
}

// Picks an entry as the person does from the drop-down.
void Pick(QComboBox* box, int index) {
  box->setCurrentIndex(index);
  emit box->activated(index);
}

// ------------------------------------------------------------------ the main window

// The main window with a user chosen, each tab of the administrator frame, the about window.
void MainWindowScene() {
  TTempFolder temp;
  temp.WriteFile("Users.dat", BuildUsersDat({{MakeUser("Анна", "abc"), {}},
                                             {MakeUser("Борис", ""), {}},
                                             {MakeUser("Вера", "123456789012345678901234"), {}}}));
  TSharedState state;
  TMainForm main(state, temp.Path());
  main.show();
  Choose(main, "Борис");
  QTest::qWait(100);
  Save(&main, "mainwin");
  Choose(main, "Администратор");
  main.EPasword->setText("580");
  QTest::keyClick(main.EPasword, Qt::Key_Return);
  for (int tab = 0; tab < 3; ++tab) {
    FmAdmin->PageControl->setCurrentIndex(tab);
    QTest::qWait(100);
    Save(&main, QString("mainwin-admin%1").arg(tab));
  }
  TAbout about;
  about.show();
  QTest::qWait(100);
  Save(&about, "mainwin-about");
  about.hide();
}

// The users grid of thirty scrolled sideways and down; the test parameters under every look.
void AdminScene() {
  {
    TTempFolder temp;
    temp.WriteFile("Users.dat", BuildUsersDat(NumberedUsers(30)));
    TSharedState state;
    TMainForm main(state, temp.Path());
    main.show();
    TFmAdmin& a = *FmAdmin;
    a.show();
    a.PageControl->setCurrentIndex(1);
    QTest::qWait(20);
    QTableWidget* grid = a.GridUser;
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    grid->verticalScrollBar()->setValue(10);
    QTest::qWait(120);
    Save(&a, "users-grid-scrolled");
  }
  TTempFolder temp;
  temp.WriteFile("Фон горы.jpg", "x");
  temp.WriteFile("Ёлки.jpg", "x");
  for (const char* look : kLooks) {
    if (!ApplyLook(look)) throw EError(std::string("Нет скина ") + look);
    TSharedState state;
    TMainForm main(state, temp.Path());
    main.show();
    TFmAdmin& a = *FmAdmin;
    a.show();
    a.PageControl->setCurrentIndex(2);
    QTest::qWait(120);
    Save(&a, QString("admin-test-tab-%1").arg(look));
  }
  ApplyLook(QString());
}

// The menu of a user with a set broken off, then of one who has done every exercise.
void MenuScene() {
  TTempFolder temp;
  for (int e = 1; e <= 2; ++e)
    for (int s = 1; s <= 3; ++s)
      WriteSetFolder(temp, "Картинки/Упражнение" + std::to_string(e) + "/Набор" + std::to_string(s),
                     2, SimpleSetLines(2, {"набор" + std::to_string(e) + std::to_string(s)}));
  WriteSetFolder(temp, "Картинки/Упражнение1/Набор2", 3, SimpleSetLines(2, {"кот"}));
  WriteSetFolder(temp, "Картинки/Разминка", 2, SimpleSetLines(2, {"разминка"}));
  temp.WriteFile("Описание.mht", "MIME-Version: 1.0\r\n\r\n");
  // Blocks of the given answer counts, ten pictures to a set.
  auto user = [](const std::string& name, std::vector<int> answers) {
    TFixtureUser u{MakeUser(name), {}};
    for (int count : answers) {
      TFixtureBlock block{MakeHeader(10), {}};
      for (int k = 1; k <= count; ++k)
        block.Answers.push_back(MakeAnswer((k - 1) % 10 + 1, "кот", true));
      u.Blocks.push_back(block);
    }
    return u;
  };
  // Гена's second block is cut short: his results cannot be read.
  const std::string users = BuildUsersDat({user("Новичок", {}), user("Аня", {30, 25}),
                                           user("Вова", {30, 30, 30}), user("Гена", {30, 30})});
  temp.WriteFile("Users.dat", users.substr(0, users.size() - 50));
  TSharedState state;
  TMainForm main(state, temp.Path());
  TFTest run{state};
  ShowMenuFor("Новичок");
  main.show();
  for (const char* name : {"Аня", "Вова", "Гена"}) {
    ShowMenuFor(name);
    QTest::qWait(200);
    Save(&main, QString("menu-") + name);
    // The warm-up from this menu: its captions name the exercise and set the menu shows.
    QTimer::singleShot(300, &run, [&run, name] {
      Save(&run, QString("menu-warmup-") + name);
      run.done(QDialog::Rejected);
    });
    QTest::mouseClick(FmMenu->sButton1, Qt::LeftButton);
  }
}

// ------------------------------------------------------------------ the questionnaire

// The main window over a user with a whole questionnaire, and the questionnaire form.
struct TAnketaStage {
  TTempFolder temp;
  TSharedState state;
  std::unique_ptr<TMainForm> main;
  std::unique_ptr<TFAnketa> form;

  explicit TAnketaStage(bool questionnaire) {
    TFixtureBlock block{MakeHeader(2), {MakeAnswer(1, "кот", true), MakeAnswer(2, "", false)}};
    temp.WriteFile("Users.dat",
                   BuildUsersDat({{QuestionedUser("Анна", "пароль", 30), {block, block}},
                                  {MakeUser("Борис", "1"), {}}}));
    main = std::make_unique<TMainForm>(state, temp.Path());
    form = std::make_unique<TFAnketa>(state);
    FAnketa = form.get();
    TFAnketa::EditMode = false;
    FmAdmin->CAnketa->setChecked(questionnaire);
  }
  ~TAnketaStage() {
    FAnketa = nullptr;
    TFAnketa::EditMode = false;
    form.reset();
    main.reset();
  }
  void Shot(const char* name) {
    QTest::qWait(200);
    Save(form.get(), name);
  }
};

void AnketaScene() {
  {
    TAnketaStage stage(false);
    stage.state.UserFile->ReadUser("Анна", stage.state.CurrentUser);
    stage.form->show();
    stage.form->EditName->setText("Вера");
    stage.Shot("anketa-short");
  }
  {
    TAnketaStage stage(true);
    TFAnketa& form = *stage.form;
    form.show();
    form.EditName->setText(QString(35, QChar(u'Ж')));
    form.EditPasword->setText("123456789012345678901234");
    form.EAge->setText("30");
    for (QComboBox* box :
         {form.CEdic, form.CSmog, form.CSpirt, form.CSport, form.CTest, form.CBobo})
      Pick(box, 1);
    Pick(form.CEdic, 3);
    form.EProf->setText(QString(40, QChar(u'п')));
    stage.Shot("anketa-full");
  }
  {
    TAnketaStage stage(false);
    stage.form->show();
    stage.Shot("anketa-caption-short");
  }
  {
    TAnketaStage stage(true);
    // Анна's entry chosen as the main window does before "Изменить".
    for (int i = 2; i < MainForm->ListNames->count(); ++i)
      if (MainForm->ListNames->item(i)->text() == "Анна") MainForm->ListNames->setCurrentRow(i);
    stage.state.UserFile->ReadUser("Анна", stage.state.CurrentUser);
    TFAnketa::EditMode = true;
    stage.form->show();
    stage.Shot("anketa-caption-full");
  }
}

// ------------------------------------------------------------------ the help

// The help frame over the main window, its page loaded; grabbed from the widgets, or from
// the X screen for "help-x11".
void HelpPicture(bool fromScreen) {
  TTempFolder temp;
  temp.WriteFile("Users.dat", BuildUsersDat({{MakeUser("Аня"), {}}}));
  // On the screen the page has to show enough letters to be told from an empty view.
  temp.WriteFile("Описание.mht",
                 HelpPage("Описание программы",
                          fromScreen ? "Запомните картинки и назовите их. Запомните картинки и "
                                       "назовите их. Запомните картинки."
                                     : "Запомните картинки и назовите их."));
  TFmHelp::ViewModule = VL_HELP_MODULE;
  TSharedState state;
  TMainForm main(state, temp.Path());
  main.show();
  if (!QTest::qWaitForWindowExposed(&main)) throw EError("Главное окно не показано");
  ShowMenuFor("Аня");
  QTest::mouseClick(FmMenu->BHelp, Qt::LeftButton);
  auto* view = FmHelp->findChild<QWidget*>("WebBrowser1");
  if (!view) throw EError("Справка не открылась");
  QSignalSpy loaded(view, SIGNAL(loadFinished(bool)));
  if (loaded.count() == 0 && !loaded.wait(60000)) throw EError("Страница справки не загрузилась");
  // The page reaches the view a moment after it is loaded.
  const QRect area(view->mapTo(&main, QPoint(0, 0)), view->size());
  auto shown = [&] {
    return fromScreen ? QGuiApplication::primaryScreen()->grabWindow(main.winId()).toImage()
                      : main.grab().toImage();
  };
  QImage last = shown();
  for (int waited = 0; !PageOnScreen(last, area) && waited < 20000; waited += 100) {
    QTest::qWait(100);
    last = shown();
  }
  QTest::qWait(500);
  SaveImage(shown(), fromScreen ? "help-x11" : "help");
}

void HelpScene() { HelpPicture(false); }
void HelpOnScreenScene() {
  if (QGuiApplication::platformName() != "xcb")
    throw EError("Справка с экрана снимается только на X (DISPLAY, QT_QPA_PLATFORM=xcb)");
  HelpPicture(true);
}

// ------------------------------------------------------------------ the run

// A whole exercise of two sets, each state of the window once: the notices, the display, a
// question with its answer typed, the results.
void RunScene() {
  TRunStage stage;
  TSharedState& state = stage.state;
  const std::string set1 = WriteSetFolder(stage.temp, "Картинки/Упражнение1/Набор1", 2,
                                          SimpleSetLines(2, {"кот", "дом"}));
  WriteSetFolder(stage.temp, "Картинки/Упражнение1/Набор2", 2, SimpleSetLines(2, {"лес"}));
  WriteJpeg(set1 + "1.jpg", 1600, 1200, 200, 60, 40);
  WriteJpeg(set1 + "2.jpg", 320, 240, 40, 90, 200);
  WriteJpeg(set1 + "3.jpg", 640, 480, 230, 200, 40);
  WriteJpeg(set1 + "4.jpg", 400, 300, 60, 170, 80);
  if (!LoadSet(state, set1)) throw EError("Набор не загрузился");

  TFmAdmin admin{state};
  admin.TMax->setValue(1);  // 10 ticks for set 1
  admin.TMin->setValue(5);  // 5 ticks for set 2
  TFTest window{state};
  window.SetTickInterval(5);
  TTestRun& run = window.Run;
  std::set<std::string> taken;
  auto take = [&](const std::string& name) {
    if (taken.insert(name).second) Save(&window, Q("run-" + name));
  };
  int set = 1;
  QTimer driver;
  driver.setInterval(1);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (!window.isVisible()) return;
    if (run.ResultsPause) {
      take("results-" + std::to_string(set));
      if (set++ == 1)
        QTest::keyClick(&window, Qt::Key_A);
      else
        QTest::mouseClick(window.BNextPic, Qt::LeftButton);
    } else if (run.RunPhase == TRunPhase::DisplayNotice) {
      take("notice-" + std::to_string(set));
      if (set == 1)
        QTest::keyClick(&window, Qt::Key_Space);
      else
        QTest::mouseClick(window.Image, Qt::LeftButton);
    } else if (run.RunPhase == TRunPhase::Display && !window.Image->pixmap().isNull()) {
      if (set == 1 && run.PicPos == 2) take("display");
    } else if (run.RunPhase == TRunPhase::AnswersNotice) {
      take("answers-notice-" + std::to_string(set));
      QTest::mouseClick(window.BNextPic, Qt::LeftButton);
    } else if (run.RunPhase == TRunPhase::Answers && run.AnswerPending) {
      if (set == 1) {
        // Item 1 right, item 2 wrong.
        TypeText(window.EOtvet, run.AskOrder[run.PicPos - 2] == 1 ? "Кот" : "дым");
        take("question");
        QTest::keyClick(window.EOtvet, Qt::Key_Return);
      } else {
        TypeText(window.EOtvet, "л");
        QTest::keyClick(window.EOtvet, Qt::Key_Escape);
      }
    }
  });
  driver.start();
  QTimer::singleShot(30000, &window, [&] { window.done(99); });
  const int result = window.exec();
  driver.stop();
  if (result == 99) throw EError("Упражнение не закончилось за 30 с");
}

// "Дальше" pressed while a picture is still being decoded: the window's notice that it
// prepares the pictures. The picture is a pipe, whose decoding waits until it is written.
void RunPreparingScene() {
  TRunStage stage;
  TSharedState& state = stage.state;
  const std::string folder = WriteSetFolder(stage.temp, "Картинки/Упражнение1/Набор1", 2,
                                            SimpleSetLines(2, {"кот", "дом"}));
  if (!LoadSet(state, folder)) throw EError("Набор не загрузился");
  const TPipedFile pipe(folder + "3.jpg");

  TFTest window{state};
  window.SetTickInterval(5);
  TTestRun& run = window.Run;
  QTimer::singleShot(0, &window, [&] {
    QTest::keyClick(&window, Qt::Key_Space);
    QTimer::singleShot(100, &window, [&] {
      Save(&window, "run-preparing");
      if (!pipe.Release()) std::fprintf(stderr, "the picture was not written whole\n");
    });
  });
  QTimer driver;
  driver.setInterval(1);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (run.RunPhase == TRunPhase::AnswersNotice) window.done(int(TRunResult::Cancel));
  });
  driver.start();
  QTimer::singleShot(30000, &window, [&] { window.done(99); });
  const int result = window.exec();
  driver.stop();
  if (result == 99) throw EError("Показ не начался за 30 с");
}

// ------------------------------------------------------------------ answers and results

// Иванов's results: exercise 1 in sets of three (two whole, one broken off), exercise 2 one
// set of twelve; the answers editor on set 2 of exercise 1 with an answer chosen, then on set 1.
void EditScene() {
  TEditStage stage;
  TSharedState& state = stage.state;
  auto edit = std::make_unique<TFEdit>(state);
  FEdit = edit.get();
  SelExercise = 1;
  SelSet = 2;
  edit->show();
  edit->GTabl->selectRow(2);
  edit->GTablClick();
  edit->sBitBtn1Click();
  QTest::qWait(50);
  Save(edit.get(), "edit_set");
  QTest::keyClick(edit->sListBox1, Qt::Key_Up);  // another set: nothing chosen in it yet
  QTest::qWait(50);
  Save(edit.get(), "edit_other_set");
}

// The results frame on each kind of node, the colour scale of sets of twelve, twenty blocks,
// and long answers and picture names under the skin the program starts with.
void ResultsScene() {
  TUserFile store;
  TSharedState state;
  TFmAdmin admin{state};
  TFmResult frame{state};
  SetDecimalPoint(",");
  FmResult = &frame;
  state.UserFile = &store;
  auto load = [&](const std::vector<TFixtureUser>& users, const std::string& name) {
    store.LoadFromBytes(BuildUsersDat(users));
    store.ReadUser(name, state.CurrentUser);
    LoadUserResults(state);
  };
  auto node = [&](int exercise, int set = 0) {
    QTreeWidgetItem* item = frame.TreeU->topLevelItem(0);
    if (exercise > 0) item = item->child(exercise - 1);
    if (set > 0) item = item->child(set - 1);
    return item;
  };
  auto shoot = [&](QTreeWidgetItem* item, const char* name) {
    frame.TreeU->setCurrentItem(item);
    frame.TreeUClick();
    QTest::qWait(50);
    Save(&frame, name);
  };

  load(ResultsSampleUsers(), "Иванов");
  frame.resize(716, 552);  // the main window's client area, which the frame covers
  frame.show();
  frame.FillTree();
  shoot(node(0), "result_user");
  shoot(node(1), "result_exercise");
  shoot(node(2), "result_exercise12");
  shoot(node(1, 1), "result_set");
  shoot(node(2, 1), "result_set12");
  shoot(node(3), "result_broken");
  shoot(node(0), "result_user_again");

  // Sets of twelve with 0, 4, 8, 11 and 12 correct answers: the colour scale.
  std::vector<TAnswerRecord> answers;
  for (int correct : {0, 4, 8, 11, 12})
    for (int i = 1; i <= 12; ++i) answers.push_back(MakeAnswer(i, "x", i <= correct, 20 + i));
  load({{MakeUser("Гость"), {{MakeHeader(12), answers}}}}, "Гость");
  frame.FillTree();
  QTest::qWait(50);
  Save(&frame, "result_colours");

  // Twenty blocks: the user node's labels no longer stand side by side.
  std::vector<TFixtureBlock> blocks;
  for (int k = 1; k <= 20; ++k)
    blocks.push_back(
        {MakeHeader(2),
         {MakeAnswer(1, k == 3 ? "" : "x", true, 10 * k), MakeAnswer(2, "x", false, 5 * k)}});
  load({{MakeUser("Гость"), blocks}}, "Гость");
  frame.FillTree();
  shoot(node(0), "result_user20");

  // Long answers and picture names, thirty to a set, under the skin the program starts with.
  const std::string longAnswer = "длинный ответ из тридцати букв";
  std::vector<TAnswerRecord> thirty, named;
  for (int i = 1; i <= 30; ++i) thirty.push_back(MakeAnswer(i, longAnswer, i % 3 == 0, 12345));
  named = thirty;
  for (TAnswerRecord& a : named) {
    a.DoublePicture = "картинка_с_длинным_именем_1.jp";
    a.StimulusPicture = "стимул_с_длинным_именем_номер2";
  }
  load({{MakeUser("Иванов"), {{MakeHeader(30), thirty}, {MakeHeader(30), named}}}}, "Иванов");
  ApplyLook("BlueIce");
  frame.FillTree();
  shoot(node(0), "result_long_user");
  shoot(node(1), "result_long_exercise");
  shoot(node(1, 1), "result_long_set");
  shoot(node(2, 1), "result_long_names_set");
  ApplyLook(QString());
  FmResult = nullptr;
  SetDecimalPoint("");
  SelExercise = SelSet = 0;
}

// ------------------------------------------------------------------ the set editor

// Items k = 1..n: "<2k-1>.jpg", "<2k>.jpg", "слово<k>", added as a person adds them.
void FillEditor(TForm1& form, int n) {
  for (int k = form.Items().Count() + 1; k <= n; ++k) {
    form.sEdit2->setText(QString("%1.jpg").arg(2 * k - 1));
    form.sEdit3->setText(QString("%1.jpg").arg(2 * k));
    form.sEdit1->setText(QString("слово%1").arg(k));
    form.sButton1->click();
  }
}

// The set editor with eight items of a folder of twelve pictures, row 3 chosen; its about
// window.
void EditorScene() {
  TTempFolder temp;
  TForm1 form;
  form.show();
  const std::string folder = temp.MakeDir("Набор1");
  for (int k = 1; k <= 12; ++k)
    WriteJpeg(folder + std::to_string(k) + ".jpg", 320, 240, 20 * k, 120, 255 - 20 * k);
  form.sDirectoryEdit1->setText(Q(folder));
  FillEditor(form, 8);
  QTableWidget* grid = form.StringGrid1;
  const QModelIndex cell = grid->model()->index(2, 0);
  grid->scrollTo(cell);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
  QTest::qWait(100);
  Save(&form, "editor");
  TFAbout about;
  about.show();
  QTest::qWait(100);
  Save(&about, "editor-about");
}

// The real file dialog of "Сохранить" over a set opened from its folder; closed unsaved.
void EditorSaveScene() {
  TTempFolder temp;
  TForm1 form;
  form.show();
  const std::string folder = temp.MakeDir("Набор1");
  temp.WriteFile("Набор1/Набор.txt", SetFileBytes(5, SimpleSetLines(5, {"кот"})));
  form.sDirectoryEdit1->setText(Q(folder));
  form.sSpinEdit1->setValue(5);
  FillEditor(form, 5);
  IMessageSink& recording = Messages();
  InstallQtMessageSink();
  bool taken = false;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      if (!taken && dialog->isVisible()) {
        taken = true;
        QTest::qWait(100);
        Save(dialog, "editor-save-dialog");
      }
      dialog->reject();
    }
  });
  look.start(50);
  QTimer::singleShot(20000, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) static_cast<QDialog*>(modal)->reject();
  });
  form.N4->trigger();
  look.stop();
  SetMessageSink(&recording);
  if (!taken) throw EError("Окно сохранения не показано");
}

// ------------------------------------------------------------------ message windows

// Shoots the next modal window a moment after it is up, `fill` done first, then closes it.
void ShootNextModal(const QString& name, std::function<void(QWidget*)> fill = {}) {
  QTimer::singleShot(300, [name, fill] {
    QWidget* shown = QApplication::activeModalWidget();
    if (!shown) return;
    if (fill) fill(shown);
    Save(shown, name);
    shown->close();
  });
}

// Real message windows: the notice that a cut-off save was put back, the answers editor's
// answer file that could not be opened, and the administrator's password prompt, typed in.
void NoticesScene() {
  TQtMessageSink windows;
  ShootNextModal("notice-restored");
  windows.ShowMessage(
      "В прошлый раз программа была прервана во время записи файла /home/lab/Видолик/Users.dat."
      "\nФайл восстановлен из копии, записанной перед этим, и содержит всё, что тогда "
      "сохранялось.");
  ShootNextModal("notice-answer-file");
  windows.ShowMessage(
      "Не удалось открыть файл /home/lab/Видолик/Картинки/Упражнение1/Набор2/Набор.txt: не "
      "найдена программа, которая открывает такие файлы");
  ShootNextModal("password-prompt", [](QWidget* prompt) {
    if (auto* box = prompt->findChild<QLineEdit*>("Password")) box->setText("секрет");
  });
  AskAdministratorPassword(nullptr, "секрет");
}

// ------------------------------------------------------------------ the skins

// The sample form and a menu with a disabled entry under each shipped skin.
void SkinsScene() {
  TSkinManager skins;
  skins.SkinDirectory = ShippedSkins();
  for (const QString& name : skins.AvailableSkins()) {
    skins.SetSkinName(name);
    std::unique_ptr<QWidget> form(SampleForm());
    form->show();
    Save(form.get(), "skin-" + name);
    QMenu menu;
    menu.addAction("Сохранить таблицу в файл");
    menu.addSeparator();
    menu.addAction("Удалить")->setEnabled(false);
    menu.ensurePolished();
    Save(&menu, "skin-" + name + "-menu");
  }
  ApplyLook(QString());
}

struct TScene {
  const char* Name;
  void (*Run)();
  bool OnScreen;  // needs a real X display
};

const TScene kScenes[] = {
    {"main", MainWindowScene, false}, {"admin", AdminScene, false},
    {"menu", MenuScene, false},       {"anketa", AnketaScene, false},
    {"help", HelpScene, false},       {"help-x11", HelpOnScreenScene, true},
    {"run", RunScene, false},         {"run-preparing", RunPreparingScene, false},
    {"edit", EditScene, false},       {"results", ResultsScene, false},
    {"editor", EditorScene, false},   {"editor-save", EditorSaveScene, false},
    {"notices", NoticesScene, false}, {"skins", SkinsScene, false},
};

const TScene* Find(const char* name) {
  for (const TScene& scene : kScenes)
    if (std::strcmp(scene.Name, name) == 0) return &scene;
  return nullptr;
}

// Every scene in a process of its own; a scene that needs the screen runs on the display,
// the others where the caller's QT_QPA_PLATFORM says (offscreen when it says nothing).
int RunEveryScene(const char* folder) {
  int failed = 0;
  for (const TScene& scene : kScenes) {
    const char* display = std::getenv("DISPLAY");
    if (scene.OnScreen && !(display && *display)) {
      std::printf("%s: skipped, no X display (run under xvfb-run -a)\n", scene.Name);
      continue;
    }
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
      if (scene.OnScreen) setenv("QT_QPA_PLATFORM", "xcb", 1);
      execl("/proc/self/exe", "screenshots", folder, scene.Name, static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::printf("%s: failed\n", scene.Name);
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: screenshots <folder> [<scene>...]\nscenes:");
    for (const TScene& scene : kScenes) std::fprintf(stderr, " %s", scene.Name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc == 2) return RunEveryScene(argv[1]);

  for (int i = 2; i < argc; ++i)
    if (!Find(argv[i])) {
      std::fprintf(stderr, "no scene \"%s\"\n", argv[i]);
      return 2;
    }
  bool onScreen = false;
  for (int i = 2; i < argc; ++i) onScreen = onScreen || Find(argv[i])->OnScreen;
  onScreen = onScreen && std::getenv("DISPLAY") && *std::getenv("DISPLAY");
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", onScreen ? "xcb" : "offscreen", 1);
  if (getuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX"))
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  TApplication app(argc, argv);
  OutputFolder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  if (!QDir().mkpath(OutputFolder)) {
    std::fprintf(stderr, "cannot make %s\n", argv[1]);
    return 1;
  }
  // The messages the scenes call up are noted, not shown: no window waits for a person.
  TScopedRecordingSink messages;
  int failed = 0;
  for (int i = 2; i < argc; ++i) {
    try {
      Find(argv[i])->Run();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}
