// SPDX-License-Identifier: MIT
#pragma once
// The worksheet's saved file on disk: one owner at a time, whole or untouched.
//
//   - The file is locked (QLockFile, `<file>.lock` beside it) for as long as the store lives. A
//     second running copy finds it locked: it reads the file, saves nothing and says so once.
//   - Restore reads the file whole, after checking its size against kMaxWorksheetFileBytes, and
//     validates it before any of it is used (a file may come from anyone). A damaged, refused,
//     too large or unopenable file is renamed aside in its folder, never deleted, and the list
//     starts empty; a file written by a newer version is read where
//     its lines can be read, but never moved or overwritten: the copy runs without saving.
//   - Save hands a copy of the contents to the store's writer thread and returns at once, so a
//     change never waits for the disk: at 10,000 states writing the file takes longer than a
//     frame. The writer writes only the newest contents handed to it (changes that come faster
//     than the disk are written together) through QSaveFile, so a crash or a full disk leaves
//     the last good file. Flush waits for it; the store's destructor waits too, so the last
//     change is on the disk before the lock is let go.
// Problems never throw: each is one Chinese status message, passed to the `post` callback.

#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "worksheet/file_format.hpp"

namespace nimbrel {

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
inline constexpr const char* kWorksheetLockedText =
    "另一个正在运行的 Nimbrel 正在使用状态列表文件 %1。这里只读显示它，本次的更改不会保存。";

// Writes `bytes` to `path` through a QSaveFile: the old file is replaced, in one rename, only once
// the new one is on the disk whole. Qt's commit takes a short write (the disk filled up within
// one write) for a whole one, so the file is measured on the disk before it replaces anything.
// Returns whether the file was written; on false the old file is as it was.
bool WriteFileWhole(const QString& path, const QByteArray& bytes);

// A saved file as Restore reads it, found without locking, moving or saying anything.
struct StoredFile {
  bool exists = false;           // a file (or anything else) is there
  bool tooLarge = false;         // over kMaxWorksheetFileBytes: not read
  bool readable = false;         // opened and read to its end
  WorksheetFileReading reading;  // when readable and not too large
};

// Reads the file at `path`: its size is checked against kMaxWorksheetFileBytes before it is
// opened, and the reading stops one byte past the limit.
StoredFile ReadStoredFile(const QString& path);

// Why `stored` cannot be used, as the phrase a message quotes (kWorksheetTooLargeText,
// kFileNotOpenedText, the reading's message naming the line, or kFileDamagedText); empty when
// it can, or when there is no file.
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
  // Where the store's messages go from now on.
  void SetPost(std::function<void(const QString&)> post) { post_ = std::move(post); }

  // Reads the file, as the header says; an absent file is an empty worksheet with nothing said.
  WorksheetContents Restore();
  // Has `contents` written whole, when saving: the writer thread writes a copy, and this returns
  // at once. A failure is said once per store, on this thread, once it is known.
  void Save(const WorksheetContents& contents);
  // Waits until the contents last handed to Save are written, or their writing failed (which is
  // then said, as Save says it). Returns at once when nothing is being written.
  void Flush();

 private:
  struct Writer;
  QString MoveAside();
  // Writes `contents` to the file; whether it worked. Runs on the writer thread.
  bool Write(const WorksheetContents& contents) const;
  // Says the writer's failure, once per store; on this store's own thread.
  void ReportFailure();
  // Waits until nothing is pending or being written. Only once the writer has started.
  void WaitForWriter();
  void Post(const QString& message) {
    if (post_) post_(message);
  }

  QString path_;
  std::function<void(const QString&)> post_;
  std::unique_ptr<QLockFile> lock_;
  bool lockedByAnother_ = false;  // another running copy holds the file
  bool blocked_ = false;
  bool failureReported_ = false;
  // Receives the writer's news of a failure on the store's own thread (a queued call), and takes
  // any news not yet delivered with it when the store goes.
  QObject messenger_;
  std::unique_ptr<Writer> writer_;  // started by the first save
};

}  // namespace nimbrel
