#include "trainer/logic/ResultTables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/core/Cp1251.h"
#include "platform/core/Errors.h"
#include "trainer/data/VarVL.h"

namespace {
const std::vector<TAnswerRecord>* BlockAnswers(const TUserResultsView& r, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(r.ExerciseAnswers.size())) return nullptr;
  return &r.ExerciseAnswers[static_cast<size_t>(index)];
}

int32_t RecordCount(const TUserResultsView& r, int32_t index) {
  const auto* answers = BlockAnswers(r, index);
  return answers ? static_cast<int32_t>(answers->size()) : 0;
}

int32_t PicturesPerSet(const TUserResultsView& r, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(r.ExerciseHeaders.size())) return 0;
  return r.ExerciseHeaders[static_cast<size_t>(index)].PicturesPerSet;
}

int32_t BlockCount(const TUserResultsView& r) {
  // The loaded arrays, not the record's count alone, bound every walk over the blocks.
  return std::min<int32_t>(r.User.ExerciseCount,
                           static_cast<int32_t>(
                               std::min(r.ExerciseHeaders.size(), r.ExerciseAnswers.size())));
}
}  // namespace

std::string SecondsText(double tenths, const std::string& separator) {
  long double cents = static_cast<long double>(tenths) * 10.0L;  // hundredths of a second
  std::string sign;
  if (cents < 0) {
    sign = "-";
    cents = -cents;
  }
  // Three significant digits, but never more than two decimals: the rounding step in
  // hundredths is 1 below 10 seconds, 10 below 100, 100 below 1000, and so on.
  long double step = 1.0L;
  for (long double bound = 1000.0L; cents >= bound; bound *= 10.0L) step *= 10.0L;
  long double q = cents / step;
  // Averages are quotients: a half may land a hair below .5 in binary.
  long double rounded = std::floor(q + 0.5L + q * 1e-12L + 1e-9L) * step;
  auto whole = static_cast<long long>(std::llround(rounded));
  if (rounded < 100000.0L) {
    long long frac = whole % 100;
    return sign + std::to_string(whole / 100) + separator + (frac < 10 ? "0" : "") +
           std::to_string(frac);
  }
  std::string digits = std::to_string(whole / 100);
  int exponent = static_cast<int>(digits.size()) - 1;
  std::string rest = digits.substr(1, 2);
  while (!rest.empty() && rest.back() == '0') rest.pop_back();
  std::string text = sign + digits.substr(0, 1);
  if (!rest.empty()) text += separator + rest;
  return text + "E" + (exponent < 10 ? "0" : "") + std::to_string(exponent);
}

double SecondsValue(const std::string& text, const std::string& separator) {
  std::string s = text;
  if (!separator.empty() && separator != ".") {
    for (size_t p = s.find(separator); p != std::string::npos; p = s.find(separator, p + 1))
      s.replace(p, separator.size(), ".");
  }
  std::replace(s.begin(), s.end(), ',', '.');
  double value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return 0;
  return value;
}

uint32_t SetBarColour(int32_t correct) {
  // Each correct answer moves 16 from red to green; from 8 on red stays at 160 and the
  // sum simply grows, running into the blue byte from 11 on.
  if (correct < 8) return static_cast<uint32_t>(255 + 4080 * correct);
  return static_cast<uint32_t>(4096 * correct + 20640);
}

double AverageAnswerTime(const TUserResultsView& r, int32_t& first, int32_t exercise, int32_t count,
                         bool countEmpty) {
  const auto* answers = BlockAnswers(r, exercise);
  const int32_t total = answers ? static_cast<int32_t>(answers->size()) : 0;
  int32_t correct = 0, visited = 0, skipped = 0;
  double sum = 0;
  for (int32_t i = 0; i < count && first + i < total; ++i) {
    if (first + i < 0) continue;
    const TAnswerRecord& a = (*answers)[static_cast<size_t>(first + i)];
    if (!countEmpty && a.AnswerText.empty())
      ++skipped;
    else
      sum += a.AnswerTime;
    if (a.Correct) ++correct;
    ++visited;
  }
  first = correct;
  return visited > skipped ? sum / (visited - skipped) : 0.0;
}

int32_t CompleteSets(const TUserResultsView& r, int32_t k) {
  const int32_t p = PicturesPerSet(r, k - 1);
  if (p <= 0) return 0;
  return RecordCount(r, k - 1) / p;
}

