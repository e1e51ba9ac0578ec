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
#include <cstring>
#include <optional>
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
// A file written in place carries its own copy of the new content while it is written:
//   [old content][room][new content][trailer]
// The trailer (a mark, the lengths, a checksum of the copy and one of itself) is written
// first, so that the file never grows without it; then the copy, synced; only then the new
// content over the front, and the file cut to its length, synced. A save cut off anywhere
// leaves the old content whole in front of a copy that is not, or a whole copy of the new
// content: whoever opens the file next, of whichever user and program, finds the trailer and
// reads the one or the other, and where it may write finishes the save or takes it back.
// The copy lies at least as far in as the new content reaches, so that writing the front
// never touches it. No other place is involved: what is put back is this file's own.

constexpr char kMark[16] = {'\0', 'V', 'i', 'd', 'o', 'l', 'i',  'k',
                            '-',  's', 'a', 'v', 'e', '~', '\r', '\n'};
constexpr off_t kTrailerSize = 64;

// A checksum of a content handed in pieces of any size (64 bits). Four words a step, each in a
// lane of its own, so that a large store is summed at the speed of reading memory.
class TChecksum {
public:
  void Add(std::string_view bytes) {
    length_ += bytes.size();
    if (carried_ > 0) {
      const std::size_t take = std::min(kStep - carried_, bytes.size());
      std::memcpy(carry_ + carried_, bytes.data(), take);
      carried_ += take;
      bytes.remove_prefix(take);
      if (carried_ < kStep) return;
      Step(carry_);
      carried_ = 0;
    }
    for (; bytes.size() >= kStep; bytes.remove_prefix(kStep)) Step(bytes.data());
    std::memcpy(carry_, bytes.data(), bytes.size());
    carried_ = bytes.size();
  }
  uint64_t Value() const {
    TChecksum last = *this;
    char tail[kStep] = {};
    std::memcpy(tail, carry_, carried_);
    last.Step(tail);
    uint64_t h = length_;
    for (const uint64_t lane : last.lanes_) h = Mixed(h ^ lane);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
  }

private:
  static constexpr std::size_t kStep = 32;
  static uint64_t Mixed(uint64_t h) {
    h *= 0x9e3779b97f4a7c15ull;
    return h ^ (h >> 29);
  }
  void Step(const char* at) {
    for (int i = 0; i < 4; ++i) {
      uint64_t word = 0;
      std::memcpy(&word, at + 8 * i, 8);
      lanes_[i] = Mixed(lanes_[i] ^ word);
    }
  }
  uint64_t lanes_[4] = {0x6a09e667f3bcc908ull, 0xbb67ae8584caa73bull, 0x3c6ef372fe94f82bull,
                        0xa54ff53a5f1d36f1ull};
  uint64_t length_ = 0;
  char carry_[kStep] = {};
  std::size_t carried_ = 0;
};

uint64_t ChecksumOf(std::string_view bytes) {
  TChecksum sum;
  sum.Add(bytes);
  return sum.Value();
}

void PutNumber(char* at, uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<char>(value >> (8 * i));
}

uint64_t NumberAt(const char* at) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(at[i]);
  return value;
}

// A save in place that has not reached its end, as its trailer tells it.
struct TCutSave {
  off_t OldLength = 0;
  off_t CopyAt = 0;
  off_t NewLength = 0;
  uint64_t CopySum = 0;
};

std::string TrailerOf(const TCutSave& save) {
  std::string trailer(kTrailerSize, '\0');
  std::memcpy(trailer.data(), kMark, sizeof kMark);
  PutNumber(trailer.data() + 16, static_cast<uint64_t>(save.OldLength));
  PutNumber(trailer.data() + 24, static_cast<uint64_t>(save.CopyAt));
  PutNumber(trailer.data() + 32, static_cast<uint64_t>(save.NewLength));
  PutNumber(trailer.data() + 40, save.CopySum);
  PutNumber(trailer.data() + 56, ChecksumOf(std::string_view(trailer).substr(0, 56)));
  return trailer;
}

