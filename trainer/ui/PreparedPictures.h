#pragma once
// Pictures made ready ahead of the tick that shows them. Decoding a camera picture takes from
// a tenth of a second to seconds, far more than the few milliseconds a tick has for drawing,
// so the run names the pictures of a set in the order it will show them and worker threads
// decode them (with libjpeg's DCT scaling) and scale them to the size they are shown at, all
// of it at the workers' own low priority. At most `hold` pictures are kept at once, those
// being decoded included: a picture taken for the screen leaves room for the next one. The
// pictures beyond the hold are checked once those kept are decoded, decoded and dropped, so
// that one that cannot be loaded is known before the run records anything.
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TPreparedPictures : public QObject {
  Q_OBJECT
public:
  // `workers` threads (0: one less than the processor has, at most four, at least one).
  explicit TPreparedPictures(int workers = 0, QObject* parent = nullptr);
  ~TPreparedPictures() override;

  // Forgets what was asked before and makes `paths` ready in their order, each to fit
  // `area`, with at most `hold` (at least 1) kept or being decoded at any time; those that
  // wait for room are checked meanwhile, whenever no picture is being decoded to be kept.
  void Prepare(const std::vector<QString>& paths, QSize area, int hold);
  // How many of the pictures at positions from .. from + count - 1 are ready. One whose
  // decoding failed counts too: its error is raised when it is taken.
  int Ready(int from, int count) const;
  // How many of them have been decoded at least once (checked or ready), failed ones too.
  int Checked(int from, int count) const;
  // The error of the first picture of the list that could not be loaded; empty while none.
  std::string Error() const;
  // The picture for `path` fitting `area`: the first one named with that path and not yet
  // taken, waited for if it is being decoded; otherwise it is decoded here. Raises the
  // decoding's error. The room it leaves goes to the next picture when this thread's event
  // loop comes round again, after the picture taken has been drawn.
  QImage Take(const QString& path, QSize area);
  // Forgets everything asked; decoding still running is thrown away when it ends.
  void Clear();

signals:
  // A picture has become ready (delivered on the thread the object lives in).
  void Progress();

private:
  // Waiting: not decoded yet. Checking, Checked: decoded to be dropped, and found sound.
  // Decoding, Ready: decoded to be kept; a failure ends Ready too, with its error.
  enum class TState { Waiting, Checking, Checked, Decoding, Ready, Taken };
  struct TEntry {
    QString Path;
    TState State = TState::Waiting;
    bool Held = false;  // its picture takes a place of the hold
    QImage Picture;
    std::exception_ptr Error;
    std::string Message;  // the error's text
  };

  void Work();
  void StartWorkers();
  // The entry a worker decodes next to keep, or to check; entries_.size() when none.
  size_t NextToKeep();
  size_t NextToCheck();

  mutable std::mutex mutex_;
  std::condition_variable wake_;  // work to do, or stop
  std::condition_variable done_;  // a picture is ready
  std::vector<TEntry> entries_;
  QSize area_;
  int hold_ = 1;
  int held_ = 0;          // entries decoding or ready with a picture
  size_t next_ = 0;       // first entry not yet decoded to be kept
  size_t nextCheck_ = 0;  // first entry that may still be waiting
  uint64_t round_ = 0;    // raised by every Prepare and Clear
  bool stop_ = false;
  int workerCount_ = 1;
  std::vector<std::thread> workers_;
};
