// SPDX-License-Identifier: MIT
#include "worksheet/store.hpp"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace nimbrel {
namespace {

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

bool Exists(const QString& path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

}  // namespace

bool WriteFileWhole(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() &&
      file.size() == bytes.size() && file.commit()) {
    return true;
  }
  file.cancelWriting();
  return false;
}

WorksheetStore::WorksheetStore(QString path, std::function<void(const QString&)> post)
    : path_(std::move(path)), post_(std::move(post)) {
  if (path_.isEmpty()) return;
  QDir().mkpath(QFileInfo(path_).absolutePath());
  lock_ = std::make_unique<QLockFile>(path_ + QStringLiteral(".lock"));
  // A lock left by a copy that crashed names a process that no longer runs; tryLock takes such a
  // lock over. Age alone never makes a lock stale: a copy may run for weeks.
  lock_->setStaleLockTime(0);
  if (lock_->tryLock(0)) return;
  // Qt says LockFailedError for a lock file it cannot create, too (a folder that is a file): only
  // an existing lock file is another copy's.
  const bool heldByAnother = lock_->error() == QLockFile::LockFailedError &&
                             QFileInfo(path_ + QStringLiteral(".lock")).isFile();
  lock_.reset();
  if (!heldByAnother) {
    // A folder this user cannot write holds no lock file, and no copy can save there either:
    // the save says so when it fails.
    return;
  }
  lockedByAnother_ = true;
  blocked_ = true;
  Post(QString::fromUtf8(kWorksheetLockedText).arg(Native(path_)));
}

// The thread that writes the file, and what is handed to it. The store's thread fills `pending`;
// the writer takes it, writes it and sets `failed` when that did not work.
struct WorksheetStore::Writer {
  std::mutex mutex;
  std::condition_variable wake;  // something to write, or the end
  std::condition_variable idle;  // nothing pending and nothing being written
  std::optional<WorksheetContents> pending;
  bool writing = false;
  bool stop = false;
  bool failed = false;
  std::thread thread;
};

WorksheetStore::~WorksheetStore() {
  if (!writer_) return;
  // The last change is written before the lock is let go. A failure now is not said: whoever
  // would hear it is going away with the store (the worksheet, or the document it was).
  WaitForWriter();
  {
    const std::lock_guard<std::mutex> hold(writer_->mutex);
    writer_->stop = true;
  }
  writer_->wake.notify_one();
  writer_->thread.join();
}

StoredFile ReadStoredFile(const QString& path) {
  StoredFile stored;
  stored.exists = !path.isEmpty() && Exists(path);
  if (!stored.exists) return stored;
  const QFileInfo info(path);
  QByteArray bytes;
  // The size is checked before anything is read, and the reading stops one byte past the limit,
  // so neither a file that grows in between nor a link to an endless device is read whole.
  stored.tooLarge = info.isFile() && info.size() > kMaxWorksheetFileBytes;
  if (stored.tooLarge) return stored;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return stored;
  constexpr qint64 kChunk = 1 << 20;
  if (info.isFile()) bytes.reserve(info.size());
  while (!stored.tooLarge) {
    const QByteArray chunk = file.read(kChunk);
    if (chunk.isEmpty()) break;
    bytes.append(chunk);
    stored.tooLarge = bytes.size() > kMaxWorksheetFileBytes;
  }
  stored.readable = file.error() == QFileDevice::NoError;
  if (stored.readable && !stored.tooLarge) stored.reading = ReadWorksheetFile(bytes);
  return stored;
}

QString StoredFileFault(const StoredFile& stored) {
  if (!stored.exists) return {};
  if (stored.tooLarge) return QString::fromUtf8(kWorksheetTooLargeText);
  if (!stored.readable) return QString::fromUtf8(kFileNotOpenedText);
  if (stored.reading.problem != WorksheetFileProblem::Damaged) return {};
  return stored.reading.message.isEmpty() ? QString::fromUtf8(kFileDamagedText)
                                          : stored.reading.message;
}