// Reads `length` bytes from `at` on, handing them on in pieces: 0, or the reason.
int ReadRange(int fd, off_t at, off_t length, const std::function<void(std::string_view)>& take) {
  std::vector<char> buf(static_cast<std::size_t>(std::min<off_t>(length, 65536)));
  while (length > 0) {
    const ssize_t n = ::pread(fd, buf.data(), std::min<off_t>(length, buf.size()), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;  // shorter than it was a moment ago
    take(std::string_view(buf.data(), static_cast<std::size_t>(n)));
    at += n;
    length -= n;
  }
  return 0;
}

// The save that the file of `size` bytes tells of at its end, if any: only a whole trailer
// that agrees with itself and with the file's size counts.
std::optional<TCutSave> CutSaveIn(int fd, off_t size) {
  if (size < kTrailerSize) return std::nullopt;
  char trailer[kTrailerSize];
  if (::pread(fd, trailer, kTrailerSize, size - kTrailerSize) != kTrailerSize) return std::nullopt;
  if (std::memcmp(trailer, kMark, sizeof kMark) != 0 ||
      NumberAt(trailer + 56) != ChecksumOf(std::string_view(trailer, 56)))
    return std::nullopt;
  TCutSave save;
  const uint64_t oldLength = NumberAt(trailer + 16), copyAt = NumberAt(trailer + 24),
                 newLength = NumberAt(trailer + 32);
  const uint64_t body = static_cast<uint64_t>(size - kTrailerSize);
  if (copyAt > body || newLength != body - copyAt || oldLength > copyAt || newLength > copyAt)
    return std::nullopt;
  save.OldLength = static_cast<off_t>(oldLength);
  save.CopyAt = static_cast<off_t>(copyAt);
  save.NewLength = static_cast<off_t>(newLength);
  save.CopySum = NumberAt(trailer + 40);
  return save;
}

// Whether the copy reached the file whole: the save was cut off after it, the new content
// counts. Otherwise the front still holds the old content.
bool CopyIsWhole(int fd, const TCutSave& save) {
  TChecksum sum;
  return ReadRange(fd, save.CopyAt, save.NewLength, [&](std::string_view b) { sum.Add(b); }) == 0 &&
         sum.Value() == save.CopySum;
}

enum class TFinished { Nothing, TakenBack, PutBack };

// With the file open for reading and writing and locked: ends a save cut off in it. A whole
// copy is written over the front; a copy that is not is cut away, leaving the old content.
// 0, or the reason (the file then still reads as before).
int FinishCutSave(int fd, TFinished& done) {
  done = TFinished::Nothing;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  const std::optional<TCutSave> save = CutSaveIn(fd, st.st_size);
  if (!save) return 0;
  if (!CopyIsWhole(fd, *save)) {
    if (::ftruncate(fd, save->OldLength) != 0 || ::fsync(fd) != 0) return errno;
    done = TFinished::TakenBack;
    return 0;
  }
  off_t at = 0;
  int writeErr = 0;
  int err = ReadRange(fd, save->CopyAt, save->NewLength, [&](std::string_view b) {
    std::size_t written = 0;
    while (writeErr == 0 && written < b.size()) {
      const ssize_t n = ::pwrite(fd, b.data() + written, b.size() - written, at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        writeErr = errno;
        break;
      }
      written += static_cast<std::size_t>(n);
      at += n;
    }
  });
  if (err == 0) err = writeErr;
  if (err != 0) return err;
  // Synced before the copy goes: a power cut in between finds the copy still there.
  if (::fdatasync(fd) != 0 || ::ftruncate(fd, save->NewLength) != 0 || ::fsync(fd) != 0)
    return errno;
  done = TFinished::PutBack;
  return 0;
}

// Writes the pieces from `at` on, calling the hook after each: 0, or the reason.
int WriteAt(int fd, off_t at, const std::vector<std::string_view>& pieces) {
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
  return 0;
}

// Writes the pieces over the file itself, with the copy behind the old content (see above).
// Where the file cannot take the copy (a full disk, a file-size limit) nothing is written and
// the save fails: a save in place is never made without it.
void WriteInPlace(const std::string& path, const std::string& target,
                  const std::vector<std::string_view>& pieces) {
  // Read too: a save cut off in the file is looked at first.
  const int fd = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) Fail("Не удалось записать файл", path, errno);
  auto fail = [&](int err) {
    ::close(fd);
    Fail("Не удалось записать файл", path, err);
  };
  // Another program's save in place of the same file, or a reader, is waited for.
  if (!LockWithin(fd, kWaitForWriterMs)) fail(errno);
  // An earlier save cut off in the file is ended first, so that the old content is one.
  TFinished earlier = TFinished::Nothing;
  if (const int err = FinishCutSave(fd, earlier); err != 0) fail(err);
  struct stat st {};
  if (::fstat(fd, &st) != 0) fail(errno);

  TCutSave save;
  TChecksum sum;
  for (std::string_view bytes : pieces) {
    sum.Add(bytes);
    save.NewLength += static_cast<off_t>(bytes.size());
  }
  save.OldLength = st.st_size;
  save.CopyAt = std::max(save.OldLength, save.NewLength);
  save.CopySum = sum.Value();
  const std::string trailer = TrailerOf(save);
  // Until the front is written, going back is cutting the file to its old length.
  auto takeBack = [&](int err) {
    [[maybe_unused]] const int cut = ::ftruncate(fd, save.OldLength);
    ::fsync(fd);
    fail(err);
  };
  // The trailer first, in one write that also grows the file, synced, so that the file is
  // never longer than its content without it.
  const ssize_t n = ::pwrite(fd, trailer.data(), trailer.size(), save.CopyAt + save.NewLength);
  if (n != kTrailerSize) takeBack(n < 0 ? errno : ENOSPC);
  if (::fdatasync(fd) != 0) takeBack(errno);
  // A full disk or a file-size limit is met here, before the old content is touched.
  if (const int err = WriteAt(fd, save.CopyAt, pieces); err != 0) takeBack(err);
  if (::fdatasync(fd) != 0) takeBack(errno);
  // From here on the file reads as the new content, whatever happens. Once that content is on
  // the disk, cutting the copy away need not wait for it: a power cut before it reaches the
  // disk leaves the copy, which ends as the same content.
  if (const int err = WriteAt(fd, 0, pieces); err != 0) fail(err);
  if (::fdatasync(fd) != 0 || ::ftruncate(fd, save.NewLength) != 0) fail(errno);
  if (::close(fd) != 0) Fail("Не удалось записать файл", path, errno);
}