TResultView UserView(const TUserResultsView& r, bool countEmpty, const std::string& separator) {
  TResultView v;
  v.Headings = {
      " №", " Упражнение", "Кол-во наборов", "  Дата и время", "Ср. время на ответ", " Правильно"};
  for (int32_t k = 1; k <= BlockCount(r); ++k) {
    int32_t correct = 0;
    const double average = AverageAnswerTime(r, correct, k - 1, 10000, countEmpty);
    const std::string time = SecondsText(average, separator);
    const std::string name = "Упражнение " + std::to_string(k);
    v.Rows.push_back(
        {std::to_string(k), name, std::to_string(CompleteSets(r, k)),
         r.ExerciseHeaders[static_cast<size_t>(k - 1)].Started, time,
         std::to_string(correct) + " (из " + std::to_string(RecordCount(r, k - 1)) + ")"});
    v.Bars.push_back({SecondsValue(time, separator), name, kUserBarColour, time});
  }
  return v;
}

TResultView ExerciseView(const TUserResultsView& r, int32_t k, bool countEmpty,
                         const std::string& separator) {
  TResultView v;
  v.Headings = {
      " №",       " Набор", "Кол-во картинок", "Время показа картинок", "C\u0440. время ответа",
      "Правильно"};  // a Latin C, as it always read
  const int32_t p = PicturesPerSet(r, k - 1);
  const auto* answers = BlockAnswers(r, k - 1);
  for (int32_t j = 1; j <= CompleteSets(r, k); ++j) {
    double shown = 0;
    for (int32_t i = (j - 1) * p; i < j * p; ++i)
      shown += (*answers)[static_cast<size_t>(i)].ShowTime;
    int32_t correct = (j - 1) * p;
    const double average = AverageAnswerTime(r, correct, k - 1, p, countEmpty);
    const std::string name = "Набор " + std::to_string(j);
    v.Rows.push_back({std::to_string(j), name, std::to_string(p), SecondsText(shown, separator),
                      SecondsText(average, separator), std::to_string(correct)});
    v.Bars.push_back(
        {static_cast<double>(correct), name, SetBarColour(correct), std::to_string(correct)});
    v.Title = kCorrectTitle;
  }
  v.SelExercise = k;
  return v;
}

TResultView SetView(const TUserResultsView& r, int32_t k, int32_t j, bool countEmpty,
                    const std::string& separator) {
  TResultView v;
  v.Headings = {" №", "Картинка", "Стимул", "Время показа", "Время ответа", " Ответ", "Результат"};
  const int32_t p = PicturesPerSet(r, k - 1);
  const auto* answers = BlockAnswers(r, k - 1);
  if (p > 0 && answers) {
    const int32_t total = static_cast<int32_t>(answers->size());
    for (int32_t i = (j - 1) * p; i < j * p && i < total; ++i) {
      if (i < 0) continue;
      const TAnswerRecord& a = (*answers)[static_cast<size_t>(i)];
      const int32_t r = i - (j - 1) * p + 1;
      const std::string time = (!countEmpty && a.AnswerText.empty())
                                   ? SecondsText(0, separator)
                                   : SecondsText(a.AnswerTime, separator);
      v.Rows.push_back({std::to_string(r), a.DoublePicture, a.StimulusPicture,
                        SecondsText(a.ShowTime, separator), time, a.AnswerText,
                        a.Correct ? "Верно" : "Неверно"});
      v.Bars.push_back({SecondsValue(time, separator), "Ответ " + std::to_string(r),
                        a.Correct ? kRightBarColour : kWrongBarColour, time});
    }
  }
  v.SelExercise = k;
  v.SelSet = j;
  return v;
}

std::vector<std::vector<std::string>> GridCells(const TResultView& view) {
  std::vector<std::vector<std::string>> cells;
  cells.push_back(view.Headings);
  const size_t rows = std::max<size_t>(8, view.Rows.size());
  for (size_t r = 0; r < rows; ++r) {
    std::vector<std::string> row(view.Headings.size());
    if (r < view.Rows.size())
      std::copy_n(view.Rows[r].begin(), std::min(row.size(), view.Rows[r].size()), row.begin());
    cells.push_back(std::move(row));
  }
  return cells;
}

