// SPDX-License-Identifier: MIT
#include "worksheet/worksheet.hpp"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "chart/reach.hpp"
#include "faults/errors.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/commands.hpp"
#include "worksheet/recipe_check.hpp"
#include "worksheet/recipes.hpp"
#include "worksheet/validate.hpp"

namespace nimbrel {
namespace {

// The runs of consecutive rows in `rows` (ascending), as [first, last] index ranges into it.
template <typename F>
void ForEachRun(const StateRows& rows, F&& f) {
  std::size_t i = 0;
  while (i < rows.size()) {
    std::size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1].first == rows[j].first + 1) ++j;
    f(i, j);
    i = j + 1;
  }
}

// Whether two paths name one file: by the file itself where both exist (links and all), by the
// cleaned absolute path where one does not yet.
bool SameFile(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return false;
  const QFileInfo x(a);
  const QFileInfo y(b);
  if (x.exists() && y.exists()) return x == y;
  return QDir::cleanPath(x.absoluteFilePath()) == QDir::cleanPath(y.absoluteFilePath());
}

}  // namespace

void RecomputeFromRecipes(WorksheetContents& contents) {
  std::vector<std::uint64_t> all;
  all.reserve(contents.states.size());
  for (const WorksheetState& s : contents.states) all.push_back(s.id);
  Recompute(contents.states, all);
}

Worksheet::Worksheet(const QString& folder, QObject* parent)
    : QObject(parent),
      folder_(folder),
      store_(StoreFor(folder.isEmpty()
                          ? QString()
                          : QDir(folder).filePath(QString::fromUtf8(kWorksheetFileName)))),
      contents_(store_->Restore()) {
  RecomputeFromRecipes(contents_);
}

std::unique_ptr<WorksheetStore> Worksheet::StoreFor(const QString& path) {
  return std::make_unique<WorksheetStore>(path,
                                          [this](const QString& message) { PostStatus(message); });
}

bool Worksheet::IsAutoSaved() const {
  return !folder_.isEmpty() &&
         SameFile(FilePath(), QDir(folder_).filePath(QString::fromUtf8(kWorksheetFileName)));
}

void Worksheet::SwitchTo(std::unique_ptr<WorksheetStore> store, WorksheetContents contents) {
  emit documentAboutToBeReset();
  // The old file's lock goes first: the new store may be the same file taken anew.
  store_ = std::move(store);
  contents_ = std::move(contents);
  RecomputeFromRecipes(contents_);
  emit documentReset();
  undo_.clear();
  emit settingsChanged();
  emit documentChanged();
}

void Worksheet::OpenFile(const QString& path) {
  if (SameFile(path, FilePath())) return;  // already the document
  // A design file may come from anyone. One that cannot be used is refused before anything
  // changes: the document stays as it was, its file unwritten, and the refused file where and
  // as it is (it is the user's, perhaps just received, and not ours to rename).
  // The file is read once: the bytes judged here are the ones the document takes.
  StoredFile stored = ReadStoredFile(path);
  if (const QString fault = StoredFileFault(stored); !fault.isEmpty()) {
    PostStatus(QString::fromUtf8(kDesignRefusedText).arg(QDir::toNativeSeparators(path), fault));
    return;
  }
  // What the store says while it opens the file is said once the list shows that file.
  QStringList said;
  auto store = std::make_unique<WorksheetStore>(
      path, [&said](const QString& message) { said.append(message); });
  WorksheetContents contents = store->Restore(std::move(stored));
  store->SetPost([this](const QString& message) { PostStatus(message); });
  SwitchTo(std::move(store), std::move(contents));
  // The store speaks of its file as the list's; opened from the 文件 menu it is a design file,
  // and its notices (held by another copy, written by a newer version) call it what the menu does.
  for (QString message : said) {
    PostStatus(message.replace(QStringLiteral("状态列表文件"), QStringLiteral("设计文件")));
  }
}

