// The training program: creates every window, shows the about window as the splash, runs
// until the main window closes; the main window writes Users.dat as it is destroyed.
#include <malloc.h>

#include <string>

#include "platform/core/InstanceLock.h"
#include "platform/core/Messages.h"
#include "platform/qt/Application.h"
#include "platform/qt/MessageWindows.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"
#include "trainer/ui/AboutVL.h"
#include "trainer/ui/AnketaVL.h"
#include "trainer/ui/EditVL.h"
#include "trainer/ui/MainVL.h"
#include "trainer/ui/TestVL.h"

int main(int argc, char** argv) {
  // Pictures of megabytes come and go by the hundred in an exercise run, decoded on the run's
  // worker threads and freed on this one. By default the C library raises its threshold for
  // mapping such blocks afresh each time one is freed, and then serves them from per-thread
  // pools that keep what they once held. A fixed threshold gives every block of a megabyte
  // or more back as it is freed. Measured with tools/bench_run on a set of 30 camera
  // pictures (4000x3000), the run's peak is 394 MB with it and 506 MB without; with an
  // 8000x8000 picture among screen-sized ones, 518 MB and 686 MB. Set before any thread
  // starts. The store does not depend on it (FileVL.cpp).
  mallopt(M_MMAP_THRESHOLD, 1 << 20);

  // Two copies on one folder would each write Users.dat at exit, the later one wiping the
  // other's changes: the folder is claimed first, and a second copy stops before it opens
  // anything of the store.
  const std::string folder = TMainForm::ResolveProgramFolder();
  TInstanceLock lock(folder);
  const bool claimed = lock.Acquire();
  // Reading a lab's Users.dat takes as long as starting the whole user interface: read it
  // meanwhile. The main window's load takes it if the file is still the same.
  if (claimed) TUserFile::PrefetchFile(folder + "Users.dat", lock);

  TApplication app(argc, argv);
  // The application title (the plain message windows' caption). Set as the name, not the
  // display name, which X11 would append to every window's own caption.
  TApplication::setApplicationName("Тест на видолик");
  InstallQtMessageSink();
  // A quit signal or the end of the desktop session ends the loops normally, so the
  // windows are destroyed and the store is saved as on an ordinary exit.
  TApplication::InstallQuitOnSignals();

  if (!claimed) {
    ShowMessage(lock.RefusalText());
    return 1;
  }

  // The state the windows share, for as long as any of them lives.
  TSharedState state;
  // The folder claimed is the folder the window uses.
  MainForm = new TMainForm(state, folder, lock);
  About = new TAbout(MainForm);
  FAnketa = new TFAnketa(state, MainForm);
  FTest = new TFTest(state, MainForm);
  FEdit = new TFEdit(state, MainForm);

  About->exec();
  // A splash still on screen means its loop was ended from outside (a quit signal): the
  // program ends without showing the main window.
  if (About->isVisible()) {
    About->hide();
  } else {
    MainForm->show();
    app.exec();
  }

  delete FEdit;
  FEdit = nullptr;
  delete FTest;
  FTest = nullptr;
  delete FAnketa;
  FAnketa = nullptr;
  delete About;
  About = nullptr;
  delete MainForm;  // saves Users.dat
  return 0;
}
