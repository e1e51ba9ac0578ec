// Набор.txt as the two programs read it: its lines and its item lines, where the training
// program and the set editor read alike and where they differ.
#include <gtest/gtest.h>

#include <optional>

#include "platform/core/Cp1251.h"
#include "platform/core/SetFile.h"

namespace {

using Lines = std::vector<std::string>;

TEST(SetFileLines, EndLinesAtCrLfOrLfAndForTheEditorAtCrAloneToo) {
  struct Case {
    std::string bytes;
    Lines training, editor;
  };
  const std::string caption = Utf8ToCp1251("Картинок в наборе :1\r\nкот.jpg, пёс.jpg: кот\r\n");
  for (const Case& c : std::vector<Case>{
           {"a\r\nb\r\n", {"a", "b"}, {"a", "b"}},
           {"a\r\nb", {"a", "b"}, {"a", "b"}},
           {"a\nb\n", {"a", "b"}, {"a", "b"}},
           {"a\rb\nc", {"a\rb", "c"}, {"a", "b", "c"}},
           {"a\r\n\r\n", {"a", ""}, {"a", ""}},
           {"a\n\r", {"a", "\r"}, {"a", ""}},
           {"a\r\r\n", {"a\r"}, {"a", ""}},
           {"\r\n", {""}, {""}},
           {"", {}, {}},
           {caption,
            {"Картинок в наборе :1", "кот.jpg, пёс.jpg: кот"},
            {"Картинок в наборе :1", "кот.jpg, пёс.jpg: кот"}},
       }) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(SetFileLines(c.bytes, TSetReader::Training), c.training);
    EXPECT_EQ(SetFileLines(c.bytes, TSetReader::Editor), c.editor);
  }
}

// Both programs cut the two pictures alike; a line that never reaches the words keeps more
// for the training program.
TEST(CutItemLine, TakesThePicturesAlikeAndDiffersOnlyWhereTheWordsAreNotReached) {
  struct Case {
    std::string line;
    std::string first, second;
    std::optional<std::string> words;
    std::string editorFirst, editorSecond;  // where the editor takes less
  };
  for (const Case& c : std::vector<Case>{
           {"1.jpg, 2.jpg: кот, кошка", "1.jpg", "2.jpg", "кот, кошка", "1.jpg", "2.jpg"},
           {"1.jpg;2.jpg:кот;кошка", "1.jpg", "2.jpg", "кот;кошка", "1.jpg", "2.jpg"},
           {"1.jpg ,2.jpg :   ", "1.jpg ", "2.jpg ", "", "1.jpg ", "2.jpg "},
           {",a.jpg, b.jpg: c", ",a.jpg", "b.jpg", "c", ",a.jpg", "b.jpg"},
           {"ж,з:и", "ж", "з", "и", "ж", "з"},
           {"1.jpg,,кот", "1.jpg", "", "кот", "1.jpg", ""},
           {"1.jpg,  2.jpg", "1.jpg", "2.jpg", std::nullopt, "1.jpg", ""},
           {"1.jpg", "1.jpg", "", std::nullopt, "", ""},
           {"", "", "", std::nullopt, "", ""},
       }) {
    SCOPED_TRACE(c.line);
    const TItemLine training = CutItemLine(c.line, TSetReader::Training);
    EXPECT_EQ(training.DoublePicture, c.first);
    EXPECT_EQ(training.StimulusPicture, c.second);
    EXPECT_EQ(training.Words, c.words);
    const TItemLine editor = CutItemLine(c.line, TSetReader::Editor);
    EXPECT_EQ(editor.DoublePicture, c.editorFirst);
    EXPECT_EQ(editor.StimulusPicture, c.editorSecond);
    EXPECT_EQ(editor.Words, c.words);
  }
}

TEST(SplitWords, CutsAtEverySeparatorAndPassesOverTheBlanksAfterIt) {
  struct Case {
    std::string words;
    Lines cut;
  };
  for (const Case& c : std::vector<Case>{
           {"кот, кошка", {"кот", "кошка"}},
           {"кот:кошка;  киса", {"кот", "кошка", "киса"}},
           {"кот ,кошка ", {"кот ", "кошка "}},
           {"кот,, ", {"кот", "", ""}},
           {",кот", {"", "кот"}},  // a separator first separates here: it is not the line's first
           {"", {""}},
       }) {
    EXPECT_EQ(SplitWords(c.words), c.cut) << c.words;
  }
}

}  // namespace
