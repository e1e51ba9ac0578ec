// The exercise run's state machine with ticks fed by hand and a screen that records.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fixtures/UsersFixture.h"
#include "platform/core/Errors.h"
#include "platform/core/Messages.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"
#include "trainer/logic/TestRun.h"

namespace {

struct TLabel {
  std::string Caption;
  int Top = 0;
  uint32_t Color = 0;
  bool Opaque = false;
};

// The window as a model of what it shows, plus the calls whose order or count matters.
class TFakeScreen : public IRunScreen {
public:
  int PanelHeight = 600;
  int Ticks = 0;  // advanced by the test with every tick it feeds
  std::string Exercise, Set, Info;
  std::vector<TLabel> Labels;
  std::string Notice;
  bool NoticeShown = false, NextShown = false, AnswerBoxShown = false, BackEnabled = true;
  bool TimerOn = false, KeyPreview = true, PictureClick = false;
  std::string Clock, Picture;
  std::vector<std::pair<std::string, int>> Pictures;  // path, tick at which it appeared
  std::set<std::string> Broken;                       // paths that fail to decode
  int Prepared = 0, Minimised = 0;
  std::string PreparedAfter;       // the picture on screen when the answer box was prepared last
  std::vector<std::string> Ahead;  // the set's pictures, as named last to be made ready
  int Hold = 0;
  std::set<int> Pending;    // positions in Ahead not ready yet
  std::set<int> Unchecked;  // of those, the ones not even loaded once
  // Pictures shown without being named ahead, or before they were ready.
  std::vector<std::string> ShownUnannounced;
  std::optional<TRunResult> Closed;

  void SetCaptions(const std::string& e, const std::string& s, const std::string& i) override {
    Exercise = e;
    Set = s;
    Info = i;
  }
  int LeftPanelHeight() const override { return PanelHeight; }
  void FreeItemLabels() override { Labels.clear(); }
  void CreateItemLabel(int k, int top, const std::string& caption) override {
    EXPECT_EQ(k, int(Labels.size()) + 1);
    Labels.push_back({caption, top, kColorAqua, false});
  }
  void SetItemLabel(int k, int top, const std::string& caption) override {
    At(k).Caption = caption;
    At(k).Top = top;
  }
  void SetLabelColor(int k, uint32_t color) override { At(k).Color = color; }
  void SetLabelOpaque(int k, bool opaque) override { At(k).Opaque = opaque; }
  void SetNotice(const std::string& text) override { Notice = text; }
  void ShowNotice(bool shown) override { NoticeShown = shown; }
  void ShowNextButton(bool shown) override { NextShown = shown; }
  void ShowAnswerBox(bool shown) override { AnswerBoxShown = shown; }
  void EnableBack(bool enabled) override { BackEnabled = enabled; }
  void SetKeyPreview(bool on) override { KeyPreview = on; }
  void SetPictureClick(bool continues) override { PictureClick = continues; }
  void StartTimer() override { TimerOn = true; }
  void StopTimer() override { TimerOn = false; }
  void SetClock(const std::string& text) override { Clock = text; }
  void ClearPicture() override { Picture.clear(); }
  void ShowPicture(const std::string& path) override {
    if (Broken.count(path)) throw EError("Файл " + path + " испорчен");
    Picture = path;
    Pictures.push_back({path, Ticks});
    bool ready = false;
    for (size_t i = 0; i < Ahead.size(); ++i)
      ready = ready || (Ahead[i] == path && !Pending.count(int(i)));
    if (!ready) ShownUnannounced.push_back(path);
  }
  void PreparePictures(const std::vector<std::string>& paths, int hold) override {
    Ahead = paths;
    Hold = hold;
  }
  int PicturesReady(int from, int count) override {
    int ready = 0;
    for (int i = from; i < from + count; ++i) ready += !Pending.count(i);
    return ready;
  }
  int PicturesChecked(int from, int count) override {
    int checked = 0;
    for (int i = from; i < from + count; ++i) checked += !Pending.count(i) || !Unchecked.count(i);
    return checked;
  }
  // A broken picture is known once it has been loaded.
  std::string PictureError() override {
    for (size_t i = 0; i < Ahead.size(); ++i)
      if (Broken.count(Ahead[i]) && !Unchecked.count(int(i)))
        return "Не удалось загрузить картинку " + Ahead[i] + ": файл повреждён";
    return {};
  }
  void PrepareAnswerBox() override {
    ++Prepared;
    PreparedAfter = Picture;
  }
  void Minimise() override { ++Minimised; }
  void Close(TRunResult result) override {
    EXPECT_FALSE(Closed) << "closed twice";
    Closed = result;
  }

  TLabel& At(int k) {
    EXPECT_TRUE(k >= 1 && k <= int(Labels.size())) << "label " << k;
    static TLabel none;
    return k >= 1 && k <= int(Labels.size()) ? Labels[k - 1] : none;
  }
  std::string PictureName() const { return Picture.substr(Picture.rfind('/') + 1); }
};

const std::vector<std::string> kWords = {"кот", "дом", "лес", "мяч", "сок",  "нож",
                                         "кит", "рак", "сыр", "чай", "зонт", "утюг"};
// What a new block records: the date and time cut to 20 characters.
const char* const kStarted = "14.12.2026 10:00:00 ";

class RunMachine : public ::testing::Test {
public:  // the scripts of table rows drive the fixture from outside
  TFakeScreen screen;
  TSharedState state;
  TTestRun run{screen, state};
  TUserFile store;
  TScopedRecordingSink messages;
  int tMax = 10, tMin = 10;
  uint32_t seed = 7;
  std::vector<std::string> loadedFolders;
  std::map<int, int> setSizes;  // set number -> item count that LoadSet gives

