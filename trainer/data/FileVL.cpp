#include "trainer/data/FileVL.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/Bytes.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/InstanceLock.h"
#include "platform/core/Messages.h"

#include <sys/mman.h>
#include <sys/stat.h>

// ---------------------------------------------------------------------------------------
// Records

namespace {

// Field offsets inside the records.
constexpr int kUserName = 0, kUserPassword = 31, kUserAge = 52, kUserExerciseCount = 56,
              kUserEducation = 60, kUserProfession = 91, kUserSmoking = 122, kUserAlcohol = 153,
              kUserSport = 184, kUserTrainedBefore = 215, kUserBrainDisease = 246;
constexpr int kHeaderAnswerCount = 0, kHeaderPicturesPerSet = 4, kHeaderStarted = 16;
constexpr int kAnswerDouble = 0, kAnswerStimulus = 31, kAnswerTime = 64, kAnswerShowTime = 68,
              kAnswerItemNo = 72, kAnswerText = 76, kAnswerCorrect = 107;

constexpr int kNameCapacity = TUserRecord::NameCapacity;
constexpr int kQuestionnaire = TUserRecord::QuestionnaireCapacity;
constexpr int32_t kMaxBlocksToSkip = kMaxExerciseBlocks;

const char* const kDamaged = kStoreDamagedText;

}  // namespace

void EncodeUser(const TUserRecord& r, uint8_t* out) {
  std::memset(out, 0, TUserRecord::Size);
  PutShortString(out + kUserName, TUserRecord::NameCapacity, r.Name);
  PutShortString(out + kUserPassword, TUserRecord::PasswordCapacity, r.Password);
  PutInt32LE(out + kUserAge, r.Age);
  PutInt32LE(out + kUserExerciseCount, r.ExerciseCount);
  PutShortString(out + kUserEducation, kQuestionnaire, r.Education);
  PutShortString(out + kUserProfession, kQuestionnaire, r.Profession);
  PutShortString(out + kUserSmoking, kQuestionnaire, r.Smoking);
  PutShortString(out + kUserAlcohol, kQuestionnaire, r.Alcohol);
  PutShortString(out + kUserSport, kQuestionnaire, r.Sport);
  PutShortString(out + kUserTrainedBefore, kQuestionnaire, r.TrainedBefore);
  PutShortString(out + kUserBrainDisease, kQuestionnaire, r.BrainDisease);
}

TUserRecord DecodeUser(const uint8_t* in) {
  TUserRecord r;
  r.Name = GetShortString(in + kUserName, TUserRecord::NameCapacity);
  r.Password = GetShortString(in + kUserPassword, TUserRecord::PasswordCapacity);
  r.Age = GetInt32LE(in + kUserAge);
  r.ExerciseCount = GetInt32LE(in + kUserExerciseCount);
  r.Education = GetShortString(in + kUserEducation, kQuestionnaire);
  r.Profession = GetShortString(in + kUserProfession, kQuestionnaire);
  r.Smoking = GetShortString(in + kUserSmoking, kQuestionnaire);
  r.Alcohol = GetShortString(in + kUserAlcohol, kQuestionnaire);
  r.Sport = GetShortString(in + kUserSport, kQuestionnaire);
  r.TrainedBefore = GetShortString(in + kUserTrainedBefore, kQuestionnaire);
  r.BrainDisease = GetShortString(in + kUserBrainDisease, kQuestionnaire);
  return r;
}

void EncodeHeader(const TExerciseHeader& h, uint8_t* out) {
  std::memset(out, 0, TExerciseHeader::Size);
  PutInt32LE(out + kHeaderAnswerCount, h.AnswerCount);
  PutInt32LE(out + kHeaderPicturesPerSet, h.PicturesPerSet);
  PutShortString(out + kHeaderStarted, TExerciseHeader::StartedCapacity, h.Started);
}

TExerciseHeader DecodeHeader(const uint8_t* in) {
  TExerciseHeader h;
  h.AnswerCount = GetInt32LE(in + kHeaderAnswerCount);
  h.PicturesPerSet = GetInt32LE(in + kHeaderPicturesPerSet);
  h.Started = GetShortString(in + kHeaderStarted, TExerciseHeader::StartedCapacity);
  return h;
}