std::unique_ptr<WorksheetStore> Worksheet::WriteInto(const QString& path,
                                                     const WorksheetContents& contents,
                                                     QString& message) {
  const QString native = QDir::toNativeSeparators(path);
  if (SameFile(path, FilePath()) && Saving()) {
    message = QString::fromUtf8(kDesignIsCurrentText).arg(native);
    return nullptr;
  }
  // The new file's own store, taking its lock: another copy's file is never written over.
  QStringList said;
  auto store =
      std::make_unique<WorksheetStore>(path, [&said](const QString& text) { said.append(text); });
  if (store->LockedByAnother()) {
    message = QString::fromUtf8(kDesignLockedText).arg(native);
    return nullptr;
  }
  if (!WriteFileWhole(path, WorksheetFileBytes(contents))) {
    message = QString::fromUtf8(kDesignNotWrittenText).arg(native);
    return nullptr;
  }
  // From now on a store that says what goes wrong to the worksheet; the lock is let go and taken
  // again at once.
  store.reset();
  return StoreFor(path);
}

QString Worksheet::SaveAs(const QString& path) {
  QString message;
  WorksheetContents contents = contents_;
  std::unique_ptr<WorksheetStore> store = WriteInto(path, contents, message);
  if (!store) return message;
  SwitchTo(std::move(store), std::move(contents));
  return {};
}

QString Worksheet::NewFile(const QString& path) {
  QString message;
  WorksheetContents contents;
  std::unique_ptr<WorksheetStore> store = WriteInto(path, contents, message);
  if (!store) return message;
  SwitchTo(std::move(store), std::move(contents));
  return {};
}

Worksheet::~Worksheet() = default;

bool Worksheet::TakeOverFile() {
  if (!store_->TakeOver()) return false;
  emit documentChanged();
  // What the list shows is what the file holds from now on.
  Save();
  return true;
}

QString Worksheet::DefaultFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString Worksheet::FilePath() const { return store_->FilePath(); }

int Worksheet::RowOfId(std::uint64_t id) const {
  const auto& states = contents_.states;
  const auto it = std::find_if(states.begin(), states.end(),
                               [id](const WorksheetState& s) { return s.id == id; });
  return it == states.end() ? -1 : static_cast<int>(it - states.begin());
}

// ---- the saved file ---------------------------------------------------------------------------

void Worksheet::Save() { store_->Save(contents_); }

void Worksheet::PostStatus(const QString& message) {
  pendingStatus_.append(message);
  emit statusMessagePosted();
}

QString Worksheet::TakeStatusMessage() {
  const QString message = pendingStatus_.join(u' ');
  pendingStatus_.clear();
  return message;
}

// ---- changes and their undo steps -------------------------------------------------------------

void Worksheet::InsertStates(const StateRows& rows) {
  if (rows.empty()) return;
  auto& states = contents_.states;
  ForEachRun(rows, [&](std::size_t first, std::size_t last) {
    const int row = rows[first].first;
    emit statesAboutToBeInserted(row, rows[last].first);
    std::vector<WorksheetState> run;
    run.reserve(last - first + 1);
    for (std::size_t i = first; i <= last; ++i) run.push_back(rows[i].second);
    states.insert(states.begin() + row, std::make_move_iterator(run.begin()),
                  std::make_move_iterator(run.end()));
    emit statesInserted(row, rows[last].first);
  });
  // The rows after the first inserted one have new numbers.
  if (rows.front().first + 1 < Count()) {
    emit statesChanged(rows.front().first + 1, Count() - 1, StateChange::Number);
  }
  Save();
}

void Worksheet::RemoveStates(const StateRows& rows) {
  if (rows.empty()) return;
  auto& states = contents_.states;
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  ForEachRun(rows, [&](std::size_t first, std::size_t last) { runs.emplace_back(first, last); });
  // From the end, so the rows still to go keep their places.
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    const int first = rows[run->first].first;
    const int last = rows[run->second].first;
    emit statesAboutToBeRemoved(first, last);
    states.erase(states.begin() + first, states.begin() + last + 1);
    emit statesRemoved(first, last);
  }
  if (rows.front().first < Count()) {
    emit statesChanged(rows.front().first, Count() - 1, StateChange::Number);
  }
  Save();
}

void Worksheet::SetName(int row, const QString& name) {
  contents_.states[static_cast<std::size_t>(row)].name = name;
  emit statesChanged(row, row, StateChange::Name);
  Save();
}

