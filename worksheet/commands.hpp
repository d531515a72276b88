// SPDX-License-Identifier: MIT
#pragma once
// The worksheet's undo steps, one QUndoCommand each, as Qt's Undo Framework has them: a command
// holds what its change puts in and what it takes out, redo() makes the change and undo() takes
// it back, both through the document's own private changes (worksheet.hpp), which save and tell
// the views. A command is made with everything it needs, so that undo and redo give back the
// list exactly: the states whole, with their rows and ids.
//
// The Worksheet makes them and pushes them on its QUndoStack; nothing else does.

#include <QString>
#include <QUndoCommand>

#include "worksheet/worksheet.hpp"

namespace nimbrel {

// The steps' names, as an undo history shows them.
inline constexpr const char* kAddStatesStepText = "添加状态";
inline constexpr const char* kImportCsvStepText = "导入 CSV";
inline constexpr const char* kRemoveStatesStepText = "删除状态";
inline constexpr const char* kClearStatesStepText = "清空状态列表";
inline constexpr const char* kRenameStateStepText = "重命名状态";
inline constexpr const char* kEditStatesStepText = "修改状态";
inline constexpr const char* kRecomputeAtStepText = "按当前大气压力重新计算";
inline constexpr const char* kSettingsStepText = "更改风量与负荷";

// Puts `rows` in (rows ascending, each where it will stand); undo takes them out again.
class InsertStatesCommand : public QUndoCommand {
 public:
  InsertStatesCommand(Worksheet& worksheet, StateRows rows, const QString& text);
  void redo() override;
  void undo() override;

 private:
  Worksheet& worksheet_;
  StateRows rows_;
};

// Takes `rows` out (rows ascending, each where it stands now, with its state as it is); undo puts
// each back in its place.
class RemoveStatesCommand : public QUndoCommand {
 public:
  RemoveStatesCommand(Worksheet& worksheet, StateRows rows, const QString& text);
  void redo() override;
  void undo() override;

 private:
  Worksheet& worksheet_;
  StateRows rows_;
};

// Names the state in `row` `after`; undo gives it `before` again.
class RenameStateCommand : public QUndoCommand {
 public:
  RenameStateCommand(Worksheet& worksheet, int row, QString before, QString after);
  void redo() override;
  void undo() override;

 private:
  Worksheet& worksheet_;
  int row_;
  QString before_;
  QString after_;
};

// Sets the air flow and the room load to `after`; undo sets `before` again.
class SettingsCommand : public QUndoCommand {
 public:
  SettingsCommand(Worksheet& worksheet, WorksheetSettings before, WorksheetSettings after);
  void redo() override;
  void undo() override;

 private:
  Worksheet& worksheet_;
  WorksheetSettings before_;
  WorksheetSettings after_;
};

// Puts the states of `after` in their rows (a recipe edit and what follows from it, a move to
// another pressure); undo puts those of `before`, the same rows, back. Both ascending.
class ReplaceStatesCommand : public QUndoCommand {
 public:
  ReplaceStatesCommand(Worksheet& worksheet, StateRows before, StateRows after,
                       const QString& text);
  void redo() override;
  void undo() override;

 private:
  Worksheet& worksheet_;
  StateRows before_;
  StateRows after_;
};

}  // namespace nimbrel
