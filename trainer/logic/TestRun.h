#pragma once
// The exercise run as a state machine, apart from the widgets. Events come in (continue,
// Esc, OK, skip, back, a change of the answer text, a timer tick); what the window has to
// do goes out through IRunScreen. Every time is a count of handled ticks: nothing here
// reads a clock, so a test feeds ticks by hand and sees exactly what the window would.
//
// The machine works on the shared state it is given (Items, ItemCount, CurrentExercise,
// SetsDone, SetFolderCount, WarmUp, ProgramFolder, UserFile, CurrentUser, CurrentHeader,
// CurrentAnswer).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "trainer/data/VarVL.h"

// Label colours as Windows colour values: the low byte red, then green, then blue.
inline constexpr uint32_t kColorAqua = 0xFFFF00;
inline constexpr uint32_t kColorLime = 0x00FF00;
inline constexpr uint32_t kColorRed = 0x0000FF;

// The phases of a set, in their order. The results pause after the last answer belongs to
// the answers (ResultsPause).
enum class TRunPhase { DisplayNotice = 1, Display = 2, AnswersNotice = 3, Answers = 4 };

// How the window closes; the menu does not look at it.
enum class TRunResult { Ok = 1, Cancel = 2, Abort = 3 };

// The notices, lines separated by a line break.
extern const char* const kDisplayNotice;
extern const char* const kAnswersNotice;
extern const char* const kNextSetNotice;
// While the pictures of a phase are being made ready, before the phase begins: what goes on,
// how far it has come, and that the run goes on by itself.
extern const char* const kPreparingNotice;
extern const char* const kPreparingGoesOnNotice;
// Added when that has taken kSlowPreparingTicks.
extern const char* const kSlowPreparingNotice;
inline constexpr int32_t kSlowPreparingTicks = 30;

// The screen operations of the run. The window implements them; tests record them.
class IRunScreen {
public:
  virtual ~IRunScreen() = default;
  virtual void SetCaptions(const std::string& exercise, const std::string& set,
                           const std::string& info) = 0;
  virtual int LeftPanelHeight() const = 0;
  // Item labels on the left panel, numbered from 1: left edge 70, top as given.
  virtual void FreeItemLabels() = 0;
  virtual void CreateItemLabel(int k, int top, const std::string& caption) = 0;
  virtual void SetItemLabel(int k, int top, const std::string& caption) = 0;
  virtual void SetLabelColor(int k, uint32_t color) = 0;
  // Only an opaque label shows its colour.
  virtual void SetLabelOpaque(int k, bool opaque) = 0;
  // Sets the notice's text and centres it over the picture area.
  virtual void SetNotice(const std::string& text) = 0;
  virtual void ShowNotice(bool shown) = 0;
  virtual void ShowNextButton(bool shown) = 0;
  virtual void ShowAnswerBox(bool shown) = 0;
  virtual void EnableBack(bool enabled) = 0;
  virtual void SetKeyPreview(bool on) = 0;
  virtual void SetPictureClick(bool continues) = 0;
  virtual void StartTimer() = 0;
  virtual void StopTimer() = 0;
  virtual void SetClock(const std::string& text) = 0;
  virtual void ClearPicture() = 0;
  // Loads and shows a picture file; throws EError when it cannot be read or decoded.
  virtual void ShowPicture(const std::string& path) = 0;
  // The pictures of a set in the order the run shows them: the display phase's, then the
  // answer phase's. The screen makes them ready ahead, off the ticks that show them, keeping
  // at most `hold` at a time, and loads the others once meanwhile to check them; ShowPicture
  // alone decides what is shown.
  virtual void PreparePictures(const std::vector<std::string>& paths, int hold) {
    (void)paths;
    (void)hold;
  }
  // How many pictures at positions from .. from + count - 1 of that list are ready to be
  // shown at once. One that failed to load counts: ShowPicture raises its error.
  virtual int PicturesReady(int from, int count) {
    (void)from;
    return count;
  }
  // How many of them have been loaded at least once, ready ones and failed ones included.
  virtual int PicturesChecked(int from, int count) { return PicturesReady(from, count); }
  // The error of the first picture of that list that could not be loaded; empty while none.
  virtual std::string PictureError() { return {}; }
  // Before a question: Russian keyboard layout, focus to the answer box, box cleared.
  virtual void PrepareAnswerBox() = 0;
  virtual void Minimise() = 0;
  virtual void Close(TRunResult result) = 0;
};