  void SetUp() override {
    state.ProgramFolder = "/prog/";
    store.LoadFromBytes(BuildUsersDat({{MakeUser("Иван"), {}}, {MakeUser("Пётр"), {}}}));
    state.UserFile = &store;
    state.CurrentUserName = "Иван";
    store.ReadUser("Иван", state.CurrentUser);
    state.CurrentExercise = 1;
    state.SetsDone = 0;
    state.SetFolderCount = 1;
    run.Env.TMax = [this] { return tMax; };
    run.Env.TMin = [this] { return tMin; };
    run.Env.Now = [] { return std::string(kStarted) + " и ещё"; };
    run.Env.Seed = [this] { return seed; };
    run.Env.LoadSet = [this](const std::string& folder) {
      loadedFolders.push_back(folder);
      const int set = int(loadedFolders.size()) + 1;
      if (!setSizes.count(set)) return false;
      LoadItems(setSizes[set]);
      return true;
    };
    LoadItems(1);
  }
  void LoadItems(int n) {
    state.Items.assign(n, TRecordN{});
    for (int k = 1; k <= n; ++k) {
      TRecordN& item = state.Items[k - 1];
      item.DoublePicture = "d" + std::to_string(k) + ".jpg";
      item.StimulusPicture = "s" + std::to_string(k) + ".jpg";
      item.VariantCount = 1;
      item.Variants[1] = kWords[(k - 1) % kWords.size()];
    }
    state.ItemCount = n;
  }

  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      ++screen.Ticks;
      run.Tick();
    }
  }
  // Ticks until the phase changes (or the timer stops); returns the ticks fed.
  int TickWhile(TRunPhase phase) {
    int n = 0;
    while (run.RunPhase == phase && run.TimerOn && !run.ResultsPause && n < 100000) {
      Tick();
      ++n;
    }
    return n;
  }
  void Display() {
    run.Continue();  // notice -> display
    TickWhile(TRunPhase::Display);
  }
  // Display, then the answers notice, then the first question on screen.
  void ToFirstQuestion() {
    Display();
    run.Continue();
    Tick();
  }
  // The item asked at the question on screen.
  int Asked() const { return run.AskOrder[run.PicPos - 2]; }
  std::string Word(int item) const { return kWords[(item - 1) % kWords.size()]; }
  void AnswerAll() {
    while (!run.ResultsPause) {
      run.Ok(Word(Asked()));
      Tick();
    }
  }
  void Type(const std::string& text) { run.AnswerChanged(text); }
  TUserRecord StoredUser(const std::string& name) {
    TUserRecord u;
    store.ReadUser(name, u);
    return u;
  }
};

// --- the clock ---------------------------------------------------------------------------

TEST(RunClock, TickCountsAsSecondsAndTenths) {
  const struct {
    int ticks;
    const char* clock;
    const char* total;
  } cases[] = {
      {0, "000:00", "000:00"},     {1, "000:10", "000:10"},
      {123, "012:30", "012:30"},   {500, "050:00", "050:00"},
      {9999, "999:90", "999:90"},  {10000, "000:00", "000:00"},  // the seconds wrap at 1000
      {89999, "999:90", "999:90"}, {90000, "000:00", "000:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClockText(c.ticks), c.clock) << c.ticks;
    EXPECT_EQ(TotalClockText(c.ticks), c.total) << c.ticks;
  }
}

// --- the order of asking -----------------------------------------------------------------

TEST(RunOrder, EveryOrderIsDrawnAboutEquallyOften) {
  EXPECT_EQ(DrawOrder(1, 5), std::vector<int32_t>{1});
  std::map<std::vector<int32_t>, int> seen2, seen3;
  const int draws = 6000;
  for (int s = 0; s < draws; ++s) {
    ++seen2[DrawOrder(2, s)];
    ++seen3[DrawOrder(3, s)];
  }
  EXPECT_EQ(seen2.size(), 2u);  // 2, 1 is asked too, not only 1, 2
  ASSERT_EQ(seen3.size(), 6u);
  for (const auto& [order, count] : seen3) {
    std::vector<int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_NEAR(count, draws / 6, draws / 6 / 5) << "order starting with " << order[0];
  }
}

TEST_F(RunMachine, EachSetDrawsItsOrderFromAFreshSeed) {
  LoadItems(6);
  int seeds = 0;
  run.Env.Seed = [&] { return uint32_t(++seeds); };
  run.Start();
  Display();
  EXPECT_EQ(seeds, 1);
  EXPECT_EQ(run.AskOrder, DrawOrder(6, 1));
}

// The notices as the screen shows them, line by line: blanks at either end belong to them.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string joined;
  for (const char* line : lines) joined += (joined.empty() ? "" : "\n") + std::string(line);
  return joined;
}
const std::string kDisplayNoticeText =
    Lines({"            Внимание!", "Сейчас будут показаны картинки!",
           "Постарайтесь запомнить их как можно больше.", "",
           "  Для продолжения нажмите любую клавишу.", "", "", "(\"Esc\" - свернуть)"});
const std::string kAnswersNoticeText =
    Lines({"     Внимание!", " Вам нужно ввести название отсутствующих предметов.",
           "Результаты оцениваются по правильным ответам и ", "времени затраченного на ответ!", "",
           "  Для продолжения нажмите любую клавишу.", "", "", "(\"Enter\" - ввод ответа)"});
const std::string kNextSetNoticeText = Lines({"       Внимание!", "Следующий набор, приготовьтесь!",
                                              "", "  Для продолжения нажмите любую клавишу."});

// --- one item, step by step -----------------------------------------------------------------

TEST_F(RunMachine, OneItemSetFromNoticeToClose) {
  tMax = 1;
  tMin = 0;  // 10 ticks a picture
  run.Start();
  EXPECT_EQ(screen.Exercise, "Упражнение №1");
  EXPECT_EQ(screen.Set, "Набор №1");
  EXPECT_EQ(screen.Info, "Картинки");
  EXPECT_EQ(screen.Notice, kDisplayNoticeText);
  EXPECT_EQ(screen.Clock, "000:00");
  ASSERT_EQ(screen.Labels.size(), 1u);
  EXPECT_EQ(screen.Labels[0].Caption, "Картинка №1");

  run.Continue();
  Tick();  // the first tick shows the first picture
  EXPECT_EQ(screen.Picture, "/prog/Картинки/Упражнение1/Набор1/d1.jpg");
  EXPECT_TRUE(screen.Labels[0].Opaque);
  Tick(3);
  EXPECT_EQ(screen.Clock, "000:80");  // counting down from 10 ticks
  Tick(8);                            // the 11th tick after the picture: answers notice
  EXPECT_EQ(run.RunPhase, TRunPhase::AnswersNotice);
  EXPECT_EQ(screen.Notice, kAnswersNoticeText);
  EXPECT_EQ(screen.Clock, "001:00");  // total shown
  EXPECT_EQ(screen.Picture, "");
  EXPECT_EQ(screen.Labels[0].Caption, "Ответ №1");
  EXPECT_FALSE(screen.Labels[0].Opaque);

  run.Continue();
  Tick();
  EXPECT_EQ(screen.Picture, "/prog/Картинки/Упражнение1/Набор1/s1.jpg");
  EXPECT_EQ(screen.Prepared, 1);
  Tick(4);
  run.Ok("Кот");
  Tick();
  EXPECT_TRUE(run.ResultsPause);
  EXPECT_EQ(screen.Labels[0].Color, kColorLime);
  EXPECT_TRUE(screen.Labels[0].Opaque);
  EXPECT_FALSE(screen.Closed);

  run.Continue();
  EXPECT_EQ(screen.Closed, TRunResult::Abort);
  EXPECT_EQ(state.SetsDone, 1);
  EXPECT_EQ(store.Bytes(),
            BuildUsersDat({{MakeUser("Иван"),
                            {{MakeHeader(1, kStarted), {MakeAnswer(1, "Кот", true, 4, 10)}}}},
                           {MakeUser("Пётр"), {}}}));
}

