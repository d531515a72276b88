// SPDX-License-Identifier: MIT
#pragma once
// The undo steps of the file's particulars and of its designs' names, made and pushed by the
// Worksheet as its other steps are (commands.hpp).

#include <QString>
#include <QUndoCommand>
#include <cstdint>

#include "worksheet/project.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

inline constexpr const char* kProjectStepText = "修改项目信息";
inline constexpr const char* kRenameDesignStepText = "重命名设计";

// Sets the particulars to `after`; undo sets `before` again.
class ProjectCommand : public QUndoCommand {
 public:
  ProjectCommand(Worksheet& worksheet, ProjectInfo before, ProjectInfo after);
  void redo() override;
  void undo() override;

 private:
  Worksheet& worksheet_;
  ProjectInfo before_;
  ProjectInfo after_;
};

// Names the design `chain` `after` (empty: its default name); undo gives it `before` again.
class DesignNameCommand : public QUndoCommand {
 public:
  DesignNameCommand(Worksheet& worksheet, std::uint64_t chain, QString before, QString after);
  void redo() override;
  void undo() override;

 private:
  Worksheet& worksheet_;
  std::uint64_t chain_;
  QString before_;
  QString after_;
};

}  // namespace nimbrel
