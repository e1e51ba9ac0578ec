#include "platform/core/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/core/Errors.h"

namespace {

// An exclusive lock without waiting: 0, EWOULDBLOCK when another holds it, or the reason.
int LockNow(int fd) {
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  return r == 0 ? 0 : errno;
}

}  // namespace

TInstanceLock::TInstanceLock(const std::string& folder) : folder_(folder.empty() ? "." : folder) {}

TInstanceLock::~TInstanceLock() { Release(); }

bool TInstanceLock::Acquire() {
  if (fd_ >= 0) return true;
  failure_ = 0;
  const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    failure_ = errno;
    return false;
  }
  if (const int err = LockNow(fd); err != 0) {
    ::close(fd);
    failure_ = err == EWOULDBLOCK ? 0 : err;
    return false;
  }
  // The lock file where this user may open it for writing (a lock of a network file system
  // needs that); not followed through a link, never waited on (a pipe in its place).
  const std::string file =
      folder_ + (folder_.back() == '/' ? "" : "/") + TInstanceLock::kLockFileName;
  const int fileFd = ::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fileFd >= 0) {
    struct stat st {};
    const bool regular = ::fstat(fileFd, &st) == 0 && S_ISREG(st.st_mode);
    const int err = regular ? LockNow(fileFd) : EINVAL;
    if (err == EWOULDBLOCK) {
      // Another program holds it, here or on another machine.
      ::close(fileFd);
      ::flock(fd, LOCK_UN);
      ::close(fd);
      return false;
    }
    // Not a file, or a file system without locks: the folder's lock is all there is.
    if (err == 0)
      fileFd_ = fileFd;
    else
      ::close(fileFd);
  }
  fd_ = fd;
  return true;
}

void TInstanceLock::Release() {
  if (fileFd_ >= 0) {
    ::flock(fileFd_, LOCK_UN);
    ::close(fileFd_);
    fileFd_ = -1;
  }
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

std::string TInstanceLock::RefusalText() const {
  if (failure_ == 0) return "Программа уже запущена в этой папке.";
  return "Программа не может занять папку " + folder_ + ": " + SystemErrorText(failure_) +
         ".\nОбратитесь к администратору.";
}

bool TInstanceLock::Names(const std::string& folder) const {
  if (fd_ < 0) return true;
  struct stat locked {
  }, named{};
  if (::fstat(fd_, &locked) != 0) return true;
  return ::stat(folder.c_str(), &named) == 0 && named.st_dev == locked.st_dev &&
         named.st_ino == locked.st_ino;
}

std::string TInstanceLock::WhereNow() const {
  if (fd_ < 0) return {};
  const std::string link = "/proc/self/fd/" + std::to_string(fd_);
  char path[PATH_MAX];
  const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
  if (n <= 0 || path[0] != '/') return {};
  std::string where(path, static_cast<std::size_t>(n));
  // The system's mark of a folder that is gone.
  const std::string gone = " (deleted)";
  if (where.size() > gone.size() &&
      where.compare(where.size() - gone.size(), gone.size(), gone) == 0) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_nlink == 0) return {};
  }
  if (where.back() != '/') where += '/';
  return where;
}

std::string TInstanceLock::ReplacedText(const std::string& folder) const {
  if (Names(folder)) return {};
  const std::string now = WhereNow();
  struct stat st {};
  const bool another = ::stat(folder.c_str(), &st) == 0;
  return "Папка программы " + folder + " подменена: папку, в которой запущена программа, " +
         (now.empty() ? "удалили" : "переместили в " + now) +
         (another ? ", а по прежнему пути теперь другая папка." : ".");
}
