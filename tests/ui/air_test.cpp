// SPDX-License-Identifier: MIT
// The main window through real events, offscreen: layout, tab order, mode prompts, the compute
// command in every mode, errors, the pressure entry and the About boxes. The physics is tested
// in calc/; here the window must show what ComputeReport gives.

#include "ui/main/air.hpp"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "calc/compute.hpp"
#include "calc/errors.hpp"
#include "calc/number_text.hpp"
#include "ui/main/about.hpp"
#include "ui/testing/main_window_harness.hpp"
#include "ui/toolkit/application.hpp"

namespace nimbrel {
namespace {

// The fifteen memo lines shown before any calculation and again after a refused one. Tests compare
// the memo to this list line by line, so the trailing spaces and the six closing empty lines must
// match exactly. That gives 15 entries, the count computeFillsThePanelInEveryMode also expects
// after every result.
const std::vector<std::string> kLegend = {"参数说明 ",
                                          "",
                                          "Ｔ  :  干球温度",
                                          "ＴＳ:  湿球温度",
                                          "ＴＬ:  露点温度",
                                          "ＱＥ:  焓值   ",
                                          "ＦＹ:  相对湿度",
                                          "Ｄ  :  含湿量 ",
                                          "ＤＢ:  饱和含湿量",
                                          "",
                                          "",
                                          "",
                                          "",
                                          "",
                                          ""};

// The two texts that selecting a mode writes into the first and second field.
struct Sample {
  const char* edit1;
  const char* edit2;
};
// Indexed by mode, 0 to 7. Entry 0 is also the start-up text of the two fields. Mode 4's second
// text is a single space because its second field is hidden. computeFillsThePanelInEveryMode
// passes these same texts to ComputeReport, so the window and the library are compared on
// identical input.
const Sample kSamples[] = {{"9.44", "3.7743"}, {"23", "0.6"}, {"25", "23.6"}, {"25", "10"},
                           {"42", " "},        {"22", "21"},  {"10", "0.69"}, {"19", "15"}};

// Copies the memo's lines, 0 up to LineCount, into strings so that a QCOMPARE can check the whole
// panel against kLegend or a report in one step.
std::vector<std::string> Lines(const TMemo& memo) {
  std::vector<std::string> lines;
  for (int i = 0; i < memo.LineCount(); ++i) lines.push_back(memo.Line(i));
  return lines;
}

// Gives a ComputeResult the same vector type as the memo lines, so the window's panel and the
// expected report compare directly.
std::vector<std::string> Lines(const ComputeResult& r) { return {r.lines.begin(), r.lines.end()}; }

}  // namespace

// The harness starts one application for all tests, and each test function gets a newly opened
// window from init that cleanup closes again. Several tests expect a pressure of 101325 at their
// start even after earlier tests have committed other values, so each opened window must begin
// with that pressure.
class AirTest : public QObject {
  Q_OBJECT

 private:
  // Must be declared before errors_: members are built in declaration order, and errors_ binds to
  // a vector this harness owns.
  MainWindowHarness harness_;
  // The messages the window reported, one entry per error box. Tests compare the whole list, so a
  // message reported twice appears twice.
  std::vector<std::string>& errors_ = harness_.Errors();

  // The window opened by init; use it only between init and cleanup.
  TForm1& F() { return harness_.Form(); }

  static void Click(QWidget* widget) { MainWindowHarness::Click(widget); }

  // Clicks the radio item as a user would, so the window's click handling runs. Clicking the item
  // already selected is a separate case that changes nothing.
  void SelectMode(int mode) { Click(F().RadioGroup1->Item(mode)); }

  static void Type(TEdit* edit, const std::string& text) { MainWindowHarness::Type(edit, text); }

  // Olive, 128/128/0, for the legend and for a first calculation in mode 4; green, 0/128/0, once a
  // calculation has coloured it.
  QColor MemoColour() { return F().Memo1->FontColor(); }

 private slots:
  void initTestCase() { harness_.StartApplication(); }

  // A window that cannot be opened fails this test function before its body runs.
  void init() { QVERIFY(harness_.OpenWindow()); }

  void cleanup() { harness_.CloseWindow(); }

  void cleanupTestCase() { harness_.StopApplication(); }

