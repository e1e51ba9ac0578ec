#include "platform/qt/Application.h"
#include "trainer/ui/MainVL.h"

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  TApplication::setApplicationDisplayName("Тест на видолик");
  MainForm = new TMainForm;
  MainForm->show();
  return app.exec();
}
