#pragma once
// One running copy per program folder: a lock file in the folder, held (flock) for as long
// as the object lives. The system releases it when the process ends, however it ends.
// Where the lock file cannot be made (a read-only folder), the folder itself is locked.
#include <string>

class TInstanceLock {
public:
  // `folder` is the program folder (with or without a trailing "/").
  explicit TInstanceLock(const std::string& folder, const std::string& name = ".Vidolik.lock");
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

  // Takes the lock; false when another process holds it (or the folder cannot be opened).
  bool Acquire();
  bool Held() const { return fd_ >= 0; }
  void Release();
  const std::string& FileName() const { return path_; }

private:
  std::string folder_;
  std::string path_;
  int fd_ = -1;
};