// Waits up to `milliseconds` for a shared lock (a save in place holds its file exclusively).
bool LockSharedWithin(int fd, int milliseconds) {
  for (int waited = 0;; waited += 10) {
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (waited >= milliseconds) return false;
    ::usleep(10000);
  }
}

// Ends a save cut off in the file open as `fd` (shared-locked), where this user may write
// the file: true when the file was then looked at for writing. The shared lock is given up
// meanwhile and taken again.
bool TryToFinish(const std::string& path, int fd) {
  const int wfd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (wfd < 0) return false;
  struct stat held {
  }, writable{};
  if (::fstat(fd, &held) != 0 || ::fstat(wfd, &writable) != 0 || held.st_dev != writable.st_dev ||
      held.st_ino != writable.st_ino) {
    ::close(wfd);
    return false;
  }
  ::flock(fd, LOCK_UN);
  bool looked = false;
  if (LockWithin(wfd, kWaitForWriterMs)) {
    TFinished done = TFinished::Nothing;
    looked = FinishCutSave(wfd, done) == 0;
  }
  ::close(wfd);
  LockSharedWithin(fd, kWaitForWriterMs);
  return looked;
}

}  // namespace

void ReadFileInPieces(const std::string& path, const std::function<void(std::string_view)>& take) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("Не удалось открыть файл", path, errno);
  auto fail = [&](int err) {
    ::close(fd);
    Fail("Не удалось прочитать файл", path, err);
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) fail(errno);
  off_t from = 0, length = -1;  // -1: up to the end, as long as it lasts
  if (S_ISREG(st.st_mode)) {
    // A save in place of this file that is under way is waited for; one that was cut off is
    // ended by a reader that may write the file, else read as it would end.
    LockSharedWithin(fd, kWaitForWriterMs);
    for (int pass = 0;; ++pass) {
      if (::fstat(fd, &st) != 0) fail(errno);
      const std::optional<TCutSave> save = CutSaveIn(fd, st.st_size);
      if (!save) break;
      if (pass == 0 && TryToFinish(path, fd)) continue;
      if (CopyIsWhole(fd, *save)) {
        from = save->CopyAt;
        length = save->NewLength;
      } else {
        length = save->OldLength;
      }
      break;
    }
  }
  if (length >= 0) {
    try {
      if (const int err = ReadRange(fd, from, length, take); err != 0) fail(err);
    } catch (...) {
      ::close(fd);
      throw;
    }
    ::close(fd);
    return;
  }
  std::vector<char> buf(65536);
  for (;;) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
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
  // A user who may not write the file reads it as the save would have left it.
  const int fd = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  // A save that is writing the file right now ends it itself.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  TFinished done = TFinished::Nothing;
  if (const int err = FinishCutSave(fd, done); err != 0) {
    ::close(fd);
    throw EInOutError("Программа была прервана во время записи файла " + path +
                      ", и закончить эту запись не удалось: " + SystemErrorText(err));
  }
  ::close(fd);
  return done == TFinished::PutBack;
}

bool InterruptedSaveLeft(const std::string& path) {
  const int fd = ::open(FollowLinks(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool left = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && CutSaveIn(fd, st.st_size);
  ::close(fd);
  return left;
}

int SaveObstacle(const std::string& path, std::int64_t bytes) {
  const std::string target = FollowLinks(path);
  const std::string folder = FolderOf(target);
  struct stat st {};
  // The largest the file written grows to, and the room it takes beyond what it holds now.
  long double largest = static_cast<long double>(bytes), room = largest;
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    // The file itself may be written: the save goes through, in place if need be.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    // In place, the file carries the copy of the new content behind the old one meanwhile.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
      largest = std::max<long double>(st.st_size, largest) + largest + kTrailerSize;
      room = largest - st.st_size;
    }
  } else {
    if (errno != ENOENT) return errno;
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return errno;
  }
  struct statvfs vfs {};
  if (::statvfs(folder.c_str(), &vfs) == 0 &&
      static_cast<long double>(vfs.f_bavail) * vfs.f_frsize < room)
    return ENOSPC;
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<long double>(limit.rlim_cur) < largest)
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
