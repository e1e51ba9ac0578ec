#pragma once
// The least work that puts a prepared picture on the X server: each picture already lies in a
// shared-memory segment of its own in the server's pixel format, and a put is one
// XShmPutImage into a plain window followed by XSync, which returns once the server has
// copied the pixels. Measured beside the run window in the same run, it is the floor that
// the window's own times are compared with.
#include <QImage>
#include <QRect>

#include <string>
#include <vector>

namespace bench {

struct TShmFloor {
  std::vector<double> Puts;  // ms from the put's request to its XSync returning
  std::string Failure;       // why nothing could be measured
};

// Shows a window over the whole screen of the display named by DISPLAY and puts `pictures`
// (taken in turn) centred in `area`, one every `intervalMs`, `count` times.
TShmFloor MeasureShmFloor(const std::vector<QImage>& pictures, QRect area, int count,
                          int intervalMs);

}  // namespace bench
