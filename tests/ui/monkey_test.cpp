// SPDX-License-Identifier: MIT
// A monkey at the main window: seeded random clicks on the modes, the buttons and the fields,
// random text typed and pasted (non-numbers, huge exponents, full-width digits, format
// directives, commas, long pastes), Tab and Enter, About boxes opened and closed, the chart window
// opened with F2 and its state list clicked, Delete, Ctrl+Z and Ctrl+Shift+Z pressed there, and its
// tool panel's tabs, fields, pickers and buttons used at random. After every event the windows
// must still hold what the program promises:
//   - the result panel has exactly fifteen lines;
//   - the pressure changed only by a commit of the pressure entry, to the value that was in the
//     field;
//   - an event that ended in an error left the panel exactly as it was, colour included;
//   - every error text is one of the program's five forms;
//   - the state list, its table and the chart show the same number of states;
//   - a step of the tool panel either added exactly one state and said so, or added nothing and
//     said why; it never reports through an error box;
//   - every state a step derived can exist: finite, its relative humidity within 0 … 100 %.
// Errors are captured through the application's hook instead of being shown.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "calc/compute.hpp"
#include "calc/number_text.hpp"
#include "faults/errors.hpp"
#include "toolkit_test_support.hpp"
#include "ui/main/about.hpp"
#include "ui/main/air.hpp"
#include "ui/testing/main_window_harness.hpp"
#include "ui/worksheet/state_list.hpp"
#include "ui/worksheet/tool_panel.hpp"

namespace nimbrel {
namespace {

using testing::Child;

// Pieces of text a user might type or paste.
const std::vector<std::string> kPieces = {
    "0",    "1",     "2",  "5",   "9",     "23",      "0.6",    "101.325", ".",      ",",
    "e",    "E",     "+",  "-",   " ",     "1e500",   "1e4999", "1e5000",  "1e-400", "-0",
    "１",   "２３",  "%n", "%s",  "%d%%",  "'",       "\"",     "abc",     "INF",    "NAN",
    "0x10", "９.４", "60", "100", "1e308", "-273.15", "611.7",  "e-5",     "1.5",    "℃"};

bool IsOneOfTheErrorForms(const std::string& text) {
  static const QRegularExpression convert(
      QStringLiteral("\\A'.*' is not a valid floating point value\\.\\z"),
      QRegularExpression::DotMatchesEverythingOption);
  for (const char* impossible :
       {kPressureNotPositiveText, kNegativeHumidityRatioText, kNegativeVapourPressureText,
        kVapourPressureAtTotalText, kNegativeRelativeHumidityText,
        kRelativeHumidityAboveSaturationText, kNoWetBulbText, kWetBulbBeyondRangeText,
        kNoSaturatedAirText, kPressureEntryNotPositiveText}) {
    if (text == ErrorBoxText(EImpossibleState(impossible))) return true;
  }
  return text == "Floating point division by zero." ||
         text == "Invalid floating point operation." || text == "Floating point overflow." ||
         convert.match(QString::fromStdString(text)).hasMatch();
}

std::vector<std::string> Lines(const TMemo& memo) {
  std::vector<std::string> lines;
  for (int i = 0; i < memo.LineCount(); ++i) lines.push_back(memo.Line(i));
  return lines;
}

// What the pressure becomes when `text` is committed, or the old pressure when it cannot be.
double Committed(const std::string& text, double old) {
  try {
    return PressureFromKPaText(text);
  } catch (const Exception&) {
    return old;
  }
}

}  // namespace

class MonkeyTest : public QObject {
  Q_OBJECT

 private:
  MainWindowHarness harness_;
  std::vector<std::string>& errors_ = harness_.Errors();

 private slots:
  void initTestCase() { harness_.StartApplication(); }

  void cleanupTestCase() { harness_.StopApplication(); }

  void keepsItsPromises_data() {
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("events");
    for (unsigned seed : {1u, 2u, 3u, 20261216u}) {
      QTest::newRow(std::to_string(seed).c_str()) << seed << 5000;
    }
  }

