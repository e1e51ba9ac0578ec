#include "trainer/ui/PreparedPictures.h"

#include <QMetaObject>

#include <sys/resource.h>
#include <unistd.h>

#include <system_error>

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/qt/Picture.h"
#include "platform/qt/PictureFit.h"

namespace {

std::string MessageOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "?";
  }
}

}  // namespace

TPreparedPictures::TPreparedPictures(int workers, QObject* parent) : QObject(parent) {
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
    for (const QString& path : paths) entries_.push_back(TEntry{path});
    area_ = area;
    hold_ = std::max(hold, 1);
    held_ = 0;
    next_ = 0;
    nextCheck_ = 0;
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

int TPreparedPictures::Checked(int from, int count) const {
  std::lock_guard<std::mutex> lock(mutex_);
  int checked = 0;
  const int end = std::min(from + count, static_cast<int>(entries_.size()));
  for (int i = std::max(from, 0); i < end; ++i) {
    const TState s = entries_[i].State;
    checked += s == TState::Checked || s == TState::Ready || s == TState::Taken;
  }
  return workers_.empty() ? count : checked + std::max(0, from + count - std::max(end, from));
}

std::string TPreparedPictures::Error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const TEntry& entry : entries_)
    if (entry.Error) return entry.Message;
  return {};
}

QImage TPreparedPictures::Take(const QString& path, QSize area) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const TEntry& e) {
      return e.State != TState::Taken && e.Path == path;
    });
    if (entry == entries_.end() || entry->State == TState::Waiting ||
        entry->State == TState::Checking || entry->State == TState::Checked) {
      // Not kept: decoded here. A check still running is left to end on its own.
      if (entry != entries_.end()) entry->State = TState::Taken;
      lock.unlock();
      wake_.notify_all();
      return LoadPictureToFit(path, area);
    }
    if (entry->State == TState::Decoding) {
      done_.wait(lock);
      continue;  // the list may have changed meanwhile
    }
    entry->State = TState::Taken;
    if (entry->Held) --held_;
    entry->Held = false;
    QImage picture = std::move(entry->Picture);
    entry->Picture = QImage();
    const std::exception_ptr error = entry->Error;
    lock.unlock();
    // Room for the next picture, whose decoding starts once this one is drawn: the two
    // would otherwise share the memory bus while the picture is painted.
    QMetaObject::invokeMethod(
        this, [this] { wake_.notify_all(); }, Qt::QueuedConnection);
    if (error) std::rethrow_exception(error);
    return area == area_ ? picture : FitPicture(picture, area);
  }
}

// Kept pictures come in the order named: the next one waits while it is being checked.
size_t TPreparedPictures::NextToKeep() {
  const auto kept = [](TState s) {
    return s == TState::Decoding || s == TState::Ready || s == TState::Taken;
  };
  while (next_ < entries_.size() && kept(entries_[next_].State)) ++next_;
  if (held_ >= hold_ || next_ >= entries_.size() || entries_[next_].State == TState::Checking)
    return entries_.size();
  return next_;
}

// Checks wait while a picture is decoded to be kept: checking a big progressive picture
// takes as much memory as decoding it, and the two at once would add up.
size_t TPreparedPictures::NextToCheck() {
  for (const TEntry& entry : entries_)
    if (entry.State == TState::Decoding) return entries_.size();
  while (nextCheck_ < entries_.size() && entries_[nextCheck_].State != TState::Waiting)
    ++nextCheck_;
  return nextCheck_;
}

void TPreparedPictures::Work() {
  // Ticks and drawing come first: decoding has until the phase begins.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    size_t index = entries_.size();
    bool keep = false;
    wake_.wait(lock, [&] {
      if (stop_) return true;
      index = NextToKeep();
      keep = index < entries_.size();
      if (!keep) index = NextToCheck();
      return index < entries_.size();
    });
    if (stop_) return;
    const uint64_t round = round_;
    const QString path = entries_[index].Path;
    const QSize area = area_;
    entries_[index].State = keep ? TState::Decoding : TState::Checking;
    if (keep) {
      entries_[index].Held = true;
      ++held_;
    }
    lock.unlock();
    QImage picture;
    std::exception_ptr error;
    try {
      if (keep)
        picture = LoadPictureToFit(path, area);
      else
        CheckPicture(path, area);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    if (round != round_) continue;  // the run has asked for other pictures meanwhile
    TEntry& entry = entries_[index];
    if (entry.State == TState::Taken) continue;  // taken while it was checked
    if (error) {
      // A picture that cannot be loaded takes no room.
      if (entry.Held) --held_;
      entry.Held = false;
      entry.State = TState::Ready;
      entry.Error = error;
      entry.Message = MessageOf(error);
    } else if (keep) {
      entry.State = TState::Ready;
      entry.Picture = std::move(picture);
    } else {
      entry.State = TState::Checked;
    }
    done_.notify_all();
    wake_.notify_all();  // a checked picture may be the next to keep
    QMetaObject::invokeMethod(
        this, [this] { emit Progress(); }, Qt::QueuedConnection);
  }
}
