// Набор.txt: splitting an item line, and loading a set with every way it can fail.
#include <gtest/gtest.h>

#include "fixtures/SetFixture.h"
#include "fixtures/TempFolder.h"
#include "fixtures/Texts.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Errors.h"
#include "platform/core/Messages.h"
#include "trainer/data/VarVL.h"

namespace {

// Returns the item's variants as a list; they are stored from index 1 onward, so the range runs
// from Variants[1] up to and including Variants[VariantCount], and index 0 is never part of it.
std::vector<std::string> Variants(const TRecordN& item) {
  return std::vector<std::string>(item.Variants.begin() + 1,
                                  item.Variants.begin() + 1 + item.VariantCount);
}

// Builds an item with recognisable old content: a picture name and one variant "старое". The tests
// fill cells with these before a load, so they can tell the cells the load rewrote from the ones
// it left alone.
TRecordN Marker(const std::string& name) {
  TRecordN item;
  item.DoublePicture = name;
  item.VariantCount = 1;
  item.Variants[1] = "старое";
  return item;
}

// "1.jpg" .. "<2n>.jpg": the pictures SimpleSetLines(n, ...) names.
std::vector<std::string> Pictures(int n) {
  std::vector<std::string> names;
  for (int k = 1; k <= 2 * n; ++k) names.push_back(std::to_string(k) + ".jpg");
  return names;
}

// Takes `a` by value, so the caller's vector is left as it was and the joined copy is returned.
std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// These are the texts the loader is expected to show, with the "\r" breaks it uses. The tests
// replace {path} with the set folder plus "Набор.txt" before comparing.
const std::string kBadFile = "Не верно заполнен файл с ответами!\r Проверте файл \r{path}!";
const std::string kTooFew =
    "Количество картинок указаных в файле с ответами больше,\rчем ответов к ним! Проверте файл: "
    "\r{path}!";

// Builds the message for an item whose two pictures cannot be used, naming them in the order the
// item line gives them.
std::string NoPictures(const std::string& first, const std::string& second) {
  return "Нет картинок: " + first + " и(или) " + second +
         " в соответствии с\rфайлом с ответами! Проверте файл : \r{path} и наличие для него "
         "картинок!";
}

}  // namespace

// Any of ',', ';' and ':' separates fields. Blanks right after a separator are dropped and blanks
// before one are kept, so "1.jpg ,2.jpg" gives "1.jpg ". A separator at the very end adds an empty
// variant. An empty field between two separators leaves the stimulus empty and shifts the next
// name into the variants.
TEST(ParseSetLine, SplitsAtEverySeparatorAndDropsBlanksAfterIt) {
  struct Case {
    std::string Line;
    std::string Double, Stimulus;
    std::vector<std::string> Variants;
  };
  // Builds a line with 32 variants, в1 to в32; only the first 30 may survive.
  std::string many = "1.jpg, 2.jpg: ";
  for (int v = 1; v <= 32; ++v) many += (v > 1 ? ", в" : "в") + std::to_string(v);
  std::vector<std::string> first30;
  for (int v = 1; v <= 30; ++v) first30.push_back("в" + std::to_string(v));

  const Case cases[] = {
      {"1.jpg, 2.jpg: кот, кошка", "1.jpg", "2.jpg", {"кот", "кошка"}},
      {"1.jpg,2.jpg;кот:кошка", "1.jpg", "2.jpg", {"кот", "кошка"}},
      {"1.jpg, 2.jpg: кот, кошка, ", "1.jpg", "2.jpg", {"кот", "кошка", ""}},
      {"1 кот.jpg, 2.jpg: кот", "1 кот.jpg", "2.jpg", {"кот"}},
      {",1.jpg, 2.jpg: кот", ",1.jpg", "2.jpg", {"кот"}},  // the first character is no separator
      {"1.jpg ,2.jpg:   кот ,кошка ", "1.jpg ", "2.jpg", {"кот ", "кошка "}},
      {"1.jpg, , 2.jpg: кот", "1.jpg", "", {"2.jpg", "кот"}},
      {"1.jpg,,:;", "1.jpg", "", {"", "", ""}},
      {"1.jpg, 2.jpg", "1.jpg", "2.jpg", {}},
      {"1.jpg", "1.jpg", "", {}},
      {"", "", "", {}},
      {many, "1.jpg", "2.jpg", first30},  // more than 30 variants: the rest are dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    // Prefilling the item, including slot 30 which no short line reaches, shows that ParseSetLine
    // resets every field rather than overwriting only the ones it parses.
    TRecordN item = Marker("прежний");
    item.Variants[30] = "прежний";
    ParseSetLine(c.Line, item);
    EXPECT_EQ(item.DoublePicture, c.Double);
    EXPECT_EQ(item.StimulusPicture, c.Stimulus);
    EXPECT_EQ(Variants(item), c.Variants);
    // Every slot after the parsed variants must be cleared, e.g. slots 3 to 30 for "кот, кошка".
    for (size_t v = c.Variants.size() + 1; v <= 30; ++v) EXPECT_EQ(item.Variants[v], "") << v;
  }
}

