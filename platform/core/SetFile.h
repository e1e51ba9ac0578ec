#pragma once
// Набор.txt, a set's answer file, as both programs read it: cp1251 text, every line ending
// with CR LF. Line 1 is the caption followed at once by the number of items; each further
// line is one item: the double picture, ", ", the stimulus picture, ": " and the accepted
// answer words as the author typed them. Any of ",", ":" and ";" separates, except as the
// line's first character, and the blanks right after a separator are passed over.
//
// The two programs read it alike but for these points (TSetReader), kept here:
//                   training program                    set editor
//   line ends       CR LF, or LF alone                  CR LF, LF alone or CR alone
//   line 1          the count after the caption         not read
//                   (ReadItemCount, trainer/data)
//   a line short    no separator: the whole line is     no separator: nothing;
//   of the words    the double picture; one: the rest   one: the double picture only
//                   is the stimulus picture
//   the words       cut at every separator (SplitWords) kept whole as typed
//   item lines      exactly the count (LoadSet)         every one, at most 30 (TSetItems)
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TSetReader { Training, Editor };

// The caption line 1 begins with, which the set editor writes; the training program skips
// that many characters of line 1 without looking at them.
inline constexpr const char* kSetCaption = "Картинок в наборе :";
inline constexpr int kSetCaptionLength = 19;

// The lines of the file's bytes (or of a part of them), as UTF-8. A line end at the very end
// adds no line.
std::vector<std::string> SetFileLines(std::string_view bytes, TSetReader reader);

// One item line cut at its first two separators.
struct TItemLine {
  std::string DoublePicture;
  std::string StimulusPicture;
  // The rest after the second separator and its blanks; none when the line has fewer than
  // two separators.
  std::optional<std::string> Words;
};
TItemLine CutItemLine(std::string_view line, TSetReader reader);

// The words of an item line cut at every separator, the blanks after each passed over, as
// the training program takes them: always at least one (maybe empty) word.
std::vector<std::string> SplitWords(std::string_view words);
