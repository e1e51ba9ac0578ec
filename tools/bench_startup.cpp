// tool: x11 xcb
// Start-up of the training program on the lab-scale store: a program folder with the
// 65 MB Users.dat and a Config.ini with the splash off; the program is started there
// several times, and the time from starting the process to its main window being mapped
// on the X display is taken from the display's own map notification. The goal holds for the
// median and for every single start: a person meets one start, not the median. Beside it,
// the time to the window's first pixels (the first drawing the display reports into it after
// the map, seen with the DAMAGE extension).
//   bench_startup <Vidolik executable> [runs (11)] [skins folder to link in]
// Needs an X display (DISPLAY), e.g. under xvfb-run -a -s "-screen 0 1920x1080x24".
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Cp1251.h"
#include "platform/core/Files.h"
#include "tools/bench/DamageWatch.h"
#include "tools/bench/LabStore.h"
#include "tools/bench/Row.h"

using namespace bench;

namespace {

constexpr double kMedianGoalMs = 400;
constexpr double kMaxGoalMs = 500;

std::string WindowName(Display* display, Window window) {
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string name;
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    name.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return name;
}

// Waits until a top-level window whose name starts with `prefix` is mapped, or the
// process ends, or `limitMs` pass. Returns the time of the map, or a negative value, and the
// window. Every top-level window is watched for drawing from its creation on.
double WaitForMap(Display* display, TDamageWatch& watch, const std::string& prefix, pid_t child,
                  Clock::time_point t0, double limitMs, Window& mappedWindow) {
  const int fd = ConnectionNumber(display);
  while (Ms(Clock::now() - t0) < limitMs) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == CreateNotify) watch.Watch(uint32_t(event.xcreatewindow.window));
      if (event.type != MapNotify) continue;
      const double at = Ms(Clock::now() - t0);
      if (WindowName(display, event.xmap.window).rfind(prefix, 0) == 0) {
        mappedWindow = event.xmap.window;
        return at;
      }
    }
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return -1;
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 5);
  }
  return -2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_startup <Vidolik> [runs] [skins folder]\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string program = std::filesystem::absolute(argv[1]).string();
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
  const std::string skins = argc > 3 ? std::filesystem::absolute(argv[3]).string() : "";

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no X display: run under xvfb-run\n");
    return 2;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bench-startup-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // BENCH_STARTUP_EMPTY=1 starts without Users.dat: what the start costs besides the store.
  const std::string users = std::getenv("BENCH_STARTUP_EMPTY") ? std::string() : LabStore();
  if (!users.empty()) WriteFileAtomic((folder / "Users.dat").string(), users);
  WriteFileAtomic((folder / "Config.ini").string(), Utf8ToCp1251("[Меню]\r\nЗаставка=0\r\n"));
  if (!skins.empty()) std::filesystem::create_directory_symlink(skins, folder / "Skins");
  std::printf("program folder %s: Users.dat %.1f MB, splash off%s\n", folder.c_str(),
              double(users.size()) / 1e6, skins.empty() ? "" : ", skins linked");

  std::vector<double> mapped, painted, ended;
  int failures = 0;
  for (int r = 0; r < runs; ++r) {
    TDamageWatch watch;
    if (!watch.Start()) {
      std::fprintf(stderr, "the display has no DAMAGE extension\n");
      return 2;
    }
    const auto t0 = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
      setenv("VIDOLIK_FOLDER", folder.c_str(), 1);
      setenv("QT_QPA_PLATFORM", "xcb", 1);
      if (getuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    Window window = 0;
    const double at = WaitForMap(display, watch, "Видолик", child, t0, 30000, window);
    if (at < 0) {
      std::printf("run %d: no main window (%s)\n", r + 1,
                  at == -1 ? "the program ended" : "timeout");
      ++failures;
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      continue;
    }
    mapped.push_back(at);
    // Let it settle, then end it as the desktop would; it saves the store on the way out.
    usleep(300000);
    double drawn = -1;
    for (const auto& rect : watch.Rects())
      if (rect.Window == window && Ms(rect.At - t0) >= at) {
        drawn = Ms(rect.At - t0);
        break;
      }
    watch.Stop();
    if (drawn >= 0) painted.push_back(drawn);
    const auto quit = Clock::now();
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    ended.push_back(Ms(Clock::now() - quit));
    std::printf("run %d: main window mapped after %.1f ms, its first pixels after %.1f ms\n", r + 1,
                at, drawn);
  }
  XCloseDisplay(display);
  // BENCH_STARTUP_KEEP=1 keeps the program folder, to look into a start by other means.
  if (!std::getenv("BENCH_STARTUP_KEEP")) std::filesystem::remove_all(folder);

  const TStats m = Stats(mapped);
  const TStats e = Stats(ended);
  const bool medianMet = !mapped.empty() && m.median < kMedianGoalMs;
  const bool maxMet = !mapped.empty() && failures == 0 && m.max < kMaxGoalMs;
  std::printf(
      "start to main window mapped, ms (%zu runs): median %.1f (goal < %.0f) %s, "
      "max %.1f (goal < %.0f) %s\n",
      mapped.size(), m.median, kMedianGoalMs, medianMet ? "met" : "MISSED", m.max, kMaxGoalMs,
      maxMet ? "met" : "MISSED");
  std::printf("start to the main window's first pixels, ms: median %.1f\n", Stats(painted).median);
  std::printf("quit signal to the process gone (saves Users.dat), ms: median %.1f\n", e.median);
  const std::string store = users.empty() ? "no store" : "65 MB store";
  Row(Format("start-up to main window mapped, %s, median of %zu", store.c_str(), mapped.size()),
      Format("%.0f ms", m.median), Format("< %.0f ms", kMedianGoalMs), medianMet);
  Row(Format("start-up to main window mapped, %s, max", store.c_str()),
      Format("%.0f ms%s", m.max, failures ? Format(" (%d failed)", failures).c_str() : ""),
      Format("< %.0f ms", kMaxGoalMs), maxMet);
  Row(Format("start-up to main window's first pixels, %s, median", store.c_str()),
      Format("%.0f ms", Stats(painted).median));
  Row("quit to process gone (saves Users.dat), median", Format("%.0f ms", e.median));
  return failures == 0 ? 0 : 1;
}
