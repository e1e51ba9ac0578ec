#include "platform/core/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>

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
TPieceWrittenHook pieceWritten = nullptr;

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

void SetPieceWrittenHook(TPieceWrittenHook hook) { pieceWritten = hook; }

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
    if (pieceWritten) pieceWritten(fd);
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

// ---------------------------------------------------------------------------------------
// Saves in place
//
// The new content goes whole to a copy before the file is touched, so that a save cut off
// while the file is half written is finished from the copy at the next start. The file
// itself is locked (flock) while it is written in place.

// Writes the pieces over the file from its start, cuts it to their length and syncs it: 0,
// or the reason. Room for a longer content is taken first, so that a full disk or a
// file-size limit is met before anything changes; `touched` tells whether the content may
// have changed.
int Overwrite(int fd, off_t oldSize, const std::vector<std::string_view>& pieces, bool& touched) {
  touched = false;
  off_t total = 0;
  for (std::string_view bytes : pieces) total += static_cast<off_t>(bytes.size());
  if (total > oldSize) {
    if (const int err = ::posix_fallocate(fd, 0, total); err != 0) {
      [[maybe_unused]] const int restored = ::ftruncate(fd, oldSize);
      return err;
    }
  }
  touched = true;
  off_t at = 0;
  for (std::string_view bytes : pieces) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, at);
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      done += static_cast<std::size_t>(n);
      at += n;
    }
    if (pieceWritten) pieceWritten(fd);
  }
  return ::ftruncate(fd, total) == 0 && ::fsync(fd) == 0 ? 0 : errno;
}

uint64_t Fnv1a(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// This user's own folders for copies, in the order tried.
std::vector<std::string> OwnCopyFolders() {
  std::vector<std::string> folders;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
    folders.push_back(std::string(state) + "/Vidolik");
  else if (const char* home = std::getenv("HOME"); home && *home == '/')
    folders.push_back(std::string(home) + "/.local/state/Vidolik");
  // Kept over a restart, unlike /tmp; for users without a home of their own.
  folders.push_back("/var/tmp/Vidolik-" + std::to_string(::geteuid()));
  return folders;
}

// Whether `folder` is this user's own, a folder that no one else may enter (never a link):
// only such a folder is trusted to hold a copy that will be written over a file.
bool IsOwnFolder(const std::string& folder) {
  struct stat st {};
  return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

// Makes this user's own folder (and its missing parents), private.
bool MakeOwnFolder(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return IsOwnFolder(folder);
}

// Where a copy of `target` may lie, in the order tried: beside the file, then in this user's
// own folders under a name that tells the machine, the file's path and the file itself, so
// that a copy is never put back over another file.
std::vector<std::string> CopyPlaces(const std::string& target, const struct stat& st) {
  std::vector<std::string> places{target + ".new~"};
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  char* real = ::realpath(target.c_str(), nullptr);
  const std::string where = real ? real : target;
  std::free(real);
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx",
                static_cast<unsigned long long>(Fnv1a(std::string(host) + ":" + where)));
  const std::size_t slash = target.find_last_of('/');
  const std::string name = (slash == std::string::npos ? target : target.substr(slash + 1)) + "-" +
                           hash + "-" + std::to_string(st.st_ino) + ".new~";
  for (const std::string& folder : OwnCopyFolders()) places.push_back(folder + "/" + name);
  return places;
}

// The new content of `target` written whole and synced to the first place that takes it;
// the copy's path, or "" when no place does.
std::string WriteCopy(const std::string& target, const struct stat& st,
                      const std::vector<std::string_view>& pieces) {
  const std::vector<std::string> places = CopyPlaces(target, st);
  for (std::size_t i = 0; i < places.size(); ++i) {
    const std::string& copy = places[i];
    if (i > 0 && !MakeOwnFolder(FolderOf(copy))) continue;
    const std::string part = copy + ".part";
    const int fd = CreateTemporary(part, 0600);
    if (fd < 0) continue;
    // Beside the file, whoever starts next must be able to read it back: as readable as the
    // file itself.
    if (i == 0) {
      [[maybe_unused]] const int grouped = ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
      ::fchmod(fd, st.st_mode & 0666);
    }
    int err = WriteAndSync(fd, pieces);
    if (err == 0 && ::rename(part.c_str(), copy.c_str()) != 0) err = errno;
    if (err != 0) {
      ::unlink(part.c_str());
      ::close(fd);
      // A file-size limit holds for every place, and for the file itself.
      if (err == EFBIG) return "";
      continue;
    }
    SyncFolderOf(copy);  // the copy is there before the file is touched
    ::close(fd);
    return copy;
  }
  return "";
}

// The copies of `target` that cut-off saves left, newest first.
std::vector<std::string> CopiesLeft(const std::string& target, const struct stat& st) {
  std::vector<std::pair<std::string, struct timespec>> found;
  const std::vector<std::string> places = CopyPlaces(target, st);
  for (std::size_t i = 0; i < places.size(); ++i) {
    struct stat copy {};
    if (::lstat(places[i].c_str(), &copy) != 0 || !S_ISREG(copy.st_mode)) continue;
    if (i > 0 && !IsOwnFolder(FolderOf(places[i]))) continue;
    found.emplace_back(places[i], copy.st_mtim);
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return std::tie(a.second.tv_sec, a.second.tv_nsec) >
           std::tie(b.second.tv_sec, b.second.tv_nsec);
  });
  std::vector<std::string> paths;
  for (const auto& f : found) paths.push_back(f.first);
  return paths;
}

