#include "trainer/data/VarVL.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/core/Cp1251.h"
#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "platform/core/SetFile.h"

// ---------------------------------------------------------------------------------------
// The current user's results

void ReadUserResults(TUserFile& store, int32_t exerciseCount, TUserResults& results) {
  std::vector<TExerciseHeader>& headers = results.ExerciseHeaders;
  std::vector<std::vector<TAnswerRecord>>& answers = results.ExerciseAnswers;
  headers.clear();
  size_t rows = 0;
  try {
    // A count the store cannot skip is damage, or the blocks read would be the next users'
    // bytes.
    if (exerciseCount > kMaxExerciseBlocks) throw EError(kStoreDamagedText);
    for (int32_t k = 0; k < exerciseCount; ++k) {
      TExerciseHeader header;
      store.ReadExerciseHeader(header);
      if (rows == answers.size()) answers.emplace_back();
      std::vector<TAnswerRecord>& row = answers[rows++];
      row.clear();
      for (int32_t j = 0; j < header.AnswerCount; ++j) {
        row.emplace_back();
        store.ReadAnswer(row.back());
      }
      headers.push_back(std::move(header));
    }
  } catch (...) {
    headers.clear();
    answers.clear();
    throw;
  }
  answers.resize(rows);
}

void LoadUserResults(TSharedState& state) {
  const int32_t count = state.CurrentUser.ExerciseCount;
  if (count <= 0 || !state.UserFile) return;
  // A read that fails leaves no results at all: the lists of the user read before would
  // otherwise be shown under this user's name.
  TUserResults results;
  try {
    ReadUserResults(*state.UserFile, count, results);
  } catch (...) {
    state.ExerciseHeaders.clear();
    state.ExerciseAnswers.clear();
    throw;
  }
  state.ExerciseHeaders = std::move(results.ExerciseHeaders);
  state.ExerciseAnswers = std::move(results.ExerciseAnswers);
}

// ---------------------------------------------------------------------------------------
// Directory search

namespace {

// Lowers Latin and Cyrillic capitals of a UTF-8 text (Ё and the other U+0400..U+040F
// capitals to their small letters); every other byte stays. Both cases of these letters
// take the same number of bytes, so positions in the lowered text match the original.
std::string LowerName(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + 32);
    } else if ((c == 0xD0) && i + 1 < out.size()) {
      const auto d = static_cast<unsigned char>(out[i + 1]);
      if (d >= 0x80 && d <= 0x8F) {  // U+0400..U+040F -> U+0450..U+045F
        out[i] = static_cast<char>(0xD1);
        out[i + 1] = static_cast<char>(d + 0x10);
      } else if (d >= 0x90 && d <= 0x9F) {  // А..П -> а..п
        out[i + 1] = static_cast<char>(d + 0x20);
      } else if (d >= 0xA0 && d <= 0xAF) {  // Р..Я -> р..я
        out[i] = static_cast<char>(0xD1);
        out[i + 1] = static_cast<char>(d - 0x20);
      }
      ++i;
    }
  }
  return out;
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A decimal integer with an optional sign and nothing else; nothing when it is not one or
// does not fit 32 bits.
std::optional<int32_t> ParseInt(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

std::vector<std::string> FindEntries(const std::string& folder, const std::string& prefix,
                                     const std::string& suffix, TSearchAttr attr) {
  namespace fs = std::filesystem;
  const std::string lowPrefix = LowerName(prefix);
  const std::string lowSuffix = LowerName(suffix);
  std::vector<std::pair<std::string, std::string>> found;  // lowered name, name
  std::error_code ec;
  for (fs::directory_iterator it(fs::path(folder.empty() ? "." : folder), ec), end;
       !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name == "." || name == "..") continue;
    std::string low = LowerName(name);
    if (!StartsWith(low, lowPrefix) || !EndsWith(low, lowSuffix)) continue;
    if (low.size() < lowPrefix.size() + lowSuffix.size()) continue;  // prefix and suffix overlap
    if (attr == TSearchAttr::Directory) {
      std::error_code typeError;
      const fs::file_status status = it->status(typeError);  // follows links
      if (typeError || !(fs::is_directory(status) || fs::is_regular_file(status))) continue;
    }
    found.emplace_back(std::move(low), std::move(name));
  }
  // The file system's own order differs between machines; the order decides which entries
  // a listing counts before a bad name, so it must not.
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  names.reserve(found.size());
  for (auto& entry : found) names.push_back(std::move(entry.second));
  return names;
}

// ---------------------------------------------------------------------------------------
// Numbered folders

int32_t ListNumberedFolders(const std::string& programFolder, std::vector<int32_t>& numbers,
                            int32_t maxCount, const std::string& subfolder,
                            const std::string& prefix, TSearchAttr attr) {
  numbers.clear();
  const std::vector<std::string> entries = FindEntries(programFolder + subfolder, prefix, "", attr);
  const size_t prefixLength = Utf8Length(prefix);
  int32_t count = 0;
  for (const std::string& name : entries) {
    if (count >= maxCount) break;
    ++count;
    const std::string rest = name.substr(Utf8Left(name, prefixLength).size());
    const std::optional<int32_t> number = ParseInt(rest);
    if (!number) {
      ShowMessage("Неправильное название!\r" + programFolder + subfolder + rest);
      break;
    }
    numbers.push_back(*number);
  }
  return count;
}

