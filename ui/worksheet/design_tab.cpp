// SPDX-License-Identifier: MIT
#include "ui/worksheet/design_tab.hpp"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>
#include <functional>

#include "calc/number_text.hpp"
#include "faults/errors.hpp"
#include "ui/worksheet/design_inputs.hpp"
#include "ui/worksheet/message_line.hpp"
#include "ui/worksheet/state_list.hpp"
#include "ui/worksheet/state_pickers.hpp"
#include "ui/worksheet/tab_support.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/design_groups.hpp"
#include "worksheet/state_label.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {
namespace {

// The load table: Ctrl+C copies the whole table, whichever cell is current.
class TLoadTable : public QTableWidget {
 public:
  TLoadTable(std::function<void()> copy, QWidget* parent)
      : QTableWidget(0, 3, parent), copy_(std::move(copy)) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Copy)) {
      copy_();
      event->accept();
      return;
    }
    QTableWidget::keyPressEvent(event);
  }

 private:
  std::function<void()> copy_;
};

// "3 C、4 L、5 O": the states just added, where they stand now.
QString Captions(const Worksheet& worksheet, const std::vector<int>& rows) {
  QStringList captions;
  for (const int row : rows) {
    captions << StateCaption(worksheet.States()[static_cast<std::size_t>(row)], row);
  }
  return captions.join(u'、');
}

// "夏季一次回风 1（C · 28.0 °C 58 %、L · …）": the design's name, then its states by what they
// are, not where they stand, for a heading that stays while rows above them come and go.
QString Labels(const Worksheet& worksheet, const std::vector<int>& rows) {
  QStringList labels;
  for (const int row : rows)
    labels << StateLabel(worksheet.States(), worksheet.Names(), row, false);
  const auto& first = worksheet.States()[static_cast<std::size_t>(rows.front())];
  const auto& origin = std::get<DesignOrigin>(first.origin);
  return DesignName(worksheet.States(), worksheet.Names(), origin.chain) + u'（' +
         labels.join(u'、') + u'）';
}

}  // namespace

TDesignTab::TDesignTab(Worksheet& worksheet, TStateTable& table, QAbstractItemModel* states,
                       QWidget* parent)
    : QScrollArea(parent), worksheet_(worksheet), table_(table) {
  setObjectName("DesignTab");
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  auto* page = new QWidget;
  outdoor_ = MakeStatePicker(page, "DesignOutdoor", states, 8);
  room_ = MakeStatePicker(page, "DesignRoom", states, 8);
  inputs_ = new TDesignInputs(page);
  inputs_->SummerSupplyMass = [this] { return SummerSupplyMass(); };
  inputs_->OutdoorSpecVolume = [this]() -> std::optional<double> {
    const WorksheetState* outdoor = PickedState(worksheet_, outdoor_);
    if (outdoor == nullptr || !outdoor->refusal.isEmpty()) return std::nullopt;
    return outdoor->state.SpecVolume;
  };
  design_ = new QPushButton(QStringLiteral("设计"), page);
  design_->setObjectName("DesignButton");
  result_ = MakeResultLine(page, "DesignResult");
  // The design's name and states, and why its loads cannot be worked out now when they cannot.
  loadsHeading_ = MakeResultLine(page, "DesignLoadsHeading", 3);
  loads_ = new TLoadTable([this] { CopyLoads(); }, page);
  loads_->setObjectName("DesignLoads");
  loads_->setHorizontalHeaderLabels(
      {QStringLiteral("项目"), QStringLiteral("数值"), QStringLiteral("单位")});
  loads_->verticalHeader()->hide();
  loads_->verticalHeader()->setDefaultSectionSize(loads_->fontMetrics().height() + 6);
  loads_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  loads_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  loads_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  copy_ = new QPushButton(QStringLiteral("复制负荷表"), page);
  copy_->setObjectName("DesignCopyLoads");
  report_ = new QPushButton(QStringLiteral("导出设计报告…"), page);
  report_->setObjectName("DesignReportButton");

  auto* pickers = new QFormLayout;
  pickers->setContentsMargins(0, 0, 0, 0);
  auto* given = new QHBoxLayout;
  given->addWidget(outdoor_, 1);
  given->addWidget(new QLabel(QStringLiteral("室内 N"), page));
  given->addWidget(room_, 1);
  pickers->addRow(QStringLiteral("室外 W"), given);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(copy_);
  buttons->addWidget(report_);
  buttons->addStretch(1);
  auto* v = new QVBoxLayout(page);
  v->addLayout(pickers);
  v->addWidget(inputs_);
  v->addWidget(design_, 0, Qt::AlignRight);
  v->addWidget(result_);
  v->addWidget(loadsHeading_);
  v->addWidget(loads_);
  v->addLayout(buttons);
  v->addStretch(1);
  setWidget(page);

  connect(design_, &QPushButton::clicked, this, [this] { AddDesign(); });
  connect(copy_, &QPushButton::clicked, this, [this] { CopyLoads(); });
  // The result line speaks of the list as it was when its step ran: any change clears it. The
  // step's own change comes before its result is written. The loads follow every change.
  const auto follow = [this] {
    result_->clear();
    ShowLoads();
  };
  connect(&worksheet_, &Worksheet::statesInserted, this, follow);
  connect(&worksheet_, &Worksheet::statesRemoved, this, follow);
  connect(&worksheet_, &Worksheet::statesChanged, this, follow);
  connect(&worksheet_, &Worksheet::documentReset, this, follow);
  connect(&worksheet_, &Worksheet::designNamesChanged, this, follow);
  // A file opened shows its newest design's inputs, once the pickers follow the new list.
  connect(
      &worksheet_, &Worksheet::documentReset, this, [this] { ShowChosenInputs(); },
      Qt::QueuedConnection);
  connect(&worksheet_, &Worksheet::statesChanged, this, [this] { inputs_->ShowConversion(); });
  connect(outdoor_, &QComboBox::currentIndexChanged, this, [this] { inputs_->ShowConversion(); });
  connect(table_.selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    ShowLoads();
    // The design just added is chosen with the very inputs the tab holds.
    if (!adding_) ShowChosenInputs();
  });
  ShowLoads();
  ShowChosenInputs();
}

