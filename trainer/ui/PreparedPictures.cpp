#include "trainer/ui/PreparedPictures.h"

#include <QMetaObject>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <system_error>

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/qt/Picture.h"

namespace {

QImage Fit(QImage picture, QSize area) {
  if (area.isValid() && (picture.width() > area.width() || picture.height() > area.height()))
    picture = picture.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  const QImage::Format format =
      picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  return picture.format() == format ? picture : picture.convertToFormat(format);
}

}  // namespace

QImage PictureForArea(const QString& path, QSize area) {
  return Fit(LoadPictureFor(path, area), area);
}

TPreparedPictures::TPreparedPictures(int workers, QObject* parent) : QObject(parent) {
  // Pictures of megabytes come and go by the hundred, decoded on one thread and freed on
  // another. By default the C library raises its threshold for giving such blocks back to
  // the system as they are freed, and keeps them in per-thread pools: the memory held then
  // grows to the most ever needed. A fixed threshold gives every block of a megabyte or more
  // back when it is freed.
  static std::once_flag threshold;
  std::call_once(threshold, [] { mallopt(M_MMAP_THRESHOLD, 1 << 20); });
  if (workers <= 0) {
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    workers = std::clamp(processors - 1, 1, 4);
  }
  workerCount_ = workers;
}

TPreparedPictures::~TPreparedPictures() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void TPreparedPictures::StartWorkers() {
  while (static_cast<int>(workers_.size()) < workerCount_)
    workers_.emplace_back([this] { Work(); });
}

void TPreparedPictures::Prepare(const std::vector<QString>& paths, QSize area, int hold) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
    for (const QString& path : paths) entries_.push_back(TEntry{path, TState::Waiting, {}, {}});
    area_ = area;
    hold_ = std::max(hold, 1);
    held_ = 0;
    next_ = 0;
    ++round_;
  }
  done_.notify_all();
  if (workers_.empty()) {
    try {
      StartWorkers();
    } catch (const std::system_error&) {
      // No thread to spare: every picture is then decoded when it is taken.
    }
  }
  wake_.notify_all();
}

void TPreparedPictures::Clear() { Prepare({}, QSize(), 1); }

int TPreparedPictures::Ready(int from, int count) const {
  std::lock_guard<std::mutex> lock(mutex_);
  int ready = 0;
  const int end = std::min(from + count, static_cast<int>(entries_.size()));
  for (int i = std::max(from, 0); i < end; ++i)
    ready += entries_[i].State == TState::Ready || entries_[i].State == TState::Taken;
  // Positions beyond the list have nothing to wait for; with no worker nothing is waited for.
  return workers_.empty() ? count : ready + std::max(0, from + count - std::max(end, from));
}

QImage TPreparedPictures::Take(const QString& path, QSize area) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const TEntry& e) {
      return e.State != TState::Taken && e.Path == path;
    });
    if (entry == entries_.end() || entry->State == TState::Waiting) {
      if (entry != entries_.end()) entry->State = TState::Taken;
      lock.unlock();
      return PictureForArea(path, area);
    }
    if (entry->State == TState::Decoding) {
      done_.wait(lock);
      continue;  // the list may have changed meanwhile
    }
    entry->State = TState::Taken;
    --held_;
    QImage picture = std::move(entry->Picture);
    entry->Picture = QImage();
    const std::exception_ptr error = entry->Error;
    lock.unlock();
    wake_.notify_one();  // room for the next picture
    if (error) std::rethrow_exception(error);
    return area == area_ ? picture : Fit(std::move(picture), area);
  }
}

void TPreparedPictures::Work() {
  // Ticks and drawing come first: decoding has until the phase begins.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] {
      while (next_ < entries_.size() && entries_[next_].State != TState::Waiting) ++next_;
      return stop_ || (held_ < hold_ && next_ < entries_.size());
    });
    if (stop_) return;
    const size_t index = next_;
    const uint64_t round = round_;
    const QString path = entries_[index].Path;
    const QSize area = area_;
    entries_[index].State = TState::Decoding;
    ++held_;
    lock.unlock();
    QImage picture;
    std::exception_ptr error;
    try {
      picture = PictureForArea(path, area);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    if (round != round_) continue;  // the run has asked for other pictures meanwhile
    TEntry& entry = entries_[index];
    entry.State = TState::Ready;
    entry.Picture = std::move(picture);
    entry.Error = error;
    done_.notify_all();
    QMetaObject::invokeMethod(
        this, [this] { emit Progress(); }, Qt::QueuedConnection);
  }
}