int32_t CountNumberedFolders(const std::string& programFolder, std::vector<int32_t>& numbers,
                             int32_t maxCount, const std::string& subfolder,
                             const std::string& prefix) {
  const int32_t listed = ListNumberedFolders(programFolder, numbers, maxCount, subfolder, prefix,
                                             TSearchAttr::Directory);
  int32_t result = 0;
  for (int32_t number = 1; number <= listed; ++number) {
    if (std::find(numbers.begin(), numbers.end(), number) == numbers.end()) {
      ShowMessage("Нарушена последовательность!\r" + prefix + " №" + std::to_string(number) +
                  " отсутствует, все последующие будут пропущены!");
      break;
    }
    result = number;
  }
  return result;
}

// ---------------------------------------------------------------------------------------
// The set answer file

namespace {
constexpr int32_t kMaxVariants = 30;
}  // namespace

void ParseSetLine(const std::string& line, TRecordN& item) {
  item = TRecordN{};
  TItemLine fields = CutItemLine(line, TSetReader::Training);
  item.DoublePicture = std::move(fields.DoublePicture);
  item.StimulusPicture = std::move(fields.StimulusPicture);
  if (!fields.Words) return;
  const std::vector<std::string> variants = SplitWords(*fields.Words);
  // More than 30 variants: the first 30 are kept, the rest dropped.
  const int32_t count = std::min<int32_t>(static_cast<int32_t>(variants.size()), kMaxVariants);
  for (int32_t v = 1; v <= count; ++v) item.Variants[v] = variants[static_cast<size_t>(v - 1)];
  item.VariantCount = count;
}

namespace {

// A picture name must name a file in the set folder itself: one with a path separator, or
// "." or "..", could lead outside it and counts as missing.
bool PictureExists(const std::string& folder, const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
    return false;
  return FileExists(folder + name);
}

// Reads the item count of line 1: the caption's characters are skipped, then an integer is
// read as a text-file read of a number does it: blanks and line ends before it skipped, the
// number ending at a blank or control character, the end of the file giving 0, and the rest
// of the line where it ended skipped. Returns the position after that line.
size_t ReadItemCount(const std::string& bytes, const std::string& path, int32_t& count) {
  size_t pos = 0;
  for (int skipped = 0; skipped < kSetCaptionLength && pos < bytes.size() && bytes[pos] != '\r' &&
                        bytes[pos] != '\n';
       ++skipped)
    ++pos;
  while (pos < bytes.size() && static_cast<unsigned char>(bytes[pos]) <= ' ') ++pos;
  const size_t start = pos;
  while (pos < bytes.size() && static_cast<unsigned char>(bytes[pos]) > ' ') ++pos;
  if (start == pos) {
    count = 0;
  } else {
    const std::optional<int32_t> number =
        ParseInt(std::string_view(bytes).substr(start, pos - start));
    if (!number)
      throw EInOutError("Неверный формат числа в файле " + path + ": '" +
                        Cp1251ToUtf8(bytes.substr(start, pos - start)) + "'");
    count = *number;
  }
  const size_t lineEnd = bytes.find('\n', pos);
  return lineEnd == std::string::npos ? bytes.size() : lineEnd + 1;
}

void ShowBadFile(const std::string& path) {
  ShowMessage("Не верно заполнен файл с ответами!\r Проверте файл \r" + path + "!");
}

}  // namespace

bool LoadSet(TSharedState& state, const std::string& folder) {
  const std::string path = folder + kAnswerFileName;
  std::string bytes;
  int32_t count = 0;
  size_t itemsStart = 0;
  try {
    bytes = ReadWholeFile(path);
    itemsStart = ReadItemCount(bytes, path, count);
  } catch (const EInOutError&) {
    // Items and ItemCount stay as they were.
    ShowBadFile(path);
    throw;
  }

  state.ItemCount = count;
  std::vector<std::string> lines;
  if (count >= 1)
    lines = SetFileLines(std::string_view(bytes).substr(itemsStart), TSetReader::Training);
  // Items gets N cells, old ones kept and new ones empty. A count far beyond the lines the
  // file holds cannot load; sizing Items by it would let one damaged digit string allocate
  // gigabytes, so such a count gets one cell per line instead.
  constexpr size_t kPlainCount = 10000;
  size_t cells = 0;
  if (count >= 1) {
    cells = static_cast<size_t>(count);
    if (cells > lines.size() && cells > kPlainCount) cells = lines.size();
  }
  state.Items.resize(cells);
  int32_t passed = 0;
  if (count >= 1) {
    for (const std::string& line : lines) {
      TRecordN item;
      ParseSetLine(line, item);
      if (passed < count) state.Items[static_cast<size_t>(passed)] = item;
      if (Utf8Length(item.DoublePicture) < 5 || Utf8Length(item.StimulusPicture) < 5 ||
          Utf8Length(item.Variants[1]) < 2) {
        passed = 0;
        break;
      }
      if (!PictureExists(folder, item.DoublePicture) ||
          !PictureExists(folder, item.StimulusPicture)) {
        ShowMessage("Нет картинок: " + item.DoublePicture + " и(или) " + item.StimulusPicture +
                    " в соответствии с\rфайлом с ответами! Проверте файл : \r" + path +
                    " и наличие для него картинок!");
        passed = -1;
        break;
      }
      ++passed;
    }
    if (passed > count) passed = 0;  // more item lines than the count
  }

  if (passed > 0 && passed < count) {
    ShowMessage(
        "Количество картинок указаных в файле с ответами больше,\rчем ответов к ним! "
        "Проверте файл: \r" +
        path + "!");
    return false;
  }
  if (passed == 0) {
    ShowBadFile(path);
    return false;
  }
  return passed == count;
}
