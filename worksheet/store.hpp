// SPDX-License-Identifier: MIT
#pragma once
// The worksheet's saved file on disk: one owner at a time, whole or untouched.
//
//   - The file is locked (QLockFile, `<file>.lock` beside it) for as long as the store lives. A
//     second running copy finds it locked: it reads the file, saves nothing and says so once,
//     naming the host and process the lock names. The copy holding the lock touches it every
//     kLockRefreshMs, so a lock untouched for kStaleLockMs is one whose owner is gone, wherever
//     it ran (a crash on another machine sharing the folder, or a host renamed since): it is
//     taken over. A fresh lock of another host cannot be checked from here; the user may take it
//     over (TakeOver). A copy that finds its lock taken by another stops saving.
//   - Only a regular file is ever opened: a pipe, a device or a socket of the file's name is
//     refused without being opened, since opening a pipe with no writer waits forever.
//   - Restore reads the file whole, after checking its size against kMaxWorksheetFileBytes, and
//     validates it before any of it is used (a file may come from anyone). A damaged, refused,
//     too large or unopenable file is renamed aside in its folder, never deleted, and the list
//     starts empty; a file written by a newer version is read where
//     its lines can be read, but never moved or overwritten: the copy runs without saving.
//   - Save hands a copy of the contents to the store's writer thread and returns at once, so a
//     change never waits for the disk: at 10,000 states writing the file takes longer than a
//     frame. The writer writes only the newest contents handed to it (changes that come faster
//     than the disk are written together) through QSaveFile, so a crash or a full disk leaves
//     the last good file. Flush waits for it, and LastWriteFailed tells whether the file lacks
//     the newest changes, so that a switch to another file or the end can ask the user first;
//     the store's destructor waits too, so the last change is on the disk before the lock is let
//     go. Once a writing works again after a failure, that is said too.
// Problems never throw: each is one Chinese status message, passed to the `post` callback.

#include <QDateTime>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "worksheet/file_format.hpp"