// --- control states through the phases ---------------------------------------------------------

struct TControls {
  bool timer, next, answerBox, notice, pictureClick, keyPreview, back;
  bool operator==(const TControls&) const = default;
};
std::ostream& operator<<(std::ostream& os, const TControls& c) {
  return os << "timer " << c.timer << " next " << c.next << " box " << c.answerBox << " notice "
            << c.notice << " click " << c.pictureClick << " preview " << c.keyPreview << " back "
            << c.back;
}

TEST_F(RunMachine, ControlsFollowThePhases) {
  LoadItems(2);
  auto now = [&] {
    EXPECT_EQ(run.TimerOn, screen.TimerOn);
    return TControls{screen.TimerOn,     screen.NextShown,    screen.AnswerBoxShown,
                     screen.NoticeShown, screen.PictureClick, screen.KeyPreview,
                     screen.BackEnabled};
  };
  run.Start();
  EXPECT_EQ(now(), (TControls{false, true, false, true, true, true, true})) << "notice 1";
  run.Continue();
  Tick();
  EXPECT_EQ(now(), (TControls{true, false, false, false, true, true, false})) << "display";
  TickWhile(TRunPhase::Display);
  EXPECT_EQ(now(), (TControls{false, true, false, true, true, true, false})) << "notice 2";
  run.Continue();
  Tick();
  EXPECT_EQ(now(), (TControls{true, false, true, false, false, false, false})) << "answers";
  AnswerAll();
  EXPECT_EQ(now(), (TControls{false, true, false, false, false, false, true})) << "pause";
}

TEST_F(RunMachine, KeysAndClicksActOnlyWhereTheyContinue) {
  LoadItems(2);
  run.Start();
  run.PictureClick();  // notice: a click continues
  EXPECT_EQ(run.RunPhase, TRunPhase::Display);
  Tick(3);
  run.PictureClick();
  run.CharKey();
  run.Continue();
  Tick();
  EXPECT_EQ(run.RunPhase, TRunPhase::Display) << "the display ignores clicks and keys";
  EXPECT_EQ(screen.Pictures.size(), 1u);
  TickWhile(TRunPhase::Display);
  run.CharKey();  // answers notice: a key continues
  EXPECT_EQ(run.RunPhase, TRunPhase::Answers);
  Tick();
  run.CharKey();
  run.PictureClick();
  EXPECT_TRUE(run.AnswerPending) << "keys go into the answer box";
  AnswerAll();
  run.PictureClick();
  EXPECT_TRUE(run.ResultsPause) << "the pause ignores a click on the picture";
  run.Escape();
  EXPECT_EQ(screen.Minimised, 1);
  EXPECT_TRUE(run.ResultsPause);
  run.CharKey();
  EXPECT_EQ(screen.Closed, TRunResult::Abort);
}

TEST_F(RunMachine, EscMinimisesExceptInTheAnswerPhaseWhereItSkips) {
  LoadItems(2);
  run.Start();
  run.Escape();
  Display();
  run.Escape();
  EXPECT_EQ(screen.Minimised, 2);
  run.Continue();
  run.Escape();  // the box is up but no question yet: nothing to skip
  Tick();
  Tick(3);
  const int item = Asked();
  run.Escape();
  EXPECT_EQ(screen.Minimised, 2);
  EXPECT_FALSE(run.AnswerPending);
  Tick();
  AnswerAll();
  ASSERT_EQ(StoredUser("Иван").ExerciseCount, 1);
  store.SeekLastExercise("Иван");
  TExerciseHeader header;
  TAnswerRecord first;
  store.ReadExerciseHeader(header);
  store.ReadAnswer(first);
  EXPECT_EQ(header.AnswerCount, 2);
  EXPECT_EQ(first.ItemNo, item);
  EXPECT_EQ(first.AnswerText, "");
  EXPECT_FALSE(first.Correct);
  EXPECT_EQ(first.AnswerTime, 3);
}

// --- display periods ------------------------------------------------------------------------

// Each picture stays PicPeriod + 1 ticks; PicPeriod is what is stored as its show time.
TEST_F(RunMachine, DisplayPeriodShrinksPerSetAndKeepsItsLastValue) {
  // The later sets go on a block begun earlier (a set's display alone records no block).
  store.LoadFromBytes(
      BuildUsersDat({{MakeUser("Иван"), {{MakeHeader(3, kStarted), {}}}}, {MakeUser("Пётр"), {}}}));
  store.ReadUser("Иван", state.CurrentUser);
  LoadItems(3);
  state.SetFolderCount = 12;
  for (int k = 1; k <= 11; ++k) {
    state.SetsDone = k - 1;
    screen.Pictures.clear();
    run.Start();
    const int expected = k <= 10 ? 110 - 10 * k : 10;
    EXPECT_EQ(run.PicPeriod, expected) << "set " << k;
    Display();
    ASSERT_EQ(screen.Pictures.size(), 3u);
    EXPECT_EQ(screen.Pictures[1].second - screen.Pictures[0].second, expected + 1) << k;
    EXPECT_EQ(screen.Pictures[2].second - screen.Pictures[1].second, expected + 1) << k;
    EXPECT_EQ(run.ShowTicks, std::vector<int32_t>(3, expected)) << k;
    EXPECT_EQ(screen.Clock, TotalClockText(3 * expected)) << k;
    screen.Closed.reset();
  }
}

TEST_F(RunMachine, PeriodBelowTheStepWithNoEarlierSetIsZero) {
  const struct {
    int tMax, tMin, setsDone;
  } cases[] = {{10, 10, 10}, {0, 0, 0}, {0, 0, 5}, {1, 20, 1}};
  for (const auto& c : cases) {
    TFakeScreen fresh;
    TTestRun machine(fresh, state);
    machine.Env.TMax = [&] { return c.tMax; };
    machine.Env.TMin = [&] { return c.tMin; };
    machine.Env.Seed = [] { return 1u; };
    state.WarmUp = true;  // no store needed here
    state.SetsDone = c.setsDone;
    machine.Start();
    EXPECT_EQ(machine.PicPeriod, 0) << c.tMax << " " << c.tMin << " " << c.setsDone;
    machine.Continue();
    machine.Tick();
    EXPECT_EQ(fresh.Picture, "/prog/Картинки/Разминка/d1.jpg");
    machine.Tick();  // one tick per picture
    EXPECT_EQ(machine.RunPhase, TRunPhase::AnswersNotice);
    EXPECT_EQ(machine.ShowTicks, std::vector<int32_t>{0});
  }
}

