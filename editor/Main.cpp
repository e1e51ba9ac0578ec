#include "editor/UAbout.h"
#include "editor/Umain.h"
#include "platform/qt/Application.h"
#include "platform/qt/MessageWindows.h"

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  TApplication::setApplicationDisplayName("Редактор для упражнений на видолик");
  InstallQtMessageSink();
  Form1 = new TForm1;
  FAbout = new TFAbout(Form1);
  Form1->show();
  const int result = app.exec();
  delete Form1;
  return result;
}