void Worksheet::ReplaceStates(const StateRows& rows) {
  if (rows.empty()) return;
  for (const auto& [row, state] : rows) contents_.states[static_cast<std::size_t>(row)] = state;
  emit statesChanged(rows.front().first, rows.back().first, StateChange::Whole);
  Save();
}

void Worksheet::ApplySettings(const WorksheetSettings& settings) {
  contents_.settings = settings;
  Save();
  emit settingsChanged();
}

void Worksheet::Admit(const MoistAirState& state, double pressurePa, std::size_t count) const {
  // What the saved file could not hold is refused here, so save never writes what restore
  // would refuse.
  if (!(std::isfinite(pressurePa) && pressurePa > 0)) {
    throw EImpossibleState(kStatePressureText);
  }
  const double* fields = &state.Enthalpy;
  static_assert(sizeof(MoistAirState) == 10 * sizeof(double));
  for (int i = 0; i < 10; ++i) {
    if (!std::isfinite(fields[i])) throw EImpossibleState(kStateNotFiniteText);
  }
  if (contents_.states.size() + count > kMaxWorksheetStates) {
    throw EImpossibleState(
        QString::fromUtf8(kWorksheetFullText).arg(kMaxWorksheetStates).toStdString());
  }
  AdmitIds(count);
}

void Worksheet::AdmitIds(std::size_t count) const {
  // Ids are never reused, and a file whose next-id passed the limit would be refused when read
  // back: a received file may start right under it.
  if (count > kMaxWorksheetNextId - contents_.nextId) {
    throw EImpossibleState(kWorksheetIdsUsedUpText);
  }
}

bool Worksheet::AddComputed(const MoistAirState& given, double pressurePa,
                            const ComputedOrigin& recipe) {
  // The recipe is the state: its values are the ones the recipe gives, to the bit, so the list
  // never holds what a recompute or the file read back would change. A caller that solved the
  // same recipe passes those very values; one whose recipe gives no state keeps its own, which
  // the next recompute then refuses.
  Admit(given, pressurePa, 1);
  MoistAirState state = given;
  try {
    state = EvaluateRecipe(recipe, pressurePa, {});
  } catch (const std::exception&) {
  }
  const auto& states = contents_.states;
  if (!states.empty() && SameBits(states.back().state, state) &&
      std::bit_cast<std::uint64_t>(states.back().pressurePa) ==
          std::bit_cast<std::uint64_t>(pressurePa)) {
    return false;
  }
  Admit(state, pressurePa, 1);
  PushAppend({{Count(), WorksheetState{NewId(), state, pressurePa, {}, recipe, {}}}},
             QString::fromUtf8(kAddStatesStepText));
  return true;
}

void Worksheet::PushAppend(StateRows rows, const QString& text) {
  undo_.push(new InsertStatesCommand(*this, std::move(rows), text));
}

void Worksheet::CheckParents(const StateOrigin& origin) const {
  // A state is never built on one whose values no longer follow from its recipe.
  for (const std::uint64_t id : RecipeParents(origin)) {
    const int parent = RowOfId(id);
    if (parent >= 0 && !contents_.states[static_cast<std::size_t>(parent)].refusal.isEmpty()) {
      throw EImpossibleState(
          QString::fromUtf8(kParentRefusedText)
              .arg(StateCaption(contents_.states[static_cast<std::size_t>(parent)], parent))
              .toStdString());
    }
  }
}

MoistAirState Worksheet::RecipeValues(const MoistAirState& given, double pressurePa,
                                      const StateOrigin& origin) const {
  // As AddComputed: the values are the ones the recipe gives from the parents in the list.
  std::vector<const WorksheetState*> parents;
  for (const std::uint64_t id : RecipeParents(origin)) {
    const int row = RowOfId(id);
    if (row < 0) return given;
    parents.push_back(&contents_.states[static_cast<std::size_t>(row)]);
  }
  try {
    return EvaluateRecipe(origin, pressurePa, parents);
  } catch (const std::exception&) {
    return given;
  }
}

int Worksheet::AddDerived(const MoistAirState& state, double pressurePa, const StateOrigin& origin,
                          const QString& name) {
  Admit(state, pressurePa, 1);
  RequireChartPressure(pressurePa);
  CheckParents(origin);
  const int row = Count();
  PushAppend({{row, WorksheetState{NewId(),
                                   RecipeValues(state, pressurePa, origin),
                                   pressurePa,
                                   CleanStateName(name),
                                   origin,
                                   {}}}},
             QString::fromUtf8(kAddStatesStepText));
  return row;
}