// Starts with 12 old cells, so the load must also shrink Items to the count of 10. The tenth line
// mixes ';' and ':' separators and a capital Ё.
TEST(LoadSet, LoadsAWholeSetFromItsFolder) {
  TSharedState state;
  TTempFolder temp;
  const std::string folder =
      WriteSetFolder(temp, "Картинки/Упражнение1/Набор1", 10,
                     Plus(SimpleSetLines(9, {"кот, кошка"}), {"19.jpg, 20.jpg: Ёлка; ель:сосна"}));
  state.Items = {Marker("a"), Marker("b"), Marker("c"), Marker("d"), Marker("e"), Marker("f"),
                 Marker("g"), Marker("h"), Marker("i"), Marker("j"), Marker("k"), Marker("l")};
  TScopedRecordingSink sink;

  ASSERT_TRUE(LoadSet(state, folder));
  // A load that succeeds shows no message at all.
  EXPECT_TRUE(sink.Texts().empty());
  EXPECT_EQ(state.ItemCount, 10);
  ASSERT_EQ(state.Items.size(), 10u);
  EXPECT_EQ(state.Items[0].DoublePicture, "1.jpg");
  EXPECT_EQ(state.Items[0].StimulusPicture, "2.jpg");
  EXPECT_EQ(Variants(state.Items[0]), (std::vector<std::string>{"кот", "кошка"}));
  EXPECT_EQ(state.Items[9].DoublePicture, "19.jpg");
  EXPECT_EQ(Variants(state.Items[9]), (std::vector<std::string>{"Ёлка", "ель", "сосна"}));
}

// One Набор.txt, the files beside it, and what loading it gives.
struct TLoadCase {
  const char* Name;
  std::string Bytes;               // the file, cp1251
  std::vector<std::string> Files;  // relative to the set folder
  bool Result;
  std::vector<std::string> Messages;  // {path} stands for the answer file's path
  // This is the count as read from the first line, kept even when the load fails, e.g. -2 or
  // 2000000000.
  int32_t ItemCount;
  size_t Cells;  // the size of Items afterwards
};

