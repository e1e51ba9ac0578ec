#pragma once
// The application object: a QApplication whose event dispatch is the default error handler.
// An exception that leaves an event handler is shown in a message window with its text,
// and the program goes on; no exception crosses the Qt event loop. Both programs run on it,
// and it ignores SIGXFSZ for them: a save past the file-size limit fails with its reason.
#include <QApplication>

class TApplication : public QApplication {
public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
  // Shows the message of the exception in flight (call from a catch block).
  static void HandleException();
  // SIGTERM, SIGINT, SIGHUP and the end of the desktop session end the event loop normally,
  // so main() returns and the windows are destroyed (and save) as on an ordinary exit.
  static void InstallQuitOnSignals();
};

// Runs `action`, showing any exception it raises as the default handler does.
template <class F>
void Guarded(F&& action) {
  try {
    action();
  } catch (...) {
    TApplication::HandleException();
  }
}
