#include "editor/UAbout.h"
#include "editor/Umain.h"
#include "platform/qt/Application.h"
#include "platform/qt/MessageWindows.h"

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  // The application title (the plain message windows' caption). Set as the name, not the
  // display name, which X11 would append to every window's own caption.
  TApplication::setApplicationName("Редактор для упражнений на видолик");
  InstallQtMessageSink();
  Form1 = new TForm1;
  FAbout = new TFAbout(Form1);
  Form1->show();
  const int result = app.exec();
  delete Form1;
  return result;
}
