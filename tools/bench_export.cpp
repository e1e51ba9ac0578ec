// tool: qt
// Export of all users on the lab-scale store, as a person meets it: a program folder with
// the 65 MB Users.dat, the training program's main window built on it in a fresh process
// (the store read as at start-up), its first user's results shown, and the button pressed:
// the time from the press to the file synced (the save dialog answered at once). The first
// press of each such session is what a person waits for; further presses in the same
// process are shown beside it, and the parts of the work are timed apart, beside the floor
// of writing the same bytes.
//   bench_export [sessions (5)] [presses per session (4)] [folder for the files]
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "platform/core/Files.h"
#include "platform/core/InstanceLock.h"
#include "platform/core/Messages.h"
#include "platform/qt/Regional.h"
#include "tools/bench/LabStore.h"
#include "tools/bench/Row.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"
#include "trainer/logic/ResultTables.h"
#include "trainer/ui/MainVL.h"
#include "trainer/ui/ResultVL.h"

using namespace bench;

namespace {

constexpr const char* kExportName = "Результат";

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// One session: the program's main window on `folder`, its first user signed in and the
// results shown, then the button pressed `presses` times. Prints "press <ms> <faults>" for
// each, the first one first.
int Session(int argc, char** argv, const std::string& folder, int presses) {
  // As the program's main() does: the folder claimed, then the store read ahead.
  TInstanceLock folderLock(folder);
  if (folderLock.Acquire()) TUserFile::PrefetchFile(folder + "Users.dat", folderLock);
  QApplication app(argc, argv);
  TScopedRecordingSink messages;
  TSharedState state;
  auto* main = new TMainForm(state, folder);
  std::vector<std::string> names;
  state.UserFile->GetUserNames(names);
  state.CurrentUserName = names.front();
  state.UserFile->ReadUser(state.CurrentUserName, state.CurrentUser);
  LoadUserResults(state);
  main->show();
  FmResult->FillTree();
  FmResult->show();
  app.processEvents();

  for (int p = 0; p < presses; ++p) {
    messages.Files.push_back(folder + kExportName);
    const long faults = MinorFaults();
    const auto start = Clock::now();
    FmResult->sButton1Click();
    const double ms = Ms(Clock::now() - start);
    std::printf("press %.2f %ld\n", ms, MinorFaults() - faults);
    std::fflush(stdout);
  }
  int status = 0;
  for (const auto& shown : messages.Shown) {
    // Each press after the first replaces the file: the question is answered "Да".
    if (shown.Kind == "save" || shown.Kind == "replace") continue;
    std::printf("unexpected %s: %s\n", shown.Kind.c_str(), shown.Text.c_str());
    status = 1;
  }
  std::fflush(stdout);
  // The store is not saved at the end: the program folder stays as the next session needs it.
  std::_Exit(status);
}

struct TSessionTimes {
  std::vector<double> First, Later, FirstFaults;
  bool Failed = false;
};

void RunSession(const std::string& self, const std::string& folder, int presses,
                TSessionTimes& times) {
  const std::string command =
      "'" + self + "' --session '" + folder + "' " + std::to_string(presses);
  FILE* out = popen(command.c_str(), "r");
  if (!out) {
    times.Failed = true;
    return;
  }
  char line[512];
  int press = 0;
  while (std::fgets(line, sizeof line, out)) {
    double ms = 0;
    long faults = 0;
    if (std::sscanf(line, "press %lf %ld", &ms, &faults) == 2) {
      if (press++ == 0) {
        times.First.push_back(ms);
        times.FirstFaults.push_back(double(faults));
      } else {
        times.Later.push_back(ms);
      }
    } else {
      std::printf("session: %s", line);
    }
  }
  if (pclose(out) != 0 || press != presses) times.Failed = true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc > 3 && std::strcmp(argv[1], "--session") == 0)
    return Session(argc, argv, argv[2], std::atoi(argv[3]));
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  const int sessions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int presses = argc > 2 ? std::max(2, std::atoi(argv[2])) : 4;
  const std::string base = argc > 3 ? argv[3] : std::filesystem::temp_directory_path().string();
  const std::string folder = base + "/bench-export-" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(folder);
  const std::string exportPath = folder + kExportName + ".xls";

