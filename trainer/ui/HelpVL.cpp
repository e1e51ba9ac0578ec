#include "trainer/ui/HelpVL.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "platform/core/ProgramFolder.h"
#include "platform/qt/Application.h"
#include "platform/qt/Conversions.h"

TFmHelp* FmHelp = nullptr;
std::string TFmHelp::ViewModule;

namespace {

// Whether the windows here compose children that draw through OpenGL: on a window system
// (X11, Wayland; not the offscreen platform of the tests, which shows the view without), where
// OpenGL works at all, as the context the application made at its start tells
// (TApplication).
bool ComposesThroughOpenGL() {
  const QString platform = QGuiApplication::platformName();
  const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
  return (platform == "xcb" || platform.startsWith("wayland")) && shared && shared->isValid();
}

// "Не удалось открыть файл <module>: <the loader's reason>", the module's own name left out
// of the reason where the loader begins with it.
// Why the module did not load, in words a person reads: the loader's own are English.
// `opened`: the file loaded, but holds no help view.
std::string LoadFailure(const std::string& module, bool opened) {
  const char* error = dlerror();
  const std::string said = error ? error : "";
  std::string reason;
  const std::string missing = ": cannot open shared object file";
  if (::access(module.c_str(), R_OK) != 0) {
    reason = SystemErrorText(errno);
  } else if (opened) {
    reason = "в файле нет справки программы";
  } else if (const std::size_t at = said.find(missing); at != std::string::npos) {
    // A library the module needs, named before the loader's words.
    std::string library = said.substr(0, at);
    if (library.rfind(module + ": ", 0) == 0) library.erase(0, module.size() + 2);
    reason = "не найдена нужная ему библиотека " + library;
  } else if (said.find("undefined symbol") != std::string::npos ||
             said.find("version `") != std::string::npos) {
    reason = "модуль не подходит к установленным библиотекам";
  } else {
    reason = "файл повреждён или это не модуль программы";
  }
  return "Не удалось открыть файл " + module + ": " + reason;
}

}  // namespace

TFmHelp::TFmHelp(QWidget* parent) : QWidget(parent) {
  setObjectName("FmHelp");
  setAutoFillBackground(true);

  Bback = new QPushButton(QStringLiteral("   Назад  "), this);
  Bback->setObjectName("Bback");
  Bback->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  Bback->setMinimumHeight(32);

  auto* bar = new QHBoxLayout;
  bar->addStretch();
  bar->addWidget(Bback);

  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(4, 4, 4, 4);
  // The web view's place, above the button, until it is made.
  layout_->addStretch(1);
  layout_->addLayout(bar);

  ConnectGuarded(Bback, &QPushButton::clicked, this, &TFmHelp::BbackClick);

  // A window settles whether it composes children through OpenGL as it is first shown: the
  // view added to a window already on the screen would make Qt re-create that window, which
  // vanishes, black, and comes back blank. A hidden stand-in of the same kind makes the main
  // window ready for the view from its first show; the view takes its place. (It costs the
  // start about 50 ms to the window's map and 65 ms to its first pixels under Xvfb: the
  // OpenGL driver is loaded then, where it was loaded with the first help.)
  // Where OpenGL does not work at all, the window is better left to draw as it always does.
  if (ComposesThroughOpenGL()) {
    standIn_ = new QOpenGLWidget(this);
    standIn_->hide();
  }
}

void TFmHelp::MakeBrowser() {
  const std::string module =
      !ViewModule.empty() ? ViewModule : ExecutableFolder() + "libVidolikHelp.so";
  // Loaded for the rest of the run. Through the loader itself, whose reasons name what is
  // wrong ("undefined symbol: …"), where QLibrary has only "Unknown error" for some.
  void* library = dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!library) throw EInOutError(LoadFailure(module, false));
  const auto make = reinterpret_cast<THelpViewFactory>(dlsym(library, "VidolikHelpView"));
  if (!make) {
    const std::string failure = LoadFailure(module, true);
    dlclose(library);
    throw EInOutError(failure);
  }
  browser_ = make(this, &WebBrowser1, [this](bool ok) {
    const std::string path = loading_;
    loading_.clear();
    if (ok || path.empty()) return;
    hide();
    ShowMessage("Не удалось открыть файл " + path);
  });
  browser_->setObjectName("WebBrowser1");
  delete layout_->takeAt(0);  // the place kept for it
  layout_->insertWidget(0, browser_, 1);
  delete standIn_;
  standIn_ = nullptr;
}

void TFmHelp::Navigate(const std::string& path) {
  if (!FileExists(path)) throw EInOutError("Файл не найден: " + path);
  if (!browser_) MakeBrowser();
  loading_ = path;
  browser_->setProperty("url", QUrl::fromLocalFile(Q(path)));
}

void TFmHelp::BbackClick() { hide(); }

void TFmHelp::FrameClick() {}

// The text takes the keyboard as it opens, so that PgDn and the arrows scroll it at once,
// not the menu's button beneath it.
void TFmHelp::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (browser_) browser_->setFocus(Qt::OtherFocusReason);
}

void TFmHelp::mousePressEvent(QMouseEvent* event) {
  FrameClick();
  QWidget::mousePressEvent(event);
}