  void keepsItsPromises() {
    QFETCH(unsigned, seed);
    QFETCH(int, events);
    QVERIFY(harness_.OpenWindow());
    TForm1& form = harness_.Form();
    std::mt19937 rng(seed);
    const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const auto randomText = [&] {
      std::string text;
      for (int n = pick(5); n >= 0; --n)
        text += kPieces[static_cast<std::size_t>(pick(static_cast<int>(kPieces.size())))];
      return text;
    };

    int errorsSeen = 0;
    int listEvents = 0;  // events that reached a shown state list
    int panelSteps = 0;  // steps of the tool panel tried
    int panelAdded = 0;  // and those that added a state
    for (int event = 0; event < events; ++event) {
      const std::vector<std::string> linesBefore = Lines(*form.Memo1);
      const QColor colourBefore = form.Memo1->FontColor();
      const double pressureBefore = AtmosphericPressure;
      const std::string edit1Before = form.Edit1->Text();
      const bool entryBefore = form.Label1->Caption() == kPressurePrompt;
      const std::size_t errorsBefore = errors_.size();

      const int action = pick(24);
      TChartWindow* chart = form.ChartWindow();
      const bool chartShown = chart != nullptr && chart->isVisible();
      if (chartShown && action >= 15 && action <= 18) ++listEvents;
      const int statesBefore = form.States().Count();
      QLabel* stepResult = nullptr;  // the result line of a panel step tried by this event
      TEdit* edit = pick(2) == 0 ? form.Edit1 : form.Edit2;
      switch (action) {
        case 0:
        case 1:
          QTest::mouseClick(form.RadioGroup1->Item(pick(8)), Qt::LeftButton);
          break;
        case 2:
        case 3:
        case 4:
          if (edit->isVisible()) {
            QTest::mouseClick(edit, Qt::LeftButton);
            const QString text = QString::fromStdString(randomText());
            bool ascii = true;
            for (QChar c : text) ascii = ascii && c.unicode() < 128;
            if (ascii) {
              QTest::keyClicks(edit, text);
            } else {
              // Key events carry Latin-1 only: full-width digits and ℃ arrive by paste.
              QApplication::clipboard()->setText(text);
              QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            }
          }
          break;
        case 5:
          if (edit->isVisible()) {
            // A long paste: the whole clipboard replaces the selection.
            QTest::mouseClick(edit, Qt::LeftButton);
            const std::string piece = randomText();
            std::string paste;
            for (int n = 1 + pick(3000); n > 0 && paste.size() < 100000; --n) paste += piece;
            QApplication::clipboard()->setText(QString::fromStdString(paste));
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
          }
          break;
        case 6:
        case 7: {
          QWidget* focus = QApplication::focusWidget();
          QTest::keyClick(focus != nullptr ? focus : &form, Qt::Key_Tab);
          break;
        }
        case 8:
        case 9:
          QTest::mouseClick(form.Button1, Qt::LeftButton);
          break;
        case 10:
          QTest::mouseClick(form.Button3, Qt::LeftButton);
          break;
        case 11:
          QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
          break;
        case 12:
          if (AboutBox != nullptr) QTest::mouseClick(AboutBox->OKButton, Qt::LeftButton);
          break;
        case 14:
          // F2 where the user presses it: in the main window.
          form.activateWindow();
          if (QTest::qWaitForWindowActive(&form)) QTest::keyClick(&form, Qt::Key_F2);
          break;
        case 15:
          if (chartShown && form.States().Count() > 0) {
            TStateTable* table = chart->StateList().Table();
            const QModelIndex index = table->model()->index(pick(form.States().Count()), pick(10));
            QTest::mouseClick(table->viewport(), Qt::LeftButton,
                              pick(3) == 0 ? Qt::ControlModifier : Qt::NoModifier,
                              table->visualRect(index).center());
          }
          break;
        case 16:
          if (chartShown) QTest::keyClick(chart->StateList().Table(), Qt::Key_Delete);
          break;
        case 17:
          if (chartShown)
            QTest::keyClick(chart->StateList().Table(), Qt::Key_Z, Qt::ControlModifier);
          break;
        case 18:
          if (chartShown) {
            QTest::keyClick(chart->StateList().Table(), Qt::Key_Z,
                            Qt::ControlModifier | Qt::ShiftModifier);
          }
          break;
        case 19:
          if (chartShown) {
            QTabBar* bar = chart->ToolPanel().Tabs()->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pick(bar->count())).center());
          }
          break;
        case 20:
          if (chartShown) {
            TToolPanel& panel = chart->ToolPanel();
            QLineEdit* fields[] = {Child<QLineEdit>(panel, "AirFlowEdit"),
                                   Child<QLineEdit>(panel, "MixFraction"),
                                   Child<QLineEdit>(panel, "MixVolumeA"),
                                   Child<QLineEdit>(panel, "MixVolumeB"),
                                   Child<QLineEdit>(panel, "MixName"),
                                   Child<QLineEdit>(panel, "LineEpsilon"),
                                   Child<QLineEdit>(panel, "LineHumidity"),
                                   Child<QLineEdit>(panel, "LineTempDifference"),
                                   Child<QLineEdit>(panel, "LineName"),
                                   Child<QLineEdit>(panel, "RoomLoad")};
            QLineEdit* field = fields[pick(10)];
            if (field->isVisible()) {
              QTest::mouseClick(field, Qt::LeftButton);
              QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
              QApplication::clipboard()->setText(QString::fromStdString(randomText()));
              QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
              if (pick(2) == 0) QTest::keyClick(field, Qt::Key_Return);
            }
          }
          break;
        case 21:
          if (chartShown) {
            TToolPanel& panel = chart->ToolPanel();
            QComboBox* pickers[] = {
                Child<QComboBox>(panel, "MixStateA"),   Child<QComboBox>(panel, "MixStateB"),
                Child<QComboBox>(panel, "LineStart"),   Child<QComboBox>(panel, "SupplyRoom"),
                Child<QComboBox>(panel, "SupplyState"), Child<QComboBox>(panel, "AirFlowUnit")};
            QComboBox* picker = pickers[pick(6)];
            if (picker->isVisible()) {
              QTest::mouseClick(picker, Qt::LeftButton);
              QTest::keyClick(picker, Qt::Key_Escape);
              QTest::keyClick(picker, pick(2) == 0 ? Qt::Key_Down : Qt::Key_Up);
            }
          }
          break;
        case 22:
        case 23:
          if (chartShown) {
            TToolPanel& panel = chart->ToolPanel();
            const struct {
              QAbstractButton* button;
              QLabel* result;
            } buttons[] = {
                {Child<QPushButton>(panel, "MixButton"), Child<QLabel>(panel, "MixResult")},
                {Child<QPushButton>(panel, "LineButton"), Child<QLabel>(panel, "LineResult")},
                {Child<QPushButton>(panel, "SupplyButton"), Child<QLabel>(panel, "SupplyResult")},
                {Child<QRadioButton>(panel, "MixByFraction"), nullptr},
                {Child<QRadioButton>(panel, "MixByVolume"), nullptr},
                {Child<QRadioButton>(panel, "LineToHumidity"), nullptr},
                {Child<QRadioButton>(panel, "LineToSupplyTemp"), nullptr}};
            const auto& b = buttons[pick(7)];
            // To the button's tab first, as a user goes there to press it.
            QTabWidget* tabs = panel.Tabs();
            for (int i = 0; i < tabs->count(); ++i) {
              if (tabs->widget(i)->isAncestorOf(b.button) && tabs->currentIndex() != i) {
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                                  tabs->tabBar()->tabRect(i).center());
              }
            }
            if (b.button->isVisible()) {
              if (b.result != nullptr) {
                b.result->clear();
                stepResult = b.result;
                ++panelSteps;
              }
              QTest::mouseClick(b.button, Qt::LeftButton);
            }
          }
          break;
        default:
          // Enter on whatever has the focus: a button presses, an edit ignores it.
          if (QWidget* focus = QApplication::focusWidget()) QTest::keyClick(focus, Qt::Key_Return);
          break;
      }
      // Let deferred error reports and released boxes go through before checking.
      QApplication::processEvents();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

