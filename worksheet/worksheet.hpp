// SPDX-License-Identifier: MIT
#pragma once
// The worksheet: the states a user works a design through (outdoor W, room N, mix C, coil
// leaving L, supply O), in order, each with its pressure, name and origin, plus the worksheet's
// air flow and room load. It is the document behind the chart window's state list and its chart:
//
//   - every state keeps its recipe (recipes.hpp); an edit of a recipe, or of the pressure of the
//     whole worksheet, computes again every state built on it, in order;
//   - every change (add, rename, remove, clear, import, edit, settings) is one QUndoCommand on its
//     QUndoStack (commands.hpp), and undo and redo restore the list exactly, names, positions and
//     ids included; the commands alone change the list, through the private changes below;
//   - after every change the list is written to `worksheet.txt` in its folder (the user's
//     QStandardPaths::AppDataLocation in the program) by its store (store.hpp), which locks the
//     file for this copy alone, and read back at start; Save() is the one place that writes;
//   - it says what changed through its signals, row by row, so that views follow each change as
//     it happens: the table model (table_model.hpp) turns them into a QAbstractTableModel's.
//
// Beside it, each on its own: the table's columns and the clipboard text (columns.hpp), CSV
// export and import (csv_io.hpp over csv.hpp), the saved file's format (file_format.hpp).
//
// Qt Core and Gui only: it runs without a window. Problems with the saved file never throw: the
// worksheet goes on in memory and posts one status message (Chinese) for the window to show.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUndoStack>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "worksheet/file_format.hpp"
#include "worksheet/state.hpp"
#include "worksheet/store.hpp"

namespace nimbrel {

// The saved file's name inside the worksheet's folder.
inline constexpr const char* kWorksheetFileName = "worksheet.txt";

// Refusals at the document's door: what the saved file could not hold, or would refuse to read.
inline constexpr const char* kStateNotFiniteText = "无法加入状态：状态的数值不是有限的数。";
inline constexpr const char* kStatePressureText = "无法加入状态：大气压力必须是大于0的有限数。";
// %1: the limit.
inline constexpr const char* kWorksheetFullText =
    "状态列表已有 %1 个状态，达到上限，不能再加入状态。";
// The file's ids (never reused) would pass the limit a file may hold (kMaxWorksheetNextId).
inline constexpr const char* kWorksheetIdsUsedUpText =
    "无法加入状态：这个设计的状态编号已用到上限，不能再加入状态。";
inline constexpr const char* kSettingsNotFiniteText = "风量和负荷必须是有限的数，风量必须大于0。";

// Design files: %1 the path.
inline constexpr const char* kDesignLockedText =
    "另一个正在运行的 Nimbrel 正在使用 %1，不能存为该文件。";
inline constexpr const char* kDesignNotWrittenText = "无法写入 %1，设计文件没有保存。";
// %1 the path, %2 why (StoredFileFault: the line and the reason, the size limit, …).
inline constexpr const char* kDesignRefusedText = "无法打开设计文件 %1（%2）。当前的设计没有改变。";
inline constexpr const char* kDesignIsCurrentText =
    "%1 就是现在打开的文件，每次更改都已保存在里面。";
// Computes every state of `contents` again from its recipe (Recompute), as a document does with
// a file it opens: the recipe is the truth, and the values a file holds are only a cache of what
// it gave. Values that no recipe gives (a φ of 5000 %, a dry bulb of 1e300) are replaced; a
// recipe that gives no state now marks its state refused, and the states built on it, which can
// then not be built on. A refusal the file holds was written in the saving copy's words and is
// found again in this one's.
void RecomputeFromRecipes(WorksheetContents& contents);

// States with the rows they hold, ascending by row: what an insertion puts in, a removal takes
// out, or an edit puts in place.
using StateRows = std::vector<std::pair<int, WorksheetState>>;

// What changed in the states a Worksheet::statesChanged names.
enum class StateChange {
  Number,  // their places in the list: states were inserted or removed above them
  Name,    // the name alone
  Whole,   // anything: values, pressure, recipe, refusal
};

class Worksheet : public QObject {
  Q_OBJECT

