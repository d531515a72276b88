// SPDX-License-Identifier: MIT
// The controls' own behaviour: captions and texts read back as set, the radio group's click and
// Tab stop, Enter on buttons and the default button, click-to-select in an edit, memo lines.

#include <QApplication>
#include <QClipboard>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/ui/toolkit_test_support.hpp"
#include "ui/toolkit/toolkit.hpp"

using namespace nimbrel;
using nimbrel::testing::Centre;
using nimbrel::testing::ShowActive;

// Each test slot builds a TForm from TControlRow descriptions with CreateControls, looks controls
// up by name with Find<T>, shows the form with ShowActive when real focus or input is needed, then
// drives it with QTest mouse and key events. Every check reads both the toolkit's own accessors
// (Caption, Text, ItemIndex, Line) and the Qt widget state under them (text, isVisible, hasFocus,
// selectedText), so the two views are shown to agree. Q_DECLARE_METATYPE here lets
// QTest::addColumn take std::string as a column type for the data-driven caption test. The shared
// row builders GroupRows and MemoRow feed two tests each.
Q_DECLARE_METATYPE(std::string)

class ToolkitControlsTest : public QObject {
  Q_OBJECT

 private slots:
  // One TApplication serves the whole run; every form a slot creates is also destroyed inside that
  // slot, so each one lives and dies while this object exists.
  void initTestCase() { application_ = std::make_unique<TApplication>(); }
  void cleanupTestCase() { application_.reset(); }

  void LabelCaptionReadsBackByteForByte_data();
  void LabelCaptionReadsBackByteForByte();
  void HiddenEditKeepsItsText();
  void RadioGroupClicksOnlyWhenTheSelectionChanges();
  void RadioGroupTabStopIsTheSelectedItem();
  void EnterPressesTheFocusedButtonOnly();
  void EnterPressesTheDefaultButtonOfADialog();
  void EditSelectsAllOnClickAndOnTab();
  void MemoLineReplacementKeepsTheLineCount();
  void ReadOnlyMemoCanBeSelectedAndCopied();

 private:
  std::unique_ptr<TApplication> application_;
};

// Qt pairs this with the slot of the same name minus _data and runs that slot once per row. The
// rows keep leading and trailing blanks, full-width characters, a blanks-only string and an empty
// string, so any trimming or re-encoding would show as a mismatch.
void ToolkitControlsTest::LabelCaptionReadsBackByteForByte_data() {
  QTest::addColumn<std::string>("caption");
  QTest::addRow("ascii") << std::string("Nimbrel");
  QTest::addRow("two trailing blanks") << std::string("含湿量[g/Kg]:  ");
  QTest::addRow("leading and trailing blanks") << std::string("  焓值[Kj/Kg]: ");
  QTest::addRow("full-width comma") << std::string("选择已知条件类型，然后输入相应参数");
  QTest::addRow("full-width letters") << std::string("ＴＳ:  湿球温度");
  QTest::addRow("blanks only") << std::string("   ");
  QTest::addRow("empty") << std::string();
}

