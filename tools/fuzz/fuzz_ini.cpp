// Config.ini bytes through the INI reader, then a write that must keep every other line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    // In memory where there is /dev/shm: every save is flushed to disk, which would
    // otherwise be most of the time spent.
    char pattern[] = "/dev/shm/vidolik-fuzz-ini-XXXXXX";
    char fallback[] = "/tmp/vidolik-fuzz-ini-XXXXXX";
    return std::string((mkdtemp(pattern) ? pattern : mkdtemp(fallback))) + "/Config.ini";
  }();
  WriteFileAtomic(path, std::string(reinterpret_cast<const char*>(data), size));
  TIniFile ini(path);
  const char* sections[] = {"Меню", "Тест памяти", "меню", ""};
  const char* keys[] = {"Анкета", "Появление", "Фон", "Время начала", ""};
  for (const char* s : sections)
    for (const char* k : keys) {
      ini.ReadBool(s, k, true);
      ini.ReadInteger(s, k, 10);
      ini.ReadString(s, k, "");
    }
  ini.WriteInteger("Тест памяти", "Время начала", 7);
  if (ini.ReadInteger("Тест памяти", "Время начала", 0) != 7) __builtin_trap();
  ini.WriteString("Меню", "Фон", "фон.jpg");
  if (ini.ReadString("Меню", "Фон", "") != "фон.jpg") __builtin_trap();
  return 0;
}