namespace nimbrel {

// How often the lock's owner touches it, and the age, in ms, at which an untouched lock is taken
// to be left behind: a few missed touches (a busy or suspended machine) are not enough.
inline constexpr int kLockRefreshMs = 60 * 1000;
inline constexpr int kStaleLockMs = 5 * 60 * 1000;

// Status messages. In the first four %1 is the full path the unreadable file was moved to; in
// kWorksheetNotMovedText and kWorksheetLockedText %1 is the saved file's path, in
// kWorksheetNotSavedText the folder's; in the two newer-version texts %1 is the file's version
// and %2 its path.
inline constexpr const char* kWorksheetDamagedText =
    "状态列表文件已损坏，无法读取。原文件已改名保留为 %1，状态列表从空开始。";
// A damaged file whose fault is known: %1 as above, %2 the fault (the reading's message, "第 5
// 行：…", or kWorksheetTooLargeText).
inline constexpr const char* kWorksheetRefusedText =
    "状态列表文件无法读取（%2）。原文件已改名保留为 %1，状态列表从空开始。";
inline constexpr const char* kWorksheetTooLargeText = "文件大于 192 MB 的上限";
inline constexpr const char* kFileNotOpenedText = "文件无法打开读取";
inline constexpr const char* kFileNotRegularText = "不是普通文件，而是管道、设备或套接字";
inline constexpr const char* kFileDamagedText = "文件已损坏：不完整、被改动过，或不是设计文件";
inline constexpr const char* kWorksheetUnreadableText =
    "状态列表文件无法打开读取。原文件已改名保留为 %1，状态列表从空开始。";
inline constexpr const char* kWorksheetNotMovedText =
    "状态列表文件 %1 "
    "无法读取，也无法改名保留。状态列表从空开始；为了不覆盖它，本次的更改不会保存。";
inline constexpr const char* kWorksheetNotSavedText =
    "无法在 %1 保存状态列表。状态列表仍可使用，但只保存在内存中，关闭程序后会丢失。";
inline constexpr const char* kWorksheetNewerReadText =
    "状态列表文件由更新版本的 Nimbrel 写成（格式版本 %1）：%2。这里只显示本版本能读懂的内容；"
    "为了不覆盖它，本次的更改不会保存。";
inline constexpr const char* kWorksheetNewerUnreadText =
    "状态列表文件由更新版本的 Nimbrel 写成（格式版本 %1）：%2。本版本无法读取它，状态列表从空开始；"
    "为了不覆盖它，本次的更改不会保存。";
// %1 the file's path, %2 the host and %3 the process id the lock names.
inline constexpr const char* kWorksheetLockedText =
    "另一个正在运行的 Nimbrel（主机 %2 上的进程 %3）正在使用状态列表文件 %1。"
    "这里只读显示它，本次的更改不会保存。如果那个 Nimbrel 已经不在运行，"
    "可以用“文件 → 接管文件…”接管它。";
// After TakeOver, or once an old lock of another host was taken at the start; the same arguments.
inline constexpr const char* kWorksheetTakenOverText =
    "已接管状态列表文件 %1（原来的锁属于主机 %2 上的进程 %3）。此后的更改都保存在这个文件里。";
inline constexpr const char* kWorksheetOldLockTakenText =
    "状态列表文件 %1 的锁属于主机 %2 上的进程 %3，但已很久没有更新，说明那个 Nimbrel 已不在运行："
    "已接管它，此后的更改都保存在这个文件里。";
// The lock was taken by another copy while this one ran (it was suspended longer than
// kStaleLockMs, say); the same arguments, naming the new owner.
inline constexpr const char* kWorksheetLockLostText =
    "状态列表文件 %1 已被主机 %2 上的进程 %3 接管。为了不覆盖它，本次此后的更改不会保存。";
// TakeOver found the lock could not be removed or taken again; %1 the file's path.
inline constexpr const char* kWorksheetNotTakenText =
    "无法接管状态列表文件 %1：锁文件无法删除或重新建立。仍然只读显示它。";
// Saving works again after a failure; %1 the file's path.
inline constexpr const char* kWorksheetSavedAgainText = "状态列表又能保存了：全部更改已保存到 %1。";

// Writes `bytes` to `path` through a QSaveFile: the old file is replaced, in one rename, only once
// the new one is on the disk whole. Qt's commit takes a short write (the disk filled up within
// one write) for a whole one, so the file is measured on the disk before it replaces anything.
// Returns whether the file was written; on false the old file is as it was.
bool WriteFileWhole(const QString& path, const QByteArray& bytes);

// A saved file as Restore reads it, found without locking, moving or saying anything.
struct StoredFile {
  bool exists = false;           // a file (or anything else) is there
  bool notRegular = false;       // a pipe, a device or a socket (through links too): not opened
  bool tooLarge = false;         // over kMaxWorksheetFileBytes: not read
  bool readable = false;         // opened and read to its end
  WorksheetFileReading reading;  // when readable and not too large
};

// Reads the file at `path`: its kind is checked first (only a regular file or a folder, which
// fails to read, is opened), its size against kMaxWorksheetFileBytes before it is opened, and
// the reading stops one byte past the limit. Never blocks on a pipe.
StoredFile ReadStoredFile(const QString& path);

// Why `stored` cannot be used, as the phrase a message quotes (kFileNotRegularText,
// kWorksheetTooLargeText, kFileNotOpenedText, the reading's message naming the line, or
// kFileDamagedText); empty when it can, or when there is no file.
QString StoredFileFault(const StoredFile& stored);

class WorksheetStore {
 public:
  // The store of the file `path`; an empty path keeps nothing on disk. Takes the file's lock
  // when it can (creating the folder for it).
  WorksheetStore(QString path, std::function<void(const QString&)> post);
  ~WorksheetStore();
  WorksheetStore(const WorksheetStore&) = delete;
  WorksheetStore& operator=(const WorksheetStore&) = delete;

