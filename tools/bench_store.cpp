// Lab-scale store benchmark: 200 users, 30 exercise blocks each, 100 answers a block (about
// 65 MB). Times each store operation a user waits for, beside floors measured here with
// plain system calls on the same bytes: the load beside a read into memory allocated once
// (the least a load that must end with the bytes in memory can cost) and beside `cp` of the
// file; the save beside write() and fsync() of the same bytes over the file it replaces.
// Medians of several runs.
//   bench_store [runs] [folder for the files]
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Files.h"
#include "platform/core/InstanceLock.h"
#include "platform/core/Messages.h"
#include "tools/bench/LabStore.h"
#include "tools/bench/Row.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"

extern char** environ;

using namespace bench;

namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The whole file into one buffer of its size, allocated once.
std::unique_ptr<char[]> ReadIntoOneBuffer(const std::string& path, std::size_t& size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("open " + path);
  struct stat st {};
  if (::fstat(fd, &st) != 0) Fail("fstat " + path);
  size = static_cast<std::size_t>(st.st_size);
  std::unique_ptr<char[]> buffer(new char[size]);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, buffer.get() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("read " + path);
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return buffer;
}

// The bytes written to a fresh file and synced: what any save of them must at least do.
void WriteAndSync(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("open " + path);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("write " + path);
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) Fail("fsync " + path);
  ::close(fd);
}

void Copy(const std::string& from, const std::string& to) {
  const char* args[] = {"cp", from.c_str(), to.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char**>(args), environ) != 0)
    Fail("cp");
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("cp " + from);
}

struct TUserTimes {
  std::vector<double> AddExercise, AddAnswer;
};

