#pragma once
// One running copy per program folder: the folder itself, opened read-only, is locked (flock)
// for as long as the object lives. Every user who may read the folder takes the same object,
// whoever created what inside it, so a second copy is refused whichever user started the
// first. The system releases the lock when the process ends, however it ends.
//
// A network file system keeps a lock on a folder to the machine that took it. So where the
// folder holds the lock file (kLockFileName, laid out by the install for every user to open
// for writing), that file is locked too: its lock reaches the file server, where the file
// system supports locks, and a program on another machine is refused as well. The file is
// never made here: one made by one user may be one another user cannot open.
#include <string>

class TInstanceLock {
public:
  static constexpr const char* kLockFileName = "Vidolik.lock";

  // `folder` is the program folder (with or without a trailing "/").
  explicit TInstanceLock(const std::string& folder);
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

  // Takes the lock; false when another process holds it or the folder cannot be locked
  // (Failure tells which).
  bool Acquire();
  bool Held() const { return fd_ >= 0; }
  void Release();

  // Why the last Acquire failed: 0 when another program holds the folder, else the system's
  // reason (an error number) why this user cannot lock it.
  int Failure() const { return failure_; }
  // What the person is told when Acquire failed, naming the cause.
  std::string RefusalText() const;

  // Whether `folder` still names the folder locked (true while no lock is held). A folder
  // moved away and another put in its place, or the folder removed, is not the one locked.
  bool Names(const std::string& folder) const;
  // Where the folder locked is now, ending with "/"; empty when it was removed.
  std::string WhereNow() const;
  // Empty while `folder` names the folder locked; else what the person is told before
  // anything is written there, naming both folders.
  std::string ReplacedText(const std::string& folder) const;

private:
  std::string folder_;
  int fd_ = -1;
  int fileFd_ = -1;
  int failure_ = 0;
};