void EncodeAnswer(const TAnswerRecord& a, uint8_t* out) {
  std::memset(out, 0, TAnswerRecord::Size);
  PutShortString(out + kAnswerDouble, TAnswerRecord::PictureCapacity, a.DoublePicture);
  PutShortString(out + kAnswerStimulus, TAnswerRecord::PictureCapacity, a.StimulusPicture);
  PutInt32LE(out + kAnswerTime, a.AnswerTime);
  PutInt32LE(out + kAnswerShowTime, a.ShowTime);
  PutInt32LE(out + kAnswerItemNo, a.ItemNo);
  PutShortString(out + kAnswerText, TAnswerRecord::AnswerTextCapacity, a.AnswerText);
  PutFlag(out + kAnswerCorrect, a.Correct);
}

TAnswerRecord DecodeAnswer(const uint8_t* in) {
  TAnswerRecord a;
  a.DoublePicture = GetShortString(in + kAnswerDouble, TAnswerRecord::PictureCapacity);
  a.StimulusPicture = GetShortString(in + kAnswerStimulus, TAnswerRecord::PictureCapacity);
  a.AnswerTime = GetInt32LE(in + kAnswerTime);
  a.ShowTime = GetInt32LE(in + kAnswerShowTime);
  a.ItemNo = GetInt32LE(in + kAnswerItemNo);
  a.AnswerText = GetShortString(in + kAnswerText, TAnswerRecord::AnswerTextCapacity);
  a.Correct = GetFlag(in + kAnswerCorrect);
  return a;
}

// ---------------------------------------------------------------------------------------
// The bytes of the store

namespace {

// A byte sequence kept as a list of chunks, so that inserting a record near the start of a
// large store moves one chunk rather than everything behind it. Offsets are found by a
// binary search over the chunk starts; scans mostly stay in one chunk, hence the hint.
class TChunkedBytes {
public:
  // Chunk sizes stay below the C library's threshold for mapping fresh pages, so that
  // growing or splitting a chunk reuses heap memory rather than faulting in new pages. A
  // chunk's buffer never reaches 128 KiB (it grows to less than twice kMaxChunk), the
  // smallest threshold the library uses unless a program sets a smaller one; the training
  // program sets 1 MiB (Vidolik.cpp), and the store's figures are the same either way.
  static constexpr std::size_t kChunk = 32 * 1024;     // size of freshly loaded chunks
  static constexpr std::size_t kMaxChunk = 64 * 1024;  // split rather than grown past this

  int64_t Size() const { return size_; }

  void Clear() {
    chunks_.clear();
    spare_.clear();
    starts_.clear();
    size_ = 0;
    hint_ = 0;
  }

  // Makes room for `n` more bytes appended in one go (a load): the chunks are allocated
  // and their pages brought in at once, far cheaper than a page fault per page.
  void ReserveForAppend(int64_t n) {
    if (n <= 0) return;
    const auto count = static_cast<std::size_t>(n) / kChunk + 1;
    chunks_.reserve(chunks_.size() + count);
    starts_.reserve(starts_.size() + count);
    spare_.resize(count);
    std::vector<uint8_t*> starts;
    starts.reserve(count);
    for (TChunk& c : spare_) {
      c.reserve(kChunk);
      starts.push_back(c.data());
    }
    // Chunks allocated one after another mostly lie side by side: one call per run of them.
    std::sort(starts.begin(), starts.end());
    for (std::size_t i = 0; i < starts.size();) {
      std::size_t j = i + 1;
      while (j < starts.size() &&
             starts[j] - starts[j - 1] <= static_cast<std::ptrdiff_t>(2 * kChunk))
        ++j;
      if (!PopulatePages(starts[i], static_cast<std::size_t>(starts[j - 1] - starts[i]) + kChunk))
        for (std::size_t k = i; k < j; ++k) PopulatePages(starts[k], kChunk);
      i = j;
    }
  }

