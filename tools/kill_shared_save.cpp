// Kills a trainee's exit save at random moments in a lab's shared install and counts what the
// other trainee finds. The program folder is root's (755); the lab-scale Users.dat (about
// 65 MB) is root's with the lab's group, mode 664, so every save writes it in place. Trainees
// A and B are two users of that group, each with a home of their own. Each round:
//   1. A starts, deletes the first user and quits: its save is killed with SIGKILL at a moment
//      drawn evenly over the length of an undisturbed save (the median of five);
//   2. B starts, adds the user "Вера" and quits normally;
//   3. A starts again.
// Each start does what the training program does with Users.dat before anything else reads
// it, then loads it. The tool counts what B read at its start (A's old store whole, A's new
// store whole, or torn) and the rounds where B's "Вера" was still there after A's new start.
//   kill_shared_save [rounds (20)] [folder to work in (a fresh one under /tmp)]
// Needs root, to set the users up (uids 64101 and 64102, group 64100).
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

constexpr gid_t kLab = 64100;
struct TTrainee {
  uid_t Uid;
  std::string Home;
};

// This process becomes the trainee, as a session of theirs would be.
bool Become(const TTrainee& who) {
  const gid_t groups[] = {kLab};
  if (::setgroups(1, groups) != 0 || ::setgid(kLab) != 0 || ::setuid(who.Uid) != 0) return false;
  ::setenv("HOME", who.Home.c_str(), 1);
  ::unsetenv("XDG_STATE_HOME");
  ::umask(002);
  return true;
}

// Runs `action` in a child process as the trainee; its exit code, or -1.
int As(const TTrainee& who, const std::function<int()>& action) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(Become(who) ? action() : 100);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the training program does with Users.dat as it starts: what interrupted saves left is
// dealt with, then the store is loaded.
void StartUp(const std::string& path, TUserFile& store) {
  RemoveStaleTemporary(path);
  RestoreInterruptedSave(path);
  store.LoadFromFile(path);
}

// The file as root lays it out for the lab, whatever lies around it from an earlier round.
bool LayOut(const std::string& path, const std::string& bytes) {
  std::filesystem::remove(path);
  WriteFileAtomic(path, bytes);
  return ::chown(path.c_str(), 0, kLab) == 0 && ::chmod(path.c_str(), 0664) == 0;
}

void EmptyFolder(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    std::filesystem::remove_all(entry.path(), ec);
}

}  // namespace

