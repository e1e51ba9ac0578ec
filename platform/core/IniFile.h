#pragma once
// Config.ini: an INI file in cp1251 with CR LF. Section and key names match without
// regard to letter case; a value is the text after the first "=", trimmed. Integers read in
// decimal or, with "$", "0x" or "0X", in hexadecimal; Booleans as integers (non-zero is true)
// and are written "1"/"0". A new key is appended at the end of its section, a new section at
// the end of the file. Every write goes to disk at once (atomic whole-file write); a write
// the system refuses throws EInOutError "Unable to write to <path>".
#include <cstddef>
#include <string>
#include <vector>

class TInstanceLock;

// The longest value a read gives back, in characters; the rest of a longer one is ignored.
inline constexpr std::size_t kIniValueCapacity = 2047;

// One key of a batch write, its value as it stands in the file ("1"/"0", a number, a text).
struct TIniValue {
  std::string Section;
  std::string Key;
  std::string Value;
};

class TIniFile {
public:
  explicit TIniFile(std::string path);
  const std::string& FileName() const { return path_; }

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) const;
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  // Several keys in one read of the file and one save: each key goes where a write of its
  // own, made in this order, would put it, and either all of them reach the disk or none.
  void WriteValues(const std::vector<TIniValue>& values);

  // Writes only while the file's folder is the folder `lock` holds (not owned; it must outlive
  // this object): into a folder put in its place, a write throws EInOutError naming both.
  void KeepToFolder(const TInstanceLock* lock) { folderLock_ = lock; }

private:
  std::string path_;
  const TInstanceLock* folderLock_ = nullptr;
};
