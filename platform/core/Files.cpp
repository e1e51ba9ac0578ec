#include "platform/core/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/core/Errors.h"

std::string SystemErrorText(int errorNumber) {
  switch (errorNumber) {
    case EACCES:
    case EPERM: return "нет доступа";
    case ENOENT: return "файл или папка не найдены";
    case ENOSPC: return "нет места на диске";
    case EDQUOT: return "превышена квота диска";
    case EFBIG: return "файл превышает допустимый размер";
    case EROFS: return "диск только для чтения";
    case EISDIR: return "это папка";
    case ENOTDIR: return "путь не является папкой";
    case ENAMETOOLONG: return "слишком длинное имя";
    case EIO: return "ошибка ввода-вывода";
    case EWOULDBLOCK: return "файл занят другой программой";
    default: return "ошибка " + std::to_string(errorNumber);
  }
}

namespace {
[[noreturn]] void Fail(const char* what, const std::string& path, int err) {
  throw EInOutError(std::string(what) + " " + path + ": " + SystemErrorText(err));
}
}  // namespace

std::string ReadWholeFile(const std::string& path) {
  std::string data;
  ReadFileInPieces(path, [&](std::string_view piece) { data.append(piece); });
  return data;
}

void ReadFileInPieces(const std::string& path, const std::function<void(std::string_view)>& take) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("Не удалось открыть файл", path, errno);
  std::vector<char> buf(65536);
  for (;;) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      Fail("Не удалось прочитать файл", path, err);
    }
    if (n == 0) break;
    try {
      take(std::string_view(buf.data(), static_cast<std::size_t>(n)));
    } catch (...) {
      ::close(fd);
      throw;
    }
  }
  ::close(fd);
}

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
  WriteFileAtomicPieces(path, {bytes});
}

namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Writes the pieces at the file's position and flushes them to disk: 0, or the reason.
int WriteAndSync(int fd, const std::vector<std::string_view>& pieces) {
  for (std::string_view bytes : pieces) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      done += static_cast<std::size_t>(n);
    }
  }
  return ::fsync(fd) == 0 ? 0 : errno;
}

// A new name in a folder is durable only once the folder itself is synced.
void SyncFolderOf(const std::string& path) {
  const int dfd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// The file a path names once symbolic links are followed: a save writes that file, beside it,
// and leaves the links as they are. A chain too long (a loop) ends on a link, which the save
// then refuses.
std::string FollowLinks(const std::string& path) {
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::string link(4096, '\0');
    const ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return p;
    link.resize(static_cast<std::size_t>(n));
    p = link.front() == '/' ? link : FolderOf(p) + "/" + link;
  }
  return p;
}

bool SameFile(int fd, const std::string& path) {
  struct stat held {
  }, named{};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// A temporary file is locked (flock) for as long as it is written. Another program's save of
// the same file waits for it; the clean-up at start-up leaves it alone.
constexpr int kWaitForWriterMs = 10000;

bool LockWithin(int fd, int milliseconds) {
  for (int waited = 0;; waited += 10) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (waited >= milliseconds) {
      errno = EWOULDBLOCK;
      return false;
    }
    ::usleep(10000);
  }
}

// Removes the temporary file at `temp` once no save holds it, waiting up to `waitMs` for one
// that does. 0 when the name is free, else the reason.
int RemoveUnlessWritten(const std::string& temp, int waitMs) {
  // Not blocking on a pipe that may sit under the name.
  const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return 0;
    // A link under our name is no save's file: only the link goes.
    if (errno == ELOOP) return ::unlink(temp.c_str()) == 0 || errno == ENOENT ? 0 : errno;
    return errno;
  }
  if (!LockWithin(fd, waitMs)) {
    const int err = errno;
    ::close(fd);
    return err;
  }
  // Still the file we locked: its writer is gone (or done, and it was renamed away).
  int err = 0;
  if (SameFile(fd, temp) && ::unlink(temp.c_str()) != 0 && errno != ENOENT) err = errno;
  ::close(fd);
  return err;
}

// Creates the temporary file, locked; -1 with errno set when it cannot be made.
int CreateTemporary(const std::string& temp, mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      // A clean-up that opened it before the lock was taken may have removed it meanwhile.
      if (::flock(fd, LOCK_EX) == 0 && SameFile(fd, temp)) return fd;
      ::close(fd);
      continue;
    }
    if (errno != EEXIST) return -1;
    // Left by a save that was killed, or written by another program right now.
    if (const int err = RemoveUnlessWritten(temp, kWaitForWriterMs); err != 0) {
      errno = err;
      return -1;
    }
  }
  errno = EWOULDBLOCK;
  return -1;
}