WorksheetContents WorksheetStore::Restore() {
  if (path_.isEmpty() || !Exists(path_)) return {};  // a first start: nothing to say
  StoredFile stored = ReadStoredFile(path_);
  const bool readable = stored.readable;
  const bool tooLarge = stored.tooLarge;
  WorksheetFileReading& reading = stored.reading;
  if (readable && !tooLarge) {
    if (reading.problem == WorksheetFileProblem::None) return std::move(reading.contents);
    if (reading.problem == WorksheetFileProblem::NewerVersion) {
      // Never moved, never overwritten: the newer program that wrote it will want it back.
      blocked_ = true;
      Post(QString::fromUtf8(reading.contentsRead ? kWorksheetNewerReadText
                                                  : kWorksheetNewerUnreadText)
               .arg(QString::number(reading.version), Native(path_)));
      return reading.contentsRead ? std::move(reading.contents) : WorksheetContents{};
    }
  }
  if (lockedByAnother_) {
    // Another copy owns the file: it is the one to deal with it. Nothing is moved from here.
    return {};
  }
  const QString aside = MoveAside();
  if (aside.isEmpty()) return {};
  if (tooLarge) {
    Post(QString::fromUtf8(kWorksheetRefusedText)
             .arg(Native(aside), QString::fromUtf8(kWorksheetTooLargeText)));
  } else if (!readable) {
    Post(QString::fromUtf8(kWorksheetUnreadableText).arg(Native(aside)));
  } else if (!reading.message.isEmpty()) {
    Post(QString::fromUtf8(kWorksheetRefusedText).arg(Native(aside), reading.message));
  } else {
    Post(QString::fromUtf8(kWorksheetDamagedText).arg(Native(aside)));
  }
  return {};
}

QString WorksheetStore::MoveAside() {
  // The file is renamed inside its own folder, which never copies and never loses it; the date
  // in the name tells the user when it was found unreadable.
  const QFileInfo info(path_);
  const QDir dir = info.absoluteDir();
  const QString stem = info.completeBaseName() + QStringLiteral("-unreadable-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
  QString aside = dir.filePath(stem + suffix);
  for (int n = 2; Exists(aside); ++n)
    aside = dir.filePath(stem + QStringLiteral("-%1").arg(n) + suffix);
  if (QDir().rename(path_, aside)) return aside;
  blocked_ = true;
  Post(QString::fromUtf8(kWorksheetNotMovedText).arg(Native(path_)));
  return {};
}

bool WorksheetStore::Write(const WorksheetContents& contents) const {
  const QByteArray bytes = WorksheetFileBytes(contents);
  // Written beside the real file and renamed over it once whole, so a crash or a full disk leaves
  // the last good file in place.
  return bytes.size() <= kMaxWorksheetFileBytes && QDir().mkpath(QFileInfo(path_).absolutePath()) &&
         WriteFileWhole(path_, bytes);
}

void WorksheetStore::Save(const WorksheetContents& contents) {
  if (!Saving()) return;
  if (!writer_) {
    writer_ = std::make_unique<Writer>();
    writer_->thread = std::thread([this, w = writer_.get()] {
      std::unique_lock<std::mutex> hold(w->mutex);
      for (;;) {
        w->wake.wait(hold, [w] { return w->pending || w->stop; });
        if (!w->pending) return;  // stopped, with nothing left to write
        const WorksheetContents next = std::move(*w->pending);
        w->pending.reset();
        w->writing = true;
        hold.unlock();
        const bool written = Write(next);
        hold.lock();
        w->writing = false;
        if (!written && !w->failed) {
          w->failed = true;
          QMetaObject::invokeMethod(
              &messenger_, [this] { ReportFailure(); }, Qt::QueuedConnection);
        }
        if (!w->pending) w->idle.notify_all();
      }
    });
  }
  // The copy is made here, outside the lock; the writer only ever reads its own.
  WorksheetContents copy = contents;
  {
    const std::lock_guard<std::mutex> hold(writer_->mutex);
    writer_->pending = std::move(copy);  // an older one not yet written is never needed
  }
  writer_->wake.notify_one();
}

void WorksheetStore::WaitForWriter() {
  std::unique_lock<std::mutex> hold(writer_->mutex);
  writer_->idle.wait(hold, [w = writer_.get()] { return !w->pending && !w->writing; });
}

void WorksheetStore::Flush() {
  if (!writer_) return;
  WaitForWriter();
  ReportFailure();
}

void WorksheetStore::ReportFailure() {
  if (failureReported_ || !writer_) return;
  {
    const std::lock_guard<std::mutex> hold(writer_->mutex);
    if (!writer_->failed) return;
  }
  failureReported_ = true;
  Post(QString::fromUtf8(kWorksheetNotSavedText).arg(Native(QFileInfo(path_).absolutePath())));
}

}  // namespace nimbrel
