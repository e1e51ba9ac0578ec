// tool: qt
// The administrator's OK, as a person meets it: the training program's main window on a
// program folder with the lab-scale store, the administrator frame shown, OK pressed again
// and again. Each press writes Config.ini and loads the settings back (LoadSettings, which
// also rebuilds the users grid); the load alone is timed beside it, so that the rest is
// what writing Config.ini costs. Medians of repeated presses.
//   bench_settings [presses (51)] [folder for the files]
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "tools/bench/LabStore.h"
#include "tools/bench/Row.h"
#include "trainer/ui/AdminVL.h"
#include "trainer/ui/MainVL.h"

using namespace bench;

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int presses = argc > 1 ? std::max(3, std::atoi(argv[1])) : 51;
  const std::string base = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
  const std::string folder = base + "/bench-settings-" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(folder);
  WriteFileAtomic(folder + "Users.dat", LabStore());

  QApplication app(argc, argv);
  TScopedRecordingSink messages;
  // Never deleted, like the window: its end would save the store.
  auto* state = new TSharedState;
  auto* main = new TMainForm(*state, folder);
  main->show();
  FmAdmin->show();
  FmAdmin->sBitBtn2Click();  // the first OK creates Config.ini
  app.processEvents();
  const std::string config = ReadWholeFile(folder + "Config.ini");

  const double ok = Median(presses, [] {
    FmAdmin->show();
    FmAdmin->sBitBtn2Click();
  });
  const double load = Median(presses, [] { FmAdmin->LoadSettings(); });
  const std::string after = ReadWholeFile(folder + "Config.ini");

  std::printf("Config.ini %zu bytes, users grid of %d rows; %d presses; ms\n", after.size(),
              FmAdmin->GridUser->rowCount(), presses);
  std::printf("%-46s %10.2f\n", "OK: write Config.ini and load it back", ok);
  std::printf("%-46s %10.2f\n", "  the load alone (LoadSettings)", load);
  std::printf("%-46s %10.2f\n", "  so the write", ok - load);
  Row(Format("settings: OK, Config.ini written and loaded (median of %d)", presses),
      Format("%.1f ms (write %.1f)", ok, ok - load));

  int status = 0;
  for (const auto& shown : messages.Shown) {
    std::printf("unexpected %s: %s\n", shown.Kind.c_str(), shown.Text.c_str());
    status = 1;
  }
  if (after != config) {
    std::printf("unexpected: repeated OKs changed Config.ini\n");
    status = 1;
  }
  // The store is not saved at the end: the folder goes.
  std::filesystem::remove_all(folder);
  std::_Exit(status);
}
