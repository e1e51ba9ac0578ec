// Answer matching: the normal form of a text under the three rules, and the verdict for an
// item of the loaded set under the rules given or the settings read at the call.
#include <gtest/gtest.h>

#include "trainer/data/VarVL.h"
#include "trainer/data/WordVL.h"

namespace {

enum TRules : unsigned { None = 0, End = 1, Suffix = 2, Noun = 4 };

std::string Form(const std::string& text, unsigned rules) {
  return NormalizeAnswer(text, rules & End, rules & Suffix, rules & Noun);
}

TRecordN Item(const std::vector<std::string>& variants) {
  TRecordN item;
  item.DoublePicture = "1.jpg";
  item.StimulusPicture = "2.jpg";
  item.VariantCount = static_cast<int32_t>(variants.size());
  for (size_t v = 0; v < variants.size(); ++v) item.Variants[v + 1] = variants[v];
  return item;
}

}  // namespace

TEST(NormalizeAnswer, GivesTheNormalFormOfEachText) {
  struct Case {
    std::string Text;
    unsigned Rules;
    std::string Form;
  };
  const Case cases[] = {
      {"Ёж-Ёжик", Noun, "ежик"},
      {" кот ", None, "кот"},
      {"Большая Синяя машина", None, "син машина"},
      {"Большая Синяя машина", End, "син машин"},
      {"Большая Синяя машина", Noun, "машина"},
      {"синяя машина", None, "син машина"},
      {"Синий-синий кит", None, "синий кит"},
      {"кошки", End, "кошк"},
      {"кошка", End, "кошк"},
      {"столы", End, "стол"},
      {"стол", End, "стол"},
      {"ЁЛКА", End, "елк"},
      {"ёлка", End, "елк"},
      {"Кошечка", End | Suffix, "кошк"},
      {"Кошечка", Suffix, "кошечка"},
      {"ведёрко", End | Suffix, "ведр"},
      {"ведро", End | Suffix, "ведр"},
      {"дочка", End | Suffix, "дочк"},
      {"огоньки", End | Suffix, "огонк"},
      {"Красная шапочка", End | Suffix, "красн шапк"},
      {"Cat", None, "Cat"},
      {"Cat", End | Suffix | Noun, "Cat"},
      // Edge cases beside the worked examples.
      {"", End | Suffix, ""},
      {"   ", None, " "},
      {"-", None, " "},
      {"_ -", Noun, ""},
      {"-", End | Suffix | Noun, ""},
      {"  большой   __ дом  ", None, "большой дом"},  // a masculine ending stays
      {"Зелёные яблоки", End, "зелен яблок"},  // the adjective keeps its form under the rules
      {"синие", None, "синие"},                // one word is a noun, even with an ending
      {"кофеи", End, "кофе"},                  // one letter only
      {"зайчик", End | Suffix, "зайчик"},      // й and consonants stay
      {"ночка", End | Suffix, "ночк"},         // four letters after the number rule: left alone
      {"ночька", End | Suffix, "ночк"},        // five: the soft sign before the last letter goes
      {"Таня", Suffix, "таня"},
      {"цветочки", End | Suffix, "цветк"},
      {"ведерко", Suffix, "ведерко"},  // ends in о, not ерк, while the number rule is off
      {"ЯБЛОКО\tСЛАДКОЕ", None, "яблоко\tсладкое"},  // a tab is no blank
  };
  for (const Case& c : cases)
    EXPECT_EQ(Form(c.Text, c.Rules), c.Form) << "\"" << c.Text << "\" rules " << c.Rules;
}

TEST(NormalizeAnswer, PartsWorkOnCharactersAsTheirTablesSay) {
  std::string text = "Ёж-ёЖ_АЯ Zz 5!";
  NormalizeChars(text);
  EXPECT_EQ(text, "еж еж ая Zz 5!");

  struct SpacesCase {
    std::string In, Out;
  };
  for (const SpacesCase& c : {SpacesCase{"  кот  ", "кот"}, SpacesCase{" ", " "},
                              SpacesCase{"", ""}, SpacesCase{"   ", " "}, SpacesCase{"а  б", "а б"},
                              SpacesCase{" к", "к"}, SpacesCase{"к ", "к"}}) {
    std::string s = c.In;
    NormalizeSpaces(s);
    EXPECT_EQ(s, c.Out) << "\"" << c.In << "\"";
  }

  struct WordCase {
    std::string Text;
    std::string Penultimate, Last;
  };
  for (const WordCase& c :
       {WordCase{"а б в", "б", "в"}, WordCase{"кот", "кот", "кот"}, WordCase{"кот ", "кот", ""},
        WordCase{" ", "", ""}, WordCase{"", "", ""}}) {
    EXPECT_EQ(ExtractWord(c.Text, 1), c.Penultimate) << "\"" << c.Text << "\"";
    EXPECT_EQ(ExtractWord(c.Text, 2), c.Last) << "\"" << c.Text << "\"";
  }
}