std::vector<std::string> TableLines(const std::vector<std::vector<std::string>>& cells) {
  std::vector<std::string> lines;
  for (const auto& row : cells) {
    if (row.size() < 2 || row[1].empty()) break;
    std::string line;
    for (const auto& cell : row) line += cell + "\t";
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string TableCopyText(const std::string& userName, const std::string& nodeText,
                          const std::vector<std::vector<std::string>>& cells) {
  std::string text = "Пользователь: " + userName + "    " + nodeText + "\r\n";
  for (const auto& line : TableLines(cells)) text += line + "\r\n";
  return text;
}

std::string TextFileBytes(const std::vector<std::string>& lines) {
  std::size_t room = 0;
  for (const auto& line : lines) room += line.size() + 2;
  std::string bytes;
  bytes.reserve(room);
  for (const auto& line : lines) {
    AppendUtf8AsCp1251(bytes, line);
    bytes += "\r\n";
  }
  return bytes;
}

namespace {

// A fixed text of the export's layout, held in both forms so the file's bytes need no
// conversion of it per line.
struct TFixedText {
  explicit TFixedText(std::string_view utf8) : Utf8(utf8), Cp1251(Utf8ToCp1251(utf8)) {}
  std::string Utf8;
  std::string Cp1251;
};

// A whole number of tenths as SecondsText writes it. Below 100 seconds (every time a run
// records) there is nothing to round: the digits are written straight away.
void AppendSeconds(std::string& out, int32_t tenths, std::string_view separator) {
  if (tenths < 0 || tenths >= 1000) {
    out += SecondsText(tenths, std::string(separator));
    return;
  }
  char digits[4];
  const auto end = std::to_chars(digits, digits + sizeof digits, tenths / 10).ptr;
  out.append(digits, end).append(separator);
  out += static_cast<char>('0' + tenths % 10);
  out += '0';
}

// The export's lines of a user's results,
// in one place for both forms: `out` takes Text (UTF-8 stored text), Fixed, Number,
// Seconds and End (the end of a line).
template <class TOut>
void EmitUserResults(const TUserResultsView& r, TOut& out, const std::string& listedName) {
  static const TFixedText userLine("   Пользователь "), exerciseLine("Упражнение №"),
      dateField("\t      Дата:"), setLine("   Набор №"),
      headings("Картинка: \tСтимул: \tВремя показа\tВремя ответа\tОтвет"), tab("\t"),
      right("Верно"), wrong("Неверно"), underscores(std::string(57, '_'));
  out.Fixed(userLine);
  out.Text(listedName);
  out.End();
  for (int32_t k = 1; k <= BlockCount(r); ++k) {
    const TExerciseHeader& h = r.ExerciseHeaders[static_cast<size_t>(k - 1)];
    out.Fixed(exerciseLine);
    out.Number(k);
    out.Fixed(dateField);
    out.Text(h.Started);
    out.End();
    const auto& answers = r.ExerciseAnswers[static_cast<size_t>(k - 1)];
    // A damaged header without a set size puts all its records under one set.
    const int32_t p = h.PicturesPerSet > 0 ? h.PicturesPerSet : 0;
    for (size_t n = 0; n < answers.size(); ++n) {
      const auto i = static_cast<int32_t>(n);
      if (p > 0 ? i % p == 0 : i == 0) {
        out.Fixed(setLine);
        out.Number(p > 0 ? i / p + 1 : 1);
        out.End();
        out.Fixed(headings);
        out.End();
      }
      const TAnswerRecord& a = answers[n];
      out.Text(a.DoublePicture);
      out.Fixed(tab);
      out.Text(a.StimulusPicture);
      out.Fixed(tab);
      out.Seconds(a.ShowTime);
      out.Fixed(tab);
      out.Seconds(a.AnswerTime);
      out.Fixed(tab);
      out.Text(a.AnswerText);
      out.Fixed(tab);
      out.Fixed(a.Correct ? right : wrong);
      out.End();
    }
  }
  out.Fixed(underscores);
  out.End();
  out.End();
}

// Collects the lines as text.
class TLinesOut {
public:
  TLinesOut(std::vector<std::string>& lines, const std::string& separator)
      : lines_(lines), separator_(separator) {}
  void Text(std::string_view text) { line_.append(text); }
  void Fixed(const TFixedText& text) { line_.append(text.Utf8); }
  void Number(int32_t n) { line_.append(std::to_string(n)); }
  void Seconds(int32_t tenths) { AppendSeconds(line_, tenths, separator_); }
  void End() {
    lines_.push_back(std::move(line_));
    line_.clear();
  }

private:
  std::vector<std::string>& lines_;
  std::string line_;
  const std::string& separator_;
};

// Writes the lines as the file holds them: cp1251, every line ended by CR LF.
class TFileBytesOut {
public:
  TFileBytesOut(std::string& bytes, const std::string& separator)
      : bytes_(bytes), separator_(Utf8ToCp1251(separator)) {}
  void Text(std::string_view text) {
    // Stored texts are mostly plain ASCII: those need no conversion.
    if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; }))
      bytes_.append(text);
    else
      AppendUtf8AsCp1251(bytes_, text);
  }
  void Fixed(const TFixedText& text) { bytes_.append(text.Cp1251); }
  void Number(int32_t n) {
    char digits[12];
    bytes_.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
  }
  void Seconds(int32_t tenths) { AppendSeconds(bytes_, tenths, separator_); }
  void End() { bytes_.append("\r\n"); }

private:
  std::string& bytes_;
  const std::string separator_;
};

}  // namespace

