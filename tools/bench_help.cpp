// tool: qt xcb
// The first help on X: from the click on "Инструкция" to the help's text on the screen. The
// first help of a run loads Qt WebEngine, so each run is a process of its own: the main
// window with a signed-in user and the demo help document, left idle for a second; then the
// click, and a second connection to the display grabs the help's place on the screen every
// 10 ms until it holds the page (mostly white, with dark letters). That connection also
// notes whether the main window left the screen meanwhile (unmapped, or destroyed to be
// made anew).
//   bench_help <libVidolikHelp.so> <help page (HTML)> [runs (7)]
// Needs an X display (DISPLAY), e.g. under xvfb-run -a -s "-screen 0 1920x1080x24".
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "platform/qt/Application.h"
#include "tools/bench/LabStore.h"
#include "tools/bench/Row.h"
#include "tools/demo/DemoMaterial.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"
#include "trainer/ui/HelpVL.h"
#include "trainer/ui/MainVL.h"
#include "trainer/ui/UserMenu.h"

using namespace bench;

namespace {

constexpr double kGoalMs = 1500;
constexpr double kLimitMs = 20000;

// Watches the screen from a connection of its own while the program's thread runs.
class TScreenWatch {
public:
  // `area` in root coordinates; `window` is the main window's X id.
  bool Start(uint32_t window, int x, int y, int w, int h) {
    connection_ = xcb_connect(nullptr, nullptr);
    if (!connection_ || xcb_connection_has_error(connection_)) return false;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    window_ = window;
    x_ = x, y_ = y, w_ = w, h_ = h;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    return true;
  }

  void Go(Clock::time_point t0) {
    thread_ = std::thread([this, t0] {
      while (!stop_ && Ms(Clock::now() - t0) < kLimitMs) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
          const uint8_t type = event->response_type & 0x7F;
          if (type == XCB_UNMAP_NOTIFY || type == XCB_DESTROY_NOTIFY) left_ = true;
          std::free(event);
        }
        if (PageShown()) {
          shownMs_ = Ms(Clock::now() - t0);
          break;
        }
        usleep(10000);
      }
      done_ = true;
    });
  }

  bool Done() const { return done_; }
  double ShownMs() const { return shownMs_; }
  bool Left() const { return left_; }

  ~TScreenWatch() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (connection_) xcb_disconnect(connection_);
  }

private:
  // What the screen shows there: mostly white, with a good deal of dark letters.
  bool PageShown() {
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(connection_,
                            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_,
                                          int16_t(x_), int16_t(y_), uint16_t(w_), uint16_t(h_),
                                          ~0u),
                            nullptr);
    if (!image) return false;
    const uint8_t* pixels = xcb_get_image_data(image);
    const int length = xcb_get_image_data_length(image);
    int white = 0, dark = 0, all = 0;
    for (int i = 0; i + 3 < length; i += 4 * 3) {  // every third pixel, BGRX
      const uint8_t b = pixels[i], g = pixels[i + 1], r = pixels[i + 2];
      ++all;
      if (r >= 245 && g >= 245 && b >= 245) ++white;
      if (r < 100 && g < 100 && b < 100) ++dark;
    }
    std::free(image);
    return white * 2 > all && dark >= 100;
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  uint32_t window_ = 0;
  int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false}, done_{false}, left_{false};
  std::atomic<double> shownMs_{-1};
};

// One first help; prints "RESULT <ms to the text, or -1> <1 when the window left the screen>".
int OneRun(int argc, char** argv, const std::string& module, const std::string& helpPage) {
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  TApplication app(argc, argv);
  TScopedRecordingSink sink;
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString() + "/";
  WriteHelpDocument(folder, ReadWholeFile(helpPage));
  {
    TUserFile store;
    TUserRecord user;
    user.Name = "Аня";
    store.AddUser(user);
    store.SaveToFile(folder + "Users.dat");
  }
  TFmHelp::ViewModule = module;
  TSharedState state;
  TMainForm main(state, folder);
  main.show();
  if (!QTest::qWaitForWindowExposed(&main)) return 1;
  state.CurrentUserName = "Аня";
  FmMenu->show();
  FmMenu->RefreshMenu();
  QTest::qWait(1000);  // idle, as a person reads the menu

  // The help's page lies above its button row.
  const QPoint origin = main.mapToGlobal(QPoint(0, 0));
  const int pageHeight = main.height() - 60;
  TScreenWatch watch;
  if (!watch.Start(uint32_t(main.winId()), origin.x(), origin.y(), main.width(), pageHeight))
    return 1;
  const auto t0 = Clock::now();
  watch.Go(t0);
  QTest::mouseClick(FmMenu->BHelp, Qt::LeftButton);
  while (!watch.Done()) QTest::qWait(5);
  std::printf("RESULT %.1f %d\n", watch.ShownMs(), watch.Left() ? 1 : 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--one") == 0) return OneRun(argc, argv, argv[2], argv[3]);
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_help <libVidolikHelp.so> <help page (HTML)> [runs]\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string module = std::filesystem::absolute(argv[1]).string();
  const std::string page = std::filesystem::absolute(argv[2]).string();
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;

  std::vector<double> shown;
  int failures = 0, left = 0;
  for (int r = 0; r < runs; ++r) {
    int out[2];
    if (pipe(out) != 0) return 1;
    const pid_t child = fork();
    if (child == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      if (getuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
      execl(self.c_str(), self.c_str(), "--one", module.c_str(), page.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    double ms = -1;
    int gone = 0;
    const size_t at = text.find("RESULT ");
    if (at == std::string::npos ||
        std::sscanf(text.c_str() + at, "RESULT %lf %d", &ms, &gone) != 2 || ms < 0) {
      std::printf("run %d: no text on the screen within %.0f ms\n", r + 1, kLimitMs);
      ++failures;
      continue;
    }
    shown.push_back(ms);
    left += gone;
    std::printf("run %d: text on the screen %.1f ms after the click%s\n", r + 1, ms,
                gone ? "; the main window left the screen meanwhile" : "");
  }

  const TStats s = Stats(shown);
  const bool medianMet = !shown.empty() && s.median < kGoalMs;
  const bool maxMet = !shown.empty() && failures == 0 && s.max < kGoalMs;
  std::printf(
      "first help, click to text on the screen, ms (%zu runs): median %.1f, max %.1f (goal < "
      "%.0f); the main window left the screen in %d of them\n",
      shown.size(), s.median, s.max, kGoalMs, left);
  Row(Format("first help: click to its text on screen, median of %zu", shown.size()),
      Format("%.0f ms", s.median), Format("< %.0f ms", kGoalMs), medianMet);
  Row("first help: click to its text on screen, max",
      Format("%.0f ms%s", s.max, failures ? Format(" (%d failed)", failures).c_str() : ""),
      Format("< %.0f ms", kGoalMs), maxMet);
  Row("first help: main window left the screen (runs)", Format("%d of %d", left, runs), "0",
      left == 0);
  return failures == 0 ? 0 : 1;
}
