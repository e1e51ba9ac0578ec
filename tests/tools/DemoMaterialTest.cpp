// The demo material must be usable as it comes: every set loads, every picture decodes, and
// every accepted word of an item is accepted for that item by the run's comparison.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QString>

#include <filesystem>
#include <memory>

#include "fixtures/TempFolder.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "platform/qt/Picture.h"
#include "tools/demo/DemoMaterial.h"
#include "trainer/data/VarVL.h"
#include "trainer/data/WordVL.h"
#include "trainer/ui/AdminVL.h"
#include "trainer/ui/MainVL.h"

namespace {

// Splits a comma-separated variant list into words, dropping only the spaces that lead each word;
// trailing spaces stay. Because the loop runs while start <= size, an empty string gives one empty
// word and a trailing comma adds an empty last word: "кот, кошка," gives {"кот", "кошка", ""}.
std::vector<std::string> Words(const std::string& variants) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= variants.size()) {
    std::size_t comma = variants.find(',', start);
    if (comma == std::string::npos) comma = variants.size();
    std::string w = variants.substr(start, comma - start);
    while (!w.empty() && w.front() == ' ') w.erase(w.begin());
    words.push_back(w);
    // When no comma is left, comma equals size, so start becomes size + 1 and the loop ends after
    // the last word.
    start = comma + 1;
  }
  return words;
}

class DemoMaterial : public ::testing::Test {
protected:
  // Each test gets a fresh temporary folder, used as the program folder, with demo pictures 320 by
  // 240 already written, which the width checks below rely on.
  void SetUp() override {
    state.ProgramFolder = folder.Path();
    WriteDemoMaterial(folder.Path(), 320, 240);
  }
  TTempFolder folder;
  TSharedState state;
  // Records shown messages, so tests can require that nothing was reported.
  TScopedRecordingSink messages;
};

TEST_F(DemoMaterial, HasAWarmUpAndTwoExercisesOfThreeSets) {
  // Counts the numbered exercise folders, searching up to 100.
  EXPECT_EQ(CountNumberedFolders(state.ProgramFolder, state.ExerciseNumbers, 100, "Картинки/",
                                 "Упражнение"),
            2);
  for (int e = 1; e <= 2; ++e)
    EXPECT_EQ(CountNumberedFolders(state.ProgramFolder, state.SetNumbers, 100,
                                   "Картинки/Упражнение" + std::to_string(e) + "/", "Набор"),
              3);
  EXPECT_TRUE(FileExists(folder / "Картинки/Разминка/Набор.txt"));
  EXPECT_TRUE(messages.Shown.empty());
}

TEST_F(DemoMaterial, EverySetLoadsAndItsWordsAreAccepted) {
  for (const TDemoSet& set : DemoSets()) {
    SCOPED_TRACE(set.Folder);
    // ASSERT rather than EXPECT: once a set fails to load, its items cannot be checked, so the
    // test stops there.
    ASSERT_TRUE(LoadSet(state, folder / set.Folder));
    ASSERT_EQ(state.ItemCount, static_cast<int32_t>(set.Items.size()));
    ASSERT_GE(state.ItemCount, 5);
    ASSERT_LE(state.ItemCount, 10);
    for (int k = 1; k <= state.ItemCount; ++k) {
      const TRecordN& item = state.Items[k - 1];
      // Every variant of the missing object must be accepted for item k, the item's one-based
      // number.
      for (const std::string& word : Words(set.Items[k - 1].Missing.Variants))
        EXPECT_TRUE(IsAnswerCorrect(state.Items, word, k)) << word;
      // The object still on the stimulus picture is not the answer.
      EXPECT_FALSE(IsAnswerCorrect(state.Items, Words(set.Items[k - 1].Shown.Variants)[0], k));
      // Both pictures of the item must decode at the width the demo was written with.
      for (const std::string& name : {item.DoublePicture, item.StimulusPicture}) {
        const QImage img = LoadPicture(QString::fromStdString(folder / (set.Folder + name)));
        EXPECT_EQ(img.width(), 320);
      }
    }
  }
  EXPECT_TRUE(messages.Shown.empty());
}

// The store counts every set of an exercise with the item count of its first set.
TEST_F(DemoMaterial, EverySetOfAnExerciseHoldsAsManyItems) {
  const std::vector<TDemoSet> sets = DemoSets();
  int exercises = 0;
  for (const TDemoSet& first : sets) {
    // Only the first set of an exercise names the exercise; folders without "/Набор1/" are skipped
    // and not counted.
    const size_t at = first.Folder.find("/Набор1/");
    if (at == std::string::npos) continue;
    ++exercises;
    // Keeping the trailing slash, as in "Картинки/Упражнение1/", makes the prefix test below match
    // only that exercise's own sets, not a folder such as "Упражнение10".
    const std::string exercise = first.Folder.substr(0, at + 1);
    for (const TDemoSet& set : sets) {
      // rfind with position 0 is a starts-with test.
      if (set.Folder.rfind(exercise, 0) == 0) {
        EXPECT_EQ(set.Items.size(), first.Items.size()) << set.Folder;
      }
    }
  }
  EXPECT_EQ(exercises, 2);
}