// Each case gets a fresh folder, and Items is cleared before loading, so Cells counts only the
// cells the load itself made. A count of 0 or below leaves no cells. The huge count leaves one
// cell per line read rather than one per counted item.
TEST(LoadSet, AcceptsValidFilesAndRefusesFaultyOnesWithTheirMessage) {
  TSharedState state;
  const auto two = SimpleSetLines(2, {"кот"});
  const TLoadCase cases[] = {
      {"line feeds alone, no end on the last line",
       Utf8ToCp1251("Картинок в наборе :2\n" + two[0] + "\n" + two[1]),
       Pictures(2),
       true,
       {},
       2,
       2},
      {"blanks before the count, text after it",
       Utf8ToCp1251("Картинок в наборе :  2 штуки\r\n" + two[0] + "\r\n" + two[1] + "\r\n"),
       Pictures(2),
       true,
       {},
       2,
       2},
      {"caption shorter than 19 characters, count on the next line",
       Utf8ToCp1251("Картинок:\r\n2\r\n" + two[0] + "\r\n" + two[1] + "\r\n"),
       Pictures(2),
       true,
       {},
       2,
       2},
      {"a later variant of one letter",
       SetFileBytes(2, {two[0], "3.jpg, 4.jpg: кот, к"}),
       Pictures(2),
       true,
       {},
       2,
       2},
      {"an empty line after the items",
       SetFileBytes(10, Plus(SimpleSetLines(10, {}), {""})),
       Pictures(10),
       false,
       {kBadFile},
       10,
       10},
      {"eight item lines for ten",
       SetFileBytes(10, SimpleSetLines(8, {})),
       Pictures(8),
       false,
       {kTooFew},
       10,
       10},
      {"more valid item lines than the count",
       SetFileBytes(2, SimpleSetLines(3, {})),
       Pictures(3),
       false,
       {kBadFile},
       2,
       2},
      {"a huge count: one cell per line, not two thousand million",
       SetFileBytes(2000000000, SimpleSetLines(1, {})),
       Pictures(1),
       false,
       {kTooFew},
       2000000000,
       1},
      {"count 0", SetFileBytes(0, SimpleSetLines(1, {})), Pictures(1), false, {kBadFile}, 0, 0},
      {"negative count",
       SetFileBytes(-2, SimpleSetLines(1, {})),
       Pictures(1),
       false,
       {kBadFile},
       -2,
       0},
      {"caption without a count and nothing after it",
       Utf8ToCp1251("Картинок в наборе :\r\n"),
       {},
       false,
       {kBadFile},
       0,
       0},
      {"a first variant of one letter",
       SetFileBytes(2, {two[0], "3.jpg, 4.jpg: к, кот"}),
       Pictures(2),
       false,
       {kBadFile},
       2,
       2},
      {"no variant",
       SetFileBytes(2, {two[0], "3.jpg, 4.jpg"}),
       Pictures(2),
       false,
       {kBadFile},
       2,
       2},
      {"a picture name of four characters fails the length test",
       SetFileBytes(2, {two[0], "3.jp, 4.jpg: кот"}),
       Plus(Pictures(2), {"3.jp"}),
       false,
       {kBadFile},
       2,
       2},
      {"a missing picture",
       SetFileBytes(2, two),
       {"1.jpg", "2.jpg", "4.jpg"},
       false,
       {NoPictures("3.jpg", "4.jpg")},
       2,
       2},
      {"a folder where a picture should be",
       SetFileBytes(1, {"1.jpg, папка: кот"}),
       {"1.jpg", "папка/x.jpg"},
       false,
       {NoPictures("1.jpg", "папка")},
       1,
       1},
      {"a picture outside the set folder",
       SetFileBytes(2, {two[0], "../3.jpg, 4.jpg: кот"}),
       Plus(Pictures(2), {"../3.jpg"}),
       false,
       {NoPictures("../3.jpg", "4.jpg")},
       2,
       2},
      {"a picture in a subfolder",
       SetFileBytes(1, {"1.jpg, sub/2.jpg: кот"}),
       {"1.jpg", "sub/2.jpg"},
       false,
       {NoPictures("1.jpg", "sub/2.jpg")},
       1,
       1},
      {"a picture name with a backslash",
       SetFileBytes(1, {"1.jpg, a\\2.jpg: кот"}),
       {"1.jpg", "a\\2.jpg"},
       false,
       {NoPictures("1.jpg", "a\\2.jpg")},
       1,
       1},
  };
  for (const TLoadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder temp;
    const std::string folder = temp.MakeDir("set");
    temp.WriteFile("set/Набор.txt", c.Bytes);
    // Each listed name becomes a 4x4 JPEG. "../3.jpg" lands beside the set folder, so that picture
    // exists yet must still be refused.
    for (const std::string& f : c.Files) WriteJpeg(folder + f, 4, 4, 10, 20, 30);
    state.Items.clear();
    TScopedRecordingSink sink;

    EXPECT_EQ(LoadSet(state, folder), c.Result);
    std::vector<std::string> expected;
    for (const std::string& m : c.Messages)
      expected.push_back(Replace(m, "{path}", folder + "Набор.txt"));
    EXPECT_EQ(sink.Texts(), expected);
    EXPECT_EQ(state.ItemCount, c.ItemCount);
    EXPECT_EQ(state.Items.size(), c.Cells);
  }
}