void TDesignTab::AddDesign() {
  RunStep(result_, [this] {
    const WorksheetState* outdoor = PickedState(worksheet_, outdoor_);
    const WorksheetState* room = PickedState(worksheet_, room_);
    if (outdoor == nullptr || room == nullptr) throw EImpossibleState(kNoStatesText);
    const DesignOrigin inputs = inputs_->Read(DesignOrigin{});
    const std::vector<int> rows =
        worksheet_.AddDerivedStates(NewDesignStates(inputs, *outdoor, *room, worksheet_.NextId()));
    // The new design's supply state chosen in the list: its loads below, its last step in 过程.
    adding_ = true;
    table_.selectRow(table_.Groups().RowOfState(rows.back()));
    adding_ = false;
    return QString::fromUtf8(kDesignAddedText)
        .arg(SystemDesignTitle(inputs.design), Captions(worksheet_, rows));
  });
}

double TDesignTab::SummerSupplyMass() const {
  const auto& states = worksheet_.States();
  const DesignRows where(states);
  for (std::size_t i = states.size(); i-- > 0;) {
    const auto* d = std::get_if<DesignOrigin>(&states[i].origin);
    if (d == nullptr || d->design == SystemDesign::PrimaryReturnWinter ||
        !states[i].refusal.isEmpty()) {
      continue;
    }
    const int outdoor = where.Row(*d, DesignPoint::Outdoor);
    const int room = where.Row(*d, DesignPoint::Room);
    if (outdoor < 0 || room < 0) continue;
    try {
      return RunDesign(*d, states[static_cast<std::size_t>(outdoor)].state,
                       states[static_cast<std::size_t>(room)].state, states[i].pressurePa)
          .supplyMassKgPerS;
    } catch (const std::exception&) {
      continue;  // an older one may still work
    }
  }
  throw EImpossibleState(kNoSummerDesignText);
}

void TDesignTab::CopyLoads() {
  if (shownRows_.empty()) return;
  QApplication::clipboard()->setText(DesignLoadsTsv(shownRows_));
  ShowResult(result_, QString::fromUtf8(kDesignLoadsCopiedText), false);
}

