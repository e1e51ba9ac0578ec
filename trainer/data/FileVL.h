#pragma once
// The user and results store: the whole of Users.dat held in memory, with record-level
// operations that work at a cursor (the stream position), as the file is a plain sequence
// of user blocks with no index.
//
//   user block     = TUserRecord (280 bytes), then ExerciseCount exercise blocks
//   exercise block = TExerciseHeader (40 bytes), then AnswerCount TAnswerRecord (108 bytes)
//
// Texts in the records are UTF-8 here and cp1251 in the file (platform/core/Bytes.h).
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

struct TUserRecord {
  static constexpr int Size = 280;
  // Text fields hold at most this many cp1251 characters (a length byte, then the text).
  static constexpr int NameCapacity = 30, PasswordCapacity = 20, QuestionnaireCapacity = 30;
  std::string Name;           // 0: capacity 30, the lookup key (exact match)
  std::string Password;       // 31: capacity 20, plain text
  int32_t Age = 0;            // 52
  int32_t ExerciseCount = 0;  // 56: exercise blocks that follow the record
  std::string Education;      // 60
  std::string Profession;     // 91
  std::string Smoking;        // 122
  std::string Alcohol;        // 153
  std::string Sport;          // 184
  std::string TrainedBefore;  // 215
  std::string BrainDisease;   // 246
};

struct TExerciseHeader {
  static constexpr int Size = 40;
  static constexpr int StartedCapacity = 20;
  int32_t AnswerCount = 0;     // 0
  int32_t PicturesPerSet = 0;  // 4
  std::string Started;         // 16: capacity 20, date and time the block was created
};

struct TAnswerRecord {
  static constexpr int Size = 108;
  static constexpr int PictureCapacity = 30, AnswerTextCapacity = 30;
  std::string DoublePicture;    // 0: capacity 30
  std::string StimulusPicture;  // 31: capacity 30
  int32_t AnswerTime = 0;       // 64: tenths of a second
  int32_t ShowTime = 0;         // 68: tenths of a second
  int32_t ItemNo = 0;           // 72: 1-based item number in its set
  std::string AnswerText;       // 76: capacity 30, empty when skipped
  bool Correct = false;         // 107
};

// The store's damage message, and the most exercise blocks a user may have: a larger count is
// damage.
inline constexpr const char* kStoreDamagedText = "Файл с данными пользователей поврежден!";
inline constexpr int32_t kMaxExerciseBlocks = 1000;

// Records to and from their fixed bytes (buffer of exactly Size bytes). Encoding writes
// every byte of the record; padding and reserved bytes are zero.
void EncodeUser(const TUserRecord& r, uint8_t* out);
TUserRecord DecodeUser(const uint8_t* in);
void EncodeHeader(const TExerciseHeader& h, uint8_t* out);
TExerciseHeader DecodeHeader(const uint8_t* in);
void EncodeAnswer(const TAnswerRecord& a, uint8_t* out);
TAnswerRecord DecodeAnswer(const uint8_t* in);

class TInstanceLock;

class TUserFile {
public:
  TUserFile();
  ~TUserFile();
  TUserFile(const TUserFile&) = delete;
  TUserFile& operator=(const TUserFile&) = delete;

  // Where a load took the bytes from: the file, or what a read-ahead of it had read.
  enum class TLoadSource { File, ReadAhead };
  // Whole-store access. LoadFromFile replaces the content (cursor 0) and throws EInOutError
  // when the file cannot be read; SaveToFile writes atomically and throws EInOutError.
  TLoadSource LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path) const;
  void LoadFromBytes(const std::string& bytes);  // cursor 0
  // Writes the whole store to a new file named after the moment `when` (local time),
  // "Users-2026-12-14-11-44-24.dat", or "...-2.dat" and on when that name is taken, in the
  // first of `folders` that takes it; never over an existing file. The copy may be read only
  // by this user (it holds the passwords). Returns its path; throws the EInOutError of the
  // last folder when none takes it.
  std::string SaveRescueCopy(const std::vector<std::string>& folders, std::time_t when) const;
  // Starts reading the file at `path` on a worker thread, so that a program can read its
  // store while it builds its windows. The next LoadFromFile of the same path takes what was
  // read when the file is still the one read (same file, size and time of change); otherwise,
  // and on any failure of the worker, it reads the file itself as always. Nothing is started
  // unless `folderLock` is held: a program refused its folder reads nothing of the store.
  static void PrefetchFile(const std::string& path, const TInstanceLock& folderLock);
  // Waits until a read-ahead that was started has finished reading (tests and tools).
  static void WaitForPrefetch();
  std::string Bytes() const;
  int64_t Size() const;
  int64_t Position() const;
  void SetPosition(int64_t position);  // may lie beyond the end; a negative one is 0

  // Record operations; each states the cursor it expects and the one it leaves
  // (FileVL.cpp). On a damaged store nothing is read or written outside the bytes: a user
  // record or header cut off by the end is not there (scans and skips stop at the end),
  // negative counts skip nothing, and "Файл с данными пользователей поврежден!" is shown
  // once per loaded content when a scan meets a block count above 1000 (SkipExercises called
  // with such a count shows it at every call). ReadExerciseHeader and ReadAnswer
  // raise EError with that text when no whole record is left at the cursor (record and
  // cursor unchanged); AddAnswer with no whole header at the cursor writes nothing;
  // CorrectAnswer returns false for a position outside the named block. AddUser appends,
  // except where a record's claimed blocks run into the end of a damaged store: the new
  // record goes in front of that record, where the scans find it.
  void AddUser(const TUserRecord& user);
  void GetUserNames(std::vector<std::string>& names);
  bool FindUser(const std::string& name);
  void ReadUser(const std::string& name, TUserRecord& user);
  void WriteUser(const TUserRecord& user, const std::string& lookupName = "");
  void DeleteUser(const std::string& name);
  void Rewind();
  // Walks the whole store over its stored counts, reading only the counts of each record and
  // header, and tells whether it is made of whole users and blocks exactly to its end (block
  // counts from 0 to 1000, answer counts from 0, at least one picture per set). A damaged
  // store is reported as the scans report it, once per loaded content. The cursor stays.
  bool CheckStore();
  bool ReadNextUser(TUserRecord& user);
  void SkipExercises(int32_t count);
  void AddExercise(TUserRecord& user, const TExerciseHeader& header);
  void SeekLastExercise(const std::string& name);
  void ReadExerciseHeader(TExerciseHeader& header);
  void ReadAnswer(TAnswerRecord& answer);
  void AddAnswer(const TAnswerRecord& answer);
  bool CorrectAnswer(const std::string& name, const std::string& text, int32_t exercise,
                     int32_t set, int32_t place);

private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};
