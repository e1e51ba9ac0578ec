#pragma once
// One running copy per program folder: the folder itself, opened read-only, is locked (flock)
// for as long as the object lives. Every user who may read the folder takes the same object,
// whoever created what inside it, so a second copy is refused whichever user started the
// first. The system releases the lock when the process ends, however it ends.
#include <string>

class TInstanceLock {
public:
  // `folder` is the program folder (with or without a trailing "/").
  explicit TInstanceLock(const std::string& folder);
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

  // Takes the lock; false when another process holds it (or the folder cannot be opened).
  bool Acquire();
  bool Held() const { return fd_ >= 0; }
  void Release();

private:
  std::string folder_;
  int fd_ = -1;
};