std::vector<int> Worksheet::AddDerivedStates(const std::vector<NewState>& states) {
  for (const NewState& s : states) {
    Admit(s.state, s.pressurePa, states.size());
    RequireChartPressure(s.pressurePa);
    CheckParents(s.origin);
  }
  if (states.empty()) return {};
  StateRows rows;
  std::vector<int> added;
  for (const NewState& s : states) {
    added.push_back(Count() + static_cast<int>(rows.size()));
    rows.emplace_back(added.back(), WorksheetState{NewId(),
                                                   RecipeValues(s.state, s.pressurePa, s.origin),
                                                   s.pressurePa,
                                                   CleanStateName(s.name),
                                                   s.origin,
                                                   {}});
  }
  PushAppend(std::move(rows), QString::fromUtf8(kAddStatesStepText));
  return added;
}

void Worksheet::Rename(int row, const QString& name) {
  if (row < 0 || row >= Count()) return;
  const QString before = contents_.states[static_cast<std::size_t>(row)].name;
  const QString after = CleanStateName(name);
  if (after == before) return;
  undo_.push(new RenameStateCommand(*this, row, before, after));
}

void Worksheet::Remove(const QList<int>& rows) {
  QList<int> sorted = rows;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  StateRows removed;
  for (const int row : sorted) {
    if (row >= 0 && row < Count()) {
      removed.emplace_back(row, contents_.states[static_cast<std::size_t>(row)]);
    }
  }
  if (removed.empty()) return;
  undo_.push(
      new RemoveStatesCommand(*this, std::move(removed), QString::fromUtf8(kRemoveStatesStepText)));
}

void Worksheet::Clear() {
  if (contents_.states.empty()) return;
  StateRows removed;
  removed.reserve(contents_.states.size());
  for (int row = 0; row < Count(); ++row) {
    removed.emplace_back(row, contents_.states[static_cast<std::size_t>(row)]);
  }
  undo_.push(
      new RemoveStatesCommand(*this, std::move(removed), QString::fromUtf8(kClearStatesStepText)));
}

QString Worksheet::EditRecipe(int row, const StateOrigin& origin) {
  if (row < 0 || row >= Count()) throw std::invalid_argument("EditRecipe: no such row");
  const WorksheetState& current = contents_.states[static_cast<std::size_t>(row)];
  if (origin.index() != current.origin.index() ||
      RecipeParents(origin) != RecipeParents(current.origin)) {
    throw std::invalid_argument("EditRecipe: a recipe of another kind or other parents");
  }
  std::vector<WorksheetState> after = contents_.states;
  after[static_cast<std::size_t>(row)].origin = origin;
  std::vector<int> changed = Recompute(after, {current.id});
  // The edited row itself always changes: its recipe did, even where its values did not.
  if (std::find(changed.begin(), changed.end(), row) == changed.end()) {
    changed.insert(std::lower_bound(changed.begin(), changed.end(), row), row);
  }
  StateRows before;
  StateRows next;
  for (const int r : changed) {
    before.emplace_back(r, contents_.states[static_cast<std::size_t>(r)]);
    next.emplace_back(r, after[static_cast<std::size_t>(r)]);
  }
  const QString refusal = after[static_cast<std::size_t>(row)].refusal;
  const QString newlyRefused = NewlyRefusedText(contents_.states, after, contents_.designNames);
  undo_.push(new ReplaceStatesCommand(*this, std::move(before), std::move(next),
                                      QString::fromUtf8(kEditStatesStepText)));
  if (!newlyRefused.isEmpty()) PostStatus(newlyRefused);
  return refusal;
}

