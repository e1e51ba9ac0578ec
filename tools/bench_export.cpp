// tool: qt
// Export of all users on the lab-scale store, as the results view's button does it: the
// save dialog answered with a file name, every user's results gathered, the text converted
// to cp1251 and written atomically. Medians of several runs, the parts timed apart too,
// beside the floor of writing the same bytes.
//   bench_export [runs] [folder for the files]
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/resource.h>

#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "tools/bench/LabStore.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"
#include "trainer/ui/ResultTables.h"
#include "trainer/ui/ResultVL.h"

using namespace bench;

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
  const std::string folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
  const std::string exportPath = folder + "/bench-export.xls";

  TScopedRecordingSink messages;
  TUserFile store;
  SignInFirstLabUser(store);
  LoadUserResults();
  std::vector<std::string> names;
  store.GetUserNames(names);

  TFmResult frame;
  FmResult = &frame;

  // The button, as a person presses it: first in this process, then again.
  std::vector<double> wholeRuns;
  std::vector<double> faults;
  for (int r = 0; r < runs; ++r) {
    messages.Files.push_back(exportPath);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = Clock::now();
    frame.sButton1Click();
    wholeRuns.push_back(Ms(Clock::now() - start));
    getrusage(RUSAGE_SELF, &after);
    faults.push_back(double(after.ru_minflt - before.ru_minflt));
  }
  const TStats button = Stats(wholeRuns);
  const double whole = button.median;
  const auto size = std::filesystem::file_size(exportPath);

  std::vector<std::string> lines;
  const double gather = Median(runs, [&] { lines = AllUsersResults(); });
  // The gathering's steps, each over all users.
  const double find = Median(runs, [&] {
    for (const auto& name : names) store.ReadUser(name, CurrentUser);
  });
  const double read = Median(runs, [&] {
    for (const auto& name : names) {
      store.ReadUser(name, CurrentUser);
      LoadUserResults();
    }
  });
  std::vector<std::string> oneUser;
  const double append = Median(runs, [&] {
    for (const auto& name : names) {
      oneUser.clear();
      AppendUserResults(oneUser, name);
    }
  });
  std::string bytes;
  const double convert = Median(runs, [&] { bytes = TextFileBytes(lines); });
  std::string direct;
  const double text = Median(runs, [&] { direct = AllUsersResultsText(); });
  const double write = Median(runs, [&] { WriteFileAtomic(exportPath, bytes); });
  const std::string check = ReadWholeFile(exportPath);

  std::printf("lab store: %.1f MB, %zu users; export file %.1f MB, %zu lines; %d runs, medians in ms\n",
              double(store.Size()) / 1e6, names.size(), double(size) / 1e6, lines.size(), runs);
  std::printf("%-40s %10.1f   goal < 1000  %s\n", "export of all users (button)", whole,
              whole < 1000 ? "met" : "MISSED");
  std::printf("%-40s %10.1f   max %.1f, first %.1f; %.0f page faults\n", "  button runs", button.median,
              button.max, wholeRuns.front(), Stats(faults).median);
  std::printf("%-40s %10.1f\n", "  the file's text (AllUsersResultsText)", text);
  std::printf("%-40s %10.1f\n", "  the same in two steps: lines", gather);
  std::printf("%-40s %10.1f\n", "    find every user (ReadUser)", find);
  std::printf("%-40s %10.1f\n", "    + read the results (LoadUserResults)", read);
  std::printf("%-40s %10.1f\n", "    lines of one user, 200 times", append);
  std::printf("%-40s %10.1f\n", "    then TextFileBytes", convert);
  std::printf("%-40s %10.1f   (floor: the write itself)\n", "  write atomically", write);
  std::printf("%-40s %10.2fx\n", "button / write floor", whole / write);

  FmResult = nullptr;
  UserFile = nullptr;
  std::filesystem::remove(exportPath);
  // Only the save dialogs may have been shown.
  bool shownOther = false;
  for (const auto& shown : messages.Shown) {
    if (shown.Kind == "save") continue;
    std::printf("unexpected %s: %s\n", shown.Kind.c_str(), shown.Text.c_str());
    shownOther = true;
  }
  if (direct != bytes) {
    std::printf("unexpected: the two ways give different texts\n");
    return 1;
  }
  if (check != bytes || shownOther) {
    if (check != bytes) std::printf("unexpected: the written export differs\n");
    return 1;
  }
  return 0;
}
