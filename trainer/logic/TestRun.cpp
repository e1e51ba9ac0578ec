#include "trainer/logic/TestRun.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <numeric>
#include <random>

#include "platform/core/Cp1251.h"
#include "platform/core/Errors.h"
#include "platform/core/Messages.h"
#include "trainer/data/VarVL.h"
#include "trainer/data/WordVL.h"

const char* const kDisplayNotice =
    "            Внимание!\n"
    "Сейчас будут показаны картинки!\n"
    "Постарайтесь запомнить их как можно больше.\n"
    "\n"
    "  Для продолжения нажмите любую клавишу.\n"
    "\n"
    "\n"
    "(\"Esc\" - свернуть)";

const char* const kAnswersNotice =
    "     Внимание!\n"
    " Вам нужно ввести название отсутствующих предметов.\n"
    "Результаты оцениваются по правильным ответам и \n"
    "времени затраченного на ответ!\n"
    "\n"
    "  Для продолжения нажмите любую клавишу.\n"
    "\n"
    "\n"
    "(\"Enter\" - ввод ответа)";

const char* const kNextSetNotice =
    "       Внимание!\n"
    "Следующий набор, приготовьтесь!\n"
    "\n"
    "  Для продолжения нажмите любую клавишу.";

const char* const kPreparingNotice = "Подготовка картинок…";

const char* const kPreparingGoesOnNotice =
    "Тест продолжится сам, как только картинки будут готовы.";

// Two lines, so that the notice keeps within the picture area of a screen 1024 wide.
const char* const kSlowPreparingNotice =
    "Картинки этого набора большие,\n"
    "поэтому подготовка идёт дольше обычного.";

namespace {

constexpr size_t kPictureNameChars = TAnswerRecord::PictureCapacity;
constexpr size_t kAnswerTextChars = TAnswerRecord::AnswerTextCapacity;
constexpr size_t kStartedChars = TExerciseHeader::StartedCapacity;

std::string LocalDateTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local);
  return text;
}

}  // namespace

TRunEnvironment::TRunEnvironment()
    : Now(LocalDateTimeText), Seed([] { return std::random_device{}(); }) {}

// t + 10000 written out; its second to fourth digit are the seconds, the fifth the tenths.
std::string ClockText(int32_t ticks) {
  std::string digits = std::to_string(int64_t{std::max(ticks, 0)} + 10000);
  return digits.substr(1, 3) + ":" + digits.substr(4, 1) + "0";
}

std::string TotalClockText(int32_t ticks) {
  std::string digits = std::to_string(int64_t{std::max(ticks, 0)} + 100000);
  return digits.substr(2, 3) + ":" + digits.substr(5, 1) + "0";
}

std::vector<int32_t> DrawOrder(int32_t n, uint32_t seed) {
  std::vector<int32_t> order(std::max(n, 0));
  std::iota(order.begin(), order.end(), 1);
  std::mt19937 generator(seed);
  std::shuffle(order.begin(), order.end(), generator);
  return order;
}

std::string SetFolderPath(const std::string& programFolder, bool warmUp, int32_t exercise,
                          int32_t set) {
  std::string folder = programFolder + kPicturesFolder + "/";
  if (warmUp) return folder + kWarmUpFolder + "/";
  return folder + kExercisePrefix + std::to_string(exercise) + "/" + kSetPrefix +
         std::to_string(set) + "/";
}

// The store counts every set of a block with the block's pictures per set, the item count
// of the exercise's first set: a set of another size would leave its answers misfiled among
// the next set's. Such a set is not run.
bool LoadedSetFitsBlock(const TSharedState& state, int32_t picturesPerSet) {
  if (state.ItemCount == picturesPerSet) return true;
  const int32_t set = state.SetsDone + 1;
  ShowMessage(
      "Набор №" + std::to_string(set) + " упражнения №" + std::to_string(state.CurrentExercise) +
      " не может быть показан:\rвсе наборы одного упражнения должны содержать "
      "одинаковое количество картинок!\rКартинок в этом наборе: " +
      std::to_string(state.ItemCount) +
      ", в первом наборе упражнения: " + std::to_string(picturesPerSet) + ".\rПроверьте файл: \r" +
      SetFolderPath(state.ProgramFolder, false, state.CurrentExercise, set) + kAnswerFileName);
  return false;
}