QString Worksheet::EditRecipes(const std::vector<int>& rows,
                               const std::vector<StateOrigin>& origins) {
  if (rows.size() != origins.size()) throw std::invalid_argument("EditRecipes: counts differ");
  std::vector<WorksheetState> after = contents_.states;
  std::vector<std::uint64_t> seeds;
  std::vector<int> edited;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = rows[i];
    if (row < 0 || row >= Count()) throw std::invalid_argument("EditRecipes: no such row");
    const WorksheetState& current = contents_.states[static_cast<std::size_t>(row)];
    if (origins[i].index() != current.origin.index() ||
        RecipeParents(origins[i]) != RecipeParents(current.origin)) {
      throw std::invalid_argument("EditRecipes: a recipe of another kind or other parents");
    }
    if (std::find(edited.begin(), edited.end(), row) != edited.end()) {
      throw std::invalid_argument("EditRecipes: a row named twice");
    }
    after[static_cast<std::size_t>(row)].origin = origins[i];
    seeds.push_back(current.id);
    edited.push_back(row);
  }
  std::vector<int> changed = Recompute(after, seeds);
  // The edited rows always change: their recipes did, even where their values did not.
  for (const int row : edited) {
    if (std::find(changed.begin(), changed.end(), row) == changed.end()) {
      changed.insert(std::lower_bound(changed.begin(), changed.end(), row), row);
    }
  }
  if (changed.empty()) return {};
  StateRows before;
  StateRows next;
  for (const int r : changed) {
    before.emplace_back(r, contents_.states[static_cast<std::size_t>(r)]);
    next.emplace_back(r, after[static_cast<std::size_t>(r)]);
  }
  const QString newlyRefused = NewlyRefusedText(contents_.states, after, contents_.designNames);
  undo_.push(new ReplaceStatesCommand(*this, std::move(before), std::move(next),
                                      QString::fromUtf8(kEditStatesStepText)));
  if (!newlyRefused.isEmpty()) PostStatus(newlyRefused);
  for (const int row : edited) {
    if (!after[static_cast<std::size_t>(row)].refusal.isEmpty()) {
      return after[static_cast<std::size_t>(row)].refusal;
    }
  }
  return {};
}

void Worksheet::RecomputeAt(double pressurePa) {
  if (!(std::isfinite(pressurePa) && pressurePa > 0)) throw EImpossibleState(kStatePressureText);
  RequireChartPressure(pressurePa);
  std::vector<WorksheetState> after = contents_.states;
  std::vector<std::uint64_t> all;
  all.reserve(after.size());
  for (WorksheetState& s : after) {
    s.pressurePa = pressurePa;
    all.push_back(s.id);
  }
  Recompute(after, all);
  StateRows before;
  StateRows next;
  for (std::size_t i = 0; i < after.size(); ++i) {
    const WorksheetState& old = contents_.states[i];
    const WorksheetState& now = after[i];
    if (std::bit_cast<std::uint64_t>(old.pressurePa) !=
            std::bit_cast<std::uint64_t>(now.pressurePa) ||
        !SameBits(old.state, now.state) || old.refusal != now.refusal) {
      before.emplace_back(static_cast<int>(i), old);
      next.emplace_back(static_cast<int>(i), now);
    }
  }
  if (next.empty()) return;
  const QString newlyRefused = NewlyRefusedText(contents_.states, after, contents_.designNames);
  undo_.push(new ReplaceStatesCommand(*this, std::move(before), std::move(next),
                                      QString::fromUtf8(kRecomputeAtStepText)));
  if (!newlyRefused.isEmpty()) PostStatus(newlyRefused);
}

void Worksheet::SetSettings(const WorksheetSettings& settings) {
  const auto finite = [](const std::optional<double>& v) { return !v || std::isfinite(*v); };
  if (!finite(settings.airFlow) || !finite(settings.roomLoadKw) ||
      (settings.airFlow && !(*settings.airFlow > 0))) {
    throw EImpossibleState(kSettingsNotFiniteText);
  }
  const WorksheetSettings before = contents_.settings;
  if (settings == before) return;
  undo_.push(new SettingsCommand(*this, before, settings));
}

bool Worksheet::AddImported(std::vector<WorksheetState> states) {
  if (contents_.states.size() + states.size() > kMaxWorksheetStates) return false;
  if (states.empty()) return true;
  AdmitIds(states.size());
  StateRows rows;
  rows.reserve(states.size());
  for (WorksheetState& s : states) {
    s.id = NewId();
    rows.emplace_back(Count() + static_cast<int>(rows.size()), std::move(s));
  }
  PushAppend(std::move(rows), QString::fromUtf8(kImportCsvStepText));
  return true;
}

}  // namespace nimbrel
