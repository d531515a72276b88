// SPDX-License-Identifier: MIT
// The tool panel's 系统设计 tab driven through real clicks and keys, offscreen: each design
// typed into the tab adds its chain, C, L, O, M, as one undo step, every state the process
// library's to the bit, with its lines and its load table; a refusal is shown word for word and
// changes nothing; a winter design takes G from the summer design; an edit of W, or of the
// design's inputs, moves the whole chain and Ctrl+Z takes it back; the load table copies as
// tab-separated text. Every folder is a temporary one.

#include "ui/worksheet/design_tab.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>
#include <vector>

#include "chart_window_fixture.hpp"
#include "process/systems.hpp"
#include "tests/worksheet/worksheet_test_support.hpp"
#include "toolkit_test_support.hpp"
#include "ui/chart/chart_window.hpp"
#include "ui/worksheet/design_inputs.hpp"
#include "ui/worksheet/recipe_editor.hpp"
#include "ui/worksheet/state_list.hpp"
#include "ui/worksheet/tool_panel.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/design_groups.hpp"
#include "worksheet/designs.hpp"
#include "worksheet/recipe_check.hpp"
#include "worksheet/removal.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel::testing {

// What the engineer types into the tab.
struct Typed {
  int design;  // the item of the design picker
  QString q;
  QString w;
  QString fresh;
  bool byVolume;
  QString dt;      // empty: 露点送风
  int humidifier;  // the item of the humidifier picker
  QString g;       // empty: taken from the summer design
};

}  // namespace nimbrel::testing

Q_DECLARE_METATYPE(nimbrel::testing::Typed)

namespace nimbrel {

using testing::AirAt;
using testing::Click;
using testing::Describe;
using testing::RightUnder;
using testing::Type;
using testing::Typed;

namespace {

constexpr double kPa = 101325;

// The library's design for the same inputs, each spelt out here: the states it gives in the order
// the chain lists them, and G.
struct Reference {
  std::vector<MoistAirState> states;
  double g = 0;
  double coilKw = 0;
};

}  // namespace

class DesignTabTest : public testing::ChartWindowFixture {
  Q_OBJECT

 private:
  TDesignTab& Tab() { return chart_->ToolPanel().DesignTab(); }
  TDesignInputs& Inputs() { return Tab().Inputs(); }

  // W and N of the season, computed from t and φ as the main window's mode 1 computes them.
  void AddOutdoorAndRoom(bool winter) {
    const auto add = [this](double t, double phi) {
      worksheet_->AddComputed(AirAt(t, phi), kPa, ComputedOrigin{DryBulbRelHumidity, t, phi});
    };
    add(winter ? -27 : 34, winter ? 0.7 : 0.6);
    add(winter ? 20 : 26, winter ? 0.45 : 0.55);
    worksheet_->Rename(0, "W");
    worksheet_->Rename(1, "N");
  }

  // W and N in the list and, from the tab, the summer 一次回风 of Q = 25 kW, W = 9 kg/h, 20 %
  // fresh air and Δt₀ = 8 K built on them: the list many tests start from.
  void BuildSummerDesign() {
    AddOutdoorAndRoom(false);
    ShowDesignTab();
    Enter(Typed{0, "25", "9", "20", false, "8", 0, ""});
    Click(Tab().DesignButton());
  }

  void ShowDesignTab() {
    QTabBar* bar = chart_->ToolPanel().Tabs()->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
      if (bar->tabText(i) == "系统设计") {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        QCOMPARE(chart_->ToolPanel().Tabs()->currentIndex(), i);
        return;
      }
    }
    QFAIL("no tab 系统设计");
  }