  QApplication app(argc, argv);
  TScopedRecordingSink messages;
  TUserFile store;
  TSharedState state;
  SignInFirstLabUser(state, store);
  LoadUserResults(state);
  WriteFileAtomic(folder + "Users.dat", store.Bytes());
  std::vector<std::string> names;
  store.GetUserNames(names);

  // Fresh processes, each pressing the button as a person would after signing in. Each
  // session's first export creates the file anew.
  std::error_code ignored;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ignored).string();
  TSessionTimes times;
  for (int s = 0; s < sessions; ++s) {
    std::filesystem::remove(exportPath, ignored);
    RunSession(self, folder, presses, times);
  }

  // The parts of the work, in this process.
  const int runs = 7;
  std::string bytes;
  const double text = Median(runs, [&] { bytes = AllUsersResultsText(store, DecimalPoint()); });
  TUserRecord user;
  const double find = Median(runs, [&] {
    for (const auto& name : names) store.ReadUser(name, user);
  });
  TUserResults results;
  const double read = Median(runs, [&] {
    for (const auto& name : names) {
      store.ReadUser(name, user);
      ReadUserResults(store, user.ExerciseCount, results);
    }
  });
  const double lines =
      Median(runs, [&] { (void)TextFileBytes(AllUsersResults(store, DecimalPoint())); });
  const std::string floorPath = folder + "floor.xls";
  const double write = Median(runs, [&] { WriteFileAtomic(floorPath, bytes); });
  const std::string written = FileExists(exportPath) ? ReadWholeFile(exportPath) : std::string();

  const TStats first = Stats(times.First);
  const TStats later = Stats(times.Later);
  std::printf("lab store: %.1f MB, %zu users; export file %.1f MB; %d sessions of %d presses; ms\n",
              double(store.Size()) / 1e6, names.size(), double(bytes.size()) / 1e6, sessions,
              presses);
  std::printf("%-46s %10.1f   max %.1f; %.0f page faults\n", "first press of a session (median)",
              first.median, first.max, Stats(times.FirstFaults).median);
  std::printf("%-46s %10.1f   max %.1f\n", "later presses (median)", later.median, later.max);
  std::printf("medians of %d runs in this process:\n", runs);
  std::printf("%-46s %10.1f\n", "  the file's bytes (AllUsersResultsText)", text);
  std::printf("%-46s %10.1f\n", "    find every user (ReadUser)", find);
  std::printf("%-46s %10.1f\n", "    + read the results (ReadUserResults)", read);
  std::printf("%-46s %10.1f\n", "  the same as lines, then TextFileBytes", lines);
  std::printf("%-46s %10.1f   (floor: the write itself)\n", "  write atomically", write);
  std::printf("%-46s %10.2fx\n", "first press / write floor", first.median / write);

  Row(Format("export: first press of a session (median of %d)", sessions),
      Format("%.0f ms (max %.0f)", first.median, first.max), "< 1000 ms, every one",
      !times.First.empty() && first.max < 1000);
  Row("export: later presses in a session (median)",
      Format("%.0f ms (max %.0f)", later.median, later.max), "< 1000 ms",
      !times.Later.empty() && later.median < 1000);

  state.UserFile = nullptr;
  int status = 0;
  for (const auto& shown : messages.Shown) {
    std::printf("unexpected %s: %s\n", shown.Kind.c_str(), shown.Text.c_str());
    status = 1;
  }
  if (times.Failed) {
    std::printf("unexpected: a session failed\n");
    status = 1;
  }
  if (written != bytes) {
    std::printf("unexpected: the file a session wrote differs from the export's bytes\n");
    status = 1;
  }
  std::filesystem::remove_all(folder);
  return status;
}