TEST_F(DemoMaterial, NeverOverwritesASetThatIsThere) {
  const std::string answers = folder / "Картинки/Упражнение1/Набор1/Набор.txt";
  WriteFileAtomic(answers, "mine");
  // SetUp has already written everything, and one answers file has been replaced; writing again
  // reports 0 and leaves that file's content as it is.
  EXPECT_EQ(WriteDemoMaterial(folder.Path(), 320, 240), 0);
  EXPECT_EQ(ReadWholeFile(answers), "mine");
}

TEST_F(DemoMaterial, HelpDocumentIsAnMhtmlPageWithItsPictures) {
  WriteHelpDocument(folder.Path(), "<html><body>Видолик</body></html>");
  const std::string mht = ReadWholeFile(folder / "Описание.mht");
  EXPECT_NE(mht.find("multipart/related"), std::string::npos);
  EXPECT_NE(mht.find("Content-ID: <double@vidolik>"), std::string::npos);
  EXPECT_NE(mht.find("Content-ID: <stimulus@vidolik>"), std::string::npos);
}

TEST_F(DemoMaterial, MenuBackgroundsAreOfferedToTheAdministratorAndShowWhenChosen) {
  // In an empty folder all three menu backgrounds are written, so 3 is returned.
  EXPECT_EQ(WriteMenuBackgrounds(folder.Path()), 3);
  std::vector<QImage> pictures;
  for (const std::string& name : MenuBackgroundNames()) {
    SCOPED_TRACE(name);
    // The name must survive a round trip through cp1251 unchanged.
    EXPECT_EQ(Cp1251ToUtf8(Utf8ToCp1251(name)), name);  // Config.ini stores the name in cp1251
    pictures.push_back(LoadPicture(QString::fromStdString(folder / name)));
    // The size of the main window's picture area: shown as drawn, not shrunk.
    EXPECT_EQ(pictures.back().size(),
              QSize(TMainForm::kClientWidth - TMainForm::kPanelWidth, TMainForm::kClientHeight));
  }
  ASSERT_EQ(pictures.size(), 3u);
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_NE(pictures[1], pictures[2]);

  // First start: no Config.ini yet. The list offers the pictures; choosing one and OK puts
  // it behind the menu.
  auto main = std::make_unique<TMainForm>(state, folder.Path());
  QStringList offered;
  for (int i = 0; i < FmAdmin->CBFon->count(); ++i) offered << FmAdmin->CBFon->itemText(i);
  for (const std::string& name : MenuBackgroundNames())
    EXPECT_TRUE(offered.contains(QString::fromStdString(name))) << name;
  // The picture before any choice, kept to show that the choice changes it.
  const QImage designed = main->Image1->pixmap().toImage();
  FmAdmin->CBFon->setCurrentText(QString::fromStdString(MenuBackgroundNames()[1]));
  // Pressing OK applies the chosen background and writes Config.ini.
  FmAdmin->sBitBtn2Click();
  const QImage shown = main->Image1->pixmap().toImage();
  EXPECT_NE(shown, designed);
  EXPECT_EQ(shown.size(), pictures[1].size());
  // Config.ini is read as cp1251 and compared in UTF-8, with CRLF line ends.
  EXPECT_NE(Cp1251ToUtf8(ReadWholeFile(folder / "Config.ini"))
                .find("Фон=" + MenuBackgroundNames()[1] + "\r\n"),
            std::string::npos);
  EXPECT_TRUE(messages.Shown.empty());
  main.reset();
}

TEST_F(DemoMaterial, NeverOverwritesAPictureThatIsThere) {
  const std::vector<std::string> names = MenuBackgroundNames();
  WriteFileAtomic(folder / names[0], "mine");
  // A folder standing under a picture's name occupies that name just as a file does.
  std::filesystem::create_directory(folder / names[2]);
  // Two of the three names are already taken, so only the remaining picture is written and 1 is
  // returned.
  EXPECT_EQ(WriteMenuBackgrounds(folder.Path()), 1);
  EXPECT_EQ(ReadWholeFile(folder / names[0]), "mine");
  EXPECT_TRUE(std::filesystem::is_directory(folder / names[2]));
  EXPECT_TRUE(FileExists(folder / names[1]));
}

}  // namespace
