#include "platform/qt/Application.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <exception>

#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTranslator>

#include "platform/core/Messages.h"
#include "platform/qt/MessageWindows.h"

namespace {

// Texts of Qt's file dialogs that its Russian catalogue lacks: the kinds of entries that
// are no file of a known type.
class TCatalogueGaps : public QTranslator {
public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
    static const std::pair<const char*, const char*> kTexts[] = {{"Folder", "Папка"},
                                                                 {"Drive", "Диск"},
                                                                 {"Shortcut", "Ярлык"},
                                                                 {"Unknown", "Неизвестный"}};
    for (const auto& [english, russian] : kTexts)
      if (qstrcmp(source, english) == 0) return QString::fromUtf8(russian);
    return {};
  }
};

// Qt's own texts (file dialogs, the folder chooser, standard buttons, the overwrite
// question, the help view's menu) in Russian, whatever the system language: the programs
// speak Russian only.
void InstallRussianTranslations(QCoreApplication* app) {
  QCoreApplication::installTranslator(new TCatalogueGaps(app));
  // Texts Qt draws from its locale data, such as the names of file types in the file
  // dialogs, in Russian too. (Regional formats of numbers, dates and times: Regional.h.)
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* catalogue : {"qtbase_ru", "qtwebengine_ru"}) {
    auto* translator = new QTranslator(app);
    if (translator->load(QString::fromLatin1(catalogue), folder))
      QCoreApplication::installTranslator(translator);
    else
      delete translator;
  }
}

// Qt WebEngine draws through OpenGL contexts shared with one the application holds, which
// QtGui makes as the application starts only when asked before: the help's web view, loaded
// later from a module, finds it made, and so does every window that is to compose the view,
// from its first paint on. Passes `argc` through, to run before the application's constructor.
int& ShareOpenGLContexts(int& argc) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  return argc;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(ShareOpenGLContexts(argc), argv) {
  InstallRussianTranslations(this);
  FitDialogsToCaptions(this);
  // The web engine reports its set-up on every first page (graphics, parameters) as debug
  // and info lines; its warnings and errors still show. QT_LOGGING_RULES overrides this.
  QLoggingCategory::setFilterRules(
      QStringLiteral("qt.webenginecontext.debug=false\n"
                     "qt.webenginecontext.info=false"));
  // A write past the file-size limit would end the program by SIGXFSZ, in the middle of a
  // save and without a word; ignored, the write fails with EFBIG and the save reports it.
  ::signal(SIGXFSZ, SIG_IGN);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleException();
    return false;
  }
}

void TApplication::HandleException() {
  try {
    throw;
  } catch (const std::exception& e) {
    ShowMessage(e.what());
  } catch (...) {
    ShowMessage("Неизвестная ошибка");
  }
}

namespace {
// A signal handler may only do async-signal-safe work: it writes a byte into a pipe, and the
// event loop, seeing the pipe readable, ends itself.
int signalPipe[2] = {-1, -1};

void OnQuitSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}
}  // namespace

void TApplication::InstallQuitOnSignals() {
  if (signalPipe[0] >= 0 || !qApp) return;
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
    char buf[64];
    while (::read(signalPipe[0], buf, sizeof buf) > 0) {
    }
    // exit() rather than quit(): no window may refuse to close, and every nested loop
    // (a modal window) ends too.
    QCoreApplication::exit(0);
  });
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
  // The end of the desktop session needs nothing more: the session manager's "die" reaches
  // Qt as a Quit event, which closes the windows and ends the loop, and what the session
  // does not end that way it ends with SIGTERM. commitDataRequest is no reason to quit: a
  // session manager also sends it for a mere checkpoint.
}
