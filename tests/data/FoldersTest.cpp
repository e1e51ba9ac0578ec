// The numbered exercise and set folders: the directory search that stands in for the
// platform's, and the gap-free counting with its messages.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "fixtures/TempFolder.h"
#include "fixtures/Texts.h"
#include "platform/core/Messages.h"
#include "trainer/data/VarVL.h"

// Matching ignores letter case in both the prefix and the suffix, Cyrillic included. The Directory
// attribute lists folders along with plain files.
TEST(FindEntries, MatchesPrefixAndSuffixIgnoringCaseAndSortsByName) {
  TTempFolder temp;
  // "c.png" fails the suffix, and "Жук.jpeg" fails ".jpg" because the suffix is matched whole. The
  // rest differ only in case.
  for (const char* name : {"b.JPG", "A.jpg", "c.png", "ёж.Jpg", "Ёлка.jpg", "ЕЛЬ.jpg", "Жук.jpeg"})
    temp.WriteFile(std::string("f/") + name, "x");
  // A folder whose name ends in ".jpg" is listed like a file under the Directory attribute.
  temp.MakeDir("f/Папка.jpg");
  const std::string folder = temp / "f/";

  // Case is folded before names are compared, so "Ёлка" sorts as "ёлка" after "ЕЛЬ" and "Папка",
  // and after "ёж" because "ж" comes before "л".
  EXPECT_EQ(FindEntries(folder, "", ".jpg", TSearchAttr::Directory),
            (std::vector<std::string>{"A.jpg", "b.JPG", "ЕЛЬ.jpg", "Папка.jpg", "ёж.Jpg",
                                      "Ёлка.jpg"}));  // by code point: ё after я
  // Ё and ё are one letter, different from Е.
  EXPECT_EQ(FindEntries(folder, "ё", "", TSearchAttr::Directory),
            (std::vector<std::string>{"ёж.Jpg", "Ёлка.jpg"}));
  // "е" does not match "ё": only "ЕЛЬ" is found.
  EXPECT_EQ(FindEntries(folder, "е", "", TSearchAttr::Directory),
            (std::vector<std::string>{"ЕЛЬ.jpg"}));
  EXPECT_EQ(FindEntries(folder, "жУК", "", TSearchAttr::Directory),
            (std::vector<std::string>{"Жук.jpeg"}));
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(FindEntries(temp / "missing/", "", "", TSearchAttr::Any).empty());
}

TEST(FindEntries, SortsCaseVariantsStablyAndSkipsOddEntriesForTheDirectoryAttribute) {
  TTempFolder temp;
  temp.WriteFile("f/абв", "x");
  temp.WriteFile("f/АБВ", "x");
  temp.WriteFile("f/Абг", "x");
  ASSERT_EQ(symlink("nowhere", (temp / "f/Абд").c_str()), 0);  // a dangling link
  ASSERT_EQ(mkfifo((temp / "f/абе").c_str(), 0600), 0);        // not a file or folder
  const std::string folder = temp / "f/";

  // The two case variants compare equal when case is ignored and come out "АБВ" before "абв".
  // Under Directory the dangling link and the fifo are dropped.
  EXPECT_EQ(FindEntries(folder, "аб", "", TSearchAttr::Directory),
            (std::vector<std::string>{"АБВ", "абв", "Абг"}));
  // Any keeps every entry, including the link whose target is missing and the fifo.
  EXPECT_EQ(FindEntries(folder, "аб", "", TSearchAttr::Any),
            (std::vector<std::string>{"АБВ", "абв", "Абг", "Абд", "абе"}));
}

// One layout of numbered entries under the program folder and what counting it gives.
struct TCountCase {
  const char* Name;
  // Created as folders. Files are created as plain files and count the same way.
  std::vector<std::string> Folders;  // relative to the program folder
  std::vector<std::string> Files;
  std::string Subfolder;
  std::string Prefix;
  int32_t MaxCount;
  // The value CountNumberedFolders is expected to return: the length of the gap-free run 1, 2, 3…
  // taken from the start of Numbers.
  int32_t Count;
  // Every number parsed before the listing stopped, in name order, gaps and repeats included.
  std::vector<int32_t> Numbers;
  std::vector<std::string> Messages;  // {PF} stands for the program folder
};