void AppendUserResults(const TUserResultsView& r, std::vector<std::string>& lines,
                       const std::string& listedName, const std::string& separator) {
  TLinesOut out(lines, separator);
  EmitUserResults(r, out, listedName);
}

namespace {

const char* const kUnreadText = " не удалось прочитать: файл с данными пользователей поврежден!";

}  // namespace

void AppendUnreadUser(std::vector<std::string>& lines, const std::string& listedName) {
  lines.push_back("   Пользователь " + listedName);
  lines.push_back("Данные пользователя " + listedName + kUnreadText);
  lines.push_back(std::string(57, '_'));
  lines.push_back("");
}

std::string UnreadUsersMessage(const std::vector<std::string>& unread, const std::string& file) {
  std::string names;
  for (const std::string& name : unread) names += (names.empty() ? "" : ", ") + name;
  return (unread.size() == 1 ? "Данные пользователя " : "Данные пользователей ") + names +
         kUnreadText + " Результаты остальных пользователей сохранены в файле " + file + ".";
}

namespace {

// Calls each(name, results) with every user of `store` and its results, read as a value,
// in store order, or unread(name) for a user whose results the store cannot give (one
// damaged user spoils no one else's lines). The shared state is not touched.
template <class Each, class Unread>
void ForEachUsersResults(TUserFile& store, Each each, Unread unread) {
  std::vector<std::string> names;
  store.GetUserNames(names);
  // Refilled user by user: going through every user then reuses the same memory instead of
  // freeing and faulting in a user's worth of records each time.
  TUserRecord user;
  TUserResults results;
  for (const auto& name : names) {
    bool read = false;
    try {
      store.ReadUser(name, user);
      ReadUserResults(store, std::max(user.ExerciseCount, 0), results);
      read = true;
    } catch (const EError&) {
    }
    if (read)
      each(name, TUserResultsView(user, results));
    else
      unread(name);
  }
}

}  // namespace

std::vector<std::string> AllUsersResults(TUserFile& store, const std::string& separator,
                                         std::vector<std::string>* unread) {
  std::vector<std::string> lines;
  ForEachUsersResults(
      store,
      [&](const std::string& name, const TUserResultsView& r) {
        AppendUserResults(r, lines, name, separator);
      },
      [&](const std::string& name) {
        AppendUnreadUser(lines, name);
        if (unread) unread->push_back(name);
      });
  return lines;
}

// User by user, straight into the file's bytes.
std::string AllUsersResultsText(TUserFile& store, const std::string& separator,
                                std::vector<std::string>* unread) {
  std::string bytes;
  // The text is mostly shorter than the store; growing it step by step would copy it and
  // fault in fresh memory at every step. Untouched room costs nothing.
  bytes.reserve(static_cast<size_t>(std::max<int64_t>(store.Size(), 0)) + 4096);
  TFileBytesOut out(bytes, separator);
  ForEachUsersResults(
      store,
      [&](const std::string& name, const TUserResultsView& r) { EmitUserResults(r, out, name); },
      [&](const std::string& name) {
        std::vector<std::string> marked;
        AppendUnreadUser(marked, name);
        bytes += TextFileBytes(marked);
        if (unread) unread->push_back(name);
      });
  return bytes;
}

std::string ExportFileName(const std::string& chosen) {
  const size_t slash = chosen.find_last_of('/');
  const size_t dot = chosen.find('.', slash == std::string::npos ? 0 : slash + 1);
  return dot == std::string::npos ? chosen + ".xls" : chosen;
}

std::string SavedTableFileName(const std::string& chosen) { return chosen + ".txt"; }