  void DropSpare() { spare_.clear(); }

  // Adds bytes at the end, filling the last chunk up to kChunk first.
  void Append(std::string_view bytes) {
    while (!bytes.empty()) {
      if (chunks_.empty() || chunks_.back().size() >= kChunk) {
        starts_.push_back(size_);
        if (!spare_.empty()) {
          chunks_.push_back(std::move(spare_.back()));
          spare_.pop_back();
        } else {
          chunks_.emplace_back();
          chunks_.back().reserve(kChunk);
        }
      }
      TChunk& c = chunks_.back();
      const std::size_t k = std::min(bytes.size(), kChunk - std::min(kChunk, c.size()));
      c.insert(c.end(), bytes.data(), bytes.data() + k);
      size_ += static_cast<int64_t>(k);
      bytes.remove_prefix(k);
    }
  }

  // The bytes in order, as views into the chunks (valid until the next change).
  std::vector<std::string_view> Pieces() const {
    std::vector<std::string_view> pieces;
    pieces.reserve(chunks_.size());
    for (const TChunk& c : chunks_)
      pieces.emplace_back(reinterpret_cast<const char*>(c.data()), c.size());
    return pieces;
  }

  std::string ToString() const {
    std::string out;
    out.resize(static_cast<std::size_t>(size_));
    char* p = out.data();
    for (const TChunk& c : chunks_) {
      std::memcpy(p, c.data(), c.size());
      p += c.size();
    }
    return out;
  }

  // Copies n bytes at pos; [pos, pos + n) lies inside the bytes.
  void Read(int64_t pos, uint8_t* out, std::size_t n) const {
    while (n > 0) {
      const std::size_t i = ChunkAt(pos);
      const std::size_t off = static_cast<std::size_t>(pos - starts_[i]);
      const std::size_t k = std::min(n, chunks_[i].size() - off);
      std::memcpy(out, chunks_[i].data() + off, k);
      out += k;
      pos += static_cast<int64_t>(k);
      n -= k;
    }
  }

  // Overwrites n bytes at pos; [pos, pos + n) lies inside the bytes.
  void Overwrite(int64_t pos, const uint8_t* in, std::size_t n) {
    while (n > 0) {
      const std::size_t i = ChunkAt(pos);
      const std::size_t off = static_cast<std::size_t>(pos - starts_[i]);
      const std::size_t k = std::min(n, chunks_[i].size() - off);
      std::memcpy(chunks_[i].data() + off, in, k);
      in += k;
      pos += static_cast<int64_t>(k);
      n -= k;
    }
  }

  // Inserts n bytes at pos, 0 <= pos <= Size(); the bytes from pos on move up by n.
  void Insert(int64_t pos, const uint8_t* in, std::size_t n) {
    if (n == 0) return;
    if (chunks_.empty()) {
      Append(std::string_view(reinterpret_cast<const char*>(in), n));
      return;
    }
    // At the very end the bytes join the last chunk.
    std::size_t i = pos == size_ ? chunks_.size() - 1 : ChunkAt(pos);
    std::size_t off = static_cast<std::size_t>(pos - starts_[i]);
    if (chunks_[i].size() + n > kMaxChunk && chunks_[i].size() >= 2) {
      TChunk& c = chunks_[i];
      const std::size_t half = c.size() / 2;
      TChunk back;
      back.reserve(kMaxChunk - half);
      back.assign(c.begin() + static_cast<std::ptrdiff_t>(half), c.end());
      c.resize(half);
      chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(back));
      starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                     starts_[i] + static_cast<int64_t>(half));
      if (off > half) {
        ++i;
        off -= half;
      }
    }
    TChunk& c = chunks_[i];
    c.insert(c.begin() + static_cast<std::ptrdiff_t>(off), in, in + n);
    size_ += static_cast<int64_t>(n);
    Reindex(i + 1);
  }

  // Removes the n bytes at pos; [pos, pos + n) lies inside the bytes.
  void Erase(int64_t pos, int64_t n) {
    if (n <= 0) return;
    const int64_t end = pos + n;
    const std::size_t first = ChunkAt(pos);
    const std::size_t last = ChunkAt(end - 1);
    const auto headKeep = static_cast<std::size_t>(pos - starts_[first]);
    const auto tailFrom = static_cast<std::size_t>(end - starts_[last]);
    if (first == last) {
      TChunk& c = chunks_[first];
      c.erase(c.begin() + static_cast<std::ptrdiff_t>(headKeep),
              c.begin() + static_cast<std::ptrdiff_t>(tailFrom));
    } else {
      chunks_[first].resize(headKeep);
      TChunk& t = chunks_[last];
      t.erase(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(tailFrom));
      chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                    chunks_.begin() + static_cast<std::ptrdiff_t>(last));
      starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                    starts_.begin() + static_cast<std::ptrdiff_t>(last));
      // Join the two remnants when they are small, so deletions do not leave splinters.
      if (chunks_[first].size() + chunks_[first + 1].size() <= kChunk) {
        chunks_[first].insert(chunks_[first].end(), chunks_[first + 1].begin(),
                              chunks_[first + 1].end());
        chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(first) + 1);
        starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(first) + 1);
      }
    }
    // No chunk stays empty: ChunkAt relies on every chunk holding a byte.
    for (std::size_t k = std::min(first + 1, chunks_.size()); k-- > first;) {
      if (chunks_[k].empty()) {
        chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(k));
        starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(k));
      }
    }
    size_ -= n;
    hint_ = 0;
    Reindex(first == 0 ? 0 : first - 1);
  }