TEST_F(RunMachine, TenPicturesOfFiftyTicksShowTheirTotal) {
  LoadItems(10);
  tMax = 5;
  tMin = 0;
  run.Start();
  Display();
  EXPECT_EQ(screen.Clock, "050:00");
}

// --- answer times ---------------------------------------------------------------------------

TEST_F(RunMachine, AnswerTimeCountsToTheLastFirstCharacterOrToOk) {
  const struct {
    const char* name;
    std::function<void(RunMachine&)> script;
    int answerTime;
    const char* text;
    bool correct;
  } cases[] = {
      {"no keystroke",
       [](RunMachine& t) {
         t.Tick(7);
         t.run.Ok("");
       },
       7, "", false},
      {"first key before the first tick",
       [](RunMachine& t) {
         t.Type("к");
         t.Tick(5);
         t.Type("ко");
         t.Type("кот");
         t.run.Ok("кот");
       },
       5, "кот", true},
      {"typed at tick 2",
       [](RunMachine& t) {
         t.Tick(2);
         t.Type("к");
         t.Tick(3);
         t.Type("ко");
         t.Type("кот");
         t.run.Ok("кот");
       },
       2, "кот", true},
      {"deleted back to one character",
       [](RunMachine& t) {
         t.Tick(3);
         t.Type("к");
         t.Tick(2);
         t.Type("ко");
         t.Type("кол");
         t.Tick();
         t.Type("ко");
         t.Type("к");  // at tick 6
         t.Tick(2);
         t.Type("ко");
         t.Type("кот");
         t.run.Ok("кот");
       },
       6, "кот", true},
      {"emptied and typed anew",
       [](RunMachine& t) {
         t.Tick(1);
         t.Type("д");
         t.Tick(1);
         t.Type("");
         t.Tick(2);
         t.Type("к");
         t.run.Ok("к");
       },
       4, "к", false},
  };
  tMax = 1;
  tMin = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store.LoadFromBytes(BuildUsersDat({{MakeUser("Иван"), {}}}));
    store.ReadUser("Иван", state.CurrentUser);
    screen = TFakeScreen{};
    state.SetsDone = 0;
    run.Start();
    ToFirstQuestion();
    c.script(*this);
    Tick();
    ASSERT_TRUE(run.ResultsPause);
    EXPECT_EQ(store.Bytes(),
              BuildUsersDat({{MakeUser("Иван"),
                              {{MakeHeader(1, kStarted),
                                {MakeAnswer(1, c.text, c.correct, c.answerTime, 10)}}}}}));
  }
}

TEST_F(RunMachine, SkipThenOkWithoutTyping) {
  LoadItems(2);
  run.Start();
  ToFirstQuestion();
  const int first = Asked();
  Tick(2);
  Type("с");
  Type("сы");
  Tick();
  run.Skip();
  run.Skip();  // a second click before the next tick records nothing
  run.Ok("сыр");
  Tick();
  const int second = Asked();
  Tick(4);
  run.Ok("");
  Tick();
  ASSERT_TRUE(run.ResultsPause);
  EXPECT_EQ(screen.Labels[0].Color, kColorRed);
  EXPECT_EQ(screen.Labels[1].Color, kColorRed);
  EXPECT_TRUE(screen.Labels[0].Opaque && screen.Labels[1].Opaque);
  EXPECT_EQ(store.Bytes(), BuildUsersDat({{MakeUser("Иван"),
                                           {{MakeHeader(2, kStarted),
                                             {MakeAnswer(first, "", false, 3, 100),
                                              MakeAnswer(second, "", false, 4, 100)}}}},
                                          {MakeUser("Пётр"), {}}}));
}

TEST_F(RunMachine, LongAnswerIsJudgedWholeAndStoredCut) {
  state.Items[0].Variants[1] = "автомобиль";
  run.Start();
  ToFirstQuestion();
  const std::string whole = "очень большой красный пожарный автомобиль";
  Type("о");
  run.Ok(whole);
  Tick();
  store.SeekLastExercise("Иван");
  TExerciseHeader header;
  TAnswerRecord answer;
  store.ReadExerciseHeader(header);
  store.ReadAnswer(answer);
  EXPECT_EQ(answer.AnswerText, "очень большой красный пожарный");  // 30 characters
  EXPECT_EQ(state.CurrentAnswer.AnswerText, answer.AnswerText);
  EXPECT_TRUE(answer.Correct);
  EXPECT_EQ(screen.Labels[0].Color, kColorLime);
}

// --- sets, blocks and the end of a run -----------------------------------------------------

TEST_F(RunMachine, WarmUpRecordsNothingAndClosesAfterItsSet) {
  state.WarmUp = true;
  state.SetsDone = 2;
  state.SetFolderCount = 5;
  LoadItems(2);
  const std::string before = store.Bytes();
  state.CurrentExercise = 3;
  run.Start();
  // The user's current exercise and next set, as an exercise's set would show them.
  EXPECT_EQ(screen.Exercise, "Упражнение №3");
  EXPECT_EQ(screen.Set, "Набор №3");
  ToFirstQuestion();
  EXPECT_EQ(screen.Picture.rfind("/prog/Картинки/Разминка/s", 0), 0u) << screen.Picture;
  AnswerAll();
  run.Continue();
  EXPECT_EQ(screen.Closed, TRunResult::Abort);
  EXPECT_EQ(state.SetsDone, 2);
  EXPECT_EQ(store.Bytes(), before);
  EXPECT_TRUE(loadedFolders.empty());
}

