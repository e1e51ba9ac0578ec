#pragma once
// When pixels reach the X server: a second connection to the display watches one window
// with the DAMAGE extension and notes the moment each drawn rectangle arrives. The requests
// are sent through xcb's generic request call, so nothing beyond libxcb is needed.
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <poll.h>
#include <sys/uio.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/bench/LabStore.h"

namespace bench {

class TDamageWatch {
public:
  struct TRect {
    Clock::time_point At;
    int X, Y, W, H;
    uint32_t Window;  // the X window drawn into
  };

  ~TDamageWatch() { Stop(); }

  // Connects to the display; false when there is none or it has no DAMAGE extension.
  bool Start() {
    connection_ = xcb_connect(nullptr, nullptr);
    if (!connection_ || xcb_connection_has_error(connection_)) return false;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection_, &extension_);
    if (!ext || !ext->present) return false;
    firstEvent_ = ext->first_event;

    struct {
      uint8_t Major, Minor;
      uint16_t Length;
      uint32_t ClientMajor, ClientMinor;
    } version{0, 0, 0, 1, 1};
    xcb_generic_error_t* error = nullptr;
    void* reply = xcb_wait_for_reply(connection_, Send(&version, sizeof version, 0, false), &error);
    std::free(error);
    if (!reply) return false;
    std::free(reply);
    thread_ = std::thread([this] { Loop(); });
    return true;
  }

  // Reports what is drawn into `window` (an X window id) from now on. A window shown again
  // may have a new id: watch it again.
  void Watch(uint32_t window) {
    struct {
      uint8_t Major, Minor;
      uint16_t Length;
      uint32_t Damage, Drawable;
      uint8_t Level, Pad[3];
    } create{0, 0, 0, xcb_generate_id(connection_), window, 0 /* raw rectangles */, {}};
    Send(&create, sizeof create, 1, true);
    // Done once the server has answered a request sent after it.
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (connection_) xcb_disconnect(connection_);
    connection_ = nullptr;
  }

  std::vector<TRect> Rects() {
    std::lock_guard<std::mutex> lock(mutex_);
    return rects_;
  }

private:
  unsigned Send(void* request, size_t size, uint8_t opcode, bool isVoid) {
    iovec parts[4];
    parts[2].iov_base = request;
    parts[2].iov_len = size;
    parts[3].iov_base = nullptr;
    parts[3].iov_len = -size & 3;
    const xcb_protocol_request_t info{2, &extension_, opcode, uint8_t(isVoid ? 1 : 0)};
    return xcb_send_request(connection_, isVoid ? 0 : XCB_REQUEST_CHECKED, parts + 2, &info);
  }

  void Loop() {
    pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
    while (!stop_ && !xcb_connection_has_error(connection_)) {
      if (::poll(&fd, 1, 20) <= 0) continue;
      const auto at = Clock::now();
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if ((event->response_type & 0x7F) == firstEvent_) {
          // DamageNotify: type, level, sequence, drawable, damage, timestamp, then the area.
          const auto* bytes = reinterpret_cast<const uint8_t*>(event);
          uint32_t window;
          int16_t x, y;
          uint16_t w, h;
          std::memcpy(&window, bytes + 4, 4);
          std::memcpy(&x, bytes + 16, 2);
          std::memcpy(&y, bytes + 18, 2);
          std::memcpy(&w, bytes + 20, 2);
          std::memcpy(&h, bytes + 22, 2);
          std::lock_guard<std::mutex> lock(mutex_);
          rects_.push_back({at, x, y, w, h, window});
        }
        std::free(event);
      }
    }
  }

  xcb_extension_t extension_{"DAMAGE", 0};
  xcb_connection_t* connection_ = nullptr;
  uint8_t firstEvent_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<TRect> rects_;
};

}  // namespace bench