// Both the std::string Caption and the displayed QString are compared. The QString is built with
// an explicit byte count, so the empty row gives an empty QString and nothing depends on a
// terminator.
void ToolkitControlsTest::LabelCaptionReadsBackByteForByte() {
  QFETCH(std::string, caption);
  TForm form;
  form.CreateControls({{.kind = TControlKind::Label,
                        .name = "Label1",
                        .left = 16,
                        .top = 8,
                        .width = 72,
                        .height = 12,
                        .text = "initial"}});
  auto& label = form.Find<TLabel>("Label1");
  label.SetCaption(caption);
  QCOMPARE(label.Caption(), caption);
  // What the user sees is the same text.
  QCOMPARE(label.text(), QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

// The edit is hidden after the form is shown. The toolkit Visible flag and Qt's isVisible must
// both turn false. The text set while hidden must be what the widget shows once it is visible
// again, blanks included.
void ToolkitControlsTest::HiddenEditKeepsItsText() {
  TForm form;
  form.CreateControls({{.kind = TControlKind::Edit,
                        .name = "Edit2",
                        .left = 120,
                        .top = 30,
                        .width = 121,
                        .height = 21,
                        .tabOrder = 0,
                        .text = "3.7743"}});
  QVERIFY(ShowActive(form));
  auto& edit = form.Find<TEdit>("Edit2");
  edit.SetVisible(false);
  QVERIFY(!edit.Visible());
  QVERIFY(!edit.isVisible());
  QCOMPARE(edit.Text(), "3.7743");
  edit.SetText(" 12 ");
  QCOMPARE(edit.Text(), " 12 ");
  edit.SetVisible(true);
  QVERIFY(edit.isVisible());
  QCOMPARE(edit.text(), QStringLiteral(" 12 "));
}

namespace {

// Tab order is edit (0), radio group (1), button (2), and the group starts with item 0 selected.
// Both radio group tests use these rows, so Tab from the edit always enters the group and Tab out
// of it reaches the button.
std::vector<TControlRow> GroupRows() {
  return {
      {.kind = TControlKind::Edit,
       .name = "Edit1",
       .left = 200,
       .top = 8,
       .width = 100,
       .height = 21,
       .tabOrder = 0,
       .text = "9.44"},
      {.kind = TControlKind::RadioGroup,
       .name = "RadioGroup1",
       .left = 8,
       .top = 8,
       .width = 180,
       .height = 120,
       .tabOrder = 1,
       .text = "已知条件",
       .items = {"已知 QE,D,求其余", "已知 T,FY,求其余", "已知 T,TS,求其余"},
       .itemIndex = 0},
      {.kind = TControlKind::Button,
       .name = "Button1",
       .left = 200,
       .top = 40,
       .width = 49,
       .height = 41,
       .tabOrder = 2,
       .text = "计算"},
  };
}

}  // namespace

// A click event fires only when the user changes the selection. Setting ItemIndex from code fires
// nothing, and clicking the item that is already selected fires nothing either.
void ToolkitControlsTest::RadioGroupClicksOnlyWhenTheSelectionChanges() {
  TForm form;
  form.CreateControls(GroupRows());
  auto& group = form.Find<TRadioGroup>("RadioGroup1");
  // Recording ItemIndex inside the handler proves the new index is already set by the time the
  // handler runs; {2} means index 2 was visible from within the first click.
  std::vector<int> clicks;  // ItemIndex as each click handler saw it
  group.SetOnClick([&] { clicks.push_back(group.ItemIndex()); });
  QVERIFY(ShowActive(form));

  // Going to 1 and back to 0 from code leaves item 0 selected, so the mouse click that follows
  // lands on the current selection and must stay silent.
  group.SetItemIndex(1);  // from code: no click event
  group.SetItemIndex(0);
  QTest::mouseClick(group.Item(0), Qt::LeftButton, {}, Centre(*group.Item(0)));
  QCOMPARE(clicks, std::vector<int>{});
  QCOMPARE(group.ItemIndex(), 0);

  QTest::mouseClick(group.Item(2), Qt::LeftButton, {}, Centre(*group.Item(2)));
  QCOMPARE(clicks, std::vector<int>{2});
  // Item 2 is now selected, so the second click on it must leave the record at {2}.
  QTest::mouseClick(group.Item(2), Qt::LeftButton, {}, Centre(*group.Item(2)));
  QCOMPARE(clicks, std::vector<int>{2});

  QVERIFY(group.Item(2)->hasFocus());
  // Up from item 2 both selects item 1 and moves focus to it, so it counts as a user change and
  // adds 1. Down then returns to 2, which gives {2, 1, 2}.
  QTest::keyClick(group.Item(2), Qt::Key_Up);
  QCOMPARE(clicks, (std::vector<int>{2, 1}));
  QVERIFY(group.Item(1)->hasFocus());
  QTest::keyClick(group.Item(1), Qt::Key_Down);
  QCOMPARE(clicks, (std::vector<int>{2, 1, 2}));
  QCOMPARE(group.ItemIndex(), 2);
}

void ToolkitControlsTest::RadioGroupTabStopIsTheSelectedItem() {
  TForm form;
  form.CreateControls(GroupRows());
  auto& edit = form.Find<TEdit>("Edit1");
  auto& group = form.Find<TRadioGroup>("RadioGroup1");
  auto& button = form.Find<TButton>("Button1");
  QVERIFY(ShowActive(form));

  struct Step {
    int selected;
  };
  // The order 0, 2, 1 covers the first, last and middle items. Each selection is made from code
  // before focus enters the group, so the Tab stop must follow ItemIndex, not the item that last
  // had focus.
  for (const Step step : {Step{0}, Step{2}, Step{1}}) {
    const QByteArray name = "selected item " + QByteArray::number(step.selected);
    group.SetItemIndex(step.selected);
    // Focus is reset to the edit on every pass, so each Tab starts from the same place.
    edit.setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&edit, Qt::Key_Tab);
    QVERIFY2(group.Item(step.selected)->hasFocus(), name);
    QTest::keyClick(group.Item(step.selected), Qt::Key_Tab);
    QVERIFY2(button.hasFocus(), name);
    QTest::keyClick(&button, Qt::Key_Backtab);
    QVERIFY2(group.Item(step.selected)->hasFocus(), name);
  }
}

// Return and keypad Enter click whichever push or bitmap button has focus. With no isDefault row,
// Return in the edit clicks nothing, and Escape closes nothing; the form stays visible after every
// press.
void ToolkitControlsTest::EnterPressesTheFocusedButtonOnly() {
  TForm form;
  form.CreateControls({
      {.kind = TControlKind::Edit,
       .name = "Edit1",
       .left = 8,
       .top = 8,
       .width = 100,
       .height = 21,
       .tabOrder = 0},
      {.kind = TControlKind::Button,
       .name = "Button1",
       .left = 8,
       .top = 40,
       .width = 49,
       .height = 41,
       .tabOrder = 1,
       .text = "计算"},
      {.kind = TControlKind::BitBtn,
       .name = "BitBtn1",
       .left = 64,
       .top = 40,
       .width = 73,
       .height = 41,
       .tabOrder = 2},
  });
  auto& button = form.Find<TButton>("Button1");
  auto& bitBtn = form.Find<TBitBtn>("BitBtn1");
  int buttonClicks = 0;
  int bitBtnClicks = 0;
  button.SetOnClick([&] { ++buttonClicks; });
  bitBtn.SetOnClick([&] { ++bitBtnClicks; });
  QVERIFY(ShowActive(form));

  struct Press {
    const char* name;
    QWidget* focus;
    Qt::Key key;
    int buttonClicks;
    int bitBtnClicks;
  };
  auto& edit = form.Find<TEdit>("Edit1");
  // The click counts are running totals after each press, not per-press deltas. For example, the
  // second row expects 2 because the first press already counted 1.
  const Press presses[] = {
      {"Return on the push button", &button, Qt::Key_Return, 1, 0},
      {"keypad Enter on the push button", &button, Qt::Key_Enter, 2, 0},
      {"Return on the bitmap button", &bitBtn, Qt::Key_Return, 2, 1},
      {"Return in the edit: no default button", &edit, Qt::Key_Return, 2, 1},
      {"Esc on the push button: no cancel button", &button, Qt::Key_Escape, 2, 1},
  };
  for (const Press& press : presses) {
    press.focus->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(press.focus, press.key);
    QVERIFY2(buttonClicks == press.buttonClicks, press.name);
    QVERIFY2(bitBtnClicks == press.bitBtnClicks, press.name);
    QVERIFY2(form.isVisible(), press.name);
  }
}

// A dialog whose OK button is marked isDefault. Escape must not close it, while Return or Enter
// reaching the form clicks OK; that runs the handler, which closes the box.
void ToolkitControlsTest::EnterPressesTheDefaultButtonOfADialog() {
  TForm box;
  box.SetBorderStyle(TBorderStyle::Dialog);
  box.SetClientSize(298, 213);
  box.CreateControls({
      {.kind = TControlKind::Panel,
       .name = "Panel1",
       .left = 8,
       .top = 8,
       .width = 281,
       .height = 161,
       .tabOrder = 0,
       .bevelOuter = TBevel::Lowered,
       .bevelInner = TBevel::Raised},
      {.kind = TControlKind::Label,
       .name = "ProductName",
       .parent = "Panel1",
       .left = 176,
       .top = 16,
       .width = 77,
       .height = 13,
       .text = "Nimbrel"},
      {.kind = TControlKind::Button,
       .name = "OKButton",
       .left = 111,
       .top = 180,
       .width = 75,
       .height = 25,
       .tabOrder = 1,
       .text = "OK",
       .isDefault = true},
  });
  auto& ok = box.Find<TButton>("OKButton");
  int clicks = 0;
  // Closing inside the handler means a hidden box afterwards shows that the handler ran to its
  // end.
  ok.SetOnClick([&] {
    ++clicks;
    box.Close();
  });
  QVERIFY(ShowActive(box));
  QVERIFY(ok.hasFocus());  // the only Tab stop has the focus from the start

  QTest::keyClick(&ok, Qt::Key_Escape);
  QVERIFY(box.isVisible());
  QTest::keyClick(&box, Qt::Key_Return);  // Enter that no control took
  QCOMPARE(clicks, 1);
  QVERIFY(!box.isVisible());

  // The same form is shown again after Close, which shows that a closed dialog can be reopened and
  // keeps its default button.
  QVERIFY(ShowActive(box));
  QTest::keyClick(&ok, Qt::Key_Enter);
  QCOMPARE(clicks, 2);
  QVERIFY(!box.isVisible());
}

// Clicking into an edit from another control gives it focus and the caret before the OnClick
// handler runs. Tab or Backtab into an edit selects all of its text.
void ToolkitControlsTest::EditSelectsAllOnClickAndOnTab() {
  TForm form;
  form.CreateControls({
      {.kind = TControlKind::Button,
       .name = "Button1",
       .left = 8,
       .top = 8,
       .width = 49,
       .height = 41,
       .tabOrder = 0},
      {.kind = TControlKind::Edit,
       .name = "Edit1",
       .left = 80,
       .top = 8,
       .width = 121,
       .height = 21,
       .tabOrder = 1,
       .text = "101.325"},
      {.kind = TControlKind::Edit,
       .name = "Edit2",
       .left = 80,
       .top = 40,
       .width = 121,
       .height = 21,
       .tabOrder = 2,
       .text = "3.7743"},
  });
  auto& button = form.Find<TButton>("Button1");
  auto& edit1 = form.Find<TEdit>("Edit1");
  auto& edit2 = form.Find<TEdit>("Edit2");
  bool focusedInHandler = false;
  edit1.SetOnClick([&] {
    // The state is captured at handler entry, before SelectAll changes the selection.
    focusedInHandler = edit1.hasFocus() && !edit1.hasSelectedText();
    edit1.SelectAll();
  });
  QVERIFY(ShowActive(form));

  // Starting on the button means the click itself has to move focus into edit1.
  button.setFocus(Qt::OtherFocusReason);
  QTest::mouseClick(&edit1, Qt::LeftButton, {}, Centre(edit1));
  QVERIFY(focusedInHandler);  // focus and caret came first, the handler last
  QCOMPARE(edit1.selectedText(), QStringLiteral("101.325"));

  QTest::keyClick(&edit1, Qt::Key_Tab);
  QVERIFY(edit2.hasFocus());
  QCOMPARE(edit2.selectedText(), QStringLiteral("3.7743"));
  QTest::keyClick(&edit2, Qt::Key_Backtab);
  QCOMPARE(edit1.selectedText(), QStringLiteral("101.325"));
}

namespace {

// Fourteen entries, several with trailing blanks, and five empty entries at the end, so lost
// blanks or dropped empty lines show up in the line checks.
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
                                          ""};

// A line break follows every entry, the last one included. A memo fed this text therefore has one
// more line than the entries: 14 entries give 15 lines, and the final line is empty.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A read-only memo holding the joined legend, with a font carrying clOlive. Both memo tests build
// their form from this one row.
TControlRow MemoRow() {
  return {.kind = TControlKind::Memo,
          .name = "Memo1",
          .left = 8,
          .top = 8,
          .width = 244,
          .height = 236,
          .tabOrder = 0,
          .text = Joined(kLegend),
          .font = TFont{"宋体", 14, clOlive},
          .readOnly = true};
}

}  // namespace

