#include "trainer/ui/HelpVL.h"

#include <dlfcn.h>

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
std::string LoadFailure(const std::string& module) {
  const char* error = dlerror();
  std::string reason = error ? error : "неизвестная ошибка";
  if (reason.rfind(module + ": ", 0) == 0) reason.erase(0, module.size() + 2);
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
  if (!library) throw EInOutError(LoadFailure(module));
  const auto make = reinterpret_cast<THelpViewFactory>(dlsym(library, "VidolikHelpView"));
  if (!make) {
    const std::string failure = LoadFailure(module);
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

void TFmHelp::mousePressEvent(QMouseEvent* event) {
  FrameClick();
  QWidget::mousePressEvent(event);
}