int main(int argc, char** argv) {
  if (::geteuid() != 0) {
    std::fprintf(stderr, "run as root: the tool sets up two users of one group\n");
    return 1;
  }
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const std::string work = WorkFolder(argc > 2 ? argv[2] : nullptr, "kill-shared");
  if (work.empty()) return 1;
  ::chmod(work.c_str(), 0755);
  const std::string program = work + "/program", path = program + "/Users.dat";
  const TTrainee a{64101, work + "/home-a"}, b{64102, work + "/home-b"};
  std::filesystem::create_directories(program);
  ::chmod(program.c_str(), 0755);
  for (const TTrainee* who : {&a, &b}) {
    std::filesystem::create_directories(who->Home);
    if (::chown(who->Home.c_str(), who->Uid, kLab) != 0 || ::chmod(who->Home.c_str(), 0700) != 0) {
      std::perror(who->Home.c_str());
      return 1;
    }
  }

  std::printf("building the lab-scale store...\n");
  std::fflush(stdout);
  const std::string before = LabStore();
  std::string first;
  std::string afterA;  // the store A's session leaves
  {
    TUserFile store;
    store.LoadFromBytes(before);
    std::vector<std::string> names;
    store.GetUserNames(names);
    first = names.front();
    store.DeleteUser(first);
    afterA = store.Bytes();
  }

  // A's session: start, delete the first user, quit. The child tells through a pipe the
  // moment its exit save begins.
  const auto startA = [&](pid_t& child) {
    int fds[2];
    if (::pipe(fds) != 0) std::exit(1);
    child = ::fork();
    if (child == 0) {
      ::close(fds[0]);
      if (!Become(a)) ::_exit(100);
      TUserFile store;
      try {
        StartUp(path, store);
        store.DeleteUser(first);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "A's start: %s\n", e.what());
        ::_exit(101);
      }
      const char go = 'g';
      if (::write(fds[1], &go, 1) != 1) ::_exit(102);
      try {
        store.SaveToFile(path);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "A's save: %s\n", e.what());
        ::_exit(103);
      }
      ::_exit(0);
    }
    ::close(fds[1]);
    char go = 0;
    const bool started = ::read(fds[0], &go, 1) == 1;
    ::close(fds[0]);
    return started;
  };
  const auto reset = [&] {
    EmptyFolder(program);
    EmptyFolder(a.Home);
    EmptyFolder(b.Home);
    if (!LayOut(path, before)) {
      std::perror(path.c_str());
      std::exit(1);
    }
  };

  pid_t child = 0;
  int status = 0;
  std::vector<double> undisturbed;
  for (int run = 0; run < 5; ++run) {
    reset();
    if (!startA(child)) return 1;
    const auto t0 = Clock::now();
    ::waitpid(child, &status, 0);
    undisturbed.push_back(Ms(Clock::now() - t0));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || ReadWholeFile(path) != afterA) {
      std::fprintf(stderr, "A's undisturbed save did not write A's store\n");
      return 1;
    }
  }
  const double saveMs = Stats(undisturbed).median;
  std::printf(
      "store %zu bytes before, %zu after A; A's undisturbed exit save takes %.0f ms "
      "(median of 5)\n",
      before.size(), afterA.size(), saveMs);

  constexpr int kOld = 10, kNew = 11, kTorn = 12;
  std::mt19937 rng(static_cast<unsigned>(std::random_device{}()));
  std::uniform_real_distribution<double> moment(0, saveMs);
  int old = 0, fresh = 0, torn = 0, survived = 0;
  for (int round = 1; round <= rounds; ++round) {
    reset();
    const double at = moment(rng);
    if (!startA(child)) return 1;
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(at));
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    const bool killed = WIFSIGNALED(status);
    // B's session: start, add Вера, quit.
    const int read = As(b, [&]() -> int {
      try {
        TUserFile store;
        StartUp(path, store);
        const std::string found = store.Bytes();
        TUserRecord vera;
        vera.Name = "Вера";
        store.AddUser(vera);
        store.SaveToFile(path);
        return found == before ? kOld : found == afterA ? kNew : kTorn;
      } catch (const std::exception& e) {
        std::fprintf(stderr, "B: %s\n", e.what());
        return 1;
      }
    });
    // A's next start.
    const int kept = As(a, [&] {
      try {
        TUserFile store;
        StartUp(path, store);
        return store.FindUser("Вера") ? 0 : 2;
      } catch (const std::exception& e) {
        std::fprintf(stderr, "A's next start: %s\n", e.what());
        return 1;
      }
    });
    (read == kOld ? old : read == kNew ? fresh : torn) += 1;
    if (kept == 0) ++survived;
    std::printf("round %2d: kill at %6.1f ms%s: B read %s; Вера %s\n", round, at,
                killed ? "" : " (the save had ended)",
                read == kOld    ? "A's old store"
                : read == kNew  ? "A's new store"
                : read == kTorn ? "a TORN store"
                                : "nothing (failed)",
                kept == 0   ? "kept"
                : kept == 2 ? "LOST"
                            : "unknown (A's start failed)");
    std::fflush(stdout);
  }
  std::printf("rounds %d: B's user survived in %d; B read whole old %d, whole new %d, torn %d\n",
              rounds, survived, old, fresh, torn);
  if (argc <= 2) std::filesystem::remove_all(work);
  return torn == 0 && survived == rounds ? 0 : 2;
}