TEST_F(RunMachine, ExerciseOfTwoSetsFillsOneBlockAndEndsWithAllSetsDone) {
  state.SetFolderCount = 2;
  state.CurrentExercise = 3;
  LoadItems(3);
  setSizes[2] = 3;
  run.Start();
  ToFirstQuestion();
  std::vector<TAnswerRecord> expected;
  while (!run.ResultsPause) {
    expected.push_back(MakeAnswer(Asked(), Word(Asked()), true, 1, 100));
    Tick();
    Type("x");
    run.Ok(Word(Asked()));
    Tick();
  }
  run.Continue();
  EXPECT_EQ(state.SetsDone, 1);
  EXPECT_EQ(loadedFolders, std::vector<std::string>{"/prog/Картинки/Упражнение3/Набор2/"});
  EXPECT_EQ(run.RunPhase, TRunPhase::DisplayNotice);
  EXPECT_EQ(screen.Notice, kNextSetNoticeText);
  EXPECT_TRUE(screen.NoticeShown);
  EXPECT_TRUE(screen.BackEnabled);
  EXPECT_EQ(screen.Set, "Набор №2");
  EXPECT_EQ(run.PicPeriod, 90);
  ASSERT_EQ(screen.Labels.size(), 3u);
  EXPECT_EQ(screen.Labels[1].Caption, "Картинка №2");
  EXPECT_FALSE(screen.Labels[0].Opaque);

  ToFirstQuestion();
  EXPECT_EQ(screen.PictureName()[0], 's');
  EXPECT_EQ(screen.Picture.rfind("/prog/Картинки/Упражнение3/Набор2/", 0), 0u);
  while (!run.ResultsPause) {
    expected.push_back(MakeAnswer(Asked(), "", false, 2, 90));
    Tick(2);
    run.Skip();
    Tick();
  }
  run.Continue();
  EXPECT_EQ(screen.Closed, TRunResult::Abort);
  EXPECT_EQ(state.SetsDone, state.SetFolderCount);
  EXPECT_EQ(loadedFolders.size(), 1u);
  EXPECT_EQ(store.Bytes(), BuildUsersDat({{MakeUser("Иван"), {{MakeHeader(3, kStarted), expected}}},
                                          {MakeUser("Пётр"), {}}}));
}

// The window loads the named picture ahead; a wrong name would cost a decode on the tick.
TEST_F(RunMachine, EveryPictureIsNamedAheadOfTheStepThatShowsIt) {
  state.SetFolderCount = 2;
  LoadItems(3);
  setSizes[2] = 3;
  run.Start();
  ToFirstQuestion();
  AnswerAll();
  run.Continue();
  ToFirstQuestion();
  AnswerAll();
  run.Continue();
  EXPECT_EQ(screen.Closed, TRunResult::Abort);
  EXPECT_EQ(screen.Pictures.size(), 12u);
  EXPECT_TRUE(screen.ShownUnannounced.empty()) << screen.ShownUnannounced.front();
}

// The whole set is named as it starts, while its notice waits for the user: the display's
// pictures in file order, then the stimuli; one phase's worth may be held at a time.
TEST_F(RunMachine, TheSetsPicturesAreNamedAsItStarts) {
  state.SetFolderCount = 2;
  LoadItems(3);
  setSizes[2] = 3;
  const auto paths = [](const std::string& folder) {
    std::vector<std::string> names;
    for (const char* name : {"d1.jpg", "d2.jpg", "d3.jpg", "s1.jpg", "s2.jpg", "s3.jpg"})
      names.push_back(folder + name);
    return names;
  };
  run.Start();
  EXPECT_EQ(screen.Ahead, paths("/prog/Картинки/Упражнение1/Набор1/"));
  EXPECT_EQ(screen.Hold, 3);
  ToFirstQuestion();
  AnswerAll();
  screen.Ahead.clear();
  run.Continue();  // the next set is loaded and started
  EXPECT_EQ(screen.Ahead, paths("/prog/Картинки/Упражнение1/Набор2/"));
  EXPECT_EQ(screen.Hold, 3);
}

// What the wait for pictures says: what goes on, how far, and that the run goes on by itself.
std::string PreparingNotice(int done, int all, bool slow = false) {
  return "Подготовка картинок…\n\nГотово " + std::to_string(done) + " из " + std::to_string(all) +
         ".\n\nТест продолжится сам, как только картинки будут готовы." +
         (slow ? "\n\nКартинки этого набора большие,\nпоэтому подготовка идёт дольше обычного."
               : "");
}