// An exercise of 100 answers for the named user, as a run records it.
void TimeOneExercise(TUserFile& store, const std::string& name, TUserTimes& times) {
  TUserRecord user;
  store.ReadUser(name, user);
  TExerciseHeader header;
  header.PicturesPerSet = 10;
  auto start = Clock::now();
  store.AddExercise(user, header);
  times.AddExercise.push_back(Ms(Clock::now() - start));
  TAnswerRecord answer;
  answer.AnswerText = "кот";
  for (int a = 0; a < 100; ++a) {
    start = Clock::now();
    store.AddAnswer(answer);
    times.AddAnswer.push_back(Ms(Clock::now() - start));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
  const std::string folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
  TScopedRecordingSink messages;
  const std::string path = folder + "/bench-Users.dat";
  const std::string copyPath = folder + "/bench-copy.dat";

  const std::string bytes = LabStore();
  WriteFileAtomic(path, bytes);
  std::printf("lab store: %.1f MB, %d runs, medians in ms\n", bytes.size() / 1e6, runs);

  // The floors.
  std::vector<char> target(bytes.size());
  const double memcopy =
      Median(runs, [&] { std::memcpy(target.data(), bytes.data(), bytes.size()); });
  std::size_t readSize = 0;
  const double readOnce = Median(runs, [&] { (void)ReadIntoOneBuffer(path, readSize); });
  const double cp = Median(runs, [&] { Copy(path, copyPath); });
  // A save replaces Users.dat, so the old file's blocks are freed too: the floor writes over
  // a file of the same size. A fresh file, without that, is shown beside it.
  const std::string freshPath = folder + "/bench-fresh.dat";
  WriteAndSync(copyPath, bytes);
  std::vector<double> over, fresh;
  for (int r = 0; r < runs; ++r) {
    auto start = Clock::now();
    WriteAndSync(copyPath, bytes);
    over.push_back(Ms(Clock::now() - start));
    std::filesystem::remove(freshPath);
    start = Clock::now();
    WriteAndSync(freshPath, bytes);
    fresh.push_back(Ms(Clock::now() - start));
  }
  std::filesystem::remove(freshPath);
  const double writeSync = Stats(over).median;
  const double writeFresh = Stats(fresh).median;

  TUserFile store;
  const double load = Median(runs, [&] { store.LoadFromFile(path); });
  // As the program starts: the folder claimed, read on a worker thread, taken by the load.
  TInstanceLock folderLock(folder);
  if (!folderLock.Acquire()) throw std::runtime_error("the folder " + folder + " is locked");
  const double prefetched = Median(runs, [&] {
    TUserFile::PrefetchFile(path, folderLock);
    TUserFile fresh;
    if (fresh.LoadFromFile(path) != TUserFile::TLoadSource::ReadAhead)
      throw std::runtime_error("the load did not take the read-ahead");
  });
  std::vector<std::string> names;
  const double list = Median(runs, [&] {
    names.clear();
    store.GetUserNames(names);
  });
  TSharedState state;
  state.UserFile = &store;
  const double results = Median(runs, [&] {
    store.ReadUser(names.back(), state.CurrentUser);
    LoadUserResults(state);
  });

  // Where a user stands decides how much of the store moves behind an insertion and how far
  // the lookup walks: the first, a middle and the last user.
  const std::pair<const char*, std::string> places[] = {{"first", names.front()},
                                                        {"middle", names[names.size() / 2]},
                                                        {"last", names.back()}};
  TUserTimes times[3];
  for (int r = 0; r < runs; ++r)
    for (int p = 0; p < 3; ++p) TimeOneExercise(store, places[p].second, times[p]);

  // As at exit: the file is there and is replaced.
  const double save = Median(runs, [&] { store.SaveToFile(copyPath); });
  state.UserFile = nullptr;
  const bool sameBytes = readSize == bytes.size();

  std::printf("%-44s %10s %10s\n", "operation", "median", "ratio");
  std::printf("%-44s %10.2f\n", "floor: memcpy of the bytes", memcopy);
  std::printf("%-44s %10.2f\n", "floor: read into memory allocated once", readOnce);
  std::printf("%-44s %10.2f\n", "floor: cp of the file", cp);
  std::printf("%-44s %10.2f\n", "floor: write() + fsync() over the old file", writeSync);
  std::printf("%-44s %10.2f\n", "  the same into a fresh file", writeFresh);
  std::printf("%-44s %10.2f %9.2fx read once, %.2fx cp\n", "load Users.dat", load, load / readOnce,
              load / cp);
  std::printf("%-44s %10.2f %9.2fx read once\n", "load read ahead on a worker", prefetched,
              prefetched / readOnce);
  std::printf("%-44s %10.2f %9.2fx write+fsync\n", "save Users.dat", save, save / writeSync);
  std::printf("%-44s %10.3f\n", "list the names", list);
  std::printf("%-44s %10.3f\n", "ReadUser+LoadUserResults (last user)", results);
  for (int p = 0; p < 3; ++p) {
    const TStats ex = Stats(times[p].AddExercise);
    const TStats ans = Stats(times[p].AddAnswer);
    std::printf("%-44s %10.4f  p99 %.4f  max %.4f\n",
                Format("AddExercise (%s user)", places[p].first).c_str(), ex.median, ex.p99,
                ex.max);
    std::printf("%-44s %10.4f  p99 %.4f  max %.4f\n",
                Format("AddAnswer (%s user)", places[p].first).c_str(), ans.median, ans.p99,
                ans.max);
  }

  Row("store: load Users.dat (65 MB)",
      Format("%.0f ms = %.2fx read once, %.2fx cp", load, load / readOnce, load / cp),
      "<= 2x read once", load <= 2 * readOnce);
  Row("store: save Users.dat",
      Format("%.0f ms = %.2fx write+fsync over old", save, save / writeSync), "<= 2x write+fsync",
      save <= 2 * writeSync);
  for (int p = 0; p < 3; ++p) {
    const TStats ans = Stats(times[p].AddAnswer);
    const TStats ex = Stats(times[p].AddExercise);
    Row(Format("store: AddAnswer, %s user, p99", places[p].first),
        Format("%.4f ms (max %.4f)", ans.p99, ans.max), "< 1 ms", ans.p99 < 1);
    Row(Format("store: AddExercise, %s user, p99", places[p].first),
        Format("%.4f ms (max %.4f)", ex.p99, ex.max));
  }

  std::filesystem::remove(path);
  std::filesystem::remove(copyPath);
  if (!sameBytes) {
    std::printf("unexpected: the floor read %zu bytes of %zu\n", readSize, bytes.size());
    return 1;
  }
  return 0;
}
