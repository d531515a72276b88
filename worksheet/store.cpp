// SPDX-License-Identifier: MIT
#include "worksheet/store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSysInfo>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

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
  lock_ = std::make_unique<QLockFile>(LockPath());
  // A lock left by a copy that crashed on this host names a process that no longer runs, and
  // tryLock takes it over. Qt cannot ask another host whether its process runs, so there age
  // decides: the owner touches its lock every kLockRefreshMs, and one untouched for kStaleLockMs
  // is taken over too (the owner crashed on a machine sharing the folder, or this host has been
  // renamed since). A live owner's lock is also held with a system lock, which Qt's removal of
  // a lock it thinks left behind respects.
  lock_->setStaleLockTime(kStaleLockMs);
  qint64 oldPid = 0;
  QString oldHost;
  QString oldApp;
  const bool hadLock = lock_->getLockInfo(&oldPid, &oldHost, &oldApp);
  if (lock_->tryLock(0)) {
    StartRefreshing();
    if (hadLock && !oldHost.isEmpty() && oldHost != QSysInfo::machineHostName()) {
      Post(QString::fromUtf8(kWorksheetOldLockTakenText)
               .arg(Native(path_), oldHost, QString::number(oldPid)));
    }
    return;
  }
  // Qt says LockFailedError for a lock file it cannot create, too (a folder that is a file): only
  // an existing lock file is another copy's.
  const bool heldByAnother =
      lock_->error() == QLockFile::LockFailedError && QFileInfo(LockPath()).isFile();
  if (!heldByAnother) {
    lock_.reset();
    // A folder this user cannot write holds no lock file, and no copy can save there either:
    // the save says so when it fails.
    return;
  }
  ReadLockOwner();
  lock_.reset();
  lockedByAnother_ = true;
  blocked_ = true;
  Post(QString::fromUtf8(kWorksheetLockedText)
           .arg(Native(path_), lockHost_, QString::number(lockPid_)));
}

void WorksheetStore::ReadLockOwner() {
  QString app;
  lockHost_.clear();
  lockPid_ = 0;
  if (!lock_->getLockInfo(&lockPid_, &lockHost_, &app)) {
    lockHost_ = QStringLiteral("?");
    lockPid_ = 0;
  }
}

void WorksheetStore::StartRefreshing() {
  lastRefresh_ = QDateTime::currentDateTimeUtc();
  // Only a thread with an event loop runs timers; a store used without one (a command that
  // reads a file and ends) lives too briefly for its lock to age.
  if (QAbstractEventDispatcher::instance() == nullptr) return;
  refresh_ = std::make_unique<QTimer>();
  refresh_->setInterval(kLockRefreshMs);
  QObject::connect(refresh_.get(), &QTimer::timeout, &messenger_, [this] { RefreshLock(); });
  refresh_->start();
}

void WorksheetStore::RefreshLock() {
  if (!lock_ || !lock_->isLocked()) return;
  lastRefresh_ = QDateTime::currentDateTimeUtc();
  qint64 pid = 0;
  QString host;
  QString app;
  if (lock_->getLockInfo(&pid, &host, &app) &&
      (pid != QCoreApplication::applicationPid() || host != QSysInfo::machineHostName())) {
    // Another copy took the file while this one did not touch its lock (a machine suspended
    // past kStaleLockMs). The lock is now that copy's: letting ours go would delete its lock
    // file, so ours is left as it is, open, until the program ends: kept in a list that is
    // never destroyed, so no destructor at exit unlocks it either.
    lockHost_ = host;
    lockPid_ = pid;
    static auto* const surrendered = new std::vector<std::unique_ptr<QLockFile>>;
    surrendered->push_back(std::move(lock_));
    refresh_.reset();
    blocked_ = true;
    Post(QString::fromUtf8(kWorksheetLockLostText)
             .arg(Native(path_), lockHost_, QString::number(lockPid_)));
    return;
  }
  // The lock's age is its file's modification time: opened without truncating, its time set.
  QFile file(LockPath());
  if (file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
    file.setFileTime(lastRefresh_, QFileDevice::FileModificationTime);
  }
}

bool WorksheetStore::TakeOver() {
  if (!lockedByAnother_) return true;
  auto lock = std::make_unique<QLockFile>(LockPath());
  lock->setStaleLockTime(kStaleLockMs);
  // Removed only when no process on a host that shares the system lock holds it; gone already
  // is as good.
  lock->removeStaleLockFile();
  if (!lock->tryLock(0)) {
    Post(QString::fromUtf8(kWorksheetNotTakenText).arg(Native(path_)));
    return false;
  }
  lock_ = std::move(lock);
  lockedByAnother_ = false;
  blocked_ = blockedOtherwise_;
  StartRefreshing();
  Post(QString::fromUtf8(kWorksheetTakenOverText)
           .arg(Native(path_), lockHost_, QString::number(lockPid_)));
  if (unusedWhileLocked_) {
    // The file could not be used when it was opened, and was left alone as the other copy's.
    // It is this copy's now: it is kept aside as it would have been at the start, before any
    // change is written over it.
    unusedWhileLocked_ = false;
    StoredFile stored = ReadStoredFile(path_);
    if (!StoredFileFault(stored).isEmpty()) {
      const QString aside = MoveAside();
      if (!aside.isEmpty()) SayMovedAside(aside, stored);
    }
  }
  return true;
}