TEST(IsAnswerCorrectEx, AcceptsOnlyAnExactMatchOfNormalForms) {
  std::vector<TRecordN> items = {Item({"кошка", "кот"}), Item({""}),      Item({"_"}),
                                 Item({"cat"}),          Item({"ведро"}), Item({})};
  items[5].Variants[1] = "кот";  // beyond VariantCount: never read
  struct Case {
    std::string Answer;
    int32_t ItemNo;
    unsigned Rules;
    bool Accepted;
  };
  const Case cases[] = {
      {"Кошка", 1, None, true},
      {"КОТ ", 1, None, true},  // the second variant
      {"кошечка", 1, End | Suffix, true},
      {"кошечка", 1, Suffix, false},
      {"коты", 1, End, true},
      {"коты", 1, None, false},
      {"ко", 1, End | Suffix | Noun, false},     // contained in a variant
      {"котик", 1, End | Suffix | Noun, false},  // contains a variant
      {"серая кошка", 1, Noun, true},
      {"серая кошка", 1, None, false},
      {"", 2, End | Suffix | Noun, false},  // an empty answer, even against an empty variant
      {" ", 2, Noun, true},
      {"-", 2, None, false},
      {"-", 3, None, true},                    // " " and " "
      {"Cat", 4, End | Suffix | Noun, false},  // Latin letters keep their case
      {"сat", 4, None, false},                 // a Cyrillic с is not a Latin c
      {"cat", 4, None, true},
      {"ведёрко", 5, End | Suffix, true},
      {"кот", 6, None, false},  // no variants
      {"кот", 0, None, false},
      {"кот", -1, None, false},
      {"кот", 7, None, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsAnswerCorrectEx(items, c.Answer, c.ItemNo, c.Rules & End, c.Rules & Suffix,
                                c.Rules & Noun),
              c.Accepted)
        << "\"" << c.Answer << "\" item " << c.ItemNo << " rules " << c.Rules;

  items[0].VariantCount = 1000;  // a damaged count reads no further than the 30 cells
  EXPECT_TRUE(IsAnswerCorrectEx(items, "кот", 1, false, false, false));
  EXPECT_FALSE(IsAnswerCorrectEx(items, "пёс", 1, false, false, false));
}

TEST(IsAnswerCorrect, ReadsTheSettingsAtEveryCall) {
  std::vector<TRecordN> items = {Item({"Большая синяя машина"})};
  SetCompareSettingsSource({});
  // Defaults: lenient, only the last-word rule.
  EXPECT_TRUE(IsAnswerCorrect(items, "машина", 1));
  EXPECT_FALSE(IsAnswerCorrect(items, "машины", 1));
  EXPECT_FALSE(IsAnswerCorrect(items, "", 1));

  TCompareSettings settings;
  int reads = 0;
  SetCompareSettingsSource([&] {
    ++reads;
    return settings;
  });
  settings.ChEnd = true;
  EXPECT_TRUE(IsAnswerCorrect(items, "машины", 1));
  settings.ChPril = false;
  EXPECT_FALSE(IsAnswerCorrect(items, "машины", 1));
  EXPECT_TRUE(IsAnswerCorrect(items, "синие машины", 1));
  // Strict comparison turns the ticked rules off.
  settings.RFul = true;
  settings.ROrfo = false;
  settings.ChPril = true;
  EXPECT_FALSE(IsAnswerCorrect(items, "машины", 1));
  EXPECT_FALSE(IsAnswerCorrect(items, "машина", 1));
  EXPECT_TRUE(IsAnswerCorrect(items, "Синяя  МАШИНА", 1));  // the folding still applies
  // Neither radio button: lenient.
  settings.RFul = false;
  EXPECT_TRUE(IsAnswerCorrect(items, "машины", 1));
  EXPECT_EQ(reads, 7);

  SetCompareSettingsSource({});
  EXPECT_FALSE(IsAnswerCorrect(items, "машины", 1));
}