  // Replaces a field's text by typing, as a user does: click, select all, type.
  // Picks item `index` of a closed combo box with the arrow keys, as the keyboard does.
  static void Choose(QComboBox* box, int index) {
    box->setFocus();
    while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index) QTest::keyClick(box, Qt::Key_Up);
  }

  void Enter(const Typed& t) {
    Choose(Inputs().Design(), t.design);
    Type(Inputs().HeatLoad(), t.q);
    Type(Inputs().MoistureLoad(), t.w);
    Click(t.byVolume ? Inputs().ByVolume() : Inputs().ByFraction());
    Type(t.byVolume ? Inputs().FreshAirVolume() : Inputs().FreshAirFraction(), t.fresh);
    if (t.design != 2) {
      Click(t.dt.isEmpty() ? Inputs().AtDewPoint() : Inputs().BySupplyTemp());
      if (!t.dt.isEmpty()) Type(Inputs().TempDifference(), t.dt);
    } else {
      Choose(Inputs().HumidifierChoice(), t.humidifier);
      if (!t.g.isEmpty()) {
        Click(Inputs().SupplyMassTyped());
        Type(Inputs().SupplyMass(), t.g);
      } else {
        Click(Inputs().SupplyMassFromSummer());
      }
    }
  }

  const WorksheetState& Row(int row) const {
    return worksheet_->States()[static_cast<std::size_t>(row)];
  }

  QString LoadCell(const QString& item) {
    QTableWidget* table = Tab().Loads();
    for (int r = 0; r < table->rowCount(); ++r) {
      if (table->item(r, 0)->text() == item) return table->item(r, 1)->text();
    }
    return "no row " + item;
  }

  // Double-clicks a value cell of `row` and returns the recipe editor that opens.
  // Double-clicks the worksheet's `row` where the grouped list shows it, under its design's
  // header when it belongs to one.
  TRecipeEditor* OpenEditor(int row) {
    TStateTable& table = *chart_->StateList().Table();
    const auto* groups = qobject_cast<const DesignGroupModel*>(table.model());
    const int shown = groups != nullptr ? groups->RowOfState(row) : row;
    const QPoint at = table.visualRect(table.model()->index(shown, kEnthalpyColumn)).center();
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, at);
    auto* editor = dynamic_cast<TRecipeEditor*>(QApplication::activeModalWidget());
    if (editor != nullptr && !QTest::qWaitForWindowExposed(editor)) return nullptr;
    return editor;
  }

  // Selects `rows` of the list with clicks (Ctrl+click for the others) and presses Delete; returns
  // the question that opens, or null when none does.
  QMessageBox* PressDeleteOn(const QList<int>& rows) {
    TStateTable& table = *chart_->StateList().Table();
    const auto* groups = qobject_cast<const DesignGroupModel*>(table.model());
    for (int i = 0; i < rows.size(); ++i) {
      const int shown = groups != nullptr ? groups->RowOfState(rows[i]) : rows[i];
      const QPoint at = table.visualRect(table.model()->index(shown, kNumberColumn)).center();
      QTest::mouseClick(table.viewport(), Qt::LeftButton,
                        i == 0 ? Qt::NoModifier : Qt::ControlModifier, at);
    }
    QTest::keyClick(&table, Qt::Key_Delete);
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box != nullptr && !QTest::qWaitForWindowExposed(box)) return nullptr;
    return box;
  }

  static void PressOk(TRecipeEditor* editor) {
    auto* box = editor->findChild<QDialogButtonBox*>();
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
  }

  static Reference Library(int design, const MoistAirState& w, const MoistAirState& n, double q,
                           double wKgPerH, double x, std::optional<double> dt,
                           Humidifier humidifier, double g) {
    const RoomLoads loads{q, static_cast<double>(wKgPerH / 3600.0L)};
    if (design == 2) {
      const WinterDesign r =
          PrimaryReturnWinter({w, n, loads, g, x, humidifier, 0.9, 100, std::nullopt}, kPa);
      if (humidifier == Humidifier::Steam) return {{r.Mix, r.Heated, r.Supply}, g, 0};
      return {{r.Mix, r.Heated, r.Humidified, r.Supply}, g, 0};
    }
    const SummerDesignInput in{w, n, loads, x, dt, 0.9};
    if (design == 1) {
      const SecondaryReturnDesign r = SecondaryReturnSummer(in, kPa);
      return {{r.Mix, r.CoilLeaving, r.Supply}, r.SupplyMassKgPerS, r.CoilKw};
    }
    const SummerDesign r = PrimaryReturnSummer(in, kPa);
    if (!dt) return {{r.Mix, r.CoilLeaving}, r.SupplyMassKgPerS, r.CoilKw};
    return {{r.Mix, r.CoilLeaving, r.Supply}, r.SupplyMassKgPerS, r.CoilKw};
  }

 private slots:
  void init() { QVERIFY(OpenChartWindow(700)); }
  void cleanup() { CloseChartWindow(); }

  // Each design typed into the tab: its chain is added as one step, named as the textbooks name
  // it, every state the library's to the bit, joined by its lines; the load table shows G and
  // the room check G·(h_N − h_O) = Q.
  void eachDesignFromTheTab_data() {
    QTest::addColumn<Typed>("typed");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("result");
    QTest::newRow("一次回风 at the machine dew point")
        << Typed{0, "25", "9", "20", false, "", 0, ""} << "C L"
        << "已添加一次回风（夏季）的状态 3 C、4 L。";
    QTest::newRow("一次回风 with Δt₀ = 8 K")
        << Typed{0, "25", "9", "0.2", false, "8", 0, ""} << "C L O"
        << "已添加一次回风（夏季）的状态 3 C、4 L、5 O。";
    QTest::newRow("二次回风 with a fresh-air volume")
        << Typed{1, "25", "9", "1500", true, "8", 0, ""} << "C L O"
        << "已添加二次回风（夏季）的状态 3 C、4 L、5 O。";
    QTest::newRow("winter with a water spray")
        << Typed{2, "-15", "3.6", "30", false, "", 0, "2.2626"} << "C M L O"
        << "已添加一次回风（冬季）的状态 3 C、4 M、5 L、6 O。";
    QTest::newRow("winter with steam")
        << Typed{2, "-15", "3.6", "30", false, "", 1, "2.2626"} << "C M O"
        << "已添加一次回风（冬季）的状态 3 C、4 M、5 O。";
  }
  void eachDesignFromTheTab() {
    QFETCH(Typed, typed);
    QFETCH(QString, names);
    QFETCH(QString, result);
    const bool winter = typed.design == 2;
    AddOutdoorAndRoom(winter);
    ShowDesignTab();
    QCOMPARE(Tab().Outdoor()->currentText().section(" · ", 0, 0), QString("W"));
    QCOMPARE(Tab().Room()->currentText().section(" · ", 0, 0), QString("N"));
    Enter(typed);
    const int steps = worksheet_->UndoStack().count();
    Click(Tab().DesignButton());

    QCOMPARE(Tab().Result()->text(), result);
    QCOMPARE(worksheet_->UndoStack().count(), steps + 1);
    QStringList added;
    for (int row = 2; row < worksheet_->Count(); ++row) added << Row(row).name;
    QCOMPARE(added.join(u' '), names);

    const MoistAirState& w = Row(0).state;
    const MoistAirState& n = Row(1).state;
    // A volume of outdoor air is x = V / (v_W·3600·G), G being the design's.
    double x = typed.fresh.toDouble();
    if (x > 1) x /= 100;
    const std::optional<double> dt =
        typed.dt.isEmpty() ? std::nullopt : std::optional<double>(typed.dt.toDouble());
    const auto humidifier = static_cast<Humidifier>(typed.humidifier);
    if (typed.byVolume) {
      const double g =
          Library(typed.design, w, n, 25, 9, 0.2, dt, humidifier, typed.g.toDouble()).g;
      x = typed.fresh.toDouble() / (w.SpecVolume * 3600 * g);
    }
    const Reference expected = Library(typed.design, w, n, typed.q.toDouble(), typed.w.toDouble(),
                                       x, dt, humidifier, typed.g.toDouble());
    QCOMPARE(static_cast<std::size_t>(worksheet_->Count() - 2), expected.states.size());
    for (std::size_t i = 0; i < expected.states.size(); ++i) {
      if (typed.byVolume) {
        // x computed here may differ from the program's in its last bit.
        QVERIFY(std::fabs(Row(2 + static_cast<int>(i)).state.Enthalpy -
                          expected.states[i].Enthalpy) < 1e-9);
      } else {
        QVERIFY2(SameBits(Row(2 + static_cast<int>(i)).state, expected.states[i]),
                 qPrintable(Row(2 + static_cast<int>(i)).name));
      }
    }
    // Every state of the chain is joined to the one before it, or to both streams of its mix.
    const std::vector<ChartLink> links = chart_->Chart().Links();
    for (int row = 2; row < worksheet_->Count(); ++row) {
      QVERIFY(std::any_of(links.begin(), links.end(), [row](const ChartLink& l) {
        return l.to == static_cast<std::size_t>(row);
      }));
    }
    // The new design's supply state is chosen, and its loads are shown.
    QCOMPARE(chart_->StateList().Table()->SelectedRows(), QList<int>{worksheet_->Count() - 1});
    QCOMPARE(LoadCell("送风量 G"), QString::number(expected.g, 'f', 4));
    const double check = expected.g * (n.Enthalpy - Row(worksheet_->Count() - 1).state.Enthalpy);
    QCOMPARE(LoadCell("校核 G·(h_N − h_O)"), QString::number(check, 'f', 3));
    QCOMPARE(LoadCell("室内负荷 Q"), QString::number(typed.q.toDouble(), 'f', 3));
    if (!winter) QCOMPARE(LoadCell("表冷器冷量"), QString::number(expected.coilKw, 'f', 3));
    // A part the design does not have shows "—", never 0.000: no reheat at the machine dew
    // point, after steam, or in 二次回风.
    const bool reheats =
        winter ? humidifier == Humidifier::WaterSpray : typed.design == 0 && !typed.dt.isEmpty();
    QCOMPARE(LoadCell("再热量") == "—", !reheats);
    QCOMPARE(Restored(), Describe(*worksheet_));

    QTest::keyClick(chart_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(worksheet_->Count(), 2);
  }

  // What the design refuses, the tab says in its result line word for word, in red, and nothing
  // changes.
  void aRefusalChangesNothing_data() {
    QTest::addColumn<Typed>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("a summer room that gains no heat")
        << Typed{0, "-5", "9", "20", false, "8", 0, ""}
        << "夏季设计的室内冷负荷Q必须大于0：请输入房间的得热量（kW）";
    QTest::newRow("二次回风 at the machine dew point")
        << Typed{1, "25", "9", "20", false, "", 0, ""}
        << "二次回风设计需要送风温差Δt0：请输入送风温差，二次回风不能露点送风";
    QTest::newRow("more fresh air than passes the coil")
        << Typed{1, "25", "9", "95", false, "8", 0, ""}
        << "新风量大于通过表冷器的风量，二次回风无法实现：请减小新风比或加大送风温差";
    QTest::newRow("a winter room that gains heat")
        << Typed{2, "15", "3.6", "30", false, "", 0, "2.2626"}
        << "冬季设计的室内热负荷Q必须小于0：房间失热，请输入负值（kW）";
    QTest::newRow("a volume of no air")
        << Typed{0, "25", "9", "0", true, "8", 0, ""} << "新风量必须大于0：请输入新风量（m³/h）";
    // The moisture load is typed in kg/h, and refused in that unit.
    QTest::newRow("a room that takes moisture")
        << Typed{0, "25", "-1", "20", false, "8", 0, ""}
        << "室内湿负荷W不能小于0：请输入房间的散湿量（kg/h）";
    QTest::newRow("fan coils with all the supply air fresh")
        << Typed{3, "25", "9", "100", false, "8", 0, ""}
        << "新风量不小于送风量，风机盘管没有风量可处理：请减小新风量，或减小送风温差以加大送风量";
    QTest::newRow("Q left empty") << Typed{0, "", "9", "20", false, "8", 0, ""}
                                  << "请输入室内负荷 Q。";
    QTest::newRow("no summer design to take G from")
        << Typed{2, "-15", "3.6", "30", false, "", 0, ""}
        << "列表中还没有能算出送风量的夏季设计：请先做夏季设计，或输入送风量 G。";
  }
  void aRefusalChangesNothing() {
    QFETCH(Typed, typed);
    QFETCH(QString, message);
    AddOutdoorAndRoom(typed.design == 2);
    ShowDesignTab();
    Enter(typed);
    const QString before = Describe(*worksheet_);
    const int steps = worksheet_->UndoStack().count();
    Click(Tab().DesignButton());
    QCOMPARE(Tab().Result()->text(), message);
    QVERIFY(Tab().Result()->styleSheet().contains("#c00000"));
    QCOMPARE(Describe(*worksheet_), before);
    QCOMPARE(worksheet_->UndoStack().count(), steps);
  }

  // The tab opens with the usual choices made: the fresh air as a fraction (20 %), the supply at
  // a temperature difference, winter's G from the summer design; so Q alone designs.
  void theTabStartsWithTheUsualChoices() {
    AddOutdoorAndRoom(false);
    ShowDesignTab();
    QVERIFY(Inputs().ByFraction()->isChecked());
    QVERIFY(!Inputs().ByVolume()->isChecked() && !Inputs().ByMass()->isChecked());
    QVERIFY(Inputs().BySupplyTemp()->isChecked());
    QVERIFY(!Inputs().AtDewPoint()->isChecked());
    QVERIFY(Inputs().SupplyMassFromSummer()->isChecked());
    QCOMPARE(Inputs().FreshAirFraction()->text(), QString("20"));
    Type(Inputs().HeatLoad(), "25");
    Click(Tab().DesignButton());
    QCOMPARE(Tab().Result()->text(), QString("已添加一次回风（夏季）的状态 3 C、4 L、5 O。"));
  }

  // 风机盘管加新风 typed into the tab, the fresh air in kg/s: L, M and O are the library's to the
  // bit, the load table gives its figures at their precision with "—" for nothing; an edit of W
  // moves L, M and O as one step; the file opened again holds the same design, and the tab shows
  // its inputs.
  void aFanCoilDesignMovesAsOneAndComesBackFromItsFile() {
    AddOutdoorAndRoom(false);
    ShowDesignTab();
    Choose(Inputs().Design(), 3);
    QCOMPARE(Inputs().Design()->currentText(), QString("风机盘管加新风（夏季）"));
    QVERIFY(Inputs().TreatmentChoice()->isEnabled());
    Choose(Inputs().TreatmentChoice(), 2);
    Type(Inputs().HeatLoad(), "25");
    Type(Inputs().MoistureLoad(), "9");
    Click(Inputs().ByMass());
    Type(Inputs().FreshAirMass(), "0.5");
    const double vW = Row(0).state.SpecVolume;
    QCOMPARE(Inputs().FreshAirConversion()->text(),
             QString("按室外状态 W 的比容 %1 m³/kg：0.5000 kg/s = %2 m³/h")
                 .arg(QString::number(vW, 'f', 4), QString::number(0.5 * 3600 * vW, 'f', 1)));
    Click(Tab().DesignButton());
    QCOMPARE(Tab().Result()->text(), QString("已添加风机盘管加新风（夏季）的状态 3 L、4 M、5 O。"));

    const auto library = [this](const MoistAirState& w) {
      return FanCoilWithFreshAir({w,
                                  Row(1).state,
                                  {25, static_cast<double>(9 / 3600.0L)},
                                  0.5,
                                  FreshAirTreatment::ToTakeRoomMoisture,
                                  8.0,
                                  0.9},
                                 kPa);
    };
    const auto expectChain = [this](const FanCoilDesign& d) {
      QVERIFY(SameBits(Row(2).state, d.FreshAirLeaving));
      QVERIFY(SameBits(Row(3).state, d.FanCoilLeaving));
      QVERIFY(SameBits(Row(4).state, d.Supply));
    };
    const FanCoilDesign d = library(Row(0).state);
    expectChain(d);
    const auto fixed = [](double v, int decimals) { return QString::number(v, 'f', decimals); };
    const std::pair<const char*, QString> cells[] = {
        {"送风量 G", fixed(d.SupplyMassKgPerS, 4)},
        {"新风量 G_W", "0.5000"},
        {"风机盘管风量 G_F", fixed(d.FanCoilMassKgPerS, 4)},
        {"新风表冷器冷量", fixed(d.FreshAirCoilKw, 3)},
        {"新风冷凝水量", fixed(d.FreshAirCondensateKgPerS * 3600, 2)},
        {"风机盘管冷量", fixed(d.FanCoilKw, 3)},
        {"风机盘管冷凝水量", "0.00"},  // the fresh air takes all the moisture: the coils run dry
        {"新风负荷", fixed(d.FreshAirKw, 3)},
        {"冷量合计（新风表冷器＋风机盘管）", fixed(d.FreshAirCoilKw + d.FanCoilKw, 3)},
        {"校核 Q＋新风负荷", fixed(25 + d.FreshAirKw, 3)},
    };
    for (const auto& [item, text] : cells) QCOMPARE(LoadCell(item), text);

    // W edited in its recipe editor: L, M and O move together, as one step.
    const int steps = worksheet_->UndoStack().count();
    TRecipeEditor* editor = OpenEditor(0);
    QVERIFY(editor != nullptr);
    Type(editor->findChild<QLineEdit*>("RecipeFirst"), "36");
    Type(editor->findChild<QLineEdit*>("RecipeSecond"), "50");
    PressOk(editor);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(worksheet_->UndoStack().count(), steps + 1);
    expectChain(library(SolveKnownCondition(DryBulbRelHumidity, 36, 50, kPa)));
    const QString edited = Describe(*worksheet_);

    // The file opened again by a new window.
    worksheet_->WaitUntilSaved();
    chart_.reset();
    worksheet_ = std::make_unique<Worksheet>(folder_->path());
    chart_ = std::make_unique<TChartWindow>(*worksheet_, pressurePa_);
    chart_->Show();
    QVERIFY(QTest::qWaitForWindowExposed(chart_.get()));
    QTRY_COMPARE(Describe(*worksheet_), edited);
    ShowDesignTab();
    QTRY_COMPARE(Inputs().Design()->currentText(), QString("风机盘管加新风（夏季）"));
    QCOMPARE(Inputs().TreatmentChoice()->currentText(), QString("新风承担室内全部湿负荷"));
    QVERIFY(Inputs().ByMass()->isChecked());
    QCOMPARE(Inputs().FreshAirMass()->text(), QString("0.5"));
    QCOMPARE(Inputs().HeatLoad()->text(), QString("25"));
    QCOMPARE(Inputs().TempDifference()->text(), QString("8"));
    QCOMPARE(LoadCell("风机盘管冷凝水量"), QString("0.00"));
  }

  // The winter designs the tab builds beyond spray and steam: heating only, and the fresh air
  // preheated before a spray or steam. The chain holds only the parts there are, and the load
  // table gives "—" for the others.
  void theWinterTabBuildsHeatingOnlyAndPreheat_data() {
    QTest::addColumn<int>("humidifier");
    QTest::addColumn<bool>("preheat");
    QTest::addColumn<QString>("result");
    QTest::newRow("heating only") << 2 << false << "已添加一次回风（冬季）的状态 3 C、4 O。";
    QTest::newRow("preheat and spray")
        << 0 << true << "已添加一次回风（冬季）的状态 3 W'、4 C、5 L、6 O。";
    QTest::newRow("preheat and steam")
        << 1 << true << "已添加一次回风（冬季）的状态 3 W'、4 C、5 M、6 O。";
  }
  void theWinterTabBuildsHeatingOnlyAndPreheat() {
    QFETCH(int, humidifier);
    QFETCH(bool, preheat);
    QFETCH(QString, result);
    AddOutdoorAndRoom(true);
    ShowDesignTab();
    Enter(Typed{2, "-15", "3.6", "30", false, "", humidifier, "2.2626"});
    QCOMPARE(Inputs().Preheat()->isChecked(), false);
    if (preheat) {
      Click(Inputs().Preheat());
      Type(Inputs().PreheatTemp(), "5");
    }
    Click(Tab().DesignButton());
    QCOMPARE(Tab().Result()->text(), result);

    const auto kind = static_cast<Humidifier>(humidifier);
    const WinterDesign d = PrimaryReturnWinter({Row(0).state,
                                                Row(1).state,
                                                {-15, static_cast<double>(3.6 / 3600.0L)},
                                                2.2626,
                                                0.3,
                                                kind,
                                                0.9,
                                                100,
                                                preheat ? std::optional<double>(5) : std::nullopt},
                                               kPa);
    QVERIFY(SameBits(Row(worksheet_->Count() - 1).state, d.Supply));
    if (preheat) QVERIFY(SameBits(Row(2).state, d.Preheated));
    const auto fixed = [](double v, int decimals) { return QString::number(v, 'f', decimals); };
    const QString none("—");
    QCOMPARE(LoadCell("新风预热量"), preheat ? fixed(d.PreheaterKw, 3) : none);
    QCOMPARE(LoadCell("一次加热量"), d.HeaterKw > 0 ? fixed(d.HeaterKw, 3) : none);
    QCOMPARE(LoadCell("再热量"), kind == Humidifier::WaterSpray ? fixed(d.ReheatKw, 3) : none);
    QCOMPARE(LoadCell("加湿量"),
             kind == Humidifier::None ? none : fixed(d.HumidifierKgPerS * 3600, 2));
    QCOMPARE(LoadCell("蒸汽加湿热量"),
             kind == Humidifier::Steam ? fixed(d.HumidifierHeatKw, 3) : none);
    QCOMPARE(LoadCell("室内达到的含湿量"), fixed(d.RoomHumidityRatio, 2));
    QCOMPARE(LoadCell("加热合计（预热＋加热＋再热＋蒸汽）"),
             fixed(d.PreheaterKw + d.HeaterKw + d.ReheatKw + d.HumidifierHeatKw, 3));
  }

  // 取夏季设计: a winter design takes G of the summer design in the list, to the bit.
  void winterTakesGFromTheSummerDesign() {
    BuildSummerDesign();
    const double summerG =
        Library(0, Row(0).state, Row(1).state, 25, 9, 0.2, 8, Humidifier::WaterSpray, 0).g;
    worksheet_->AddComputed(AirAt(-27, 0.7), kPa);
    worksheet_->AddComputed(AirAt(20, 0.45), kPa);
    worksheet_->Rename(5, "W");
    worksheet_->Rename(6, "N");
    QCOMPARE(Tab().Outdoor()->currentText().section(" · ", 0, 0), QString("W"));
    QCOMPARE(Tab().Room()->currentText().section(" · ", 0, 0), QString("N"));
    Enter(Typed{2, "-15", "3.6", "30", false, "", 0, ""});
    Click(Tab().DesignButton());
    QCOMPARE(Tab().Result()->text(),
             QString("已添加一次回风（冬季）的状态 8 C、9 M、10 L、11 O。"));
    QCOMPARE(std::get<DesignOrigin>(Row(7).origin).supplyMassKgPerS, summerG);
    const Reference expected = Library(2, Row(5).state, Row(6).state, -15, 3.6, 0.3, std::nullopt,
                                       Humidifier::WaterSpray, summerG);
    QVERIFY(SameBits(Row(10).state, expected.states[3]));

    // The taken G is a computed figure: its edit shows it as the load table does, to four
    // decimals, and an OK after passing through the field unchanged keeps it to the bit.
    const QString shownG = QString::number(summerG, 'f', 4);
    TRecipeEditor* editor = OpenEditor(7);
    QVERIFY(editor != nullptr);
    QLineEdit* g = editor->findChild<TDesignInputs*>("DesignInputs")->SupplyMass();
    QCOMPARE(g->text(), shownG);
    QTest::mouseClick(g, Qt::LeftButton);
    QTest::keyClick(g, Qt::Key_Tab);
    PressOk(editor);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(std::get<DesignOrigin>(Row(7).origin).supplyMassKgPerS, summerG);
    QVERIFY(SameBits(Row(10).state, expected.states[3]));
    // Typed over, the field is read as typed.
    editor = OpenEditor(7);
    QVERIFY(editor != nullptr);
    g = editor->findChild<TDesignInputs*>("DesignInputs")->SupplyMass();
    Type(g, "2.5");
    PressOk(editor);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(std::get<DesignOrigin>(Row(7).origin).supplyMassKgPerS, 2.5);
    worksheet_->UndoStack().undo();
    QCOMPARE(std::get<DesignOrigin>(Row(7).origin).supplyMassKgPerS, summerG);

    // The report writes G as the edit shows it.
    QTemporaryDir out;
    chart_->ChooseFile = [&](bool, const QString& offered, const QString&) {
      return FileChoice{out.filePath("冬季设计"), offered};
    };
    Click(Tab().ReportButton());
    const QString reader = QStandardPaths::findExecutable("pdftotext");
    if (reader.isEmpty()) QSKIP("pdftotext (poppler-utils) is missing: the report is not read");
    QProcess process;
    process.start(reader, {"-layout", "-enc", "UTF-8", out.filePath("冬季设计.pdf"), "-"});
    QVERIFY(process.waitForFinished(30000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(text.contains(QString("送风量 G = %1 kg/s").arg(shownG)), qPrintable(text));
  }

  // An edit of W in its recipe editor moves every state of the design to the library's design
  // from the new W, and the loads with it; Ctrl+Z gives back the list as it was.
  void anEditOfOutdoorAirMovesTheWholeChainAndCtrlZTakesItBack() {
    BuildSummerDesign();
    const QString before = Describe(*worksheet_);
    const QString coilBefore = LoadCell("表冷器冷量");

    TRecipeEditor* editor = OpenEditor(0);
    QVERIFY(editor != nullptr);
    auto* first = editor->findChild<QLineEdit*>("RecipeFirst");
    auto* second = editor->findChild<QLineEdit*>("RecipeSecond");
    QCOMPARE(first->text(), QString("34"));
    Type(first, "36");
    Type(second, "50");
    PressOk(editor);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);

    const MoistAirState w = SolveKnownCondition(DryBulbRelHumidity, 36, 50, kPa);
    const Reference expected =
        Library(0, w, Row(1).state, 25, 9, 0.2, 8, Humidifier::WaterSpray, 0);
    for (int i = 0; i < 3; ++i) {
      QVERIFY2(SameBits(Row(2 + i).state, expected.states[static_cast<std::size_t>(i)]),
               qPrintable(Row(2 + i).name));
    }
    QCOMPARE(LoadCell("表冷器冷量"), QString::number(expected.coilKw, 'f', 3));
    QVERIFY(LoadCell("表冷器冷量") != coilBefore);

    chart_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(chart_.get()));
    QTest::keyClick(chart_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Describe(*worksheet_), before);
    QCOMPARE(LoadCell("表冷器冷量"), coilBefore);
  }

  // The recipe editor of any state of a design edits the design's inputs for every state of it,
  // as one step; the choices that decide which states the chain has stay as they are.
  void theDesignsInputsAreEditedForEveryState() {
    BuildSummerDesign();
    const QString before = Describe(*worksheet_);
    const int steps = worksheet_->UndoStack().count();

    TRecipeEditor* editor = OpenEditor(3);  // L
    QVERIFY(editor != nullptr);
    auto* heatLoad = editor->findChild<QLineEdit*>("DesignHeatLoad");
    auto* fraction = editor->findChild<QLineEdit*>("DesignFreshAirFraction");
    QVERIFY(heatLoad != nullptr && fraction != nullptr);
    QCOMPARE(heatLoad->text(), QString("25"));
    QCOMPARE(fraction->text(), QString("0.2"));
    QCOMPARE(editor->findChild<QLineEdit*>("DesignTempDifference")->text(), QString("8"));
    QVERIFY(!editor->findChild<QComboBox*>("DesignKind")->isEnabled());
    QVERIFY(!editor->findChild<QRadioButton*>("DesignAtDewPoint")->isEnabled());
    Type(heatLoad, "30");
    Type(fraction, "30");
    PressOk(editor);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);

    QCOMPARE(worksheet_->UndoStack().count(), steps + 1);
    const Reference expected =
        Library(0, Row(0).state, Row(1).state, 30, 9, 0.3, 8, Humidifier::WaterSpray, 0);
    for (int i = 0; i < 3; ++i) {
      QVERIFY(SameBits(Row(2 + i).state, expected.states[static_cast<std::size_t>(i)]));
      QCOMPARE(std::get<DesignOrigin>(Row(2 + i).origin).heatKw, 30.0);
    }
    QCOMPARE(LoadCell("室内负荷 Q"), QString("30.000"));
    worksheet_->UndoStack().undo();
    QCOMPARE(Describe(*worksheet_), before);
  }

  // The design's own editor refuses what the tab refuses, in the tab's words, under the field at
  // fault, and stays open with nothing changed.
  void theDesignsEditorRefusesWhatTheTabRefuses_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::newRow("Q = 0") << "DesignHeatLoad"
                           << "0";
    QTest::newRow("a room that takes moisture") << "DesignMoistureLoad"
                                                << "-1";
    QTest::newRow("no fresh air") << "DesignFreshAirFraction"
                                  << "0";
    QTest::newRow("more than all the air fresh") << "DesignFreshAirFraction"
                                                 << "150";
    QTest::newRow("Δt₀ = 0") << "DesignTempDifference"
                             << "0";
    QTest::newRow("φ_L = 0") << "DesignDewPointHumidity"
                             << "0";
  }
  void theDesignsEditorRefusesWhatTheTabRefuses() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    BuildSummerDesign();
    const QString before = Describe(*worksheet_);
    const int steps = worksheet_->UndoStack().count();

    // The tab's own word on the value.
    auto* tabField = Tab().findChild<QLineEdit*>(field);
    QVERIFY(tabField != nullptr);
    Type(tabField, typed);
    Click(Tab().DesignButton());
    const QString tabSays = Tab().Result()->text();
    QVERIFY(!tabSays.isEmpty());
    QCOMPARE(Describe(*worksheet_), before);

    TRecipeEditor* editor = OpenEditor(3);  // L
    QVERIFY(editor != nullptr);
    auto* edit = editor->findChild<QLineEdit*>(field);
    QVERIFY(edit != nullptr);
    Type(edit, typed);
    PressOk(editor);
    QCOMPARE(QApplication::activeModalWidget(), editor);
    auto* says = editor->findChild<QLabel*>("RecipeResult");
    QCOMPARE(says->text(), tabSays);
    QTRY_VERIFY(RightUnder(edit, says, editor));
    QCOMPARE(Describe(*worksheet_), before);
    QCOMPARE(worksheet_->UndoStack().count(), steps);
    editor->reject();
  }

  // An edit of W that the design cannot follow is kept, and the message line says how many
  // states it left refused and which design they belong to.
  void anEditThatBreaksADesignSaysSo() {
    BuildSummerDesign();
    const std::size_t designStates = worksheet_->States().size() - 2;

    TRecipeEditor* editor = OpenEditor(0);  // W
    QVERIFY(editor != nullptr);
    Type(editor->findChild<QLineEdit*>("RecipeFirst"), "10");
    Type(editor->findChild<QLineEdit*>("RecipeSecond"), "50");
    PressOk(editor);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(Row(0).refusal.isEmpty());
    for (std::size_t i = 2; i < worksheet_->States().size(); ++i) {
      QVERIFY(!worksheet_->States()[i].refusal.isEmpty());
    }
    const QString design =
        DefaultDesignName(worksheet_->States(), std::get<DesignOrigin>(Row(2).origin).chain);
    QCOMPARE(chart_->StateList().StatusLine()->text(), QString::fromUtf8(kNewlyRefusedInDesignsText)
                                                           .arg(static_cast<int>(designStates))
                                                           .arg(design));
  }

  // Delete on a state that others are built on asks first, naming them; 取消 keeps everything,
  // 删除 removes it as one step that Ctrl+Z takes back.
  void deletingAStateOthersAreBuiltOnAsksFirst() {
    BuildSummerDesign();
    QCOMPARE(worksheet_->Count(), 5);
    const QString before = Describe(*worksheet_);
    const int steps = worksheet_->UndoStack().count();
    QStringList built;
    for (int row = 2; row < 5; ++row) built << StateCaption(Row(row), row);

    for (const char* answer : {"RemoveCancel", "RemoveChosen"}) {
      QMessageBox* box = PressDeleteOn({0});
      QVERIFY(box != nullptr);
      QCOMPARE(box->text(), QString::fromUtf8(kRemovalDependentsText)
                                .arg(StateCaption(Row(0), 0))
                                .arg(3)
                                .arg(built.join(u'、')));
      QCOMPARE(Describe(*worksheet_), before);  // nothing goes while the question is open
      QTest::mouseClick(box->findChild<QPushButton*>(answer), Qt::LeftButton);
      QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    }
    QCOMPARE(worksheet_->Count(), 4);
    QCOMPARE(Row(0).name, QString("N"));
    QCOMPARE(worksheet_->UndoStack().count(), steps + 1);
    worksheet_->UndoStack().undo();
    QCOMPARE(Describe(*worksheet_), before);

    // A state nothing is built on goes at once, as before.
    worksheet_->AddComputed(AirAt(20, 0.5), kPa);
    QVERIFY(PressDeleteOn({5}) == nullptr);
    QCOMPARE(Describe(*worksheet_), before);
  }

  // Delete on one state of a design offers the whole design; either answer is one step.
  void deletingADesignsStateOffersTheWholeDesign_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("the whole design") << "RemoveWholeDesign" << QStringList{"W", "N"};
    QTest::newRow("the chosen state alone") << "RemoveChosen" << QStringList{"W", "N", "L", "O"};
    QTest::newRow("neither") << "RemoveCancel" << QStringList{"W", "N", "C", "L", "O"};
  }
  void deletingADesignsStateOffersTheWholeDesign() {
    QFETCH(QString, answer);
    QFETCH(QStringList, left);
    BuildSummerDesign();
    const QString before = Describe(*worksheet_);
    const int steps = worksheet_->UndoStack().count();
    const QString design =
        DefaultDesignName(worksheet_->States(), std::get<DesignOrigin>(Row(2).origin).chain);

    QMessageBox* box = PressDeleteOn({2});  // C
    QVERIFY(box != nullptr);
    QCOMPARE(box->text(), QString::fromUtf8(kRemovalDesignText).arg(design).arg(3));
    QTest::mouseClick(box->findChild<QPushButton*>(answer), Qt::LeftButton);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QStringList names;
    for (const WorksheetState& s : worksheet_->States()) names << s.name;
    QCOMPARE(names, left);
    QCOMPARE(worksheet_->UndoStack().count(), steps + (answer == "RemoveCancel" ? 0 : 1));
    if (answer != "RemoveCancel") worksheet_->UndoStack().undo();
    QCOMPARE(Describe(*worksheet_), before);
  }

  // Ctrl+C in the load table and 复制负荷表 put the whole table on the clipboard, a tab between
  // the cells of a row.
  void theLoadTableCopiesAsTabSeparatedText() {
    AddOutdoorAndRoom(false);
    ShowDesignTab();
    QCOMPARE(Tab().LoadsHeading()->text(), QString("列表中还没有系统设计。"));
    QVERIFY(!Tab().CopyButton()->isEnabled());
    Enter(Typed{0, "25", "9", "20", false, "8", 0, ""});
    Click(Tab().DesignButton());
    QCOMPARE(Tab().LoadsHeading()->text(),
             QString("一次回风（夏季）：夏季一次回风 1（C · 27.6 °C 57 %、L · 16.4 °C 90 %、"
                     "O · 18.0 °C 81 %）"));

    QApplication::clipboard()->clear();
    QTableWidget* table = Tab().Loads();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualItemRect(table->item(3, 1)).center());
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QApplication::clipboard()->text().split(u'\n');
    QCOMPARE(lines.size(), table->rowCount() + 2);  // a header, and nothing after the last "\n"
    QCOMPARE(lines[0], QString("项目\t数值\t单位"));
    for (int r = 0; r < table->rowCount(); ++r) {
      QCOMPARE(lines[r + 1], table->item(r, 0)->text() + u'\t' + table->item(r, 1)->text() + u'\t' +
                                 table->item(r, 2)->text());
    }
    QApplication::clipboard()->clear();
    Click(Tab().CopyButton());
    QCOMPARE(QApplication::clipboard()->text(), lines.join(u'\n'));
    QCOMPARE(Tab().Result()->text(), QString("负荷表已复制到剪贴板。"));
  }

  // 导出设计报告…: an A4 PDF written whole, whose text holds the design's title, its states, its
  // processes and every figure of its load table; the load table as CSV beside it.
  void theReportIsAnA4PdfHoldingTheLoads() {
    BuildSummerDesign();
    QTemporaryDir out;
    QString filters;
    QString start;
    chart_->ChooseFile = [&](bool, const QString& offered, const QString& at) {
      filters = offered;
      start = at;
      return FileChoice{out.filePath("夏季设计"), offered};
    };
    Click(Tab().ReportButton());
    QCOMPARE(filters, QString("PDF 文档 (*.pdf)"));
    // Offered under the design's name, where the other exports open.
    QCOMPARE(start, QDir(chart_->ExportFolder()).filePath("夏季一次回风 1.pdf"));
    const QString pdf = out.filePath("夏季设计.pdf");
    const QString csv = out.filePath("夏季设计-负荷表.csv");
    QCOMPARE(chart_->StateList().StatusLine()->text(),
             QString("已导出设计报告到 %1，负荷表到 %2。").arg(pdf, csv));

    // A PDF, whole, on A4: 210 × 297 mm at 72 points to the inch.
    const QByteArray bytes = testing::ReadAll(pdf);
    QVERIFY(bytes.startsWith("%PDF-1."));
    QVERIFY(bytes.trimmed().endsWith("%%EOF"));
    static const QRegularExpression mediaBox(R"(/MediaBox \[0 0 ([\d.]+) ([\d.]+)\])");
    const QRegularExpressionMatch box = mediaBox.match(QString::fromLatin1(bytes));
    QVERIFY(box.hasMatch());
    QVERIFY(std::fabs(box.captured(1).toDouble() - 210 / 25.4 * 72) < 0.5);
    QVERIFY(std::fabs(box.captured(2).toDouble() - 297 / 25.4 * 72) < 0.5);

    // The load table beside it, as a spreadsheet takes it.
    const QByteArray table = testing::ReadAll(csv);
    QVERIFY(table.startsWith("\xEF\xBB\xBF项目,数值,单位\r\n"));
    QVERIFY(table.contains(("表冷器冷量," + LoadCell("表冷器冷量") + ",kW\r\n").toUtf8()));
    QVERIFY(table.contains(("送风量," + LoadCell("送风量") + ",m³/h\r\n").toUtf8()));

    // Its text, as a reader extracts it.
    const QString reader = QStandardPaths::findExecutable("pdftotext");
    if (reader.isEmpty()) {
      QSKIP(
          "pdftotext (poppler-utils, installed by scripts/setup) is missing: the report's text "
          "is not read back");
    }
    QProcess process;
    process.start(reader, {"-layout", "-enc", "UTF-8", pdf, "-"});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    for (const QString& expected :
         {QString("夏季一次回风 1"), QString("系统形式：一次回风（夏季）"),
          QString("大气压力 B = 101.325 kPa"), QString("送风温差 Δt₀ = 8 K"), QString("C → L"),
          QString("冷却除湿"), QString("61.83"), QString("44.68")}) {
      QVERIFY2(text.contains(expected), qPrintable(expected));
    }
    QTableWidget* loads = Tab().Loads();
    for (int r = 0; r < loads->rowCount(); ++r) {
      QVERIFY2(text.contains(loads->item(r, 0)->text()), qPrintable(loads->item(r, 0)->text()));
      QVERIFY2(text.contains(loads->item(r, 1)->text()), qPrintable(loads->item(r, 1)->text()));
    }
  }

  // A report to a folder that is not there is refused and writes nothing.
  void aReportToAMissingFolderWritesNothing() {
    AddOutdoorAndRoom(false);
    ShowDesignTab();
    Enter(Typed{0, "25", "9", "20", false, "", 0, ""});
    Click(Tab().DesignButton());
    QTemporaryDir out;
    const QString folder = out.filePath("gone");
    chart_->ChooseFile = [&](bool, const QString& offered, const QString&) {
      return FileChoice{folder + "/report.pdf", offered};
    };
    Click(Tab().ReportButton());
    QCOMPARE(chart_->StateList().StatusLine()->text(),
             QString("无法导出：文件夹 %1 不存在。").arg(folder));
    QCOMPARE(QDir(out.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
  }
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::DesignTabTest)
#include "design_tab_test.moc"
