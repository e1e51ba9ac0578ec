#include "platform/core/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

TInstanceLock::TInstanceLock(const std::string& folder) : folder_(folder.empty() ? "." : folder) {}

TInstanceLock::~TInstanceLock() { Release(); }

bool TInstanceLock::Acquire() {
  if (fd_ >= 0) return true;
  // Never a lock file: a file made by one user may be one another user cannot open, and a
  // folder that takes no new file (a shared install) would leave each user a different object.
  const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void TInstanceLock::Release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}