void TDesignTab::ShowChosenInputs() {
  const auto& states = worksheet_.States();
  // The design of the first state chosen in the list that belongs to one, else the newest; a
  // choice of other states leaves the tab alone.
  const DesignOrigin* origin = nullptr;
  const QList<int> chosen = table_.SelectionOrder();
  for (const int row : chosen) {
    if (row < 0 || row >= worksheet_.Count()) continue;
    origin = std::get_if<DesignOrigin>(&states[static_cast<std::size_t>(row)].origin);
    if (origin != nullptr) break;
  }
  if (origin == nullptr && !chosen.isEmpty()) return;
  for (std::size_t i = states.size(); origin == nullptr && i-- > 0;) {
    origin = std::get_if<DesignOrigin>(&states[i].origin);
  }
  if (origin == nullptr) return;
  const DesignOrigin shown = *origin;
  const DesignRows where(states);
  const int outdoor = where.Row(shown, DesignPoint::Outdoor);
  const int room = where.Row(shown, DesignPoint::Room);
  // Shown, not chosen: the pickers still follow W and N by name as the list changes.
  if (outdoor >= 0) outdoor_->setCurrentIndex(outdoor);
  if (room >= 0) room_->setCurrentIndex(room);
  inputs_->Show(shown);
}

void TDesignTab::ShowLoads() {
  const auto& states = worksheet_.States();
  // The design of the first state chosen in the list that belongs to one, else the newest.
  std::optional<std::uint64_t> chain;
  for (const int row : table_.SelectionOrder()) {
    if (row < 0 || row >= worksheet_.Count()) continue;
    if (const auto* d = std::get_if<DesignOrigin>(&states[static_cast<std::size_t>(row)].origin)) {
      chain = d->chain;
      break;
    }
  }
  for (std::size_t i = states.size(); !chain && i-- > 0;) {
    if (const auto* d = std::get_if<DesignOrigin>(&states[i].origin)) chain = d->chain;
  }

  shownChain_.reset();
  shownRows_.clear();
  QString problem;
  if (!chain) {
    loadsHeading_->setText(QString::fromUtf8(kNoDesignText));
  } else {
    const std::vector<int> rows = DesignChainRows(states, *chain);
    const WorksheetState& first = states[static_cast<std::size_t>(rows.front())];
    const auto& origin = std::get<DesignOrigin>(first.origin);
    loadsHeading_->setText(QString::fromUtf8(kDesignLoadsHeadingText)
                               .arg(SystemDesignTitle(origin.design), Labels(worksheet_, rows)));
    const DesignRows where(states);
    const int outdoor = where.Row(origin, DesignPoint::Outdoor);
    const int room = where.Row(origin, DesignPoint::Room);
    if (!first.refusal.isEmpty()) {
      problem = first.refusal;
    } else if (outdoor < 0 || room < 0) {
      problem = QString::fromUtf8(kDesignParentGoneText);
    } else {
      try {
        const DesignOutcome outcome =
            RunDesign(origin, states[static_cast<std::size_t>(outdoor)].state,
                      states[static_cast<std::size_t>(room)].state, first.pressurePa);
        shownRows_ = DesignLoadRows(origin, outcome);
        shownChain_ = chain;
      } catch (const std::exception& e) {
        problem = PanelMessage(e);
      }
    }
  }
  if (!problem.isEmpty()) {
    loadsHeading_->setText(loadsHeading_->text() + u'\n' + problem);
  }
  loadsHeading_->setStyleSheet(problem.isEmpty() ? "" : "color: #c00000;");

  loads_->setRowCount(static_cast<int>(shownRows_.size()));
  for (int r = 0; r < loads_->rowCount(); ++r) {
    const DesignLoadRow& row = shownRows_[static_cast<std::size_t>(r)];
    const QString cells[] = {row.item, DesignLoadText(row, DecimalMark()), row.unit};
    for (int c = 0; c < 3; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (c == 1) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      loads_->setItem(r, c, item);
    }
  }
  loads_->resizeColumnToContents(1);
  loads_->resizeColumnToContents(2);
  // The whole table shows, without a scroll bar of its own: the tab scrolls.
  int height = loads_->horizontalHeader()->sizeHint().height() + 2 * loads_->frameWidth();
  for (int r = 0; r < loads_->rowCount(); ++r) height += loads_->rowHeight(r);
  loads_->setFixedHeight(height);
  loads_->setVisible(!shownRows_.empty());
  copy_->setEnabled(!shownRows_.empty());
  report_->setEnabled(!shownRows_.empty());
}

}  // namespace nimbrel