// If the count cannot be read, LoadSet shows kBadFile first and then throws EInOutError. Items and
// ItemCount keep their two old cells.
TEST(LoadSet, PassesInputOutputFailuresOnAfterItsMessageAndKeepsTheOldSet) {
  TSharedState state;
  struct Case {
    const char* Name;
    std::string Bytes;  // empty: no Набор.txt at all
    bool AsFolder;      // Набор.txt is a folder
  };
  const Case cases[] = {
      {"no answer file", "", false},
      {"the answer file is a folder", "", true},
      {"line 1 without a number", Utf8ToCp1251("Картинок в наборе :пять\r\n1.jpg, 2.jpg: кот\r\n"),
       false},
      {"the number runs into the first item line",
       Utf8ToCp1251("Картинок в наборе :\r\n1.jpg, 2.jpg: кот\r\n"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder temp;
    const std::string folder = temp.MakeDir("set");
    // An empty Bytes writes no Набор.txt; with AsFolder a folder of that name stands in its place.
    if (!c.Bytes.empty()) temp.WriteFile("set/Набор.txt", c.Bytes);
    if (c.AsFolder) temp.MakeDir("set/Набор.txt");
    // Both pictures exist, so only the answer file can make these loads fail.
    WriteJpeg(folder + "1.jpg", 4, 4, 0, 0, 0);
    WriteJpeg(folder + "2.jpg", 4, 4, 0, 0, 0);
    state.Items = {Marker("a"), Marker("b")};
    state.ItemCount = 2;
    TScopedRecordingSink sink;

    EXPECT_THROW(LoadSet(state, folder), EInOutError);
    EXPECT_EQ(sink.Texts(),
              (std::vector<std::string>{Replace(kBadFile, "{path}", folder + "Набор.txt")}));
    EXPECT_EQ(state.ItemCount, 2);
    ASSERT_EQ(state.Items.size(), 2u);
    EXPECT_EQ(state.Items[1].DoublePicture, "b");
  }
}

// Items is resized to the count (5 to 4). Lines up to the bad one are stored, the bad line is kept
// as parsed with no variants, and the cells after it keep their old markers.
TEST(LoadSet, AFailedLoadKeepsTheLinesReadUpToTheBadOneAndOldCellsAfterIt) {
  TSharedState state;
  TTempFolder temp;
  const auto lines = SimpleSetLines(4, {"кот"});
  const std::string folder = WriteSetFolder(temp, "set", 4, {lines[0], lines[1], "x", lines[3]});
  state.Items = {Marker("a"), Marker("b"), Marker("c"), Marker("d"), Marker("e")};
  TScopedRecordingSink sink;

  EXPECT_FALSE(LoadSet(state, folder));
  EXPECT_EQ(state.ItemCount, 4);
  ASSERT_EQ(state.Items.size(), 4u);
  EXPECT_EQ(state.Items[0].DoublePicture, "1.jpg");
  // The second line from SimpleSetLines names 3.jpg, so each line takes two pictures.
  EXPECT_EQ(state.Items[1].DoublePicture, "3.jpg");
  EXPECT_EQ(state.Items[2].DoublePicture, "x");  // the line that failed
  EXPECT_EQ(state.Items[2].VariantCount, 0);
  EXPECT_EQ(state.Items[3].DoublePicture, "d");  // never reached

  // Fewer item lines than the count: still N cells, the old one behind the lines kept and
  // the one the resize adds empty.
  const std::string shortSet = WriteSetFolder(temp, "short", 4, {lines[0], lines[1]});
  // Two lines for a count of four: cell 2 keeps its old marker "c", and cell 3, which the resize
  // adds, is empty.
  state.Items = {Marker("a"), Marker("b"), Marker("c")};
  EXPECT_FALSE(LoadSet(state, shortSet));
  EXPECT_EQ(state.ItemCount, 4);
  ASSERT_EQ(state.Items.size(), 4u);
  EXPECT_EQ(state.Items[1].DoublePicture, "3.jpg");
  EXPECT_EQ(state.Items[2].DoublePicture, "c");
  EXPECT_EQ(state.Items[3].DoublePicture, "");
  EXPECT_EQ(state.Items[3].VariantCount, 0);

  // Cells the resize adds are empty.
  const std::string other =
      WriteSetFolder(temp, "other", 3, {"1.jpg, 2.jp: кот", lines[1], lines[2]});
  state.Items = {Marker("a")};
  EXPECT_FALSE(LoadSet(state, other));
  ASSERT_EQ(state.Items.size(), 3u);
  EXPECT_EQ(state.Items[0].StimulusPicture, "2.jp");
  EXPECT_EQ(state.Items[1].DoublePicture, "");
  EXPECT_EQ(state.Items[2].VariantCount, 0);
}