      QCOMPARE(form.Memo1->LineCount(), 15);
      if (stepResult != nullptr) {
        const int added = form.States().Count() - statesBefore;
        const QString said = stepResult->text();
        QVERIFY2(added == 0 || added == 1, qPrintable(said));
        QVERIFY2(!said.isEmpty(), "a step of the tool panel said nothing");
        QVERIFY2(said.startsWith(QStringLiteral("已添加状态")) == (added == 1), qPrintable(said));
        QCOMPARE(errors_.size(), errorsBefore);
        panelAdded += added;
        if (added == 1) {
          const MoistAirState& s = form.States().States().back().state;
          QVERIFY2(std::isfinite(s.Enthalpy) && std::isfinite(s.HumidityRatio) &&
                       s.RelativeHumidity >= 0 && s.RelativeHumidity <= 1,
                   qPrintable(said));
        }
      }
      if (TChartWindow* shown = form.ChartWindow()) {
        QCOMPARE(shown->StateList().Table()->model()->rowCount(), form.States().Count());
        QCOMPARE(shown->Chart().Markers().size(), form.States().States().size());
      }
      if (AtmosphericPressure != pressureBefore) {
        const bool entryAfter = form.Label1->Caption() == kPressurePrompt;
        QVERIFY2(entryBefore || entryAfter, "the pressure changed outside a pressure entry");
        const double fromField = Committed(edit1Before, pressureBefore);
        const double fromButton =
            Committed(FormatGeneral(pressureBefore / 1000.0L, 15), pressureBefore);
        QVERIFY2(AtmosphericPressure == fromField || AtmosphericPressure == fromButton,
                 "the pressure is not a committed field value");
      }
      if (errors_.size() != errorsBefore) {
        errorsSeen += static_cast<int>(errors_.size() - errorsBefore);
        for (std::size_t i = errorsBefore; i < errors_.size(); ++i) {
          QVERIFY2(IsOneOfTheErrorForms(errors_[i]), errors_[i].c_str());
        }
        QVERIFY2(Lines(*form.Memo1) == linesBefore, "an error changed the panel");
        QCOMPARE(form.Memo1->FontColor(), colourBefore);
      }
    }
    qInfo(
        "seed %u: %d events, %d errors, %d at the state list, %d panel steps (%d added a state), "
        "%d states left",
        seed, events, errorsSeen, listEvents, panelSteps, panelAdded, form.States().Count());
    // Close what is still open before the next seed.
    while (AboutBox != nullptr) {
      AboutBox->Close();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    harness_.CloseWindow();
  }
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::MonkeyTest)
#include "monkey_test.moc"
