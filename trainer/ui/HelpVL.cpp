#include "trainer/ui/HelpVL.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
// Qt's private interface: the setter of the context every OpenGL context of the application
// shares with, and what the platform can do.
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qopenglcontext_p.h>
#include <qpa/qplatformintegration.h>

#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "platform/qt/Application.h"

TFmHelp* FmHelp = nullptr;
std::string TFmHelp::ViewModule;

namespace {

QOpenGLContext* shareContext = nullptr;

// Runs as the application object goes, after every window.
void DeleteShareContext() {
  qt_gl_set_global_share_context(nullptr);
  delete shareContext;
  shareContext = nullptr;
}

// Qt WebEngine draws through OpenGL contexts shared with one the application holds; a
// program that links it makes that context as it starts (QtGui makes it only when told so
// before the application starts). Loaded later, it must find it made, and so must every
// window that is to compose the view: it shares that context from its first paint on.
// Returns whether OpenGL works here at all.
bool MakeShareContext() {
  if (const QOpenGLContext* held = QOpenGLContext::globalShareContext()) return held->isValid();
  shareContext = new QOpenGLContext;
  const bool made = shareContext->create();
  qt_gl_set_global_share_context(shareContext);
  qAddPostRoutine(DeleteShareContext);
  return made;
}

// Whether the windows here compose children that draw through OpenGL (X11, Wayland; not the
// offscreen platform of the tests, which shows the view without).
bool ComposesThroughOpenGL() {
  const QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration();
  return platform && platform->hasCapability(QPlatformIntegration::RhiBasedRendering);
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
  if (ComposesThroughOpenGL() && MakeShareContext()) {
    standIn_ = new QOpenGLWidget(this);
    standIn_->hide();
  }
}

void TFmHelp::MakeBrowser() {
  const std::string module =
      !ViewModule.empty()
          ? ViewModule
          : (QCoreApplication::applicationDirPath() + "/libVidolikHelp.so").toStdString();
  MakeShareContext();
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
  browser_->setProperty("url", QUrl::fromLocalFile(QString::fromStdString(path)));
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
