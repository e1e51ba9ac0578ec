// Lab-scale store benchmark: 200 users, 30 exercise blocks each, 100 answers a block (about
// 65 MB). Times each store operation a user waits for, beside the floor of copying the same
// bytes in memory and on disk. Medians of several runs.
//   bench_store [runs] [folder for the files]
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"
#include "tools/bench/LabStore.h"

using namespace bench;

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
  const std::string folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
  TScopedRecordingSink messages;
  const std::string path = folder + "/bench-Users.dat";
  const std::string copyPath = folder + "/bench-copy.dat";

  const std::string bytes = LabStore();
  WriteFileAtomic(path, bytes);
  std::printf("lab store: %.1f MB, %d runs, medians in ms\n", bytes.size() / 1e6, runs);

  // The floors: the same bytes copied in memory, and read and written on disk.
  std::vector<char> target(bytes.size());
  const double memcopy = Median(runs, [&] { std::memcpy(target.data(), bytes.data(), bytes.size()); });
  const double diskRead = Median(runs, [&] { (void)ReadWholeFile(path); });
  const double diskWrite = Median(runs, [&] { WriteFileAtomic(copyPath, bytes); });

  TUserFile store;
  const double load = Median(runs, [&] { store.LoadFromFile(path); });
  // As the program starts: read on a worker thread, taken by the load.
  const double prefetched = Median(runs, [&] {
    TUserFile::PrefetchFile(path);
    TUserFile fresh;
    fresh.LoadFromFile(path);
  });
  std::vector<std::string> names;
  const double list = Median(runs, [&] {
    names.clear();
    store.GetUserNames(names);
  });
  UserFile = &store;
  const double results = Median(runs, [&] {
    store.ReadUser(names.back(), CurrentUser);
    LoadUserResults();
  });

  // An exercise of 100 answers for the first user: the worst place, in front of everything.
  std::vector<double> addAnswer;
  std::vector<double> addExercise;
  for (int r = 0; r < runs; ++r) {
    store.ReadUser(names.front(), CurrentUser);
    TExerciseHeader header;
    header.PicturesPerSet = 10;
    auto start = Clock::now();
    store.AddExercise(CurrentUser, header);
    addExercise.push_back(Ms(Clock::now() - start));
    TAnswerRecord answer;
    answer.AnswerText = "кот";
    for (int a = 0; a < 100; ++a) {
      start = Clock::now();
      store.AddAnswer(answer);
      addAnswer.push_back(Ms(Clock::now() - start));
    }
  }
  const double save = Median(runs, [&] { store.SaveToFile(copyPath); });
  UserFile = nullptr;

  const TStats ans = Stats(addAnswer);
  const TStats ex = Stats(addExercise);
  std::printf("%-34s %10s %10s\n", "operation", "median", "ratio");
  std::printf("%-34s %10.2f\n", "floor: copy in memory", memcopy);
  std::printf("%-34s %10.2f\n", "floor: read file", diskRead);
  std::printf("%-34s %10.2f\n", "floor: write file (atomic)", diskWrite);
  std::printf("%-34s %10.2f %9.2fx read\n", "load Users.dat", load, load / diskRead);
  std::printf("%-34s %10.2f %9.2fx read\n", "load read ahead on a worker", prefetched, prefetched / diskRead);
  std::printf("%-34s %10.2f %9.2fx write\n", "save Users.dat", save, save / diskWrite);
  std::printf("%-34s %10.3f\n", "list the names", list);
  std::printf("%-34s %10.3f\n", "ReadUser+LoadUserResults (last)", results);
  std::printf("%-34s %10.4f  p99 %.4f  max %.4f\n", "AddExercise (first user)", ex.median, ex.p99, ex.max);
  std::printf("%-34s %10.4f  p99 %.4f  max %.4f\n", "AddAnswer (first user)", ans.median, ans.p99, ans.max);
  std::filesystem::remove(path);
  std::filesystem::remove(copyPath);
  return 0;
}