  void startsWithTheSampleValuesAndTheLegend() {
    QCOMPARE(F().Caption(), std::string("Nimbrel"));
    QCOMPARE(F().Panel1->Caption(), std::string("NimbrelV1.0"));
    QCOMPARE(F().RadioGroup1->ItemIndex(), 0);
    QCOMPARE(F().Label1->Caption(), std::string("焓值[Kj/Kg]:"));
    QCOMPARE(F().Label2->Caption(), std::string("含湿量[g/Kg]:  "));
    QCOMPARE(F().Edit1->Text(), std::string("9.44"));
    QCOMPARE(F().Edit2->Text(), std::string("3.7743"));
    QVERIFY(F().Edit2->isVisible());
    QCOMPARE(F().StatusBar1->SimpleText(), std::string("选择已知条件类型，然后输入相应参数"));
    QCOMPARE(Lines(*F().Memo1), kLegend);
    QCOMPARE(MemoColour(), QColor(128, 128, 0));
    QCOMPARE(F().Button1->Caption(), std::string("计算"));
    QCOMPARE(F().Button2->Caption(), std::string("退出"));
    QCOMPARE(F().Button3->Caption(), std::string("大气压"));
    QCOMPARE(AtmosphericPressure, 101325.0);
    // The About button takes the focus first, so Enter opens an About box.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(F().BitBtn1));
    // Cleared first, so the check below proves that Enter created a box rather than finding one
    // left over.
    AboutBox = nullptr;
    QTest::keyClick(F().BitBtn1, Qt::Key_Return);
    QVERIFY(AboutBox != nullptr);
    QVERIFY(AboutBox->isVisible());
    // Closed so the box does not stay in front of the window for later tests.
    AboutBox->Close();
  }

  void controlsSitWhereTheyAreDesigned() {
    // The expected rectangles below are unscaled design values, which hold only when the form font
    // is 13 pixels high.
    if (F().Scale().TextHeight() != 13) QSKIP("the form font is not 13 pixels high here");
    struct Row {
      QWidget* control;
      QRect bounds;
    };
    // Each rectangle is x, y, width and height relative to the control's parent widget. For
    // example, the status bar's top at 337 is the top panel's 41 plus the left panel's 296.
    const Row rows[] = {
        {F().Panel1, {0, 0, 433, 41}},       {F().BitBtn1, {360, 0, 73, 41}},
        {F().StatusBar1, {0, 337, 433, 19}}, {F().Panel2, {0, 41, 185, 296}},
        {F().RadioGroup1, {1, 1, 183, 224}}, {F().Panel4, {1, 225, 183, 70}},
        {F().Button1, {72, 15, 49, 41}},     {F().Button2, {128, 15, 49, 41}},
        {F().Button3, {8, 15, 57, 41}},      {F().Panel3, {185, 41, 248, 296}},
        {F().Panel5, {1, 1, 246, 56}},       {F().Edit1, {120, 6, 121, 21}},
        {F().Edit2, {120, 30, 121, 21}},     {F().Panel6, {1, 57, 246, 238}},
        {F().Memo1, {1, 1, 244, 236}},
    };
    for (const Row& row : rows) {
      QCOMPARE(row.control->geometry(), row.bounds);
    }
    QCOMPARE(F().Label1->pos(), QPoint(16, 8));
    QCOMPARE(F().Label2->pos(), QPoint(16, 32));
    // 41 for the top panel plus 296 for the middle plus 19 for the status bar gives the height of
    // 356.
    QCOMPARE(F().size(), QSize(433, 356));
  }

  void onlyTheResultPanelGrows() {
    const QRect edit1 = F().Edit1->geometry();
    const QSize memo = F().Memo1->size();
    const QSize buttons = F().Panel4->size();
    // Grows the window by 200 by 100. processEvents lets the layout run before any geometry is
    // read.
    F().resize(F().width() + 200, F().height() + 100);
    QApplication::processEvents();
    // The About button keeps its scaled design x of 360 instead of following the right edge.
    QCOMPARE(F().BitBtn1->x(), F().Scale()(360));
    QCOMPARE(F().Panel1->width(), F().width());
    QCOMPARE(F().StatusBar1->width(), F().width());
    QCOMPARE(F().Panel2->width(), F().Scale()(185));
    QCOMPARE(F().Edit1->geometry(), edit1);
    // Only the memo takes both increments; the button panel below the radio group grows in height
    // only.
    QCOMPARE(F().Memo1->size(), memo + QSize(200, 100));
    QCOMPARE(F().Panel4->size(), buttons + QSize(0, 100));
  }