void ToolkitControlsTest::MemoLineReplacementKeepsTheLineCount() {
  TForm form;
  form.CreateControls({MemoRow()});
  auto& memo = form.Find<TMemo>("Memo1");
  // 15 is the 14 legend entries plus the empty line after the final break.
  QCOMPARE(memo.LineCount(), 15);
  QCOMPARE(memo.Line(0), "参数说明 ");
  QCOMPARE(memo.Line(14), "");

  std::vector<std::string> expected = kLegend;
  expected.push_back("");
  struct Replacement {
    int index;
    std::string text;
  };
  // The replacements cover the first line, emptying an already empty line, a middle line, the last
  // line, and a line of over 300 characters. After each one, all 15 lines are compared, so a
  // change that shifts or merges neighbours is caught.
  const Replacement replacements[] = {{0, "焓值        QE=    50.00 Kj/Kg"},
                                      {1, ""},
                                      {7, " 含湿量 "},
                                      {14, "last line"},
                                      {13, "一行很长的文字 " + std::string(300, 'x')}};
  for (const Replacement& r : replacements) {
    memo.SetLine(r.index, r.text);
    expected[static_cast<std::size_t>(r.index)] = r.text;
    QCOMPARE(memo.LineCount(), 15);
    for (int i = 0; i < 15; ++i) QCOMPARE(memo.Line(i), expected[static_cast<std::size_t>(i)]);
  }
  // The last line has no break after it.
  expected.pop_back();
  QCOMPARE(memo.Text(), Joined(expected) + "last line");

  // Bad requests change nothing.
  const std::string before = memo.Text();
  // Index 15 is one past the last line and -1 is below the first. A text holding a break is
  // refused with invalid_argument because it would split one line into two. The Text comparison
  // afterwards shows that none of the throws left a partial change.
  QVERIFY_THROWS_EXCEPTION(std::out_of_range, memo.SetLine(15, "x"));
  QVERIFY_THROWS_EXCEPTION(std::out_of_range, memo.SetLine(-1, "x"));
  QVERIFY_THROWS_EXCEPTION(std::out_of_range, memo.Line(15));
  QVERIFY_THROWS_EXCEPTION(std::invalid_argument, memo.SetLine(2, "two\nlines"));
  QCOMPARE(memo.Text(), before);

  // The long line stays one line: no word wrap, and no scroll bar appears for it.
  QVERIFY(ShowActive(form));
  // Block 13's layout is read only after showing, once the text has been laid out; a line count of
  // 1 means the long text was not wrapped.
  QCOMPARE(memo.document()->findBlockByNumber(13).layout()->lineCount(), 1);
  QVERIFY(!memo.horizontalScrollBar()->isVisible());
  QVERIFY(!memo.verticalScrollBar()->isVisible());
  // The clOlive colour given in the row's TFont must read back as this QColor.
  QCOMPARE(memo.FontColor(), QColor(128, 128, 0));
}

