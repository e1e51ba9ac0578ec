/*
 * Splits a set file's bytes into UTF-8 lines and cuts item lines at their separators, each step
 * shaped by which program reads (TSetReader).
 */
#include "platform/core/SetFile.h"

#include "platform/core/Cp1251.h"

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so kSetCaptionLength must
// equal the caption's character count, not its byte count.
static_assert([] {
  int characters = 0;
  for (const char* c = kSetCaption; *c; ++c)
    if ((static_cast<unsigned char>(*c) & 0xC0) != 0x80) ++characters;
  return characters == kSetCaptionLength;
}());

namespace {

constexpr std::string_view kSeparators = ",:;";

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  return pos;
}

}  // namespace

std::vector<std::string> SetFileLines(std::string_view bytes, TSetReader reader) {
  // The editor also ends a line at a lone CR; the training program ends a line only at LF and
  // drops a CR just before it.
  const std::string_view ends = reader == TSetReader::Editor ? "\r\n" : "\n";
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find_first_of(ends, pos);
    if (end == std::string_view::npos) {
      lines.push_back(Cp1251ToUtf8(bytes.substr(pos)));
      break;
    }
    std::size_t next = end + 1;
    // CR LF is one line end: "a\r\nb" gives "a" and "b", with no empty line between them.
    if (bytes[end] == '\r') {
      if (next < bytes.size() && bytes[next] == '\n') ++next;
    } else if (end > pos && bytes[end - 1] == '\r') {
      --end;
    }
    lines.push_back(Cp1251ToUtf8(bytes.substr(pos, end - pos)));
    pos = next;
  }
  return lines;
}

TItemLine CutItemLine(std::string_view line, TSetReader reader) {
  // The separators are ASCII: in UTF-8 (and in cp1251) no byte of another character is one,
  // so scanning bytes from the second one on leaves the first character out whatever its
  // length.
  TItemLine item;
  const bool training = reader == TSetReader::Training;
  // Searching from position 1 keeps a separator that is the first character in the double picture:
  // ";x, y" gives double picture ";x" and stimulus picture "y".
  const std::size_t first = line.find_first_of(kSeparators, 1);
  if (first == std::string_view::npos) {
    if (training) item.DoublePicture = line;
    return item;
  }
  item.DoublePicture = line.substr(0, first);
  const std::size_t secondStart = SkipBlanks(line, first + 1);
  const std::size_t second = line.find_first_of(kSeparators, secondStart);
  if (second == std::string_view::npos) {
    if (training) item.StimulusPicture = line.substr(secondStart);
    return item;
  }
  item.StimulusPicture = line.substr(secondStart, second - secondStart);
  item.Words = std::string(line.substr(SkipBlanks(line, second + 1)));
  return item;
}

std::vector<std::string> SplitWords(std::string_view words) {
  std::vector<std::string> cut;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t end = words.find_first_of(kSeparators, pos);
    // npos as the length takes the rest of the text; "a,,b" gives "a", "" and "b".
    cut.emplace_back(words.substr(pos, end == std::string_view::npos ? end : end - pos));
    if (end == std::string_view::npos) return cut;
    pos = SkipBlanks(words, end + 1);
  }
}