// Gives the new file the old one's owner, group and permission bits (the mode given to open()
// is cut by the umask). False when the owner cannot be kept: the file is then written in
// place rather than handed to this user.
bool TakeOver(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Writes the pieces over the file itself, flushed and synced. Room for a longer content is
// taken first, so that a full disk or a file-size limit leaves the old file as it was.
void WriteInPlace(const std::string& path, const std::string& target,
                  const std::vector<std::string_view>& pieces) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) Fail("Не удалось записать файл", path, errno);
  auto fail = [&](int err) {
    ::close(fd);
    Fail("Не удалось записать файл", path, err);
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) fail(errno);
  off_t total = 0;
  for (std::string_view bytes : pieces) total += static_cast<off_t>(bytes.size());
  if (total > st.st_size) {
    if (const int err = ::posix_fallocate(fd, 0, total); err != 0) {
      [[maybe_unused]] const int restored = ::ftruncate(fd, st.st_size);
      fail(err);
    }
  }
  off_t at = 0;
  for (std::string_view bytes : pieces) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, at);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail(errno);
      }
      done += static_cast<std::size_t>(n);
      at += n;
    }
  }
  if (::ftruncate(fd, total) != 0 || ::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) Fail("Не удалось записать файл", path, errno);
}

}  // namespace

void WriteFileAtomicPieces(const std::string& path, const std::vector<std::string_view>& pieces) {
  const std::string target = FollowLinks(path);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) Fail("Не удалось записать файл", path, errno);
  if (exists) {
    if (S_ISDIR(old.st_mode)) Fail("Не удалось записать файл", path, EISDIR);
    // A link to a device or a pipe: never replaced, never written.
    if (!S_ISREG(old.st_mode))
      throw EInOutError("Не удалось записать файл " + path + ": это не обычный файл");
    // Whether this user may write the file is asked of the system: a file the user may not
    // write is refused, also where the folder would let it be replaced.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
      Fail("Не удалось записать файл", path, errno);
  }
  const std::string temp = target + ".tmp~";
  const int fd = CreateTemporary(temp, exists ? 0600 : 0644);
  if (fd < 0) {
    const int err = errno;
    // A folder that takes no new file (a shared install) while the file itself may be written.
    if (exists && (err == EACCES || err == EPERM)) return WriteInPlace(path, target, pieces);
    Fail("Не удалось записать файл", path, err);
  }
  auto fail = [&](int err) {
    ::unlink(temp.c_str());
    ::close(fd);
    Fail("Не удалось записать файл", path, err);
  };
  if (exists && !TakeOver(fd, old)) {
    ::unlink(temp.c_str());
    ::close(fd);
    return WriteInPlace(path, target, pieces);
  }
  if (const int err = WriteAndSync(fd, pieces); err != 0) fail(err);
  // Renamed while still locked, so that no clean-up takes a finished file for a stale one.
  if (::rename(temp.c_str(), target.c_str()) != 0) fail(errno);
  SyncFolderOf(target);  // makes the rename itself durable
  ::close(fd);           // the content is on disk already (fsync above)
}

bool WriteNewFilePieces(const std::string& path, const std::vector<std::string_view>& pieces,
                        int mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        static_cast<mode_t>(mode));
  if (fd < 0) {
    if (errno == EEXIST) return false;
    Fail("Не удалось записать файл", path, errno);
  }
  auto fail = [&](int err) {
    ::unlink(path.c_str());
    ::close(fd);
    Fail("Не удалось записать файл", path, err);
  };
  if (const int err = WriteAndSync(fd, pieces); err != 0) fail(err);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(path.c_str());
    Fail("Не удалось записать файл", path, err);
  }
  SyncFolderOf(path);
  return true;
}

void RemoveStaleTemporary(const std::string& path) {
  RemoveUnlessWritten(FollowLinks(path) + ".tmp~", 0);
}

int SaveObstacle(const std::string& path, std::int64_t bytes) {
  const std::string target = FollowLinks(path);
  const std::string folder = FolderOf(target);
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    // The file itself may be written: the save goes through, in place if need be.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  } else {
    if (errno != ENOENT) return errno;
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return errno;
  }
  struct statvfs vfs {};
  if (::statvfs(folder.c_str(), &vfs) == 0 &&
      static_cast<long double>(vfs.f_bavail) * vfs.f_frsize < static_cast<long double>(bytes))
    return ENOSPC;
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<long double>(limit.rlim_cur) < static_cast<long double>(bytes))
    return EFBIG;
  return 0;
}

bool MayWriteFile(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    std::size_t end = nl;
    if (end > start && text[end - 1] == '\r') --end;
    lines.emplace_back(text.substr(start, end - start));
    start = nl + 1;
  }
  return lines;
}