// "Дальше" before the pictures of the coming phase are ready: the wait comes before the
// phase, under its own notice, and the phase then runs as if there had been none. The
// display waits for its own pictures and for the questions' to have been checked.
TEST_F(RunMachine, PhaseBeginsOnlyOnceItsPicturesAreReady) {
  tMax = 1;
  tMin = 0;  // 10 ticks a picture
  LoadItems(3);
  run.Start();
  screen.Pending = {0, 2, 4};  // d1, d3 and s2 are still being decoded
  screen.Unchecked = {4};      // s2 not even checked yet
  run.Continue();
  EXPECT_TRUE(run.Preparing);
  EXPECT_EQ(run.RunPhase, TRunPhase::DisplayNotice);
  EXPECT_EQ(screen.Notice, PreparingNotice(3, 6));
  EXPECT_TRUE(screen.NoticeShown);
  EXPECT_FALSE(screen.NextShown);
  EXPECT_TRUE(screen.BackEnabled);  // the user may still leave
  // Keys, clicks and ticks change nothing meanwhile, and no block is opened yet.
  run.CharKey();
  run.PictureClick();
  run.Continue();
  Tick(5);
  EXPECT_TRUE(screen.Pictures.empty());
  EXPECT_EQ(screen.Clock, "000:00");
  EXPECT_EQ(StoredUser("Иван").ExerciseCount, 0);

  screen.Pending.erase(0);
  run.PicturesPrepared();
  EXPECT_EQ(screen.Notice, PreparingNotice(4, 6));
  screen.Pending.erase(2);
  run.PicturesPrepared();
  EXPECT_EQ(screen.Notice, PreparingNotice(5, 6));
  EXPECT_TRUE(run.Preparing) << "the display's pictures are ready, s2 is not checked";
  screen.Unchecked.clear();
  Tick();  // a tick sees it as well as the screen's report would
  EXPECT_FALSE(run.Preparing);
  EXPECT_EQ(run.RunPhase, TRunPhase::Display);
  EXPECT_FALSE(screen.NoticeShown);
  EXPECT_FALSE(screen.BackEnabled);
  EXPECT_EQ(StoredUser("Иван").ExerciseCount, 0);  // the block comes with the first answer
  const int begun = screen.Ticks;
  TickWhile(TRunPhase::Display);
  ASSERT_EQ(screen.Pictures.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(screen.Pictures[k].second, begun + 1 + 11 * k) << k;

  // The answers wait for s2; a long wait says why.
  run.Continue();
  EXPECT_TRUE(run.Preparing);
  EXPECT_EQ(run.RunPhase, TRunPhase::AnswersNotice);
  EXPECT_FALSE(screen.AnswerBoxShown);
  EXPECT_EQ(screen.Notice, PreparingNotice(2, 3));
  Tick(kSlowPreparingTicks - 1);
  EXPECT_EQ(screen.Notice, PreparingNotice(2, 3));
  Tick();
  EXPECT_EQ(screen.Notice, PreparingNotice(2, 3, true));
  screen.Pending.clear();
  run.PicturesPrepared();
  EXPECT_EQ(run.RunPhase, TRunPhase::Answers);
  EXPECT_TRUE(screen.AnswerBoxShown);
  EXPECT_FALSE(screen.NoticeShown);
  Tick();
  const int item = Asked();
  Tick(4);
  run.Ok(Word(item));
  EXPECT_EQ(StoredUser("Иван").ExerciseCount, 1);
  Tick();
  EXPECT_EQ(state.CurrentAnswer.AnswerTime, 4);  // from the question's own appearance
  EXPECT_EQ(state.CurrentAnswer.ShowTime, 10);
  EXPECT_TRUE(screen.ShownUnannounced.empty()) << screen.ShownUnannounced.front();
}

// A question's picture is on screen before its answer box is made ready (the keyboard
// layout's switch asks the display and would hold the picture back), in the same tick.
TEST_F(RunMachine, QuestionsPictureComesBeforeItsAnswerBox) {
  LoadItems(2);
  run.Start();
  Display();
  run.Continue();
  for (int question = 1; question <= 2; ++question) {
    SCOPED_TRACE(question);
    Tick();
    EXPECT_EQ(screen.Prepared, question);
    EXPECT_EQ(screen.PreparedAfter, screen.Picture);
    EXPECT_EQ(screen.PictureName(), "s" + std::to_string(Asked()) + ".jpg");
    run.Skip();
  }
}

TEST_F(RunMachine, BackWhilePicturesArePreparedRecordsNothing) {
  LoadItems(2);
  run.Start();
  screen.Pending = {1};
  run.Continue();
  ASSERT_TRUE(run.Preparing);
  const std::string before = store.Bytes();
  run.Back();
  EXPECT_EQ(screen.Closed, TRunResult::Cancel);
  run.Hide();
  EXPECT_FALSE(screen.TimerOn);
  EXPECT_EQ(store.Bytes(), before);
  // The next run shows its own notice and goes on at once when its pictures are ready.
  screen.Pending.clear();
  run.Start();
  EXPECT_FALSE(run.Preparing);
  EXPECT_EQ(screen.Notice, kDisplayNotice);
  run.Continue();
  EXPECT_EQ(run.RunPhase, TRunPhase::Display);
}

TEST_F(RunMachine, FurtherSetAppendsToTheUsersLastBlock) {
  const TExerciseHeader old = MakeHeader(1, "01.01.2026 09:00:00");
  const TAnswerRecord earlier = MakeAnswer(1, "дом", false, 9, 100);
  store.LoadFromBytes(BuildUsersDat(
      {{MakeUser("Иван"), {{MakeHeader(1), {}}, {old, {earlier}}}}, {MakeUser("Пётр"), {}}}));
  store.ReadUser("Иван", state.CurrentUser);
  state.SetsDone = 1;
  state.SetFolderCount = 3;
  run.Start();
  ToFirstQuestion();
  AnswerAll();
  EXPECT_EQ(state.CurrentHeader.Started, "01.01.2026 09:00:00");
  EXPECT_EQ(store.Bytes(), BuildUsersDat({{MakeUser("Иван"),
                                           {{MakeHeader(1), {}},
                                            {old, {earlier, MakeAnswer(1, "кот", true, 0, 90)}}}},
                                          {MakeUser("Пётр"), {}}}));
}

TEST_F(RunMachine, NextSetThatFailsToLoad) {
  state.SetFolderCount = 3;
  run.Start();
  ToFirstQuestion();
  AnswerAll();
  run.Continue();  // LoadSet gives false: its message was its own
  EXPECT_EQ(screen.Closed, TRunResult::Ok);
  EXPECT_EQ(state.SetsDone, 1);

  // An unreadable answer file passes its error on; the window stays, dead but for "back".
  screen.Closed.reset();
  state.SetsDone = 0;
  run.Env.LoadSet = [](const std::string&) -> bool { throw EInOutError("нет файла"); };
  run.Start();
  ToFirstQuestion();
  AnswerAll();
  EXPECT_THROW(run.Continue(), EInOutError);
  EXPECT_EQ(state.SetsDone, 1);
  EXPECT_FALSE(screen.TimerOn);
  run.Continue();
  run.CharKey();
  Tick();
  EXPECT_FALSE(screen.Closed);
  run.Back();
  EXPECT_EQ(screen.Closed, TRunResult::Cancel);
}

// The store counts every set of a block with the block's pictures per set (its first set's
// item count): a later set of another size would be misfiled, so it is not run.
TEST_F(RunMachine, LaterSetOfAnotherSizeIsNotRun) {
  auto expectRefusal = [&](const std::string& folder) {
    ASSERT_EQ(messages.Texts().size(), 1u);
    const std::string text = messages.Texts()[0];
    EXPECT_NE(text.find("Набор №2 упражнения №1"), std::string::npos) << text;
    EXPECT_NE(text.find("одинаковое количество картинок"), std::string::npos) << text;
    EXPECT_NE(text.find(folder + "Набор.txt"), std::string::npos) << text;
    EXPECT_EQ(screen.Closed, TRunResult::Ok);  // as after a set that failed to load
    EXPECT_FALSE(screen.TimerOn);
  };

  // In one run: set 2 holds two items where set 1 held three.
  state.SetFolderCount = 3;
  LoadItems(3);
  setSizes[2] = 2;
  run.Start();
  ToFirstQuestion();
  AnswerAll();
  const std::string afterSet1 = store.Bytes();
  run.Continue();
  expectRefusal("/prog/Картинки/Упражнение1/Набор2/");
  EXPECT_EQ(state.SetsDone, 1);
  EXPECT_EQ(screen.Set, "Набор №1");  // set 2 never started
  EXPECT_EQ(store.Bytes(), afterSet1);

  // Set 2 started from the menu after a set 1 of three items run earlier.
  run.Hide();
  screen.Closed.reset();
  screen.Pictures.clear();
  messages.Clear();
  store.LoadFromBytes(BuildUsersDat(
      {{MakeUser("Иван"),
        {{MakeHeader(3),
          {MakeAnswer(1, "кот", true), MakeAnswer(2, "дом", true), MakeAnswer(3, "лес", true)}}}},
       {MakeUser("Пётр"), {}}}));
  store.ReadUser("Иван", state.CurrentUser);
  const std::string before = store.Bytes();
  LoadItems(2);
  run.Start();
  run.Continue();
  Tick(5);
  expectRefusal("/prog/Картинки/Упражнение1/Набор2/");
  EXPECT_TRUE(screen.Pictures.empty());
  EXPECT_EQ(state.SetsDone, 1);
  EXPECT_EQ(store.Bytes(), before);
}

TEST_F(RunMachine, UserMissingFromTheStoreEndsTheRunWithNothingRecorded) {
  for (int setsDone : {0, 1}) {
    SCOPED_TRACE(setsDone);
    screen.Closed.reset();
    messages.Clear();
    state.CurrentUser = MakeUser("Никто");
    state.SetsDone = setsDone;
    state.SetFolderCount = 3;
    const std::string before = store.Bytes();
    run.Start();
    run.Continue();
    Tick(5);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("не найден"), std::string::npos);
    EXPECT_EQ(screen.Closed, TRunResult::Cancel);
    EXPECT_FALSE(screen.TimerOn);
    EXPECT_TRUE(screen.Pictures.empty());
    EXPECT_EQ(store.Bytes(), before);
  }
}