private:
  using TChunk = std::vector<uint8_t>;

  // The chunk holding the byte at pos, 0 <= pos < Size().
  std::size_t ChunkAt(int64_t pos) const {
    for (std::size_t i = hint_; i < std::min(hint_ + 2, chunks_.size()); ++i) {
      if (pos >= starts_[i] && pos < starts_[i] + static_cast<int64_t>(chunks_[i].size())) {
        hint_ = i;
        return i;
      }
    }
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
    hint_ = static_cast<std::size_t>(it - starts_.begin()) - 1;
    return hint_;
  }

  void Reindex(std::size_t from) {
    int64_t at = from == 0 ? 0 : starts_[from - 1] + static_cast<int64_t>(chunks_[from - 1].size());
    for (std::size_t i = from; i < chunks_.size(); ++i) {
      starts_[i] = at;
      at += static_cast<int64_t>(chunks_[i].size());
    }
  }

  // Asks the kernel to fault in the pages of [p, p + n) now; a kernel without it faults
  // them in as they are written, as before.
  static bool PopulatePages(void* p, std::size_t n) {
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<uintptr_t>(4096);
    const auto from = reinterpret_cast<uintptr_t>(p) & ~(page - 1);
    const auto to = (reinterpret_cast<uintptr_t>(p) + n + page - 1) & ~(page - 1);
    return ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0;
#else
    (void)p;
    (void)n;
    return true;
#endif
  }

  std::vector<TChunk> chunks_;
  std::vector<TChunk> spare_;  // room made by ReserveForAppend, not yet used
  std::vector<int64_t> starts_;
  int64_t size_ = 0;
  mutable std::size_t hint_ = 0;
};