TTestRun::TTestRun(IRunScreen& screen, TSharedState& state) : State(state), screen_(screen) {
  Env.LoadSet = [&state](const std::string& folder) { return ::LoadSet(state, folder); };
}

// --- control states -----------------------------------------------------------------

void TTestRun::SetTimer(bool on) {
  TimerOn = on;
  if (on)
    screen_.StartTimer();
  else
    screen_.StopTimer();
}

void TTestRun::SetNextVisible(bool shown) {
  NextVisible = shown;
  screen_.ShowNextButton(shown);
}

void TTestRun::SetAnswerBoxVisible(bool shown) {
  AnswerBoxVisible = shown;
  screen_.ShowAnswerBox(shown);
}

void TTestRun::SetKeyPreviewOn(bool on) {
  KeyPreview = on;
  screen_.SetKeyPreview(on);
}

void TTestRun::SetPictureClickOn(bool on) {
  PictureClickContinues = on;
  screen_.SetPictureClick(on);
}

std::string TTestRun::ItemPath(const std::string& fileName) const {
  return SetFolderPath(State.ProgramFolder, State.WarmUp, State.CurrentExercise,
                       State.SetsDone + 1) +
         fileName;
}

// --- starting a set ------------------------------------------------------------------

void TTestRun::Start() {
  screen_.SetCaptions("Упражнение №" + std::to_string(State.CurrentExercise),
                      "Набор №" + std::to_string(State.SetsDone + 1), "Картинки");
  CreateLabels();
  screen_.SetNotice(kDisplayNotice);
  screen_.ShowNotice(true);
  SetKeyPreviewOn(true);
  SetNextVisible(true);
  SetAnswerBoxVisible(false);
  PicPos = 1;
  AdvanceRequested = false;
  ResultsPause = false;
  RunPhase = TRunPhase::DisplayNotice;
  PhaseTotal = 0;
  screen_.ClearPicture();
  screen_.SetClock("000:00");
  WorkOutPeriod();
  SetPictureClickOn(true);
  ShowTicks.assign(std::max(State.ItemCount, 0), 0);
  Preparing = false;
  PictureFailed = false;
  PreparePictures();
}

// The set is known from here on and the notice waits for the user: every picture of the set
// can be made ready now. One phase's pictures are held at most; those of the answers take
// the room the shown pictures of the display leave, and are loaded once before the display
// to check them.
void TTestRun::PreparePictures() {
  const int32_t n = std::min(State.ItemCount, static_cast<int32_t>(State.Items.size()));
  std::vector<std::string> paths;
  for (int32_t k = 0; k < n; ++k) paths.push_back(ItemPath(State.Items[k].DoublePicture));
  for (int32_t k = 0; k < n; ++k) paths.push_back(ItemPath(State.Items[k].StimulusPicture));
  screen_.PreparePictures(paths, std::max(n, 1));
}

// The pictures that the phase the notice leads to still waits for. Before the display, that
// is the display's pictures not ready and the questions' not yet checked: nothing of the set
// is recorded before every one of its pictures is known to load.
int32_t TTestRun::PhasePicturesMissing() const {
  const int32_t n = std::min(State.ItemCount, static_cast<int32_t>(State.Items.size()));
  if (RunPhase == TRunPhase::DisplayNotice)
    return (n - screen_.PicturesReady(0, n)) + (n - screen_.PicturesChecked(n, n));
  return n - screen_.PicturesReady(n, n);
}

void TTestRun::ShowPreparing(int32_t missing) {
  const int32_t n = std::min(State.ItemCount, static_cast<int32_t>(State.Items.size()));
  const int32_t all = RunPhase == TRunPhase::DisplayNotice ? 2 * n : n;
  std::string text = std::string(kPreparingNotice) + "\n\nГотово " + std::to_string(all - missing) +
                     " из " + std::to_string(all) + ".\n\n" + kPreparingGoesOnNotice;
  if (PreparingTicks >= kSlowPreparingTicks) text += std::string("\n\n") + kSlowPreparingNotice;
  screen_.SetNotice(text);
  screen_.ShowNotice(true);
}