 public:
  // The worksheet kept in `folder`, restored from its saved file there. An empty `folder` keeps
  // the worksheet in memory only. A saved file that cannot be read is moved aside in the same
  // folder as worksheet-unreadable-<yyyyMMdd-HHmmss>[-n].txt (never deleted) and the list starts
  // empty, with one status message saying so; if it cannot be moved either, nothing is saved in
  // this run, so that it is not overwritten.
  // The file is locked for this worksheet while it lives; when another running copy holds it,
  // the list is read but nothing is saved, and one status message says so.
  explicit Worksheet(const QString& folder, QObject* parent = nullptr);
  ~Worksheet() override;

  // The program's folder for the worksheet: QStandardPaths::AppDataLocation.
  static QString DefaultFolder();
  // The document's file: the auto-saved worksheet in the folder given at construction, or the
  // design file opened or saved as since; empty for a worksheet in memory only.
  QString FilePath() const;
  // Whether the document is the auto-saved worksheet rather than a design file of the user's.
  bool IsAutoSaved() const;

  // Design files (.nimbrel, the saved file's format) kept wherever the user likes. Each makes
  // another file the document's, which is saved there after every change from then on; the undo
  // history starts afresh, and documentChanged is emitted.
  //   - OpenFile reads `path` as the worksheet's own file is read at start: locked for this copy,
  //     shown read-only when another running copy holds it (its notices call it a 设计文件) or a
  //     newer version wrote it. A file
  //     that cannot be used (damaged, refused by ValidateWorksheetContents, over the size limit,
  //     not openable) is refused with kDesignRefusedText, and nothing changes: neither the
  //     document, nor its file, nor the refused file. Otherwise it switches, and says what went
  //     wrong in a status message.
  //   - SaveAs writes the document whole to `path` and then keeps it there. Returns an empty
  //     string, or the message why not, the document staying where it was:
  //     kDesignLockedText when another copy holds `path`, kDesignNotWrittenText when it cannot
  //     be written, kDesignIsCurrentText when it is the document's own file.
  //   - NewFile does the same with an empty document (no states, no settings).
  void OpenFile(const QString& path);
  QString SaveAs(const QString& path);
  QString NewFile(const QString& path);

  const std::vector<WorksheetState>& States() const { return contents_.states; }
  int Count() const { return static_cast<int>(contents_.states.size()); }
  const WorksheetSettings& Settings() const { return contents_.settings; }
  // The row of the state with `id`, or -1 when the list has none (it was removed).
  int RowOfId(std::uint64_t id) const;
  QUndoStack& UndoStack() { return undo_; }