int32_t Raised(int32_t count) {
  return count == std::numeric_limits<int32_t>::max() ? count : count + 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The store
//
// Every read and write checks that the whole record lies inside the bytes. The rules for a
// damaged store: a record or header cut off by the end is not there (a scan or skip that
// meets one stops at the end, a read of one raises); negative counts skip nothing; a skip
// never passes the end.

struct TUserFile::TImpl {
  TChunkedBytes data;
  int64_t pos = 0;
  // The damage message is shown once per loaded content: a damaged store met by a scan would
  // otherwise raise one window for every misread record.
  bool damageReported = false;

  bool Fits(int64_t at, int64_t n) const { return at >= 0 && at <= data.Size() - n; }

  int32_t Int32At(int64_t at) const {
    uint8_t b[4];
    data.Read(at, b, 4);
    return GetInt32LE(b);
  }

  void ReportDamage() {
    if (damageReported) return;
    damageReported = true;
    ShowMessage(kDamaged);
  }

  // Whether the store holds whole users and blocks exactly to its end (see CheckStore).
  bool Whole() const {
    const int64_t size = data.Size();
    int64_t at = 0;
    while (at < size) {
      if (!Fits(at, TUserRecord::Size)) return false;
      const int32_t blocks = Int32At(at + kUserExerciseCount);
      if (blocks < 0 || blocks > kMaxBlocksToSkip) return false;
      at += TUserRecord::Size;
      for (int32_t k = 0; k < blocks; ++k) {
        if (!Fits(at, TExerciseHeader::Size)) return false;
        const int32_t answers = Int32At(at + kHeaderAnswerCount);
        if (answers < 0 || Int32At(at + kHeaderPicturesPerSet) < 1) return false;
        at += TExerciseHeader::Size;
        if (answers > (size - at) / TAnswerRecord::Size) return false;
        at += int64_t{answers} * TAnswerRecord::Size;
      }
    }
    return true;
  }

  // Moves `at` over `count` exercise blocks as the scans do (a count above 1000 is not
  // skipped at all). False when the blocks run into the end of the bytes: whatever came
  // behind them there would be taken for part of them.
  bool StepOverBlocks(int64_t& at, int32_t count) const {
    if (count > kMaxBlocksToSkip) return true;
    for (int32_t i = 0; i < count; ++i) {
      if (!Fits(at, TExerciseHeader::Size)) {
        at = std::min(at, data.Size());
        return false;
      }
      const int32_t answers = Int32At(at + kHeaderAnswerCount);
      at += TExerciseHeader::Size;
      if (answers <= 0) continue;
      if (answers > (data.Size() - at) / TAnswerRecord::Size) {
        at = data.Size();
        return false;
      }
      at += int64_t{answers} * TAnswerRecord::Size;
    }
    return true;
  }

  // From the cursor, over `count` exercise blocks.
  void SkipExerciseBlocks(int32_t count) {
    if (count > kMaxBlocksToSkip) {
      ReportDamage();
      return;
    }
    StepOverBlocks(pos, count);
  }

  // Where a new user goes: the end, unless the scans' walk runs into the end inside what a
  // record claims (a damaged store), which would swallow a record appended there. Then it
  // goes right in front of that record: the scans find it, and read everything behind it
  // as before.
  int64_t NewUserPlace() const {
    int64_t at = 0;
    while (at < data.Size()) {
      if (!Fits(at, TUserRecord::Size)) return at;
      int64_t next = at + TUserRecord::Size;
      if (!StepOverBlocks(next, Int32At(at + kUserExerciseCount))) return at;
      at = next;
    }
    return data.Size();
  }

  // Scans the users from the cursor. With a name it stops on the first record of that name
  // (cursor on it, true); otherwise it runs to the end (false), adding every name to `names`
  // when given.
  bool ScanUsers(const std::string* name, std::vector<std::string>* names) {
    uint8_t rec[TUserRecord::Size];
    while (pos < data.Size()) {
      if (!Fits(pos, TUserRecord::Size)) {
        pos = data.Size();
        break;
      }
      data.Read(pos, rec, TUserRecord::Size);
      const std::string recName = GetShortString(rec + kUserName, kNameCapacity);
      if (name && recName == *name) return true;
      if (names) names->push_back(recName);
      pos += TUserRecord::Size;
      SkipExerciseBlocks(GetInt32LE(rec + kUserExerciseCount));
    }
    return false;
  }

  bool FindUser(const std::string& name) {
    pos = 0;
    return ScanUsers(&name, nullptr);
  }

  void ReadUser(const std::string& name, TUserRecord& user) {
    if (!FindUser(name)) throw EError("Пользователь " + name + " в файле не найден!");
    uint8_t rec[TUserRecord::Size];
    data.Read(pos, rec, TUserRecord::Size);
    user = DecodeUser(rec);
    pos += TUserRecord::Size;
  }

  void WriteUser(const TUserRecord& user, const std::string& lookupName) {
    // The record's own name is looked up as it would be stored.
    const std::string key = lookupName.empty() ? StoredText(user.Name, kNameCapacity) : lookupName;
    if (!FindUser(key)) throw EError("Пользователь в файле не найден!");
    uint8_t rec[TUserRecord::Size];
    EncodeUser(user, rec);
    data.Overwrite(pos, rec, TUserRecord::Size);
    pos += TUserRecord::Size;
  }

  // Reads a whole record at the cursor and moves past it. A record cut off by the end is
  // damage: it raises, leaving the record and the cursor as they were, so that a caller
  // reading as many records as a damaged count claims stops at the end of the bytes.
  template <typename TRecord, TRecord (*Decode)(const uint8_t*)>
  void ReadRecord(TRecord& out) {
    if (!Fits(pos, TRecord::Size)) throw EError(kDamaged);
    uint8_t rec[TRecord::Size];
    data.Read(pos, rec, TRecord::Size);
    out = Decode(rec);
    pos += TRecord::Size;
  }
};

TUserFile::TUserFile() : impl_(std::make_unique<TImpl>()) {}
TUserFile::~TUserFile() = default;

// The file goes straight into chunks and back out of them: joining a large store into one
// string first would cost a second copy of it in fresh memory.
namespace {

TChunkedBytes ReadStoreFile(const std::string& path) {
  TChunkedBytes loaded;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) loaded.ReserveForAppend(st.st_size);
  ReadFileInPieces(path, [&](std::string_view piece) { loaded.Append(piece); });
  return loaded;
}

// What identifies the content of a file: which file, its size and its time of change.
std::optional<std::tuple<dev_t, ino_t, off_t, int64_t, int64_t>> FileIdentity(
    const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return std::make_tuple(st.st_dev, st.st_ino, st.st_size, int64_t{st.st_mtim.tv_sec},
                         int64_t{st.st_mtim.tv_nsec});
}

struct TPrefetched {
  TChunkedBytes Bytes;
  decltype(FileIdentity("")) Identity;
};

std::mutex prefetchMutex;
std::string prefetchPath;
std::future<std::optional<TPrefetched>> prefetch;

// The prefetched content of `path`, when it was read whole from the file as it stands now.
std::optional<TChunkedBytes> TakePrefetched(const std::string& path) {
  std::future<std::optional<TPrefetched>> pending;
  {
    std::lock_guard<std::mutex> lock(prefetchMutex);
    if (!prefetch.valid() || prefetchPath != path) return std::nullopt;
    pending = std::move(prefetch);
  }
  std::optional<TPrefetched> read = pending.get();
  if (!read || !read->Identity || read->Identity != FileIdentity(path)) return std::nullopt;
  return std::move(read->Bytes);
}

}  // namespace

