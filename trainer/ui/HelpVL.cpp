#include "trainer/ui/HelpVL.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLibrary>
#include <QOpenGLContext>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "platform/qt/Application.h"

// Qt's own setter of the context that every OpenGL context of the application shares with
// (exported by QtGui, which sets it itself only when told so before the application starts).
void qt_gl_set_global_share_context(QOpenGLContext* context);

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

  connect(Bback, &QPushButton::clicked, this, [this] { Guarded([this] { BbackClick(); }); });
}

void TFmHelp::MakeBrowser() {
  const std::string module =
      !ViewModule.empty()
          ? ViewModule
          : (QCoreApplication::applicationDirPath() + "/libVidolikHelp.so").toStdString();
  if (!FileExists(module)) throw EInOutError("Не удалось открыть файл " + module);
  // Qt WebEngine draws through OpenGL contexts shared with one the application holds; a
  // program that links it makes that context as it starts. Loaded later, it must find it
  // made before it is loaded.
  if (!QOpenGLContext::globalShareContext()) {
    shareContext = new QOpenGLContext;
    shareContext->create();
    qt_gl_set_global_share_context(shareContext);
    qAddPostRoutine(DeleteShareContext);
  }
  QLibrary library(QString::fromStdString(module));
  const auto make = reinterpret_cast<THelpViewFactory>(library.resolve("VidolikHelpView"));
  if (!make) throw EInOutError("Не удалось открыть файл " + module);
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
}

void TFmHelp::Navigate(const std::string& path) {
  if (!FileExists(path)) throw EInOutError("Файл не найден: " + path);
  if (!browser_) MakeBrowser();
  loading_ = path;
  browser_->setProperty("url", QUrl::fromLocalFile(QString::fromStdString(path)));
}

void TFmHelp::BbackClick() { hide(); }

void TFmHelp::FrameClick() {}

void TFmHelp::mousePressEvent(QMouseEvent* event) {
  FrameClick();
  QWidget::mousePressEvent(event);
}
