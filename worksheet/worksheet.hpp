// SPDX-License-Identifier: MIT
#pragma once
// The worksheet: the states a user works a design through (outdoor W, room N, mix C, coil
// leaving L, supply O), in order, each with its pressure, name and origin, plus the worksheet's
// air flow and room load. It is the model behind the chart window's state list and its chart:
//
//   - every change (add, rename, remove, clear, import, settings) is one step on its QUndoStack,
//     and undo and redo restore the list exactly, names and positions included;
//   - after every change the list is written to `worksheet.txt` in its folder (the user's
//     QStandardPaths::AppDataLocation in the program) with QSaveFile, and read back at start;
//   - it is a table model with the columns of worksheet/columns.hpp, names editable in place.
//
// Qt Core and Gui only: it runs without a window. Problems with the saved file never throw: the
// worksheet goes on in memory and posts one status message (Chinese) for the window to show.

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUndoStack>
#include <cstdint>
#include <vector>

#include "worksheet/file_format.hpp"
#include "worksheet/state.hpp"

namespace nimbrel {

// The saved file's name inside the worksheet's folder.
inline constexpr const char* kWorksheetFileName = "worksheet.txt";
// A saved file larger than this is not read (it would be some 250,000 states) and counts as
// damaged.
inline constexpr qint64 kMaxWorksheetFileBytes = 64 * 1024 * 1024;

// Status messages. In the first three %1 is the full path the unreadable file was moved to (in
// kWorksheetNewerText %1 is the file's version and %2 that path); in kWorksheetNotMovedText %1 is
// the saved file's path, in kWorksheetNotSavedText the folder's.
inline constexpr const char* kWorksheetDamagedText =
    "状态列表文件已损坏，无法读取。原文件已改名保留为 %1，状态列表从空开始。";
inline constexpr const char* kWorksheetNewerText =
    "状态列表文件由更新版本的 Nimbrel 写成（格式版本 %1），本版本无法读取。原文件已改名保留为 "
    "%2，状态列表从空开始。";
inline constexpr const char* kWorksheetUnreadableText =
    "状态列表文件无法打开读取。原文件已改名保留为 %1，状态列表从空开始。";
inline constexpr const char* kWorksheetNotMovedText =
    "状态列表文件 %1 "
    "无法读取，也无法改名保留。状态列表从空开始；为了不覆盖它，本次的更改不会保存。";
inline constexpr const char* kWorksheetNotSavedText =
    "无法在 %1 保存状态列表。状态列表仍可使用，但只保存在内存中，关闭程序后会丢失。";
// Exporting: %1 the path.
inline constexpr const char* kCsvExportFailedText = "无法导出：无法写入 %1。";
inline constexpr const char* kCsvUnreadableText = "无法导入：无法打开 %1。";

class Worksheet : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The worksheet kept in `folder`, restored from its saved file there. An empty `folder` keeps
  // the worksheet in memory only. A saved file that cannot be read is moved aside in the same
  // folder as worksheet-unreadable-<yyyyMMdd-HHmmss>[-n].txt (never deleted) and the list starts
  // empty, with one status message saying so; if it cannot be moved either, nothing is saved in
  // this run, so that it is not overwritten.
  explicit Worksheet(const QString& folder, QObject* parent = nullptr);
  ~Worksheet() override;

  // The program's folder for the worksheet: QStandardPaths::AppDataLocation.
  static QString DefaultFolder();
  // The saved file's path; empty for a worksheet in memory only.
  QString FilePath() const;

  const std::vector<WorksheetState>& States() const { return contents_.states; }
  int Count() const { return static_cast<int>(contents_.states.size()); }
  const WorksheetSettings& Settings() const { return contents_.settings; }
  // The row of the state with `id`, or -1 when the list has none (it was removed).
  int RowOfId(std::uint64_t id) const;
  QUndoStack& UndoStack() { return undo_; }

  // Appends a state computed at `pressurePa` (Pa), unnamed. A state whose every field has the
  // same bits as the last one's, at the same pressure, adds nothing (a double click on 计算):
  // then returns false and makes no undo step.
  bool AddComputed(const MoistAirState& state, double pressurePa);
  // Appends a state derived from others (a mix, a point on an ε line) with its origin and name
  // (control characters become blanks); always adds one. Returns its row.
  int AddDerived(const MoistAirState& state, double pressurePa, const StateOrigin& origin,
                 const QString& name);
  // Names the state in `row` (control characters become blanks). No step when the name is
  // unchanged or the row does not exist.
  void Rename(int row, const QString& name);
  // Removes the states in `rows` (any order; repeats and rows that do not exist are ignored), as
  // one step. No step when none of them exists.
  void Remove(const QList<int>& rows);
  // Removes every state (清空) as one step; none when the list is empty.
  void Clear();
  // Sets the air flow and room load; one step, none when they are unchanged.
  void SetSettings(const WorksheetSettings& settings);

  // The selected rows as the clipboard takes them: a header row with the column titles, then one
  // line per row in list order (repeats and rows that do not exist ignored), cells separated by
  // tabs, every line ending in "\n". Numbers as the table shows them.
  QString CopyText(const QList<int>& rows) const;

  // Writes the whole list as CSV (worksheet/csv.hpp) to `path`, atomically. Returns an empty
  // string, or kCsvExportFailedText when the file cannot be written.
  QString ExportCsv(const QString& path) const;
  // Reads a CSV from `path` and appends its good rows as one step. Returns the message for the
  // user: a refusal (the list and the saved file unchanged; also for a file larger than
  // kMaxCsvBytes, whose size is checked before anything is read, and one that cannot be opened),
  // or kCsvImportedText / kCsvImportedSkippingText.
  QString ImportCsv(const QString& path);

  // The status messages posted since the last call (the saved file's problems), joined by a
  // blank; empty when there are none. Each is returned once.
  QString TakeStatusMessage();

  // QAbstractTableModel: one row per state, the columns of worksheet/columns.hpp. The name column
  // is editable (setData with the edit role renames, as one step).
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 signals:
  // A status message was posted; TakeStatusMessage gives it.
  void statusMessagePosted();
  // The air flow or the room load changed (by SetSettings, an undo or a redo).
  void settingsChanged();

 private:
  void Restore();
  // Moves the unreadable saved file aside and returns its new path; when it cannot be moved,
  // blocks saving, posts kWorksheetNotMovedText and returns an empty string.
  QString MoveAside();
  void PostStatus(const QString& message);
  void Save();
  std::uint64_t NewId() { return contents_.nextId++; }

  // The changes the undo steps make; each saves when it is done.
  void InsertStates(const std::vector<std::pair<int, WorksheetState>>& rows);  // ascending
  void RemoveStates(const std::vector<std::pair<int, WorksheetState>>& rows);  // ascending
  void SetName(int row, const QString& name);
  void ApplySettings(const WorksheetSettings& settings);

  QString folder_;
  WorksheetContents contents_;
  QUndoStack undo_;
  QStringList pendingStatus_;
  bool savingBlocked_ = false;        // the unreadable file could not be moved aside
  bool saveFailureReported_ = false;  // one message for a folder that cannot be written
};

}  // namespace nimbrel
