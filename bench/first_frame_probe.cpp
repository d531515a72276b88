// SPDX-License-Identifier: MIT
#include "first_frame_probe.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace nimbrel::bench {

namespace {

long long WallClockMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<long long>(now.tv_sec) * 1000000LL + now.tv_nsec / 1000;
}

class FirstFrameFilter : public QObject {
 public:
  explicit FirstFrameFilter(QObject* parent) : QObject(parent) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // The paint event is only the window's own part of the frame: its children are painted
      // and the backing store flushed in the same pass, before the queued timer runs.
      QTimer::singleShot(0, this, [] {
        std::printf("first-frame-us %lld\n", WallClockMicroseconds());
        std::fflush(stdout);
        QCoreApplication::exit(0);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};

}  // namespace

void ReportFirstFrame(QWidget& window) { window.installEventFilter(new FirstFrameFilter(&window)); }

}  // namespace nimbrel::bench