// The thread that writes the file, and what is handed to it. The store's thread fills `pending`;
// the writer takes it, writes it and keeps in `failed` whether that did not work.
struct WorksheetStore::Writer {
  std::mutex mutex;
  std::condition_variable wake;  // something to write, or the end
  std::condition_variable idle;  // nothing pending and nothing being written
  std::optional<WorksheetContents> pending;
  bool writing = false;
  bool stop = false;
  bool failed = false;  // the last writing failed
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
  // A pipe with no writer would hold the open below forever, and a device may never end: only a
  // regular file is read (a folder is opened, and fails to read, as before).
  stored.notRegular = info.exists() && !info.isFile() && !info.isDir();
  if (stored.notRegular) return stored;
  QByteArray bytes;
  // The size is checked before anything is read, and the reading stops one byte past the limit,
  // so neither a file that grows in between nor a link to an endless device is read whole.
  stored.tooLarge = info.isFile() && info.size() > kMaxWorksheetFileBytes;
  if (stored.tooLarge) return stored;
  // Opened without waiting, and checked again once open: the name may have been given to a pipe
  // since it was looked at.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return stored;
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !(S_ISREG(opened.st_mode) || S_ISDIR(opened.st_mode))) {
    ::close(fd);
    stored.notRegular = true;
    return stored;
  }
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return stored;
  }
  constexpr qint64 kChunk = 1 << 20;
  if (S_ISREG(opened.st_mode)) bytes.reserve(static_cast<qsizetype>(opened.st_size));
  while (!stored.tooLarge) {
    const QByteArray chunk = file.read(kChunk);
    if (chunk.isEmpty()) break;
    bytes.append(chunk);
    stored.tooLarge = bytes.size() > kMaxWorksheetFileBytes;
  }
  stored.readable = file.error() == QFileDevice::NoError && S_ISREG(opened.st_mode);
  if (stored.readable && !stored.tooLarge) stored.reading = ReadWorksheetFile(bytes);
  return stored;
}

QString StoredFileFault(const StoredFile& stored) {
  if (!stored.exists) return {};
  if (stored.notRegular) return QString::fromUtf8(kFileNotRegularText);
  if (stored.tooLarge) return QString::fromUtf8(kWorksheetTooLargeText);
  if (!stored.readable) return QString::fromUtf8(kFileNotOpenedText);
  if (stored.reading.problem != WorksheetFileProblem::Damaged) return {};
  return stored.reading.message.isEmpty() ? QString::fromUtf8(kFileDamagedText)
                                          : stored.reading.message;
}

WorksheetContents WorksheetStore::Restore() {
  if (path_.isEmpty() || !Exists(path_)) return {};  // a first start: nothing to say
  return Restore(ReadStoredFile(path_));
}

WorksheetContents WorksheetStore::Restore(StoredFile stored) {
  if (path_.isEmpty() || !stored.exists) return {};
  WorksheetFileReading& reading = stored.reading;
  if (stored.readable && !stored.tooLarge) {
    if (reading.problem == WorksheetFileProblem::None) return std::move(reading.contents);
    if (reading.problem == WorksheetFileProblem::NewerVersion) {
      // Never moved, never overwritten: the newer program that wrote it will want it back.
      blocked_ = true;
      blockedOtherwise_ = true;
      Post(QString::fromUtf8(reading.contentsRead ? kWorksheetNewerReadText
                                                  : kWorksheetNewerUnreadText)
               .arg(QString::number(reading.version), Native(path_)));
      return reading.contentsRead ? std::move(reading.contents) : WorksheetContents{};
    }
  }
  if (lockedByAnother_) {
    // Another copy owns the file: it is the one to deal with it. Nothing is moved from here,
    // unless this copy takes the file over.
    unusedWhileLocked_ = true;
    return {};
  }
  const QString aside = MoveAside();
  if (!aside.isEmpty()) SayMovedAside(aside, stored);
  return {};
}

void WorksheetStore::SayMovedAside(const QString& aside, const StoredFile& stored) {
  if (stored.tooLarge || stored.notRegular) {
    Post(QString::fromUtf8(kWorksheetRefusedText).arg(Native(aside), StoredFileFault(stored)));
  } else if (!stored.readable) {
    Post(QString::fromUtf8(kWorksheetUnreadableText).arg(Native(aside)));
  } else if (!stored.reading.message.isEmpty()) {
    Post(QString::fromUtf8(kWorksheetRefusedText).arg(Native(aside), stored.reading.message));
  } else {
    Post(QString::fromUtf8(kWorksheetDamagedText).arg(Native(aside)));
  }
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
  blockedOtherwise_ = true;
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
  // The lock is looked at before a change is written whenever its timer may have been held up
  // (the machine slept): another copy may have taken the file meanwhile.
  if (lock_ && lastRefresh_.msecsTo(QDateTime::currentDateTimeUtc()) > kLockRefreshMs) {
    RefreshLock();
  }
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
        // A failure, and the first writing that works after one, are news for the user.
        if (written == w->failed) {
          w->failed = !written;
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

bool WorksheetStore::LastWriteFailed() const {
  if (!writer_) return false;
  const std::lock_guard<std::mutex> hold(writer_->mutex);
  return writer_->failed;
}

void WorksheetStore::ReportFailure() {
  if (!writer_) return;
  const bool failed = LastWriteFailed();
  if (failed && !failureReported_) {
    failureReported_ = true;
    Post(QString::fromUtf8(kWorksheetNotSavedText).arg(Native(QFileInfo(path_).absolutePath())));
  } else if (!failed && failureReported_) {
    // Said, so that the message that changes live only in memory does not stand after they are
    // on the disk again (a full disk cleared, a folder made writable).
    failureReported_ = false;
    Post(QString::fromUtf8(kWorksheetSavedAgainText).arg(Native(path_)));
  }
}

}  // namespace nimbrel