// What the machine takes from the rest of the program; tests replace any of it.
struct TRunEnvironment {
  // The administrator's track bars: display time of the first set (whole seconds) and its
  // decrease per set (tenths of a second).
  std::function<int()> TMax = [] { return 0; };
  std::function<int()> TMin = [] { return 0; };
  // The date and time for a new exercise block.
  std::function<std::string()> Now;
  // Loads a set folder into the state's Items (LoadSet by default).
  std::function<bool(const std::string&)> LoadSet;
  // Seed of the order of asking, drawn afresh for every set.
  std::function<uint32_t()> Seed;
  TRunEnvironment();
};

// The clock text of a tick count: "012:30" for 123 ticks.
std::string ClockText(int32_t ticks);
// The clock text of the display phase's total: "050:00" for 500 ticks.
std::string TotalClockText(int32_t ticks);
// The items 1..n in a uniformly drawn order.
std::vector<int32_t> DrawOrder(int32_t n, uint32_t seed);
// The folder of set `set` of exercise `exercise`, or of the warm-up, ending with "/".
std::string SetFolderPath(const std::string& programFolder, bool warmUp, int32_t exercise,
                          int32_t set);
// Whether the set just loaded (ItemCount items), the next of CurrentExercise after SetsDone,
// may go into an exercise block of `picturesPerSet`; if not, says why and which file to mend.
bool LoadedSetFitsBlock(const TSharedState& state, int32_t picturesPerSet);

class TTestRun {
public:
  TTestRun(IRunScreen& screen, TSharedState& state);

  TRunEnvironment Env;
  // The shared state the run reads and changes; it outlives the run.
  TSharedState& State;

  // Events.
  void Start();                      // the window is shown, or a further set starts
  void Hide();                       // the window has closed
  void Continue();                   // "Дальше", a click on the picture, a character key
  void PictureClick();               // a click on the picture
  void CharKey();                    // a character key other than Esc reached the window itself
  void Escape();                     // Esc
  void Ok(const std::string& text);  // "OK" or Enter with the answer box's text
  void Skip();                       // "Пропустить"
  void Back();                       // "Назад в меню"
  void AnswerChanged(const std::string& text);
  void Tick();
  void PicturesPrepared();  // the screen has made more pictures ready

  // Run state. It lives as long as the window; only the steps that name a field change it.
  TRunPhase RunPhase = TRunPhase::DisplayNotice;
  bool ResultsPause = false;
  int32_t PicPos = 1;        // 1-based position of the next picture or question
  int32_t TickCount = 0;     // ticks since the current picture or question appeared
  int32_t PicPeriod = 0;     // display period of each picture of the set, ticks
  int32_t PhaseTotal = 0;    // ticks of the display phase
  int32_t FirstKeyTick = 0;  // TickCount when the answer last became one character; 0 none
  bool AdvanceRequested = false;
  bool AnswerPending = false;
  uint32_t AnswerColor = kColorRed;
  std::vector<int32_t> ShowTicks;  // item k in cell k - 1
  std::vector<int32_t> AskOrder;   // position k in cell k - 1
  int32_t LabelCount = 0;
  int32_t PanelRoom = 0;
  int32_t RowStep = 16;
  // Continue came before the pictures of the coming phase were all ready: the phase begins
  // once they are, so that no picture waits for another's decoding.
  bool Preparing = false;
  int32_t PreparingTicks = 0;  // ticks of that wait so far
  // A picture of the set could not be loaded before the set began: the run has ended.
  bool PictureFailed = false;
  // The exercise's first set has begun, and its new block waits in CurrentHeader for the
  // set's first answer: a run that ends before it leaves the store as it was.
  bool BlockPending = false;

  // The control states the rules depend on.
  bool TimerOn = false;
  bool NextVisible = false;
  bool AnswerBoxVisible = false;
  bool KeyPreview = true;
  bool PictureClickContinues = false;

private:
  void NextStep();
  void PreparePictures();
  int32_t PhasePicturesMissing() const;
  void ShowPreparing(int32_t missing);
  void BeginDisplay();
  void BeginAnswers();
  void ShuffleOrder();
  void WorkOutPeriod();
  void CreateLabels();
  void ResetLabelsForAnswers();
  void PauseSteps();
  bool PrepareExerciseBlock();
  bool RecordAnswer();
  bool EndedByBrokenPicture();
  void EndWithError(const std::string& message);
  void SetTimer(bool on);
  void SetNextVisible(bool shown);
  void SetAnswerBoxVisible(bool shown);
  void SetKeyPreviewOn(bool on);
  void SetPictureClickOn(bool on);
  std::string ItemPath(const std::string& fileName) const;

  IRunScreen& screen_;
};
