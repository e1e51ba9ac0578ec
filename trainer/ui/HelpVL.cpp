#include "trainer/ui/HelpVL.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "platform/qt/Application.h"

TFmHelp* FmHelp = nullptr;

TFmHelp::TFmHelp(QWidget* parent) : QWidget(parent) {
  setObjectName("FmHelp");
  setAutoFillBackground(true);

  WebBrowser1 = new QWebEngineView(this);
  WebBrowser1->setObjectName("WebBrowser1");

  Bback = new QPushButton(QStringLiteral("   Назад  "), this);
  Bback->setObjectName("Bback");
  Bback->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  Bback->setMinimumHeight(32);

  auto* bar = new QHBoxLayout;
  bar->addStretch();
  bar->addWidget(Bback);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(WebBrowser1, 1);
  layout->addLayout(bar);

  connect(Bback, &QPushButton::clicked, this, [this] { Guarded([this] { BbackClick(); }); });
  connect(WebBrowser1, &QWebEngineView::loadFinished, this, [this](bool ok) {
    const std::string path = loading_;
    loading_.clear();
    if (ok || path.empty()) return;
    hide();
    ShowMessage("Не удалось открыть файл " + path);
  });
}

void TFmHelp::Navigate(const std::string& path) {
  if (!FileExists(path)) throw EInOutError("Файл не найден: " + path);
  loading_ = path;
  WebBrowser1->load(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void TFmHelp::BbackClick() { hide(); }

void TFmHelp::FrameClick() {}

void TFmHelp::mousePressEvent(QMouseEvent* event) {
  FrameClick();
  QWidget::mousePressEvent(event);
}
