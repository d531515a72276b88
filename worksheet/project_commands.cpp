// SPDX-License-Identifier: MIT
#include "worksheet/project_commands.hpp"

#include <algorithm>
#include <utility>
#include <variant>

namespace nimbrel {

// Both whole sets of particulars are kept, so undo puts back every field at once rather than
// reversing single edits.
ProjectCommand::ProjectCommand(Worksheet& worksheet, ProjectInfo before, ProjectInfo after)
    : QUndoCommand(QString::fromUtf8(kProjectStepText)),
      worksheet_(worksheet),
      before_(std::move(before)),
      after_(std::move(after)) {}

void ProjectCommand::redo() { worksheet_.ApplyProject(after_); }

void ProjectCommand::undo() { worksheet_.ApplyProject(before_); }

DesignNameCommand::DesignNameCommand(Worksheet& worksheet, std::uint64_t chain, QString before,
                                     QString after)
    : QUndoCommand(QString::fromUtf8(kRenameDesignStepText)),
      worksheet_(worksheet),
      chain_(chain),
      before_(std::move(before)),
      after_(std::move(after)) {}

void DesignNameCommand::redo() { worksheet_.ApplyDesignName(chain_, after_); }

void DesignNameCommand::undo() { worksheet_.ApplyDesignName(chain_, before_); }

// ---- the document's side ----------------------------------------------------------------------

void Worksheet::SetProject(const ProjectInfo& project) {
  // Cleaning first compares what would actually be kept, so an edit that cleans back to the
  // current particulars pushes no undo step.
  const ProjectInfo after = CleanProjectInfo(project);
  if (after == contents_.project) return;
  // contents_ changes only when the command runs ApplyProject, so redo and undo take the same
  // path.
  undo_.push(new ProjectCommand(*this, contents_.project, after));
}

void Worksheet::RenameDesign(std::uint64_t chain, const QString& name) {
  // A name is kept only for a chain that some state still carries.
  const bool present =
      std::any_of(contents_.states.begin(), contents_.states.end(), [chain](const auto& s) {
        const auto* d = std::get_if<DesignOrigin>(&s.origin);
        return d && d->chain == chain;
      });
  if (!present) return;
  QString after = CleanStateName(name);
  // A name of blanks alone becomes empty, which ApplyDesignName takes as "back to the default
  // name" and erases.
  if (after.trimmed().isEmpty()) after.clear();
  const auto found = contents_.designNames.find(chain);
  const QString before = found == contents_.designNames.end() ? QString() : found->second;
  // An unnamed design has an empty `before`, so clearing its name again pushes nothing.
  if (after == before) return;
  undo_.push(new DesignNameCommand(*this, chain, before, after));
}

// Each apply both saves and signals, and it is called only from redo and undo.
void Worksheet::ApplyProject(const ProjectInfo& project) {
  contents_.project = project;
  Save();
  emit projectChanged();
}

void Worksheet::ApplyDesignName(std::uint64_t chain, const QString& name) {
  if (name.isEmpty()) {
    contents_.designNames.erase(chain);
  } else {
    contents_.designNames[chain] = name;
  }
  Save();
  emit designNamesChanged();
}

}  // namespace nimbrel
