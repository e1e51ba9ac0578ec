/*
 * Measures how long the X server takes to draw a picture held in shared memory, as a floor for
 * drawing times. Each picture is copied once into its own MIT-SHM segment. A borderless window
 * covering the screen is then mapped and every segment is put once without timing. After that,
 * `count` puts follow at a fixed pace, each timed until XSync returns, and the milliseconds go
 * into Puts. On failure, Failure holds the reason and Puts stays empty.
 */
#include "tools/bench/ShmFloor.h"

#include <chrono>
#include <cstring>
#include <thread>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

struct TSegment {
  XShmSegmentInfo Info{};
  XImage* Image = nullptr;
};

}  // namespace

TShmFloor MeasureShmFloor(const std::vector<QImage>& pictures, QRect area, int count,
                          int intervalMs) {
  TShmFloor floor;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    floor.Failure = "no display";
    return floor;
  }
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  const int depth = DefaultDepth(display, screen);
  // The copy below takes 4 bytes per pixel straight from Format_RGB32, so only a 24-bit display is
  // accepted; an empty list would leave the timed loop nothing to cycle through.
  if (!XShmQueryExtension(display) || depth != 24 || pictures.empty()) {
    floor.Failure = "the display has no MIT-SHM or is not 24 bits deep";
    XCloseDisplay(display);
    return floor;
  }

  // Prepared before any put: the pixels copied once into a segment of their own each.
  std::vector<TSegment> segments(pictures.size());
  bool prepared = true;
  for (size_t i = 0; i < pictures.size() && prepared; ++i) {
    const QImage picture = pictures[i].convertToFormat(QImage::Format_RGB32);
    TSegment& s = segments[i];
    s.Image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &s.Info,
                              unsigned(picture.width()), unsigned(picture.height()));
    if (!s.Image || s.Image->bits_per_pixel != 32) {
      prepared = false;
      break;
    }
    const size_t bytes = size_t(s.Image->bytes_per_line) * size_t(s.Image->height);
    s.Info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (s.Info.shmid < 0) {
      prepared = false;
      break;
    }
    void* address = shmat(s.Info.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
      shmctl(s.Info.shmid, IPC_RMID, nullptr);
      prepared = false;
      break;
    }
    s.Info.shmaddr = s.Image->data = static_cast<char*>(address);
    s.Info.readOnly = False;
    // Each row is copied on its own because the image's bytes_per_line may be wider than the
    // picture's width times 4.
    for (int y = 0; y < picture.height(); ++y)
      std::memcpy(s.Image->data + size_t(y) * size_t(s.Image->bytes_per_line),
                  picture.constScanLine(y), size_t(picture.width()) * 4);
    XShmAttach(display, &s.Info);
    // XSync waits until the server has handled the attach before the segment is marked for
    // removal.
    XSync(display, False);
    // Gone by itself when the last user detaches, also if the bench is cut off.
    shmctl(s.Info.shmid, IPC_RMID, nullptr);
  }

  if (prepared) {
    XSetWindowAttributes attributes{};
    // Override-redirect keeps the window manager from placing or decorating the window.
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.event_mask = ExposureMask;
    const Window window =
        XCreateWindow(display, RootWindow(display, screen), 0, 0,
                      unsigned(DisplayWidth(display, screen)),
                      unsigned(DisplayHeight(display, screen)), 0, depth, InputOutput, visual,
                      CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    XMapRaised(display, window);
    XEvent event;
    // Blocks until the first Expose, so no put is made before the window is on screen.
    XWindowEvent(display, window, ExposureMask, &event);
    XSync(display, False);
    // The server maps a segment and faults its pages in at the segment's first put, tens of
    // ms: once, as Qt's own backing store segment is mapped once for the window's life.
    for (const TSegment& s : segments)
      XShmPutImage(display, window, gc, s.Image, 0, 0, 0, 0, unsigned(s.Image->width),
                   unsigned(s.Image->height), False);
    XSync(display, False);

    // Deadlines advance from one fixed start, so a slow put shortens the next wait instead of
    // shifting every later put; with intervalMs 40, puts start near 40, 80 and 120 ms.
    auto next = Clock::now();
    for (int i = 0; i < count; ++i) {
      next += std::chrono::milliseconds(intervalMs);
      std::this_thread::sleep_until(next);
      // Pictures are used in turn: with 3 pictures, put i uses segment i % 3.
      XImage* image = segments[size_t(i) % segments.size()].Image;
      const auto start = Clock::now();
      // The picture is centred in area: an 800×600 picture in a 1920×1080 area at (0,0) lands at
      // (560, 240).
      XShmPutImage(display, window, gc, image, 0, 0, area.x() + (area.width() - image->width) / 2,
                   area.y() + (area.height() - image->height) / 2, unsigned(image->width),
                   unsigned(image->height), False);
      // Without XSync the put would only be queued; the wait makes the figure include the server
      // finishing it.
      XSync(display, False);
      floor.Puts.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
  } else {
    floor.Failure = "the shared-memory pictures could not be made";
  }

  // Runs after success and after failure; a segment whose shmget or shmat failed has no address,
  // so only its image is freed.
  for (TSegment& s : segments) {
    if (!s.Image) continue;
    if (s.Info.shmaddr) {
      XShmDetach(display, &s.Info);
      shmdt(s.Info.shmaddr);
    }
    s.Image->data = nullptr;  // the segment's, not the heap's
    XDestroyImage(s.Image);
  }
  XCloseDisplay(display);
  return floor;
}

}  // namespace bench