  QString FilePath() const { return path_; }
  // Whether changes are written: false in memory only, without the lock, for a newer version's
  // file, and after an unreadable file could not be moved aside.
  bool Saving() const { return !path_.isEmpty() && !blocked_; }
  // Whether another running copy holds the file's lock.
  bool LockedByAnother() const { return lockedByAnother_; }
  // The host and process id the other copy's lock names (empty and 0 when it cannot be read).
  QString LockHost() const { return lockHost_; }
  qint64 LockProcess() const { return lockPid_; }
  // Takes the file over from the copy that holds its lock (LockedByAnother): its lock is removed
  // and this store's taken, and changes are saved from then on, unless the file is blocked for
  // another reason (a newer version's). Says kWorksheetTakenOverText, or kWorksheetNotTakenText
  // and returns false when the lock could not be taken. Whatever the other copy still writes
  // is then overwritten: the caller warns the user first.
  bool TakeOver();
  // Touches the lock this store holds, as its timer does every kLockRefreshMs, so that it never
  // looks left behind; when the lock names another process now, it was taken over: saving stops
  // and kWorksheetLockLostText is said.
  void RefreshLock();
  // Where the store's messages go from now on.
  void SetPost(std::function<void(const QString&)> post) { post_ = std::move(post); }

  // Reads the file, as the header says; an absent file is an empty worksheet with nothing said.
  WorksheetContents Restore();
  // The same with the file as ReadStoredFile has just read it from this store's path, so that
  // the bytes judged are the bytes used and the file is read once.
  WorksheetContents Restore(StoredFile stored);
  // Has `contents` written whole, when saving: the writer thread writes a copy, and this returns
  // at once. A failure is said once per store, on this thread, once it is known.
  void Save(const WorksheetContents& contents);
  // Waits until the contents last handed to Save are written, or their writing failed (which is
  // then said, as Save says it). Returns at once when nothing is being written.
  void Flush();
  // Whether the last writing failed, so that the file lacks the newest changes: Flush first.
  // A later writing that works clears it (and says kWorksheetSavedAgainText).
  bool LastWriteFailed() const;

 private:
  struct Writer;
  QString MoveAside();
  // Writes `contents` to the file; whether it worked. Runs on the writer thread.
  bool Write(const WorksheetContents& contents) const;
  // Says the writer's failure, once until a writing works again, and that it works again; on
  // this store's own thread.
  void ReportFailure();
  // Reads who holds the lock_ now into lockHost_ and lockPid_.
  void ReadLockOwner();
  // Starts the lock's timer, once this store holds it.
  void StartRefreshing();
  // Says why the file was moved `aside`.
  void SayMovedAside(const QString& aside, const StoredFile& stored);
  QString LockPath() const { return path_ + QStringLiteral(".lock"); }
  // Waits until nothing is pending or being written. Only once the writer has started.
  void WaitForWriter();
  void Post(const QString& message) {
    if (post_) post_(message);
  }

  QString path_;
  std::function<void(const QString&)> post_;
  std::unique_ptr<QLockFile> lock_;
  bool lockedByAnother_ = false;  // another running copy holds the file
  QString lockHost_;
  qint64 lockPid_ = 0;
  bool blocked_ = false;
  bool blockedOtherwise_ = false;   // blocked for the file's own sake, not the lock's
  bool unusedWhileLocked_ = false;  // the file could not be used, and another copy held it
  bool failureReported_ = false;
  QDateTime lastRefresh_;  // when the lock was last touched, UTC
  // Touches the lock every kLockRefreshMs while it is held.
  std::unique_ptr<QTimer> refresh_;
  // Receives the writer's news of a failure on the store's own thread (a queued call), and takes
  // any news not yet delivered with it when the store goes.
  QObject messenger_;
  std::unique_ptr<Writer> writer_;  // started by the first save
};

}  // namespace nimbrel