TEST_F(RunMachine, BrokenPictureIsReportedOnceAndEndsTheRun) {
  LoadItems(2);
  state.SetFolderCount = 2;
  setSizes[2] = 2;
  // Set 1 whole, then in set 2 the second question's picture is broken.
  run.Start();
  ToFirstQuestion();
  AnswerAll();
  run.Continue();
  ToFirstQuestion();
  const int other = 3 - Asked();
  screen.Broken.insert("/prog/Картинки/Упражнение1/Набор2/s" + std::to_string(other) + ".jpg");
  run.Ok("кот");
  Tick(20);
  EXPECT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(screen.Closed, TRunResult::Cancel);
  EXPECT_FALSE(screen.TimerOn);
  store.SeekLastExercise("Иван");
  TExerciseHeader header;
  store.ReadExerciseHeader(header);
  EXPECT_EQ(header.AnswerCount, 3);  // set 1 and the answer before the broken picture
  EXPECT_EQ(state.SetsDone, 1);
}

// A picture of the set that cannot be loaded is known before the set begins, and ends the
// run there as a set that fails to load does: the message names the file, and nothing of
// the set is recorded.
TEST_F(RunMachine, BrokenPictureEndsTheRunBeforeTheSetRecordsAnything) {
  const struct {
    const char* name;
    int set;             // 1: from the menu; 2: reached in the run after set 1
    const char* broken;  // in that set's folder
    bool pressed;        // "Дальше" pressed before the picture was found broken
  } cases[] = {
      {"first picture, found at once", 1, "d1.jpg", false},
      {"first picture, found after Дальше", 1, "d1.jpg", true},
      {"a question's picture", 1, "s2.jpg", true},
      {"a question's picture of the next set", 2, "s3.jpg", false},
      {"the next set's first picture, found after Дальше", 2, "d1.jpg", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store.LoadFromBytes(BuildUsersDat({{MakeUser("Иван"), {}}, {MakeUser("Пётр"), {}}}));
    store.ReadUser("Иван", state.CurrentUser);
    screen = TFakeScreen{};
    messages.Clear();
    loadedFolders.clear();
    state.SetsDone = 0;
    state.SetFolderCount = 3;
    LoadItems(3);
    setSizes[2] = 3;
    run.Start();
    if (c.set == 2) {
      ToFirstQuestion();
      AnswerAll();
      run.Continue();  // set 2 is loaded and starts
    }
    const std::string before = store.Bytes();
    const size_t shown = screen.Pictures.size();
    const std::string path =
        "/prog/Картинки/Упражнение1/Набор" + std::to_string(c.set) + "/" + c.broken;
    screen.Broken.insert(path);
    const int at =
        int(std::find(screen.Ahead.begin(), screen.Ahead.end(), path) - screen.Ahead.begin());
    ASSERT_LT(at, int(screen.Ahead.size()));
    screen.Pending = {at};
    screen.Unchecked = {at};
    if (c.pressed) {
      run.Continue();
      EXPECT_TRUE(run.Preparing);
      Tick(3);
    }
    EXPECT_FALSE(screen.Closed);
    screen.Unchecked.clear();  // now loaded, and found broken
    run.PicturesPrepared();

    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Не удалось загрузить картинку " + path +
                                                         ": файл повреждён"});
    EXPECT_EQ(screen.Closed, TRunResult::Ok);  // as after a set that failed to load
    EXPECT_FALSE(screen.TimerOn);
    EXPECT_EQ(screen.Pictures.size(), shown);
    EXPECT_EQ(store.Bytes(), before);
    EXPECT_EQ(state.SetsDone, c.set - 1);
    // Nothing after it acts again: no second message, nothing recorded.
    run.Continue();
    run.PicturesPrepared();
    Tick(3);
    EXPECT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(store.Bytes(), before);
    run.Hide();
  }
}

// The window closed by the system in mid-question: the next run starts its counts afresh.
TEST_F(RunMachine, RunClosedMidQuestionLeavesNoStaleCounts) {
  tMax = 1;
  tMin = 0;
  run.Start();
  ToFirstQuestion();
  Tick(3);
  Type("к");
  Tick(5);
  run.Hide();
  run.Start();
  Display();
  EXPECT_EQ(screen.Clock, "001:00");
  run.Continue();
  Tick();
  Tick(2);
  run.Ok("");
  EXPECT_EQ(state.CurrentAnswer.AnswerTime, 2);
}

// Closed mid-question, the question is gone: OK or Esc in the next run's answer phase before
// its first question records nothing (and reads no position before the first).
TEST_F(RunMachine, RunClosedMidQuestionLeavesNoQuestionPending) {
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Esc" : "OK");
    store.LoadFromBytes(BuildUsersDat({{MakeUser("Иван"), {}}}));
    store.ReadUser("Иван", state.CurrentUser);
    state.SetsDone = 0;
    run.Start();
    ToFirstQuestion();
    Tick(2);
    run.Hide();
    EXPECT_FALSE(run.AnswerPending);
    run.Start();
    Display();
    run.Continue();  // the answer box is up, its first question not yet
    if (escape)
      run.Escape();
    else
      run.Ok("кот");
    Tick();
    ASSERT_TRUE(run.AnswerPending);
    run.Ok("кот");
    Tick();
    ASSERT_TRUE(run.ResultsPause);
    // One block, of the second run's own answer: the first run ended without one.
    EXPECT_EQ(store.Bytes(),
              BuildUsersDat({{MakeUser("Иван"),
                              {{MakeHeader(1, kStarted), {MakeAnswer(1, "кот", true, 0, 100)}}}}}));
    run.Hide();
  }
}