void TUserFile::PrefetchFile(const std::string& path, const TInstanceLock& folderLock) {
  if (!folderLock.Held()) return;
  std::lock_guard<std::mutex> lock(prefetchMutex);
  if (prefetch.valid()) return;  // one at a time; a later load reads for itself
  prefetchPath = path;
  prefetch = std::async(std::launch::async, [path]() -> std::optional<TPrefetched> {
    try {
      // A save cut off in the middle is finished first, at start-up: the file read now would
      // be the torn one.
      if (InterruptedSaveLeft(path)) return std::nullopt;
      TPrefetched read;
      read.Identity = FileIdentity(path);
      read.Bytes = ReadStoreFile(path);
      // Changed while being read: not to be trusted.
      if (read.Identity != FileIdentity(path)) return std::nullopt;
      return read;
    } catch (...) {
      return std::nullopt;  // the load reads again and reports the failure itself
    }
  });
}

void TUserFile::WaitForPrefetch() {
  std::lock_guard<std::mutex> lock(prefetchMutex);
  if (prefetch.valid()) prefetch.wait();
}

TUserFile::TLoadSource TUserFile::LoadFromFile(const std::string& path) {
  std::optional<TChunkedBytes> prefetched = TakePrefetched(path);
  const TLoadSource source = prefetched ? TLoadSource::ReadAhead : TLoadSource::File;
  TChunkedBytes loaded = prefetched ? std::move(*prefetched) : ReadStoreFile(path);
  loaded.DropSpare();
  impl_->data = std::move(loaded);
  impl_->pos = 0;
  impl_->damageReported = false;
  return source;
}