// Typing, Delete and Return must leave the read-only text unchanged. Ctrl+A then Ctrl+C copies the
// whole text, and a double click selects a single word whose copy is just that word.
void ToolkitControlsTest::ReadOnlyMemoCanBeSelectedAndCopied() {
  TForm form;
  form.CreateControls({MemoRow()});
  auto& memo = form.Find<TMemo>("Memo1");
  QVERIFY(ShowActive(form));
  memo.setFocus(Qt::OtherFocusReason);
  const std::string text = memo.Text();

  QTest::keyClicks(&memo, "typed");
  QTest::keyClick(&memo, Qt::Key_Delete);
  QTest::keyClick(&memo, Qt::Key_Return);
  QCOMPARE(memo.Text(), text);

  // The clipboard is cleared first, so a match can only come from the copy below.
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(text));

  // A double click selects a word with the mouse; Ctrl+C copies just that.
  QGuiApplication::clipboard()->clear();
  // The point is 40 pixels right of the cursor rectangle at the start of block 2, which lands
  // inside the text of that legend line rather than on its first character.
  const QRect firstLine = memo.cursorRect(QTextCursor(memo.document()->findBlockByNumber(2)));
  QTest::mouseDClick(memo.viewport(), Qt::LeftButton, {}, firstLine.center() + QPoint(40, 0));
  QVERIFY(memo.textCursor().hasSelection());
  const QString selected = memo.textCursor().selectedText();
  QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(), selected);
  // Selecting and copying must not have altered the text.
  QCOMPARE(memo.Text(), text);
}

// QTEST_MAIN supplies main(), which runs the private slots in declaration order. The moc include
// below is required because this Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ToolkitControlsTest)
#include "toolkit_controls_test.moc"