// A set whose formula falls below the step keeps the period of the set started last.
void TTestRun::WorkOutPeriod() {
  const int32_t tMax = Env.TMax();
  const int32_t tMin = Env.TMin();
  const int32_t period = tMax * 10 - tMin * State.SetsDone;
  if (period >= tMin) PicPeriod = period;
}

void TTestRun::CreateLabels() {
  screen_.FreeItemLabels();
  PanelRoom = screen_.LeftPanelHeight() - 158;
  RowStep = std::clamp(State.ItemCount > 0 ? PanelRoom / State.ItemCount : PanelRoom, 16, 30);
  for (int32_t k = 1; k <= State.ItemCount; ++k)
    screen_.CreateItemLabel(k, 128 + (k - 1) * RowStep, "Картинка №" + std::to_string(k));
  LabelCount = State.ItemCount;
}

void TTestRun::ResetLabelsForAnswers() {
  for (int32_t k = 1; k <= LabelCount; ++k) {
    screen_.SetItemLabel(k, 128 + (k - 1) * RowStep, "Ответ №" + std::to_string(k));
    screen_.SetLabelColor(k, kColorAqua);
    screen_.SetLabelOpaque(k, false);
  }
}

void TTestRun::Hide() {
  screen_.FreeItemLabels();
  LabelCount = 0;
  SetTimer(false);
  Preparing = false;
  // A question left open by a window closed mid-answer is gone with it: OK or Esc in the
  // next run before its first question must not record an answer for it.
  AnswerPending = false;
  BlockPending = false;
  // A run closed mid-set (by the system, or after a picture failed) left "back" disabled;
  // the next run's first notice offers it again.
  screen_.EnableBack(true);
}

// --- the tick and the advance --------------------------------------------------------

void TTestRun::Tick() {
  if (!TimerOn) return;  // a stopped timer delivers nothing
  if (Preparing) {
    ++PreparingTicks;
    PicturesPrepared();
    return;
  }
  const int32_t shown = RunPhase == TRunPhase::Display ? PicPeriod - TickCount : TickCount;
  screen_.SetClock(ClockText(shown));
  if ((RunPhase == TRunPhase::Display && TickCount == PicPeriod) || AdvanceRequested) {
    PhaseTotal += TickCount;
    NextStep();
    AdvanceRequested = false;
  } else {
    ++TickCount;
  }
}

void TTestRun::NextStep() {
  const int32_t c = TickCount;
  TickCount = 0;
  if (PicPos <= State.ItemCount) {
    std::string name;
    if (RunPhase == TRunPhase::Display) {
      name = State.Items[PicPos - 1].DoublePicture;
      if (PicPos > 1) {
        screen_.SetLabelOpaque(PicPos - 1, false);
        ShowTicks[PicPos - 2] = c;
      }
    } else {
      const int32_t item = AskOrder[PicPos - 1];
      const TRecordN& record = State.Items[item - 1];
      name = record.StimulusPicture;
      if (PicPos > 1) screen_.SetLabelColor(PicPos - 1, AnswerColor);
      // The time of this question counts from its own appearance.
      FirstKeyTick = 0;
      State.CurrentAnswer.DoublePicture = Utf8Left(record.DoublePicture, kPictureNameChars);
      State.CurrentAnswer.StimulusPicture = Utf8Left(record.StimulusPicture, kPictureNameChars);
      State.CurrentAnswer.ShowTime = ShowTicks[item - 1];
      AnswerPending = true;
    }
    try {
      screen_.ShowPicture(ItemPath(name));
    } catch (const std::exception& e) {
      // Retrying at every tick would repeat the message forever: say it once and stop.
      EndWithError(e.what());
      return;
    }
    // The answer box after the picture: switching the keyboard layout asks the display and
    // would hold the picture back. Both happen in this tick, before any key is read.
    if (RunPhase == TRunPhase::Answers) screen_.PrepareAnswerBox();
    ++PicPos;
    screen_.SetLabelOpaque(PicPos - 1, true);
    return;
  }

  SetNextVisible(true);
  if (RunPhase == TRunPhase::Display) {
    if (State.ItemCount > 0) ShowTicks[State.ItemCount - 1] = c;
    RunPhase = TRunPhase::AnswersNotice;
    ShuffleOrder();
    screen_.SetNotice(kAnswersNotice);
    screen_.SetClock(TotalClockText(PhaseTotal));
    ResetLabelsForAnswers();
    PauseSteps();
    return;
  }

  // The answers are over: first the results pause, then (from "Дальше") the set is over.
  screen_.SetLabelColor(State.ItemCount, AnswerColor);
  screen_.SetLabelOpaque(State.ItemCount, true);
  SetTimer(false);
  screen_.EnableBack(true);
  SetNextVisible(true);
  SetAnswerBoxVisible(false);
  ResultsPause = !ResultsPause;
  if (ResultsPause) return;

  if (State.WarmUp) {
    screen_.Close(TRunResult::Abort);
    return;
  }
  ++State.SetsDone;
  if (State.SetsDone >= State.SetFolderCount) {
    screen_.Close(TRunResult::Abort);
    return;
  }
  if (!Env.LoadSet(
          SetFolderPath(State.ProgramFolder, false, State.CurrentExercise, State.SetsDone + 1)) ||
      !LoadedSetFitsBlock(State, State.CurrentHeader.PicturesPerSet)) {
    screen_.Close(TRunResult::Ok);
    return;
  }
  Start();
  screen_.SetNotice(kNextSetNotice);
  PauseSteps();
}