void TUserFile::SaveToFile(const std::string& path) const {
  WriteFileAtomicPieces(path, impl_->data.Pieces());
}

std::string TUserFile::SaveRescueCopy(const std::vector<std::string>& folders,
                                      std::time_t when) const {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H-%M-%S", &local);
  std::string failure = "Не удалось записать файл: нет папки для записи";
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    const std::string base = folder + (folder.back() == '/' ? "" : "/") + "Users-" + stamp;
    try {
      for (int n = 1; n <= 1000; ++n) {
        const std::string path = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".dat";
        if (WriteNewFilePieces(path, impl_->data.Pieces(), 0600)) return path;
      }
    } catch (const EInOutError& e) {
      failure = e.what();
    }
  }
  throw EInOutError(failure);
}

void TUserFile::LoadFromBytes(const std::string& bytes) {
  impl_->data.Clear();
  impl_->data.Append(bytes);
  impl_->pos = 0;
  impl_->damageReported = false;
}

std::string TUserFile::Bytes() const { return impl_->data.ToString(); }
int64_t TUserFile::Size() const { return impl_->data.Size(); }
int64_t TUserFile::Position() const { return impl_->pos; }
void TUserFile::SetPosition(int64_t position) { impl_->pos = std::max<int64_t>(position, 0); }

// Cursor after: the end.
void TUserFile::AddUser(const TUserRecord& user) {
  uint8_t rec[TUserRecord::Size];
  EncodeUser(user, rec);
  impl_->data.Insert(impl_->NewUserPlace(), rec, TUserRecord::Size);
  impl_->pos = impl_->data.Size();
}

// Cursor after: the end.
void TUserFile::GetUserNames(std::vector<std::string>& names) {
  impl_->pos = 0;
  impl_->ScanUsers(nullptr, &names);
}

// Cursor after: on the found record, or the end.
bool TUserFile::FindUser(const std::string& name) { return impl_->FindUser(name); }

// Cursor after: directly after the record, on the user's first exercise header.
void TUserFile::ReadUser(const std::string& name, TUserRecord& user) {
  impl_->ReadUser(name, user);
}

// Cursor after: directly after the rewritten record.
void TUserFile::WriteUser(const TUserRecord& user, const std::string& lookupName) {
  impl_->WriteUser(user, lookupName);
}

// Cursor after: the end.
void TUserFile::DeleteUser(const std::string& name) {
  TUserRecord user;
  impl_->ReadUser(name, user);
  const int64_t start = impl_->pos - TUserRecord::Size;
  impl_->SkipExerciseBlocks(user.ExerciseCount);
  impl_->data.Erase(start, impl_->pos - start);
  impl_->pos = impl_->data.Size();
}

void TUserFile::Rewind() { impl_->pos = 0; }

// Cursor after: unchanged.
bool TUserFile::CheckStore() {
  if (impl_->Whole()) return true;
  impl_->ReportDamage();
  return false;
}

// Expects the cursor on a user record; leaves it on the next one (or the end).
bool TUserFile::ReadNextUser(TUserRecord& user) {
  TImpl& s = *impl_;
  if (s.pos >= s.data.Size()) return false;
  if (!s.Fits(s.pos, TUserRecord::Size)) {
    s.pos = s.data.Size();
    return false;
  }
  uint8_t rec[TUserRecord::Size];
  s.data.Read(s.pos, rec, TUserRecord::Size);
  user = DecodeUser(rec);
  s.pos += TUserRecord::Size;
  s.SkipExerciseBlocks(user.ExerciseCount);
  return true;
}

// Expects the cursor on an exercise header. An absurd count given by a caller is told at
// every call; the once-per-store rule is for the scans, which meet the same stored count
// again and again.
void TUserFile::SkipExercises(int32_t count) {
  if (count > kMaxBlocksToSkip) {
    impl_->damageReported = true;
    ShowMessage(kDamaged);
    return;
  }
  impl_->SkipExerciseBlocks(count);
}

