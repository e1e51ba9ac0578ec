// Набор.txt through LoadSet (from a real folder, with two pictures present) and every one of
// its lines through ParseSetLine.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "platform/core/SetFile.h"
#include "trainer/data/VarVL.h"

namespace {
std::string Folder() {
  static std::string folder = [] {
    // In memory where there is /dev/shm: every save is flushed to disk, which would
    // otherwise be most of the time spent.
    char pattern[] = "/dev/shm/vidolik-fuzz-XXXXXX";
    char fallback[] = "/tmp/vidolik-fuzz-XXXXXX";
    std::string f = std::string((mkdtemp(pattern) ? pattern : mkdtemp(fallback))) + "/";
    WriteFileAtomic(f + "1.jpg", "x");
    WriteFileAtomic(f + "2.jpg", "x");
    WriteFileAtomic(f + "кот.jpg", "x");
    return f;
  }();
  return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TScopedRecordingSink messages;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const std::string& line : SetFileLines(bytes, TSetReader::Training)) {
    TRecordN item;
    ParseSetLine(line, item);
    if (item.VariantCount < 0 || item.VariantCount > 30) __builtin_trap();
  }
  WriteFileAtomic(Folder() + "Набор.txt", bytes);
  try {
    TSharedState state;
    if (LoadSet(state, Folder()) && static_cast<int32_t>(state.Items.size()) != state.ItemCount)
      __builtin_trap();
  } catch (const EInOutError&) {
  }
  return 0;
}