// Writes the pieces over the file itself, after a copy of them (see above).
void WriteInPlace(const std::string& path, const std::string& target,
                  const std::vector<std::string_view>& pieces) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) Fail("Не удалось записать файл", path, errno);
  auto fail = [&](int err) {
    ::close(fd);
    Fail("Не удалось записать файл", path, err);
  };
  // Another program's save in place of the same file is waited for.
  if (!LockWithin(fd, kWaitForWriterMs)) fail(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) fail(errno);
  // From here on, a save cut off anywhere leaves the old file whole or the copy to finish it.
  const std::string copy = WriteCopy(target, st, pieces);
  bool touched = false;
  if (const int err = Overwrite(fd, st.st_size, pieces, touched); err != 0) {
    // Refused before the file changed: the old file stays, with nothing to put back. Once
    // the file has changed, the copy stays for the next start.
    if (!touched && !copy.empty()) ::unlink(copy.c_str());
    fail(err);
  }
  if (!copy.empty()) ::unlink(copy.c_str());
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

bool RestoreInterruptedSave(const std::string& path) {
  const std::string target = FollowLinks(path);
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Copies begun but never finished: the file was not touched after them.
  const std::vector<std::string> places = CopyPlaces(target, st);
  for (std::size_t i = 0; i < places.size(); ++i)
    if (i == 0 || IsOwnFolder(FolderOf(places[i]))) RemoveUnlessWritten(places[i] + ".part", 0);
  if (CopiesLeft(target, st).empty()) return false;
  const auto fail = [&](const std::string& copy, int err) {
    throw EInOutError("Программа была прервана во время записи файла " + path +
                      ", и восстановить его из копии " + copy +
                      " не удалось: " + SystemErrorText(err));
  };
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) fail(CopiesLeft(target, st).front(), errno);
  // A save that is writing the file right now finishes it itself.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  const std::vector<std::string> copies = CopiesLeft(target, st);
  if (copies.empty()) {  // finished while we looked
    ::close(fd);
    return false;
  }
  // Several copies mean several saves cut off, each after the other: the last one counts.
  std::string content;
  try {
    content = ReadWholeFile(copies.front());
  } catch (const EInOutError&) {
    const int err =
        ::faccessat(AT_FDCWD, copies.front().c_str(), R_OK, AT_EACCESS) != 0 ? errno : EIO;
    ::close(fd);
    fail(copies.front(), err);
  }
  bool touched = false;
  if (const int err = Overwrite(fd, st.st_size, {content}, touched); err != 0) {
    ::close(fd);
    fail(copies.front(), err);
  }
  for (const std::string& copy : copies) ::unlink(copy.c_str());
  ::close(fd);
  return true;
}

bool InterruptedSaveLeft(const std::string& path) {
  const std::string target = FollowLinks(path);
  struct stat st {};
  return ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !CopiesLeft(target, st).empty();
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