// Cursor after: on the new header, behind the user's last block.
void TUserFile::AddExercise(TUserRecord& user, const TExerciseHeader& header) {
  TImpl& s = *impl_;
  user.ExerciseCount = Raised(user.ExerciseCount);
  s.WriteUser(user, "");
  s.SkipExerciseBlocks(user.ExerciseCount - 1);
  const int64_t at = s.pos;
  uint8_t rec[TExerciseHeader::Size];
  EncodeHeader(header, rec);
  s.data.Insert(at, rec, TExerciseHeader::Size);
  s.pos = at;
}

// Cursor after: on the header of the user's last block.
void TUserFile::SeekLastExercise(const std::string& name) {
  TUserRecord user;
  impl_->ReadUser(name, user);
  impl_->SkipExerciseBlocks(user.ExerciseCount - 1);
}

// Cursor after: +40.
void TUserFile::ReadExerciseHeader(TExerciseHeader& header) {
  impl_->ReadRecord<TExerciseHeader, DecodeHeader>(header);
}

// Cursor after: +108.
void TUserFile::ReadAnswer(TAnswerRecord& answer) {
  impl_->ReadRecord<TAnswerRecord, DecodeAnswer>(answer);
}

// Expects the cursor on an exercise header; leaves it there. With no whole header at the
// cursor nothing is written.
void TUserFile::AddAnswer(const TAnswerRecord& answer) {
  TImpl& s = *impl_;
  const int64_t at = s.pos;
  if (!s.Fits(at, TExerciseHeader::Size)) return;
  // A negative count is damage: the block then holds just the new answer.
  const int32_t old = std::max(s.Int32At(at + kHeaderAnswerCount), 0);
  uint8_t count[4];
  PutInt32LE(count, Raised(old));
  s.data.Overwrite(at + kHeaderAnswerCount, count, 4);
  const int64_t answersStart = at + TExerciseHeader::Size;
  const int64_t insertAt =
      std::min(s.data.Size(), answersStart + int64_t{old} * TAnswerRecord::Size);
  uint8_t rec[TAnswerRecord::Size];
  EncodeAnswer(answer, rec);
  s.data.Insert(insertAt, rec, TAnswerRecord::Size);
  s.pos = at;
}

// Cursor after: on the answer when it was not written, after it when it was; after the
// block's header when the position lies outside the block.
bool TUserFile::CorrectAnswer(const std::string& name, const std::string& text, int32_t exercise,
                              int32_t set, int32_t place) {
  TImpl& s = *impl_;
  TUserRecord user;
  s.ReadUser(name, user);
  if (exercise < 1 || exercise > user.ExerciseCount) return false;
  s.SkipExerciseBlocks(exercise - 1);
  if (!s.Fits(s.pos, TExerciseHeader::Size)) return false;
  uint8_t head[TExerciseHeader::Size];
  s.data.Read(s.pos, head, TExerciseHeader::Size);
  s.pos += TExerciseHeader::Size;
  const TExerciseHeader h = DecodeHeader(head);
  const int64_t index = (int64_t{set} - 1) * h.PicturesPerSet + place;
  if (index < 0 || index >= h.AnswerCount) return false;
  const int64_t at = s.pos + index * TAnswerRecord::Size;
  if (!s.Fits(at, TAnswerRecord::Size)) return false;
  // Only the two fields change; the rest of the stored bytes stay as they are.
  uint8_t rec[TAnswerRecord::Size];
  s.data.Read(at, rec, TAnswerRecord::Size);
  PutShortString(rec + kAnswerText, TAnswerRecord::AnswerTextCapacity, text);
  PutFlag(rec + kAnswerCorrect, true);
  s.pos = at;
  if (GetInt32LE(rec + kAnswerTime) <= 0) return false;
  s.data.Overwrite(at, rec, TAnswerRecord::Size);
  s.pos = at + TAnswerRecord::Size;
  return true;
}
