#pragma once
// The results view without widgets: the seconds text, the bar colours, the table and the
// bars of each kind of tree node, the text of the copies and the export of all users.
// The tables read the results they are given: the current user's in the shared state, or
// each user's, read one by one, for the export. Seconds are written with the decimal
// separator the caller passes: the windows pass the regional one.
#include <cstdint>
#include <string>
#include <vector>

#include "trainer/data/VarVL.h"

// A user's record and results as the tables read them.
struct TUserResultsView {
  // The current user's (CurrentUser, ExerciseHeaders, ExerciseAnswers).
  TUserResultsView(const TSharedState& state)  // NOLINT(google-explicit-constructor)
      : User(state.CurrentUser),
        ExerciseHeaders(state.ExerciseHeaders),
        ExerciseAnswers(state.ExerciseAnswers) {}
  TUserResultsView(const TUserRecord& user, const TUserResults& results)
      : User(user),
        ExerciseHeaders(results.ExerciseHeaders),
        ExerciseAnswers(results.ExerciseAnswers) {}

  const TUserRecord& User;
  const std::vector<TExerciseHeader>& ExerciseHeaders;
  const std::vector<std::vector<TAnswerRecord>>& ExerciseAnswers;
};

// A time given in tenths of a second as seconds: at most three significant digits and at
// most two decimals, halves rounded up; "26,50" below 1000 seconds, "1,23E03" from there.
std::string SecondsText(double tenths, const std::string& separator);
// A seconds text read back as a number (written with `separator` or a comma); 0 when it is
// no number.
double SecondsValue(const std::string& text, const std::string& separator);

// Windows colour (low byte red, then green, then blue) of a set's bar by its correct answers.
uint32_t SetBarColour(int32_t correct);
inline constexpr uint32_t kUserBarColour = 8421376;  // teal
inline constexpr uint32_t kRightBarColour = 65280;   // green
inline constexpr uint32_t kWrongBarColour = 255;     // red

// The average answer time (tenths) of `count` records of block `exercise` (from 0) starting
// at record `first`; on return `first` holds the number of correct answers in the range.
// Empty answers count only with `countEmpty`.
double AverageAnswerTime(const TUserResultsView& r, int32_t& first, int32_t exercise, int32_t count,
                         bool countEmpty);

// Complete sets of block k (from 1). A block whose PicturesPerSet is not positive only
// comes from a damaged store; it has no complete set.
int32_t CompleteSets(const TUserResultsView& r, int32_t k);

struct TResultBar {
  double Value = 0;
  std::string Label;
  uint32_t Colour = 0;
  std::string Mark;  // shown over the bar: its row's text of the value ("6,50", not 6.5)
};

// What one tree node shows.
struct TResultView {
  std::vector<std::string> Headings;           // row 0 of the table
  std::vector<std::vector<std::string>> Rows;  // data rows, a cell per heading
  std::vector<TResultBar> Bars;                // one per data row
  std::string Title = "Время затраченное на ответ";
  int32_t SelExercise = 1;
  int32_t SelSet = 1;
};

inline constexpr const char* kAnswerTimeTitle = "Время затраченное на ответ";
inline constexpr const char* kCorrectTitle = "Количество правильных ответов";

TResultView UserView(const TUserResultsView& r, bool countEmpty, const std::string& separator);
TResultView ExerciseView(const TUserResultsView& r, int32_t k, bool countEmpty,
                         const std::string& separator);
TResultView SetView(const TUserResultsView& r, int32_t k, int32_t j, bool countEmpty,
                    const std::string& separator);

// The table as the grid holds it: row 0 the headings, then at least 8 data rows (blank ones
// after the last filled row).
std::vector<std::vector<std::string>> GridCells(const TResultView& view);

// The lines of the table's rows from the headings down to the first row with an empty
// column 1: each cell followed by a tab.
std::vector<std::string> TableLines(const std::vector<std::vector<std::string>>& cells);
// The text of "Копировать таблицу": a line naming the user and the node, then the rows;
// every line ends with CR LF.
std::string TableCopyText(const std::string& userName, const std::string& nodeText,
                          const std::vector<std::vector<std::string>>& cells);

// Lines as a text file: cp1251, every line ended by CR LF.
std::string TextFileBytes(const std::vector<std::string>& lines);

// The export lines of a user's results.
void AppendUserResults(const TUserResultsView& r, std::vector<std::string>& lines,
                       const std::string& listedName, const std::string& separator);
// The export lines of a user whose results could not be read: the user line, a line saying
// so, the underscores and the empty line.
void AppendUnreadUser(std::vector<std::string>& lines, const std::string& listedName);
// The export lines of every user of `store`, in store order, each user's results read as a
// value: the shared state is not touched. A user whose results cannot be read is marked in
// its place (AppendUnreadUser) and its name added to `unread`.
std::vector<std::string> AllUsersResults(TUserFile& store, const std::string& separator,
                                         std::vector<std::string>* unread = nullptr);
// The same as the export file holds it: TextFileBytes(AllUsersResults()), made user by user.
std::string AllUsersResultsText(TUserFile& store, const std::string& separator,
                                std::vector<std::string>* unread = nullptr);
// What the export says after writing `file` when the named users could not be read.
std::string UnreadUsersMessage(const std::vector<std::string>& unread, const std::string& file);

// File names from the name the save dialog returned.
std::string ExportFileName(const std::string& chosen);      // ".xls" when it has no extension
std::string SavedTableFileName(const std::string& chosen);  // always + ".txt"