  void tabVisitsTheControlsInOrder() {
    // Starting from the About button, which holds the focus at start-up, eight Tabs go around the
    // whole cycle and come back to it.
    const std::vector<QWidget*> path = {F().RadioGroup1->Item(0),
                                        F().Button1,
                                        F().Button2,
                                        F().Button3,
                                        F().Edit1,
                                        F().Edit2,
                                        F().Memo1,
                                        F().BitBtn1};
    for (QWidget* expected : path) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), expected);
    }
    // In mode 4 the hidden second field is passed over.
    SelectMode(4);
    F().Edit1->setFocus();
    QTest::keyClick(F().Edit1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(F().Memo1));
  }

  void eachModeSetsItsPromptsAndSamples_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("label1");
    QTest::addColumn<QString>("label2");
    QTest::addColumn<bool>("edit2Shown");
    // Expected captions include their trailing spaces, so each row spells them exactly.
    QTest::newRow("1") << 1 << "干球温度[℃]: "
                       << "相对湿度[％]:" << true;
    QTest::newRow("2") << 2 << "干球温度[℃]: "
                       << "湿球温度[℃]:" << true;
    QTest::newRow("3") << 3 << "干球温度[℃]: "
                       << "含湿量[g/Kg]: " << true;
    QTest::newRow("4") << 4 << "焓值[Kj/Kg]: "
                       << "  " << false;
    QTest::newRow("5") << 5 << "干球温度[℃]: "
                       << "露点温度[℃]:" << true;
    QTest::newRow("6") << 6 << "饱和含湿量[g/Kg] "
                       << "相对湿度[％]: " << true;
    QTest::newRow("7") << 7 << "露点温度[℃]: "
                       << "饱和含湿量[g/Kg] " << true;
    // Mode 0 is already selected when a window opens, and selecting it again changes nothing. This
    // row therefore reaches mode 0 from mode 4. Its captions lack the trailing spaces that the
    // start-up captions have.
    QTest::newRow("0 after 4") << 0 << "焓值[Kj/Kg]:"
                               << "含湿量[g/Kg]:" << true;
  }

  void eachModeSetsItsPromptsAndSamples() {
    QFETCH(int, mode);
    QFETCH(QString, label1);
    QFETCH(QString, label2);
    QFETCH(bool, edit2Shown);
    // Mode 0 needs another mode selected first so that selecting it is a real change.
    if (mode == 0) SelectMode(4);
    // Typing over the first field proves that selecting a mode replaces the field's text with the
    // sample rather than keeping what was typed.
    Type(F().Edit1, "typed");
    SelectMode(mode);
    QCOMPARE(F().RadioGroup1->ItemIndex(), mode);
    QCOMPARE(F().Label1->Caption(), label1.toStdString());
    QCOMPARE(F().Label2->Caption(), label2.toStdString());
    QCOMPARE(F().Edit1->Text(), std::string(kSamples[mode].edit1));
    QCOMPARE(F().Edit2->Text(), std::string(kSamples[mode].edit2));
    QCOMPARE(F().Edit2->isVisible(), edit2Shown);
  }

  // Mode 0 is already selected, so the click keeps the typed "12" and leaves the start-up caption
  // with its two trailing spaces.
  void clickingTheSelectedItemChangesNothing() {
    Type(F().Edit1, "12");
    SelectMode(0);
    QCOMPARE(F().Edit1->Text(), std::string("12"));
    QCOMPARE(F().Label2->Caption(), std::string("含湿量[g/Kg]:  "));
  }

  void computeFillsThePanelInEveryMode() {
    for (int mode = 0; mode < 8; ++mode) {
      // Mode 0 is selected at start-up, so it is computed without a click.
      if (mode != 0) SelectMode(mode);
      Click(F().Button1);
      // On failure, the first reported message is printed.
      QVERIFY2(errors_.empty(), errors_.empty() ? "" : errors_.front().c_str());
      // The memo must equal the library's own report for the same mode, sample texts and the
      // standard 101325 Pa.
      const ComputeResult expected =
          ComputeReport(mode, kSamples[mode].edit1, kSamples[mode].edit2, 101325.0);
      QCOMPARE(Lines(*F().Memo1), Lines(expected));
      QCOMPARE(F().Memo1->LineCount(), 15);
      // Mode 4 keeps the colour: green by now.
      QCOMPARE(MemoColour(), QColor(0, 128, 0));
    }
    // A two-value mode after mode 6 blanks the last line again.
    SelectMode(6);
    Click(F().Button1);
    SelectMode(3);
    Click(F().Button1);
    QCOMPARE(F().Memo1->Line(14), std::string(" "));
  }

  void enthalpyOnlyFirstWritesInOlive() {
    // Mode 4 as the window's first calculation: the colour stays olive.
    SelectMode(4);
    Click(F().Button1);
    QCOMPARE(MemoColour(), QColor(128, 128, 0));
    QCOMPARE(F().Memo1->Line(6), std::string("湿球温度:  14.96  [℃]                   "));
    for (int line = 7; line < 15; ++line) QCOMPARE(F().Memo1->Line(line), std::string(14, ' '));
  }

  void aBadEntryShowsItsErrorAndChangesNothing_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("edit1");
    QTest::addColumn<QString>("edit2");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a number") << 0 << "abc"
                                  << "3"
                                  << "'abc' is not a valid floating point value.";
    QTest::newRow("empty") << 1 << ""
                           << "0.6"
                           << "'' is not a valid floating point value.";
    // Both fields are invalid, and the message names "y": mode 7 parses the second field before
    // the first.
    QTest::newRow("mode 7 reads the second first") << 7 << "x"
                                                   << "y"
                                                   << "'y' is not a valid floating point value.";
    // Format directives appear in the message verbatim, so the message quotes the input as typed.
    QTest::newRow("format text") << 2 << "%s%n"
                                 << "1"
                                 << "'%s%n' is not a valid floating point value.";
    // 1e500 is beyond the range of a double.
    QTest::newRow("beyond a double") << 3 << "1e500"
                                     << "10"
                                     << "Floating point overflow.";
    QTest::newRow("0/0") << 6 << "10"
                         << "0"
                         << "Invalid floating point operation.";
  }

  void aBadEntryShowsItsErrorAndChangesNothing() {
    QFETCH(int, mode);
    QFETCH(QString, edit1);
    QFETCH(QString, edit2);
    QFETCH(QString, message);
    if (mode != 0) SelectMode(mode);
    Type(F().Edit1, edit1.toUtf8().constData());
    Type(F().Edit2, edit2.toUtf8().constData());
    Click(F().Button1);
    // Exactly one message, worded as the row gives it.
    QCOMPARE(errors_, std::vector<std::string>{message.toStdString()});
    // The panel keeps the legend and its olive colour: a refused entry writes nothing.
    QCOMPARE(Lines(*F().Memo1), kLegend);
    QCOMPARE(MemoColour(), QColor(128, 128, 0));
    // The fields keep what was typed, and the next good calculation runs as usual.
    QCOMPARE(F().Edit1->Text(), edit1.toStdString());
    // A different mode is chosen because selecting the current one changes nothing and would leave
    // the bad text in the fields. Switching loads that mode's samples, so the calculation
    // succeeds.
    SelectMode(mode == 1 ? 2 : 1);
    Click(F().Button1);
    // Still one message: the good calculation adds none, and the green colour shows it wrote the
    // panel.
    QCOMPARE(errors_.size(), std::size_t{1});
    QCOMPARE(MemoColour(), QColor(0, 128, 0));
  }

  void aClickInAFieldSelectsItAll() {
    SelectMode(2);
    // A click selects the whole text, here mode 2's sample 23.6, so typing replaces it instead of
    // inserting.
    Click(F().Edit2);
    QCOMPARE(F().Edit2->selectedText(), QString("23.6"));
    QTest::keyClicks(F().Edit2, "24");
    QCOMPARE(F().Edit2->Text(), std::string("24"));
    F().Button3->setFocus();
    // The pressure button comes just before the first field in the tab order. Tabbing into the
    // field selects its text as well.
    QTest::keyClick(F().Button3, Qt::Key_Tab);
    QCOMPARE(F().Edit1->selectedText(), QString("25"));
  }

  void theDecimalMarkFollowsASettingsChange() {
    // Under the C locale the decimal mark is a point. The window must re-read it on a LocaleChange
    // event, overriding the comma set just before.
    qputenv("LC_ALL", "C");
    SetDecimalMark(',');
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(&F(), &change);
    QCOMPARE(DecimalMark(), '.');
    // Unset so that later tests run under the usual locale.
    qunsetenv("LC_ALL");
  }

  // The pressure entry borrows the first field.
  void thePressureButtonShowsAndKeepsThePressure() {
    Click(F().Button3);
    QCOMPARE(F().Label1->Caption(), std::string(kPressurePrompt));
    QCOMPARE(F().Label2->Caption(), std::string(" "));
    // 101325 Pa is shown in kilopascals with three decimals.
    QCOMPARE(F().Edit1->Text(), std::string("101.325"));
    QVERIFY(!F().Edit2->isVisible());
    // The hidden second field keeps the mode's text for when the entry ends.
    QCOMPARE(F().Edit2->Text(), std::string("3.7743"));
    QCOMPARE(AtmosphericPressure, 101325.0);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(F().Button3));
  }

  void tabOutOfThePressureFieldCommits() {
    Click(F().Button3);
    Type(F().Edit1, "95");
    QTest::keyClick(F().Edit1, Qt::Key_Tab);
    // Leaving the field commits the value: 95 kPa becomes 95000 Pa.
    QCOMPARE(AtmosphericPressure, 95000.0);
    // The hidden second field is skipped, so the focus lands on the memo.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(F().Memo1));
    Click(F().Button3);
    // Reopening shows the text as typed, not reformatted to 95.000.
    QCOMPARE(F().Edit1->Text(), std::string("95"));
  }

  // Computing during a pressure entry commits the pressure, gives the mode its fields back and
  // computes the mode's own values at the new pressure.
  void computeDuringThePressureEntryCommitsThenEndsIt_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("two values") << 2;
    QTest::newRow("the one-value mode") << 4;
  }

  void computeDuringThePressureEntryCommitsThenEndsIt() {
    QFETCH(int, mode);
    if (mode != 0) SelectMode(mode);
    // Typed into the mode's own field before the entry starts; after the calculation the field
    // must show this text again.
    Type(F().Edit1, "26");
    Click(F().Button3);
    Click(F().Button3);  // a second press must not remember the pressure as the mode's text
    Type(F().Edit1, "95");
    Click(F().Button1);
    QVERIFY(errors_.empty());
    QCOMPARE(AtmosphericPressure, 95000.0);
    const Sample& sample = kSamples[mode];
    // The mode's value 26 and its sample second value are computed at the committed 95000 Pa.
    QCOMPARE(Lines(*F().Memo1), Lines(ComputeReport(mode, "26", sample.edit2, 95000.0)));
    QVERIFY(F().Label1->Caption() != std::string(kPressurePrompt));
    QCOMPARE(F().Edit1->Text(), std::string("26"));
    QCOMPARE(F().Edit2->Text(), std::string(sample.edit2));
    QCOMPARE(F().Edit2->isVisible(), mode != 4);
    // The status field follows the new pressure, with three decimals.
    QCOMPARE(F().StatusBar1->FieldText(), std::string("大气压力 B = 95.000 kPa"));
  }

  // A pressure the compute command refuses: its box, nothing computed, the entry as it was.
  void computeWithARefusedPressureComputesNothing() {
    Click(F().Button3);
    Type(F().Edit1, "-5");
    QTest::keyClick(F().Edit1, Qt::Key_Tab);
    // The message from leaving the field is reported after the focus change, so the test waits for
    // it.
    QTRY_COMPARE(errors_.size(), std::size_t{1});
    Click(F().Button1);
    // The compute command refuses the same text again, which gives two identical messages.
    QCOMPARE(errors_, std::vector<std::string>(2, "大气压力必须大于0."));
    QCOMPARE(Lines(*F().Memo1), kLegend);
    QCOMPARE(F().Label1->Caption(), std::string(kPressurePrompt));
    QCOMPARE(F().Edit1->Text(), std::string("-5"));
    QVERIFY(!F().Edit2->isVisible());
    // The entry stays open with the refused text, and the pressure is unchanged.
    QCOMPARE(AtmosphericPressure, 101325.0);
  }

  // A state no air can be in: the box names the cause; the panel keeps what it showed.
  void anImpossibleStateIsRefused() {
    SelectMode(1);
    // 150 ℃ at 60 % relative humidity is refused with the reason the message states. The panel
    // keeps the legend.
    Type(F().Edit1, "150");
    Type(F().Edit2, "0.6");
    Click(F().Button1);
    QCOMPARE(errors_, std::vector<std::string>{"该状态不存在：水蒸气分压力不小于大气压力."});
    QCOMPARE(Lines(*F().Memo1), kLegend);
  }

  void aModeClickCommitsThenChangesThePrompts() {
    Click(F().Button3);
    Type(F().Edit1, "90");
    // A mode click during an entry first commits 90 kPa and then shows mode 2's prompts.
    SelectMode(2);
    QCOMPARE(AtmosphericPressure, 90000.0);
    QCOMPARE(F().Label1->Caption(), std::string("干球温度[℃]: "));
    QVERIFY(F().Edit2->isVisible());
    // The selected item again: the value is committed, the prompt stays.
    Click(F().Button3);
    Type(F().Edit1, "80");
    // Mode 2 is already selected: the value is still committed, but the pressure prompt stays.
    SelectMode(2);
    QCOMPARE(AtmosphericPressure, 80000.0);
    QCOMPARE(F().Label1->Caption(), std::string(kPressurePrompt));
  }

  void aBadPressureKeepsTheOldOne_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a number") << "abc"
                                  << "'abc' is not a valid floating point value.";
    // 1e306 parses as a double, yet 1000 times it is 1e309, past the largest double of about
    // 1.8e308.
    QTest::newRow("beyond a double") << "1e306"
                                     << "Floating point overflow.";
    // Zero and negative values give the same message.
    QTest::newRow("zero") << "0"
                          << "大气压力必须大于0.";
    QTest::newRow("negative") << "-5"
                              << "大气压力必须大于0.";
  }

  void aBadPressureKeepsTheOldOne() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    Click(F().Button3);
    Type(F().Edit1, text.toUtf8().constData());
    QTest::keyClick(F().Edit1, Qt::Key_Tab);
    // An exit handler's error is reported once the focus change is over.
    QTRY_COMPARE(errors_, std::vector<std::string>{message.toStdString()});
    QCOMPARE(AtmosphericPressure, 101325.0);
    // The field keeps the refused text, and the entry stays open.
    QCOMPARE(F().Edit1->Text(), text.toStdString());
    QCOMPARE(F().Label1->Caption(), std::string(kPressurePrompt));
  }

  // The status bar shows the pressure in use at its right and follows every change.
  void theStatusBarShowsThePressureInUse() {
    QCOMPARE(F().StatusBar1->SimpleText(), std::string("选择已知条件类型，然后输入相应参数"));
    QCOMPARE(F().StatusBar1->FieldText(), std::string("大气压力 B = 101.325 kPa"));
    QVERIFY(F().StatusBar1->Field()->isVisible());
    // The pressure field sits in the right half of the status bar.
    QVERIFY(F().StatusBar1->Field()->geometry().left() > F().StatusBar1->width() / 2);
    Click(F().Button3);
    Type(F().Edit1, "84.5");
    QTest::keyClick(F().Edit1, Qt::Key_Tab);
    // Committing 84.5 is shown as 84.500 kPa.
    QCOMPARE(F().StatusBar1->FieldText(), std::string("大气压力 B = 84.500 kPa"));
  }

  // A double-click on the pressure field opens the altitude box, which shows the pressure of the
  // standard atmosphere and sets it as the pressure entry would.
  void theAltitudeBoxSetsThePressure() {
    QTest::mouseDClick(F().StatusBar1->Field(), Qt::LeftButton);
    TAltitudeBox* box = F().AltitudeBox();
    QVERIFY(box != nullptr && box->isVisible());
    QCOMPARE(box->Caption(), std::string("按海拔设置大气压"));
    QCOMPARE(box->Label2->Caption(), std::string("大气压力 B = 101.325 kPa"));
    Click(F().Button3);  // an open pressure field follows the box
    Type(box->Edit1, "1500");
    // The box's first button only shows the standard-atmosphere pressure for the altitude; the
    // pressure in use is unchanged until the box's second button.
    Click(box->Button1);
    // The standard atmosphere at 1500 m: 84.556 kPa.
    QCOMPARE(box->Label2->Caption(), std::string("大气压力 B = 84.556 kPa"));
    QCOMPARE(AtmosphericPressure, 101325.0);
    // The second button applies the value and closes the box. The pressure field opened above
    // shows the same value.
    Click(box->Button2);
    QVERIFY(errors_.empty());
    QVERIFY(!box->isVisible());
    // A range is used because the displayed 84.556 is rounded.
    QVERIFY(AtmosphericPressure > 84555 && AtmosphericPressure < 84557);
    QCOMPARE(F().StatusBar1->FieldText(), std::string("大气压力 B = 84.556 kPa"));
    // The pressure is exactly what the pressure field shows.
    QCOMPARE(AtmosphericPressure, StoreAsDouble(ParseNumberText(F().Edit1->Text()) * 1000.0L));
  }

  void theAltitudeBoxRefusesAltitudesOutOfRange_data() {
    QTest::addColumn<QString>("altitude");
    // One metre beyond each limit that the message names, -500 m and 11000 m.
    QTest::newRow("above the troposphere") << "11001";
    QTest::newRow("below the Dead Sea") << "-501";
  }

  void theAltitudeBoxRefusesAltitudesOutOfRange() {
    QFETCH(QString, altitude);
    QTest::mouseDClick(F().StatusBar1->Field(), Qt::LeftButton);
    TAltitudeBox* box = F().AltitudeBox();
    Type(box->Edit1, altitude.toStdString());
    // Applying an out-of-range altitude reports the message, keeps the box open and changes
    // nothing.
    Click(box->Button2);
    QCOMPARE(errors_, std::vector<std::string>{"海拔须在-500 m至11000 m之间."});
    QVERIFY(box->isVisible());
    QCOMPARE(AtmosphericPressure, 101325.0);
    QCOMPARE(box->Label2->Caption(), std::string("大气压力 B = 101.325 kPa"));
    // The third button closes the box without applying anything.
    Click(box->Button3);
    QVERIFY(!box->isVisible());
  }

  void leavingTheFieldOutsideAnEntryNeverChangesThePressure() {
    // No pressure entry is open, so leaving the field with invalid text must commit nothing.
    Type(F().Edit1, "abc");
    QTest::keyClick(F().Edit1, Qt::Key_Tab);
    // Lets any deferred exit-handler message arrive before the list is checked.
    QApplication::processEvents();
    QVERIFY(errors_.empty());
    QCOMPARE(AtmosphericPressure, 101325.0);
  }

  void aboutBoxesStackAndClose() {
    // A closed box is released: follow the boxes with guarded pointers.
    Click(F().BitBtn1);
    // Each press opens a new box. The guarded pointers become null once a box is deleted.
    const QPointer<TAboutBox> first = AboutBox;
    Click(F().BitBtn1);
    const QPointer<TAboutBox> second = AboutBox;
    QVERIFY(first && second && first != second);
    QVERIFY(first->isVisible() && second->isVisible());
    QCOMPARE(second->ProductName->Caption(), std::string("Nimbrel"));
    QCOMPARE(second->Version->Caption(), std::string("V1.00"));
    QCOMPARE(second->Comments->Caption(), std::string("1999.12.25"));
    QCOMPARE(second->Label1->Caption(), std::string("nimbrel@\u200Bexample.org"));
    // Every label shows each of its words whole, inside the frame.
    for (TLabel* label : {second->ProductName, second->Version, second->Copyright, second->Comments,
                          second->Label1}) {
      // Splits at spaces and at U+200B, so each piece between them must fit within the label's
      // width.
      for (const QString& word : label->text().split(QRegularExpression("[ \u200B]"))) {
        QVERIFY2(label->width() >= QFontMetrics(label->font()).horizontalAdvance(word),
                 label->Caption().c_str());
      }
      QVERIFY(second->Panel1->rect().contains(label->geometry()));
    }
    QCOMPARE(second->Caption(), std::string("About"));
    // Waits until the front box is active, so the keys below reach it through the focus widget.
    QVERIFY(QTest::qWaitForWindowActive(second));
    // Esc does nothing; Enter presses OK on the front box only.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(second->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Release happens after the event, so the test waits for the pointer to become null. The first
    // box still showing proves Enter reached only the front box.
    QTRY_VERIFY(second.isNull());
    QVERIFY(first && first->isVisible());
    Click(first->OKButton);
    QTRY_VERIFY(first.isNull());
    QVERIFY(F().isVisible());
  }

  void theExitButtonClosesTheWindow() {
    Click(F().Button2);
    // The exit button hides the window; cleanup still closes it through the harness.
    QVERIFY(!F().isVisible());
  }
};

}  // namespace nimbrel

// The test functions run in declaration order, between initTestCase and cleanupTestCase.
QTEST_MAIN(nimbrel::AirTest)
#include "air_test.moc"