  // Appends a state computed at `pressurePa` (Pa) from `recipe`, unnamed. A state whose every
  // field has the same bits as the last one's, at the same pressure, adds nothing (a double click
  // on 计算): then returns false and makes no undo step. Throws EImpossibleState, adding nothing:
  // kStateNotFiniteText for a field that is NaN or infinite, kStatePressureText for a pressure
  // that is not a finite number above 0, kWorksheetFullText at kMaxWorksheetStates states,
  // kWorksheetIdsUsedUpText when the next id would pass kMaxWorksheetNextId.
  bool AddComputed(const MoistAirState& state, double pressurePa, const ComputedOrigin& recipe);
  // The same with the recipe of the state's own dry bulb and humidity ratio (已知 T,D).
  bool AddComputed(const MoistAirState& state, double pressurePa) {
    return AddComputed(
        state, pressurePa,
        ComputedOrigin{DryBulbHumidityRatio, state.DryBulbTemp, state.HumidityRatio});
  }
  // Appends a state derived from others (a mix, a point on an ε line) with its recipe `origin`
  // and name (control characters become blanks, cut to kMaxStateNameLength); adds one, or throws
  // as AddComputed does, and EImpossibleState (kParentRefusedText) when a parent cannot be
  // computed now, (PressureBeyondChartText, chart/reach.hpp) at a pressure the chart does not
  // draw: the chart window and its tabs build no state there. Returns its row.
  int AddDerived(const MoistAirState& state, double pressurePa, const StateOrigin& origin,
                 const QString& name);
  // A state to add with AddDerivedStates.
  struct NewState {
    MoistAirState state;
    double pressurePa = 0;
    StateOrigin origin;
    QString name;
  };
  // Appends `states` in their order as one step (a system design's chain), each as AddDerived adds
  // one; they get the ids NextId() and on, in order. Throws as AddDerived does, adding none, also
  // when they would not all fit. Returns their rows.
  std::vector<int> AddDerivedStates(const std::vector<NewState>& states);
  // The id the next state added gets.
  std::uint64_t NextId() const { return contents_.nextId; }
  // Gives the state in `row` the recipe `origin`, of the same kind as its own (a computed state
  // new values or another mode, a mix other amounts, an ε line another ε or target, a process
  // step another end or other values; the parents stay), and computes it and every state built on
  // it again, as one step. A recipe that gives no state marks it, and the states built on it, as
  // refused (WorksheetState::refusal). Returns the edited state's refusal, empty when it was
  // computed. Throws std::invalid_argument for a row that does not exist or an origin of another
  // kind or other parents: a caller's mistake.
  QString EditRecipe(int row, const StateOrigin& origin);
  // Gives the states in `rows` the recipes `origins` (one per row, as EditRecipe takes them: the
  // states of one system design, which share its inputs) and computes them and every state built
  // on them again, as one step. Returns the first refusal among the edited states, in `rows`'
  // order, empty when they were all computed. Throws std::invalid_argument as EditRecipe does,
  // and for a row named twice or counts that differ.
  QString EditRecipes(const std::vector<int>& rows, const std::vector<StateOrigin>& origins);
  // Moves every state to the pressure pressurePa (Pa, finite and above 0; a design taken to
  // another altitude) and computes each again from its recipe, as one step; no step when
  // nothing changes. Throws EImpossibleState (kStatePressureText) for another pressure, and
  // (PressureBeyondChartText) for one the chart does not draw, changing nothing.
  void RecomputeAt(double pressurePa);
  // Whether changes are saved (store.hpp): false for a worksheet in memory only, one whose file
  // another running copy holds, or one from a newer version.
  bool Saving() const { return store_->Saving(); }
  // Changes are written by the store's writer thread while the user goes on; this waits until the
  // last one is on the disk, or its failure is said. A switch to another file and the worksheet's
  // end wait the same way.
  void WaitUntilSaved() { store_->Flush(); }
  // Whether the file lacks the newest changes because their writing failed (WaitUntilSaved
  // first): what a switch to another file or the end would lose.
  bool LastSaveFailed() const { return store_->LastWriteFailed(); }
  // Whether another running copy holds the document's file, which is shown read-only; the host
  // and process its lock names.
  bool LockedByAnother() const { return store_->LockedByAnother(); }
  QString LockHost() const { return store_->LockHost(); }
  qint64 LockProcess() const { return store_->LockProcess(); }
  // Takes the document's file over from the copy whose lock holds it (WorksheetStore::TakeOver,
  // which says the outcome) and writes the list there at once; documentChanged follows. Returns
  // false, changing nothing, when the lock could not be taken.
  bool TakeOverFile();
  // Names the state in `row` (control characters become blanks). No step when the name is
  // unchanged or the row does not exist.
  void Rename(int row, const QString& name);
  // Removes the states in `rows` (any order; repeats and rows that do not exist are ignored), as
  // one step. No step when none of them exists.
  void Remove(const QList<int>& rows);
  // Removes every state (清空) as one step; none when the list is empty.
  void Clear();
  // Sets the air flow and room load; one step, none when they are unchanged. Throws
  // EImpossibleState (kSettingsNotFiniteText), changing nothing, for a value that is not finite
  // or an air flow that is not above 0.
  void SetSettings(const WorksheetSettings& settings);

  // The file's particulars (项目信息) and the names given to its designs, by chain. A name stays
  // with its design through every edit and recompute (they keep the chain); the names of designs
  // no longer in the list are kept for an undo that brings them back, but never saved.
  const ProjectInfo& Project() const { return contents_.project; }
  const DesignNames& Names() const { return contents_.designNames; }
  // Sets the particulars (cleaned as CleanProjectInfo says), as one step; none when unchanged.
  void SetProject(const ProjectInfo& project);
  // Names the design `chain` (cleaned as CleanStateName says; a blank name gives it its default
  // name again), as one step; none when the name is unchanged or no state of the list belongs to
  // `chain`.
  void RenameDesign(std::uint64_t chain, const QString& name);