void TTestRun::PauseSteps() {
  PicPos = 1;
  PhaseTotal = 0;
  screen_.ClearPicture();
  SetTimer(false);
  screen_.ShowNotice(true);
}

void TTestRun::ShuffleOrder() { AskOrder = DrawOrder(State.ItemCount, Env.Seed()); }

// Until the display begins nothing of the set is recorded: a picture of it that cannot be
// loaded ends the run there, as a set that fails to load does, as soon as it is known.
bool TTestRun::EndedByBrokenPicture() {
  if (PictureFailed) return true;
  if (RunPhase != TRunPhase::DisplayNotice || ResultsPause) return false;
  const std::string error = screen_.PictureError();
  if (error.empty()) return false;
  PictureFailed = true;
  Preparing = false;
  SetTimer(false);
  ShowMessage(error);
  screen_.Close(TRunResult::Ok);
  return true;
}

void TTestRun::EndWithError(const std::string& message) {
  SetTimer(false);
  AdvanceRequested = false;
  AnswerPending = false;
  ShowMessage(message);
  screen_.Close(TRunResult::Cancel);
}

// --- the continue event ----------------------------------------------------------------

// The exercise's first set opens a new block, which reaches the store with the set's first
// answer (RecordAnswer): a run that ends without one, closed or stopped by a picture that
// broke after its check, records no empty block. A further set appends to the user's last
// block, and leaves the store's cursor on that block's header for the answers; the new
// block leaves it there as it is added.
bool TTestRun::PrepareExerciseBlock() {
  BlockPending = false;
  try {
    if (State.SetsDone == 0) {
      State.CurrentHeader = TExerciseHeader{};
      State.CurrentHeader.AnswerCount = 0;
      State.CurrentHeader.PicturesPerSet = State.ItemCount;
      State.CurrentHeader.Started = Utf8Left(Env.Now(), kStartedChars);
      // A user the block could not be added to is told now, before the set, as the block's
      // own addition would tell it.
      if (!State.UserFile->FindUser(State.CurrentUser.Name))
        throw EError("Пользователь в файле не найден!");
      BlockPending = true;
    } else {
      State.UserFile->SeekLastExercise(State.CurrentUser.Name);
      State.UserFile->ReadExerciseHeader(State.CurrentHeader);
      State.UserFile->SeekLastExercise(State.CurrentUser.Name);
    }
  } catch (const std::exception& e) {
    // With the cursor on no header the answers would land in the wrong place: record
    // nothing and end the run.
    EndWithError(e.what());
    return false;
  }
  // A later set started from the menu: its block was begun in an earlier run.
  if (State.SetsDone > 0 && !LoadedSetFitsBlock(State, State.CurrentHeader.PicturesPerSet)) {
    screen_.Close(TRunResult::Ok);
    return false;
  }
  return true;
}