TEST(CountNumberedFolders, CountsTheRunWithoutGapsAndReportsWhatBreaksIt) {
  const std::string ex = "Картинки/";
  const std::string sets = "Картинки/Упражнение1/";
  const std::string gap3 =
      "Нарушена последовательность!\rУпражнение №3 отсутствует, все последующие будут пропущены!";
  // In "sorted by name", the entries are taken in the order 10, 1x, 2. The name "1x" is bad and
  // ends the listing before 2 is reached. Numbers holds {10}, and the count is 0 because the run
  // has no 1.
  const TCountCase cases[] = {
      {"gap after 2",
       {ex + "Упражнение1", ex + "Упражнение2", ex + "Упражнение4"},
       {},
       ex,
       "Упражнение",
       100,
       2,
       {1, 2, 4},
       {gap3}},
      {"leading zero stands for the same set",
       {sets + "Набор01", sets + "Набор1"},
       {},
       sets,
       "Набор",
       100,
       1,
       {1, 1},
       {"Нарушена последовательность!\rНабор №2 отсутствует, все последующие будут пропущены!"}},
      {"bad name stops the listing but stays counted",
       {ex + "Упражнение1", ex + "Упражнение2", ex + "Упражнениеx"},
       {},
       ex,
       "Упражнение",
       100,
       2,
       {1, 2},
       {"Неправильное название!\r{PF}Картинки/x", gap3}},
      {"prefix alone has an empty rest",
       {ex + "Упражнение"},
       {},
       ex,
       "Упражнение",
       100,
       0,
       {},
       {"Неправильное название!\r{PF}Картинки/",
        "Нарушена последовательность!\rУпражнение №1 отсутствует, все последующие будут "
        "пропущены!"}},
      {"sorted by name: 10 and 1x come before 2",
       {ex + "Упражнение2", ex + "Упражнение1x", ex + "Упражнение10"},
       {},
       ex,
       "Упражнение",
       100,
       0,
       {10},
       {"Неправильное название!\r{PF}Картинки/1x",
        "Нарушена последовательность!\rУпражнение №1 отсутствует, все последующие будут "
        "пропущены!"}},
      {"letter case and plain files count, other names do not",
       {ex + "УПРАЖНЕНИЕ1", ex + "упражнение2", ex + "Разминка"},
       {ex + "Упражнение3", ex + "Описание.txt"},
       ex,
       "Упражнение",
       100,
       3,
       {1, 2, 3},
       {}},
      {"no Картинки folder", {}, {}, ex, "Упражнение", 100, 0, {}, {}},
      {"no numbered entries", {ex + "Разминка"}, {}, ex, "Упражнение", 100, 0, {}, {}},
      {"only the first maxCount entries are looked at",
       {ex + "Упражнение1", ex + "Упражнение2", ex + "Упражнение3"},
       {},
       ex,
       "Упражнение",
       2,
       2,
       {1, 2},
       {}},
  };
  for (const TCountCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder temp;
    for (const std::string& f : c.Folders) temp.MakeDir(f);
    for (const std::string& f : c.Files) temp.WriteFile(f, "x");
    // Pre-filled, so the check fails if the function appends to the vector instead of replacing
    // its contents.
    std::vector<int32_t> numbers = {7, 7, 7};  // a previous listing's numbers must not count
    // Records each message the code under test shows, so it can be compared with the expected
    // list.
    TScopedRecordingSink sink;

    EXPECT_EQ(CountNumberedFolders(temp.Path(), numbers, c.MaxCount, c.Subfolder, c.Prefix),
              c.Count);
    EXPECT_EQ(numbers, c.Numbers);
    std::vector<std::string> expected;
    // Each bad-name message names the program folder, then the subfolder, then only the part of
    // the name after the prefix.
    for (const std::string& m : c.Messages) expected.push_back(Replace(m, "{PF}", temp.Path()));
    EXPECT_EQ(sink.Texts(), expected);
  }
}

// The return value counts every entry looked at, including the bad name that stopped the listing.
// Numbers gets only the names that parsed.
TEST(ListNumberedFolders, ReturnsTheEntriesLookedAtIncludingTheBadOne) {
  TTempFolder temp;
  for (const char* name : {"Набор1", "Набор2", "НаборX", "Набор3"})
    temp.MakeDir(std::string("s/") + name);
  TScopedRecordingSink sink;
  std::vector<int32_t> numbers;

  // "НаборX" sorts last: 3 is taken before it stops the listing.
  EXPECT_EQ(ListNumberedFolders(temp.Path(), numbers, 100, "s/", "Набор", TSearchAttr::Directory),
            4);
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(sink.Texts(),
            (std::vector<std::string>{"Неправильное название!\r" + temp.Path() + "s/X"}));

  sink.Clear();
  // "Набор2a" sorts between "Набор2" and "Набор3". The listing stops there after three entries, so
  // 3 is never reached and Numbers ends at {1, 2}.
  temp.MakeDir("s/Набор2a");
  EXPECT_EQ(ListNumberedFolders(temp.Path(), numbers, 100, "s/", "Набор", TSearchAttr::Directory),
            3);
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(sink.Texts(),
            (std::vector<std::string>{"Неправильное название!\r" + temp.Path() + "s/2a"}));
}