  // Appends `states` (as ReadWorksheetCsv gives them) in their order with new ids, as one step
  // (导入 CSV); none adds nothing and makes no step. Returns false, adding none, when the list
  // would then hold more than kMaxWorksheetStates; throws EImpossibleState
  // (kWorksheetIdsUsedUpText), adding none, when their ids would pass kMaxWorksheetNextId.
  bool AddImported(std::vector<WorksheetState> states);

  // The status messages posted since the last call (the saved file's problems), joined by a
  // blank; empty when there are none. Each is returned once.
  QString TakeStatusMessage();

 signals:
  // A status message was posted; TakeStatusMessage gives it.
  void statusMessagePosted();
  // The air flow or the room load changed (by SetSettings, an undo or a redo).
  void settingsChanged();
  // The particulars, or a design's name, changed (by SetProject, RenameDesign, an undo or a
  // redo).
  void projectChanged();
  void designNamesChanged();
  // The document is another file now (OpenFile, SaveAs, NewFile), or its saving changed.
  void documentChanged();

  // The rows the list is about to hold, or now holds, from `first` to `last` (from 0): each run
  // of consecutive rows of one change is announced on its own, before and after it is in.
  void statesAboutToBeInserted(int first, int last);
  void statesInserted(int first, int last);
  // The same for rows taken out: the rows they held before.
  void statesAboutToBeRemoved(int first, int last);
  void statesRemoved(int first, int last);
  // The states in rows `first` to `last` changed as `what` says; once per change.
  void statesChanged(int first, int last, nimbrel::StateChange what);
  // The whole list is about to be, or has been, replaced by another file's (OpenFile, SaveAs,
  // NewFile): rows and all.
  void documentAboutToBeReset();
  void documentReset();

 private:
  void PostStatus(const QString& message);
  void Save();
  std::uint64_t NewId() { return contents_.nextId++; }
  // Throws, as AddComputed says, unless `count` more states fit and `state` at `pressurePa` may be
  // kept.
  void Admit(const MoistAirState& state, double pressurePa, std::size_t count) const;
  // Throws EImpossibleState (kWorksheetIdsUsedUpText) unless `count` more ids fit under
  // kMaxWorksheetNextId.
  void AdmitIds(std::size_t count) const;

  // The changes the undo commands (commands.hpp) make, and only they; each saves when it is done
  // and says what it changed through the signals.
  friend class InsertStatesCommand;
  friend class RemoveStatesCommand;
  friend class RenameStateCommand;
  friend class SettingsCommand;
  friend class ReplaceStatesCommand;
  friend class ProjectCommand;
  friend class DesignNameCommand;
  void InsertStates(const StateRows& rows);
  void RemoveStates(const StateRows& rows);
  void SetName(int row, const QString& name);
  void ApplySettings(const WorksheetSettings& settings);
  void ApplyProject(const ProjectInfo& project);
  // Names the design `chain` `name`, or takes its name away when `name` is empty.
  void ApplyDesignName(std::uint64_t chain, const QString& name);
  // Puts each row's state in place, as an edit and its undo do.
  void ReplaceStates(const StateRows& rows);
  // Pushes the step that appends `rows`, the states after the last one.
  void PushAppend(StateRows rows, const QString& text);
  // Throws EImpossibleState (kParentRefusedText) when a parent of `origin` in the list is refused.
  void CheckParents(const StateOrigin& origin) const;
  // The values `origin` gives at pressurePa from its parents in the list; `given` where a parent
  // is not in the list or the recipe gives no state (the next recompute then says so).
  MoistAirState RecipeValues(const MoistAirState& given, double pressurePa,
                             const StateOrigin& origin) const;

  // Takes `contents` from `store` as the document's, with a fresh undo history.
  void SwitchTo(std::unique_ptr<WorksheetStore> store, WorksheetContents contents);
  // A store for `path` whose status messages reach this worksheet.
  std::unique_ptr<WorksheetStore> StoreFor(const QString& path);
  // Writes `contents` to a new store for `path`; returns it, or sets `message` and returns none.
  std::unique_ptr<WorksheetStore> WriteInto(const QString& path, const WorksheetContents& contents,
                                            QString& message);

  QString folder_;
  QStringList pendingStatus_;
  std::unique_ptr<WorksheetStore> store_;
  WorksheetContents contents_;
  QUndoStack undo_;
};

}  // namespace nimbrel