// However the last run ended, the next one's first notice offers "back" again.
TEST_F(RunMachine, BackIsOfferedInTheFirstNoticeAfterARunClosedMidSet) {
  const struct {
    const char* name;
    std::function<void(RunMachine&)> toClose;
  } cases[] = {
      {"closed in the display",
       [](RunMachine& t) {
         t.run.Continue();
         t.Tick(3);
       }},
      {"closed in a question", [](RunMachine& t) { t.ToFirstQuestion(); }},
      {"picture failed in the display (its file changed after it was checked)",
       [](RunMachine& t) {
         t.run.Continue();
         t.screen.Broken.insert("/prog/Картинки/Упражнение1/Набор1/d1.jpg");
         t.Tick();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen = TFakeScreen{};
    state.SetsDone = 0;
    run.Start();
    c.toClose(*this);
    EXPECT_FALSE(screen.BackEnabled);
    run.Hide();
    screen.Broken.clear();
    screen.Closed.reset();
    run.Start();
    EXPECT_TRUE(screen.BackEnabled);
    run.Back();
    EXPECT_EQ(screen.Closed, TRunResult::Cancel);
    run.Hide();
  }
}

// --- item labels ------------------------------------------------------------------------------

TEST_F(RunMachine, ItemLabelRowsFitThePanelBetweenSixteenAndThirtyPixels) {
  const struct {
    int panel, items, step;
  } cases[] = {{600, 3, 30}, {400, 10, 24}, {600, 40, 16}, {158, 1, 16}};
  for (const auto& c : cases) {
    screen.PanelHeight = c.panel;
    LoadItems(c.items);
    run.Start();
    ASSERT_EQ(int(screen.Labels.size()), c.items);
    EXPECT_EQ(run.LabelCount, c.items);
    EXPECT_EQ(screen.Labels.back().Top, 128 + (c.items - 1) * c.step) << c.panel << "/" << c.items;
    EXPECT_EQ(screen.Labels.back().Caption, "Картинка №" + std::to_string(c.items));
  }
  run.Hide();
  EXPECT_TRUE(screen.Labels.empty());
  EXPECT_EQ(run.LabelCount, 0);
}

TEST_F(RunMachine, DisplayHighlightsOnlyTheCurrentPictureLabel) {
  LoadItems(3);
  tMax = 1;
  tMin = 0;
  run.Start();
  run.Continue();
  Tick();
  Tick(11);
  ASSERT_EQ(screen.PictureName(), "d2.jpg");
  EXPECT_FALSE(screen.Labels[0].Opaque);
  EXPECT_TRUE(screen.Labels[1].Opaque);
  EXPECT_FALSE(screen.Labels[2].Opaque);
  EXPECT_EQ(screen.Labels[1].Color, kColorAqua);
}

// In the answers the question on screen has its label aqua; a label takes its answer's
// colour when the next question comes, and keeps it.
TEST_F(RunMachine, AnswerLabelsTakeTheirColourWhenTheNextQuestionComes) {
  LoadItems(3);
  run.Start();
  ToFirstQuestion();
  auto labels = [&] {
    std::vector<std::pair<uint32_t, bool>> now;
    for (const TLabel& l : screen.Labels) now.push_back({l.Color, l.Opaque});
    return now;
  };
  using V = std::vector<std::pair<uint32_t, bool>>;
  EXPECT_EQ(labels(), (V{{kColorAqua, true}, {kColorAqua, false}, {kColorAqua, false}}));
  run.Ok(Word(Asked()));
  EXPECT_EQ(labels(), (V{{kColorAqua, true}, {kColorAqua, false}, {kColorAqua, false}}))
      << "nothing changes before the next tick";
  Tick();
  EXPECT_EQ(labels(), (V{{kColorLime, true}, {kColorAqua, true}, {kColorAqua, false}}));
  run.Skip();
  Tick();
  EXPECT_EQ(labels(), (V{{kColorLime, true}, {kColorRed, true}, {kColorAqua, true}}));
  run.Ok("не то");
  Tick();
  ASSERT_TRUE(run.ResultsPause);
  EXPECT_EQ(labels(), (V{{kColorLime, true}, {kColorRed, true}, {kColorRed, true}}));
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(screen.Labels[k - 1].Caption, "Ответ №" + std::to_string(k));
}

}  // namespace

// A run of an exercise's first set that ends before its first answer, however it ends,
// leaves the store as it was: no empty block for the menu to count as begun and unfinished.
// The block comes with the first answer, dated when its display began.
TEST_F(RunMachine, ARunEndedBeforeItsFirstAnswerLeavesNoBlock) {
  const struct {
    const char* name;
    std::function<void(RunMachine&)> end;
  } cases[] = {
      {"the window closed during the display",
       [](RunMachine& t) {
         t.run.Continue();
         t.Tick(3);
         t.run.Hide();
       }},
      {"a question's picture broken after its check",
       [](RunMachine& t) {
         t.Display();
         t.screen.Broken = {"/prog/Картинки/Упражнение1/Набор1/s1.jpg",
                            "/prog/Картинки/Упражнение1/Набор1/s2.jpg"};
         t.run.Continue();
         t.Tick(3);
         EXPECT_EQ(t.screen.Closed, TRunResult::Cancel);
         EXPECT_EQ(t.messages.Texts().size(), 1u);
         t.run.Hide();
       }},
      {"the window closed at the first question",
       [](RunMachine& t) {
         t.ToFirstQuestion();
         t.Type("к");
         t.run.Hide();
         t.run.Ok("кот");  // too late: the question went with the window
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store.LoadFromBytes(BuildUsersDat({{MakeUser("Иван"), {}}, {MakeUser("Пётр"), {}}}));
    store.ReadUser("Иван", state.CurrentUser);
    screen = TFakeScreen{};
    messages.Clear();
    state.SetsDone = 0;
    LoadItems(2);
    const std::string before = store.Bytes();
    run.Start();
    c.end(*this);
    EXPECT_EQ(store.Bytes(), before);
    EXPECT_EQ(state.CurrentUser.ExerciseCount, 0);

    // The next run records its block as ever.
    screen = TFakeScreen{};
    int nowCalls = 0;
    run.Env.Now = [&nowCalls] {
      return std::string(kStarted).substr(0, 19) + std::to_string(nowCalls++);
    };
    run.Start();
    ToFirstQuestion();
    run.Skip();
    EXPECT_EQ(nowCalls, 1);
    TUserRecord user = StoredUser("Иван");
    EXPECT_EQ(user.ExerciseCount, 1);
    EXPECT_EQ(state.CurrentUser.ExerciseCount, 1);
    TExerciseHeader header;
    store.ReadExerciseHeader(header);
    EXPECT_EQ(header.AnswerCount, 1);
    EXPECT_EQ(header.PicturesPerSet, 2);
    EXPECT_EQ(header.Started, std::string(kStarted).substr(0, 19) + "0");
    run.Hide();
    run.Env.Now = [] { return std::string(kStarted) + " и ещё"; };
  }
}
