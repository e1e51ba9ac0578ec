// Kills the save of a shared install at random moments and counts what the next start finds.
// The lab-scale store (about 65 MB) lies in a folder that the saving user cannot create files
// in, so Users.dat is written in place. Each round a child process, as that unprivileged user,
// saves a changed store over the old one and is killed with SIGKILL at a moment drawn evenly
// over the length of an undisturbed save (the median of five); then the start-up steps for
// Users.dat run, as that user, and the file is compared with the old and the new content.
//   kill_in_place_save [rounds (20)] [folder to work in (a fresh one under /tmp)]
// Run as root, the saving user is nobody; run as another user, that user, in a folder of its
// own made read-only. Prints one line per round and the counts: whole old, whole new, torn.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Files.h"
#include "tools/bench/LabStore.h"
#include "trainer/data/FileVL.h"

using namespace bench;

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// This process becomes the unprivileged user (when it is root).
bool BecomeUnprivileged() {
  if (::geteuid() != 0) return true;
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNoGroup) == 0 && ::setuid(kNobody) == 0;
}

// Runs `action` in a child process as the unprivileged user; its exit code, or -1.
int AsUnprivileged(const std::function<int()>& action) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(BecomeUnprivileged() ? action() : 100);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The bytes written over the file as they are, owner and mode kept.
bool Overwrite(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const bool whole = done == bytes.size() && ::fsync(fd) == 0;
  return ::close(fd) == 0 && whole;
}

// What the program does with Users.dat as it starts, before it reads it.
void StartUpSteps(const std::string& path) {
  RemoveStaleTemporary(path);
  RestoreInterruptedSave(path);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const std::string work = WorkFolder(argc > 2 ? argv[2] : nullptr, "kill-in-place");
  if (work.empty()) return 1;
  const bool root = ::geteuid() == 0;
  const uid_t user = root ? kNobody : ::geteuid();
  const gid_t group = root ? kNoGroup : ::getegid();
  const std::string program = work + "/program";
  const std::string path = program + "/Users.dat";
  std::filesystem::create_directories(program);
  ::chmod(work.c_str(), 0755);

  std::printf("building the lab-scale store...\n");
  std::fflush(stdout);
  const std::string before = LabStore();
  // The session's changes: an exercise for the first user, whose block moves every byte
  // behind it, and a new user at the end.
  std::string after;
  {
    TUserFile store;
    store.LoadFromBytes(before);
    TUserRecord first;
    store.ReadUser("Пользователь 1", first);
    TExerciseHeader header;
    header.PicturesPerSet = 10;
    store.AddExercise(first, header);
    for (int a = 0; a < 10; ++a) {
      TAnswerRecord answer;
      answer.ItemNo = a + 1;
      answer.AnswerText = "новое";
      store.AddAnswer(answer);
    }
    TUserRecord added;
    added.Name = "Новый";
    store.AddUser(added);
    after = store.Bytes();
  }

  // Users.dat is the user's, the folder is not: the save goes in place.
  WriteFileAtomic(path, before);
  if (::chown(path.c_str(), user, group) != 0 || ::chmod(path.c_str(), 0644) != 0 ||
      (root ? ::chown(program.c_str(), 0, 0) : 0) != 0 || ::chmod(program.c_str(), 0555) != 0) {
    std::perror(program.c_str());
    return 1;
  }
  const int refused = AsUnprivileged([&] {
    const int fd = ::open((program + "/probe").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    return fd < 0 ? 0 : 1;
  });
  if (refused != 0) {
    std::fprintf(stderr, "the saving user may create files in %s\n", program.c_str());
    return 1;
  }

  // One save of the whole store (as the program's exit): the child reports, through a pipe,
  // the moment it starts, and the save's length is measured once without a kill.
  const auto save = [&](int ready) {
    if (!BecomeUnprivileged()) ::_exit(100);
    TUserFile store;
    store.LoadFromBytes(after);
    const char go = 'g';
    if (::write(ready, &go, 1) != 1) ::_exit(101);
    try {
      store.SaveToFile(path);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "save: %s\n", e.what());
      ::_exit(102);
    }
    ::_exit(0);
  };
  const auto startSave = [&](pid_t& child) {
    int fds[2];
    if (::pipe(fds) != 0) std::exit(1);
    child = ::fork();
    if (child == 0) {
      ::close(fds[0]);
      save(fds[1]);
    }
    ::close(fds[1]);
    char go = 0;
    const bool started = ::read(fds[0], &go, 1) == 1;
    ::close(fds[0]);
    return started;
  };

  pid_t child = 0;
  int status = 0;
  std::vector<double> undisturbed;
  for (int run = 0; run < 5; ++run) {
    if (!Overwrite(path, before) || !startSave(child)) return 1;
    const auto t0 = Clock::now();
    ::waitpid(child, &status, 0);
    undisturbed.push_back(Ms(Clock::now() - t0));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || ReadWholeFile(path) != after) {
      std::fprintf(stderr, "the undisturbed save did not write the new store\n");
      return 1;
    }
  }
  const double saveMs = Stats(undisturbed).median;
  std::printf(
      "store %zu bytes before, %zu after; an undisturbed save takes %.0f ms (median of 5)\n",
      before.size(), after.size(), saveMs);

  std::mt19937 rng(static_cast<unsigned>(std::random_device{}()));
  std::uniform_real_distribution<double> moment(0, saveMs);
  int old = 0, fresh = 0, torn = 0;
  for (int round = 1; round <= rounds; ++round) {
    if (!Overwrite(path, before)) {
      std::perror(path.c_str());
      return 1;
    }
    const double at = moment(rng);
    if (!startSave(child)) return 1;
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(at));
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    const bool killed = WIFSIGNALED(status);
    AsUnprivileged([&] {
      StartUpSteps(path);
      return 0;
    });
    const std::string now = ReadWholeFile(path);
    const char* found = now == before ? "whole old" : now == after ? "whole new" : "TORN";
    (now == before ? old : now == after ? fresh : torn) += 1;
    std::printf("round %2d: kill at %6.1f ms%s: %s (%zu bytes)\n", round, at,
                killed ? "" : " (the save had ended)", found, now.size());
    std::fflush(stdout);
  }
  std::printf("rounds %d: whole old %d, whole new %d, torn %d\n", rounds, old, fresh, torn);
  ::chmod(program.c_str(), 0755);
  if (argc <= 2) std::filesystem::remove_all(work);
  return torn == 0 ? 0 : 2;
}
