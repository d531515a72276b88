// SPDX-License-Identifier: MIT
#include "worksheet/commands.hpp"

#include <utility>

namespace nimbrel {

// The rows are moved in. Pushing the command onto a QUndoStack calls redo() once, and that call
// makes the first change.
InsertStatesCommand::InsertStatesCommand(Worksheet& worksheet, StateRows rows, const QString& text)
    : QUndoCommand(text), worksheet_(worksheet), rows_(std::move(rows)) {}

void InsertStatesCommand::redo() { worksheet_.InsertStates(rows_); }

// The rows are ascending, each at the place it will stand, so removing the same rows after
// inserting them gives back the list as it was.
void InsertStatesCommand::undo() { worksheet_.RemoveStates(rows_); }

RemoveStatesCommand::RemoveStatesCommand(Worksheet& worksheet, StateRows rows, const QString& text)
    : QUndoCommand(text), worksheet_(worksheet), rows_(std::move(rows)) {}

void RemoveStatesCommand::redo() { worksheet_.RemoveStates(rows_); }

// Each state goes back at the row it had before removal, whole, with its id.
void RemoveStatesCommand::undo() { worksheet_.InsertStates(rows_); }

// The step's name is always kRenameStateStepText; only the row and the two names vary.
RenameStateCommand::RenameStateCommand(Worksheet& worksheet, int row, QString before, QString after)
    : QUndoCommand(QString::fromUtf8(kRenameStateStepText)),
      worksheet_(worksheet),
      row_(row),
      before_(std::move(before)),
      after_(std::move(after)) {}

void RenameStateCommand::redo() { worksheet_.SetName(row_, after_); }

void RenameStateCommand::undo() { worksheet_.SetName(row_, before_); }

SettingsCommand::SettingsCommand(Worksheet& worksheet, WorksheetSettings before,
                                 WorksheetSettings after)
    : QUndoCommand(QString::fromUtf8(kSettingsStepText)),
      worksheet_(worksheet),
      before_(std::move(before)),
      after_(std::move(after)) {}

// The whole WorksheetSettings are applied, so undo restores the air flow and the room load
// together.
void SettingsCommand::redo() { worksheet_.ApplySettings(after_); }

void SettingsCommand::undo() { worksheet_.ApplySettings(before_); }

ReplaceStatesCommand::ReplaceStatesCommand(Worksheet& worksheet, StateRows before, StateRows after,
                                           const QString& text)
    : QUndoCommand(text),
      worksheet_(worksheet),
      before_(std::move(before)),
      after_(std::move(after)) {}

void ReplaceStatesCommand::redo() { worksheet_.ReplaceStates(after_); }

// The before rows are the same rows as the after rows, so undo overwrites exactly what redo wrote.
void ReplaceStatesCommand::undo() { worksheet_.ReplaceStates(before_); }

}  // namespace nimbrel