// The answer into the user's block (none in a warm-up); false when the run had to end.
bool TTestRun::RecordAnswer() {
  if (State.WarmUp) return true;
  if (BlockPending) {
    try {
      State.UserFile->AddExercise(State.CurrentUser, State.CurrentHeader);
    } catch (const std::exception& e) {
      EndWithError(e.what());
      return false;
    }
    BlockPending = false;
  }
  State.UserFile->AddAnswer(State.CurrentAnswer);
  return true;
}

void TTestRun::Continue() {
  if (ResultsPause) {
    NextStep();
    return;
  }
  if (Preparing || (RunPhase != TRunPhase::DisplayNotice && RunPhase != TRunPhase::AnswersNotice) ||
      EndedByBrokenPicture())
    return;
  const int32_t missing = PhasePicturesMissing();
  if (missing > 0) {
    // The wait comes here, before the phase, never between two of its pictures. The timer
    // counts the ticks of the wait.
    Preparing = true;
    PreparingTicks = 0;
    SetNextVisible(false);
    ShowPreparing(missing);
    SetTimer(true);
    return;
  }
  if (RunPhase == TRunPhase::DisplayNotice)
    BeginDisplay();
  else
    BeginAnswers();
}

void TTestRun::PicturesPrepared() {
  if (EndedByBrokenPicture() || !Preparing) return;
  const int32_t missing = PhasePicturesMissing();
  if (missing > 0) {
    ShowPreparing(missing);
    return;
  }
  Preparing = false;
  if (RunPhase == TRunPhase::DisplayNotice)
    BeginDisplay();
  else
    BeginAnswers();
}

void TTestRun::BeginDisplay() {
  if (!State.WarmUp && !PrepareExerciseBlock()) return;
  RunPhase = TRunPhase::Display;
  SetNextVisible(false);
  TickCount = 0;  // a run closed mid-set leaves its count behind
  SetTimer(true);
  screen_.EnableBack(false);
  AdvanceRequested = true;
  screen_.ShowNotice(false);
}

void TTestRun::BeginAnswers() {
  RunPhase = TRunPhase::Answers;
  SetTimer(true);
  SetKeyPreviewOn(false);
  screen_.EnableBack(false);
  SetPictureClickOn(false);
  SetNextVisible(false);
  SetAnswerBoxVisible(true);
  AdvanceRequested = true;
  screen_.ShowNotice(false);
}

void TTestRun::PictureClick() {
  if (PictureClickContinues) Continue();
}

void TTestRun::CharKey() {
  if (NextVisible) Continue();
}

// Esc is the answer box's cancel button while the box is up; otherwise it minimises.
void TTestRun::Escape() {
  if (AnswerBoxVisible)
    Skip();
  else
    screen_.Minimise();
}

void TTestRun::Back() { screen_.Close(TRunResult::Cancel); }

// --- answers ----------------------------------------------------------------------------

void TTestRun::AnswerChanged(const std::string& text) {
  if (Utf8Length(text) == 1) FirstKeyTick = TickCount;
}

void TTestRun::Ok(const std::string& text) {
  if (!AnswerPending) return;
  const int32_t item = AskOrder[PicPos - 2];
  State.CurrentAnswer.AnswerText = Utf8Left(text, kAnswerTextChars);
  State.CurrentAnswer.Correct = IsAnswerCorrect(State.Items, text, item);
  State.CurrentAnswer.ItemNo = item;
  if (FirstKeyTick == 0) FirstKeyTick = TickCount;
  State.CurrentAnswer.AnswerTime = FirstKeyTick;
  if (!RecordAnswer()) return;
  AnswerColor = State.CurrentAnswer.Correct ? kColorLime : kColorRed;
  AdvanceRequested = true;
  FirstKeyTick = 0;
  AnswerPending = false;
}

void TTestRun::Skip() {
  if (!AnswerPending) return;
  const int32_t item = AskOrder[PicPos - 2];
  State.CurrentAnswer.AnswerText.clear();
  State.CurrentAnswer.Correct = false;
  State.CurrentAnswer.AnswerTime = TickCount;
  State.CurrentAnswer.ItemNo = item;
  if (!RecordAnswer()) return;
  AdvanceRequested = true;
  AnswerColor = kColorRed;
  FirstKeyTick = 0;
  AnswerPending = false;
}
