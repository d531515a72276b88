// SPDX-License-Identifier: MIT
// Forms built from control descriptions: finding controls by name, the alignment rule with its
// panel bevels, the design scale, the Tab order through nested containers, the font names, and
// the main-window rule of the application.

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QScreen>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/ui/toolkit_test_support.hpp"
#include "ui/toolkit/toolkit.hpp"

using namespace nimbrel;
using nimbrel::testing::ShowActive;

namespace {

// Shared by the built window and the dialog test. Its substitute's text height is 13, the design
// height, so no scaling takes place with it.
const TFont kFormFont{"MS Sans Serif", 11, clWindowText};

// A two-column window: a title strip with a button, a status bar, a list column on the left,
// and on the right the entry fields above a result panel.
std::vector<TControlRow> WindowRows() {
  using K = TControlKind;
  // Parents come before their children, as CreateControls requires. Aligned controls share out
  // their parent's room: Top and Bottom first, then Left, and Client takes the rest. For example,
  // Panel3 gets 433 - 185 = 248 in width and 356 - 41 - 19 = 296 in height.
  return {
      {.kind = K::Panel,
       .name = "Panel1",
       .align = TAlign::Top,
       .width = 433,
       .height = 41,
       .tabOrder = 0,
       .text = "NimbrelV1.0",
       .font = TFont{"楷体_GB2312", 20, clBlue}},
      {.kind = K::BitBtn,
       .name = "BitBtn1",
       .parent = "Panel1",
       .left = 360,
       .width = 73,
       .height = 41,
       .tabOrder = 0},
      {.kind = K::StatusBar,
       .name = "StatusBar1",
       .align = TAlign::Bottom,
       .top = 337,
       .width = 433,
       .height = 19,
       .tabOrder = 1,
       .text = "选择已知条件类型，然后输入相应参数"},
      {.kind = K::Panel,
       .name = "Panel2",
       .align = TAlign::Left,
       .top = 41,
       .width = 185,
       .height = 296,
       .tabOrder = 2},
      {.kind = K::RadioGroup,
       .name = "RadioGroup1",
       .parent = "Panel2",
       .align = TAlign::Top,
       .left = 1,
       .top = 1,
       .width = 183,
       .height = 224,
       .tabOrder = 0,
       .text = "已知条件",
       .font = TFont{"MS Sans Serif", 16, clGreen},
       .items = {"已知 QE,D,求其余", "已知 T,FY,求其余", "已知 T,TS,求其余"},
       .itemIndex = 1},
      {.kind = K::Panel,
       .name = "Panel4",
       .parent = "Panel2",
       .align = TAlign::Client,
       .left = 1,
       .top = 225,
       .width = 183,
       .height = 70,
       .tabOrder = 1,
       .text = " "},
      {.kind = K::Button,
       .name = "Button1",
       .parent = "Panel4",
       .left = 72,
       .top = 15,
       .width = 49,
       .height = 41,
       .tabOrder = 0,
       .text = "计算"},
      {.kind = K::Button,
       .name = "Button2",
       .parent = "Panel4",
       .left = 128,
       .top = 15,
       .width = 49,
       .height = 41,
       .tabOrder = 1,
       .text = "退出"},
      {.kind = K::Button,
       .name = "Button3",
       .parent = "Panel4",
       .left = 8,
       .top = 15,
       .width = 57,
       .height = 41,
       .tabOrder = 2,
       .text = "大气压"},
      {.kind = K::Panel,
       .name = "Panel3",
       .align = TAlign::Client,
       .left = 185,
       .top = 41,
       .width = 248,
       .height = 296,
       .tabOrder = 3},
      {.kind = K::Panel,
       .name = "Panel5",
       .parent = "Panel3",
       .align = TAlign::Top,
       .left = 1,
       .top = 1,
       .width = 246,
       .height = 56,
       .tabOrder = 0},
      {.kind = K::Label,
       .name = "Label1",
       .parent = "Panel5",
       .left = 16,
       .top = 8,
       .width = 72,
       .height = 12,
       .text = "焓值[Kj/Kg]:",
       .font = TFont{"宋体", 12, clWindowText}},
      {.kind = K::Edit,
       .name = "Edit1",
       .parent = "Panel5",
       .left = 120,
       .top = 6,
       .width = 121,
       .height = 21,
       .tabOrder = 0,
       .text = "9.44"},
      {.kind = K::Edit,
       .name = "Edit2",
       .parent = "Panel5",
       .left = 120,
       .top = 30,
       .width = 121,
       .height = 21,
       .tabOrder = 1,
       .text = "3.7743"},
      {.kind = K::Panel,
       .name = "Panel6",
       .parent = "Panel3",
       .align = TAlign::Client,
       .left = 1,
       .top = 57,
       .width = 246,
       .height = 238,
       .tabOrder = 1},
      {.kind = K::Memo,
       .name = "Memo1",
       .parent = "Panel6",
       .align = TAlign::Client,
       .left = 1,
       .top = 1,
       .width = 244,
       .height = 236,
       .tabOrder = 0,
       .readOnly = true},
  };
}

// Sets the font and the client size before the rows are created, which is the same order the scale
// test uses.
void BuildWindow(TForm& form) {
  form.SetCaption("Nimbrel");
  form.SetFont(kFormFont);
  form.SetClientSize(433, 356);
  form.CreateControls(WindowRows());
}

// Looks a control up by its Qt object name, which CreateControls sets to the row's name.
QRect GeometryOf(const TForm& form, const char* name) {
  return form.findChild<QWidget*>(QString::fromLatin1(name))->geometry();
}

struct Placement {
  const char* name;
  // Inside a panel, children start at (1, 1) because the one-pixel bevel on each side takes its
  // room, so a Top child of a 185-wide panel is 183 wide.
  QRect designed;  // at the designed client size 433 x 356
  // Only controls aligned across a direction grow by the 100 in that direction. Top and Bottom
  // controls grow in width, Left controls in height, and Client controls in both.
  QRect grown;     // after the client area grew by 100 x 100
};

}  // namespace

class ToolkitFormTest : public QObject {
  Q_OBJECT

 private slots:
  // Every test function gets a fresh TApplication, so the forms and main-form state of one test do
  // not reach the next.
  void init() { application_ = std::make_unique<TApplication>(); }
  void cleanup() { application_.reset(); }

  void ControlsAreCreatedFromRowsAndFoundByName();
  void BadRowsAreRejected();
  void AlignmentFollowsTheRuleAndFollowsResizing();
  void DesignPixelsScaleWithTheTextHeight();
  void TabVisitsContainersByTheirTabOrder();
  void WindowsFontNamesMapToInstalledFonts_data();
  void WindowsFontNamesMapToInstalledFonts();
  void ClosingTheMainFormEndsTheLoopOthersOnlyHide();
  void DialogIsCentredOnTheScreen();
  void FormReleasedOnClosingIsDeletedOnce();
  void EnterPressesTheDefaultButtonOnly();

 private:
  std::unique_ptr<TApplication> application_;
};

// Checks that each kind of row property ends up on its control: captions, items, the selected
// index, the text and the read-only flag.
void ToolkitFormTest::ControlsAreCreatedFromRowsAndFoundByName() {
  TForm form;
  BuildWindow(form);
  QCOMPARE(form.Caption(), "Nimbrel");
  QCOMPARE(form.Find<TPanel>("Panel1").Caption(), "NimbrelV1.0");
  QCOMPARE(form.Find<TPanel>("Panel4").Caption(), " ");
  QCOMPARE(form.Find<TStatusBar>("StatusBar1").SimpleText(), "选择已知条件类型，然后输入相应参数");
  QCOMPARE(form.Find<TRadioGroup>("RadioGroup1").Caption(), "已知条件");
  QCOMPARE(form.Find<TRadioGroup>("RadioGroup1").ItemCount(), 3);
  QCOMPARE(form.Find<TRadioGroup>("RadioGroup1").Item(2)->text(),
           QStringLiteral("已知 T,TS,求其余"));
  QCOMPARE(form.Find<TRadioGroup>("RadioGroup1").ItemIndex(), 1);
  QCOMPARE(form.Find<TButton>("Button3").Caption(), "大气压");
  QCOMPARE(form.Find<TEdit>("Edit2").Text(), "3.7743");
  QVERIFY(form.Find<TMemo>("Memo1").isReadOnly());
  // The Qt object name is the control's name, so plain Qt lookups find the same control.
  QCOMPARE(form.findChild<QLineEdit*>(QStringLiteral("Edit1")), &form.Find<TEdit>("Edit1"));

  // Fonts and colours: a control's own font, or its parent's.
  QCOMPARE(form.Find<TPanel>("Panel1").FontColor(), QColor(0, 0, 255));
  // clGreen comes out as (0, 128, 0), and the group's items inherit the colour through their
  // palette.
  QCOMPARE(form.Find<TRadioGroup>("RadioGroup1").FontColor(), QColor(0, 128, 0));
  QCOMPARE(form.Find<TRadioGroup>("RadioGroup1").Item(0)->palette().color(QPalette::WindowText),
           QColor(0, 128, 0));
  QCOMPARE(form.Find<TRadioGroup>("RadioGroup1").font().pixelSize(), 16);
  QCOMPARE(form.Find<TLabel>("Label1").font().pixelSize(), 12);
  // Edit1 has no font of its own, so it takes the form's size 11 through Panel5 and Panel3.
  QCOMPARE(form.Find<TEdit>("Edit1").font().pixelSize(), 11);
  QCOMPARE(form.Find<TButton>("Button1").FontColor(), ToQColor(clWindowText));
  form.Find<TMemo>("Memo1").SetFontColor(clGreen);
  QCOMPARE(form.Find<TMemo>("Memo1").FontColor(), QColor(0, 128, 0));

  // An unknown name throws invalid_argument. So does a name whose control is of another kind than
  // the one asked for.
  QVERIFY_THROWS_EXCEPTION(std::invalid_argument, form.Find<TEdit>("Edit3"));
  QVERIFY_THROWS_EXCEPTION(std::invalid_argument, form.Find<TEdit>("Button1"));  // wrong kind
}

void ToolkitFormTest::BadRowsAreRejected() {
  struct Case {
    const char* name;
    std::vector<TControlRow> rows;
  };
  // Each case breaks one rule of CreateControls: a name is missing, a name is used twice, a parent
  // is unknown, a parent is defined later, or a parent is not a panel.
  const Case cases[] = {
      {"no name", {{.kind = TControlKind::Edit}}},
      {"name taken",
       {{.kind = TControlKind::Edit, .name = "Edit1"},
        {.kind = TControlKind::Memo, .name = "Edit1"}}},
      {"parent unknown", {{.kind = TControlKind::Edit, .name = "Edit1", .parent = "Panel9"}}},
      {"parent later",
       {{.kind = TControlKind::Edit, .name = "Edit1", .parent = "Panel1"},
        {.kind = TControlKind::Panel, .name = "Panel1"}}},
      {"parent not a panel",
       {{.kind = TControlKind::Edit, .name = "Edit1"},
        {.kind = TControlKind::Edit, .name = "Edit2", .parent = "Edit1"}}},
  };
  for (const Case& c : cases) {
    // A fresh form for each case, so the rows of an earlier case cannot satisfy or clash with a
    // later one.
    TForm form;
    bool threw = false;
    try {
      form.CreateControls(c.rows);
    } catch (const std::invalid_argument&) {
      threw = true;
    }
    QVERIFY2(threw, c.name);
  }
}

void ToolkitFormTest::AlignmentFollowsTheRuleAndFollowsResizing() {
  TForm form;
  BuildWindow(form);
  // The substitute of the designed font has the designed text height, so design pixels are
  // screen pixels here.
  QCOMPARE(form.Scale().TextHeight(), 13);
  // The form's size equals the client size set in BuildWindow, so the resizes below give the
  // client area its 100 x 100.
  QCOMPARE(form.size(), QSize(433, 356));

  const Placement placements[] = {
      {"Panel1", {0, 0, 433, 41}, {0, 0, 533, 41}},
      {"BitBtn1", {360, 0, 73, 41}, {360, 0, 73, 41}},  // unaligned: stays put
      {"StatusBar1", {0, 337, 433, 19}, {0, 437, 533, 19}},
      {"Panel2", {0, 41, 185, 296}, {0, 41, 185, 396}},
      {"RadioGroup1", {1, 1, 183, 224}, {1, 1, 183, 224}},  // inside the bevel
      {"Panel4", {1, 225, 183, 70}, {1, 225, 183, 170}},
      {"Button3", {8, 15, 57, 41}, {8, 15, 57, 41}},
      {"Panel3", {185, 41, 248, 296}, {185, 41, 348, 396}},
      {"Panel5", {1, 1, 246, 56}, {1, 1, 346, 56}},
      {"Edit1", {120, 6, 121, 21}, {120, 6, 121, 21}},
      {"Edit2", {120, 30, 121, 21}, {120, 30, 121, 21}},
      {"Panel6", {1, 57, 246, 238}, {1, 57, 346, 338}},
      {"Memo1", {1, 1, 244, 236}, {1, 1, 344, 336}},
  };
  // The designed geometries already hold before the window is shown, so alignment runs on creation
  // and not only on show.
  for (const Placement& p : placements) QCOMPARE(GeometryOf(form, p.name), p.designed);

  QVERIFY(ShowActive(form));
  form.resize(533, 456);
  for (const Placement& p : placements) QCOMPARE(GeometryOf(form, p.name), p.grown);
  // Shrinking back restores every designed rectangle exactly.
  form.resize(433, 356);
  for (const Placement& p : placements) QCOMPARE(GeometryOf(form, p.name), p.designed);

  // A hidden aligned control gives up its room; shown again it takes it back.
  form.Find<TPanel>("Panel5").SetVisible(false);
  // With Panel5 hidden, Panel6 as Client fills all of Panel3 inside the bevel: (1, 1) and 248 - 2
  // by 296 - 2.
  QCOMPARE(GeometryOf(form, "Panel6"), QRect(1, 1, 246, 294));
  form.Find<TPanel>("Panel5").SetVisible(true);
  QCOMPARE(GeometryOf(form, "Panel6"), QRect(1, 57, 246, 238));
}

void ToolkitFormTest::DesignPixelsScaleWithTheTextHeight() {
  const TFont bigFont{"MS Sans Serif", 22, clWindowText};
  const int textHeight = QFontMetrics(ToQFont(bigFont)).height();
  // A height of 13 would make the scale 1, and the test would then prove nothing.
  QVERIFY(textHeight != 13);
  // design * textHeight / 13, rounded to nearest
  const auto scaled = [textHeight](int design) { return (design * textHeight * 2 + 13) / 26; };

  TForm form;
  form.SetFont(bigFont);
  form.SetClientSize(298, 213);
  form.CreateControls({
      {.kind = TControlKind::Panel,
       .name = "Panel1",
       .left = 8,
       .top = 8,
       .width = 281,
       .height = 161},
      {.kind = TControlKind::Image,
       .name = "ProgramIcon",
       .parent = "Panel1",
       .left = 8,
       .top = 8,
       .width = 153,
       .height = 145,
       .stretch = true},
      {.kind = TControlKind::Button,
       .name = "OKButton",
       .left = 111,
       .top = 180,
       .width = 75,
       .height = 25,
       .tabOrder = 1,
       .text = "OK"},
  });
  // The client size, the positions and the sizes are all scaled, also for a child placed inside a
  // panel.
  QCOMPARE(form.size(), QSize(scaled(298), scaled(213)));
  QCOMPARE(GeometryOf(form, "Panel1"), QRect(scaled(8), scaled(8), scaled(281), scaled(161)));
  QCOMPARE(GeometryOf(form, "ProgramIcon"), QRect(scaled(8), scaled(8), scaled(153), scaled(145)));
  QCOMPARE(GeometryOf(form, "OKButton"), QRect(scaled(111), scaled(180), scaled(75), scaled(25)));
}

void ToolkitFormTest::TabVisitsContainersByTheirTabOrder() {
  TForm form;
  BuildWindow(form);
  QVERIFY(ShowActive(form));
  auto& group = form.Find<TRadioGroup>("RadioGroup1");
  auto& edit2 = form.Find<TEdit>("Edit2");

  // Nothing named a first control: the first stop has the focus once the window is shown.
  QVERIFY(form.Find<TBitBtn>("BitBtn1").hasFocus());
  // Containers are visited by their own tab order, then their children by theirs. In Panel4,
  // Button3 sits furthest left but has tab order 2, so it comes after Button1 and Button2.
  // StatusBar1 and the labels are not stops.
  const std::vector<QWidget*> path = {
      &form.Find<TBitBtn>("BitBtn1"),
      group.Item(1),  // only the selected item
      &form.Find<TButton>("Button1"),
      &form.Find<TButton>("Button2"),
      &form.Find<TButton>("Button3"),
      &form.Find<TEdit>("Edit1"),
      &edit2,
      &form.Find<TMemo>("Memo1"),
      &form.Find<TBitBtn>("BitBtn1"),  // and round again
  };
  // Starts at 1 because path[0] already has the focus. Each Tab goes to whichever widget holds the
  // focus at that moment.
  for (std::size_t i = 1; i < path.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY2(path[i]->hasFocus(),
             qPrintable(path[i]->objectName() + " after Tab " + QString::number(i)));
  }
  // A hidden edit is passed over.
  edit2.SetVisible(false);
  form.Find<TEdit>("Edit1").setFocus(Qt::OtherFocusReason);
  QTest::keyClick(&form.Find<TEdit>("Edit1"), Qt::Key_Tab);
  QVERIFY(form.Find<TMemo>("Memo1").hasFocus());
  QTest::keyClick(&form.Find<TMemo>("Memo1"), Qt::Key_Backtab);
  QVERIFY(form.Find<TEdit>("Edit1").hasFocus());
}

void ToolkitFormTest::WindowsFontNamesMapToInstalledFonts_data() {
  // Each row maps a Windows face name to the installed family that should stand in for it.
  QTest::addColumn<QString>("windowsName");
  QTest::addColumn<QString>("installed");
  QTest::addRow("Song") << QStringLiteral("宋体") << QStringLiteral("AR PL UMing CN");
  QTest::addRow("Kai") << QStringLiteral("楷体_GB2312") << QStringLiteral("AR PL UKai CN");
  QTest::addRow("MS Sans Serif") << QStringLiteral("MS Sans Serif")
                                 << QStringLiteral("DejaVu Sans");
}

void ToolkitFormTest::WindowsFontNamesMapToInstalledFonts() {
  QFETCH(QString, windowsName);
  QFETCH(QString, installed);
  const QFont font = ToQFont({windowsName.toStdString(), 12, clWindowText});
  QCOMPARE(QFontInfo(font).family(), installed);
  // The requested pixel size survives the substitution.
  QCOMPARE(QFontInfo(font).pixelSize(), 12);
  // The Chinese faces draw GB2312 text.
  if (windowsName != QStringLiteral("MS Sans Serif")) {
    // Checks that the substitute face really has a GB2312 character, and is not merely a family
    // that happens to match by name.
    QVERIFY(QFontMetrics(font).inFontUcs4(U'湿'));
  }
  // Latin letters come from the face itself, Chinese characters it lacks from the Song face.
  QTextLayout layout(QStringLiteral("T,FY 求其余"), font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  QStringList faces;
  for (const QGlyphRun& run : layout.glyphRuns()) faces << run.rawFont().familyName();
  QVERIFY2(faces.contains(installed, Qt::CaseInsensitive), qPrintable(faces.join(',')));
  // Any face other than the substitute may only be the family in the "Song" row, which is the
  // fallback for Chinese characters.
  for (const QString& face : faces) {
    QVERIFY2(face.compare(installed, Qt::CaseInsensitive) == 0 ||
                 face == QStringLiteral("AR PL UMing CN"),
             qPrintable(faces.join(',')));
  }
}

void ToolkitFormTest::ClosingTheMainFormEndsTheLoopOthersOnlyHide() {
  // The first form created becomes the main form.
  TForm& main = application_->CreateForm<TForm>();
  TForm& about = application_->CreateForm<TForm>();
  QCOMPARE(application_->MainForm(), &main);

  bool loopLastedPastTheOtherClose = false;
  // The timers fire only once Run has started the loop. Closing the other form must only hide it,
  // and the loop must still be running when the second timer fires.
  QTimer::singleShot(0, &about, [&] {
    about.Show();
    about.Close();
    QTimer::singleShot(0, &main, [&] {
      loopLastedPastTheOtherClose = main.isVisible() && !about.isVisible();
      main.Close();
    });
  });
  // If the loop hangs, this makes Run return 1 after ten seconds, so the comparison below fails
  // instead of the test blocking.
  QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });  // a hang fails, not blocks
  QCOMPARE(application_->Run(), 0);
  QVERIFY(loopLastedPastTheOtherClose);
  QVERIFY(!main.isVisible());
}

void ToolkitFormTest::DialogIsCentredOnTheScreen() {
  TForm box;
  box.SetFont(kFormFont);
  box.SetBorderStyle(TBorderStyle::Dialog);
  box.SetClientSize(298, 213);
  box.SetCentredOnScreen();
  box.Show();
  QVERIFY(QTest::qWaitForWindowExposed(&box));
  const QRect screen = box.screen()->geometry();
  const QRect frame = box.frameGeometry();
  // Integer halves of the free room: a 1920-wide screen and a 310-wide frame give a left edge of
  // 805.
  QCOMPARE(frame.left(), (screen.width() - frame.width()) / 2);
  QCOMPARE(frame.top(), (screen.height() - frame.height()) / 2);
  QCOMPARE(box.minimumSize(), box.maximumSize());  // a dialog is not resizable
}

void ToolkitFormTest::FormReleasedOnClosingIsDeletedOnce() {
  // Created first so that it takes the main-form role, and the two forms below are ordinary forms
  // whose closing does not end anything.
  application_->CreateForm<TForm>();  // the main form
  QPointer<TForm> kept = &application_->CreateForm<TForm>();
  QPointer<TForm> released = &application_->CreateForm<TForm>();
  released->SetReleaseOnClose(true);
  kept->Show();
  released->Show();
  kept->Close();
  released->Close();
  // QPointer becomes null when its form is deleted. The deletion may happen later, from the event
  // loop, hence QTRY_VERIFY.
  QTRY_VERIFY(released.isNull());
  QVERIFY(!kept.isNull());
  QVERIFY(!kept->isVisible());
  // The application deletes what is left, and only that.
  application_.reset();
  QVERIFY(kept.isNull());
}

// Enter presses the form's default button and nothing else, also when the form holds plain Qt
// push buttons beside the toolkit's (the chart window's state list has some): those are not
// TButtons and have no default of ours.
void ToolkitFormTest::EnterPressesTheDefaultButtonOnly() {
  TForm form;
  form.CreateControls({{.kind = TControlKind::Button,
                        .name = "Default",
                        .width = 75,
                        .height = 25,
                        .tabOrder = 1,
                        .text = "OK",
                        .isDefault = true}});
  // Parented to the form, so the form deletes it. Placed below the default button so the two do
  // not overlap.
  auto* plain = new QPushButton("plain", &form);
  plain->move(0, 40);
  int plainClicks = 0;
  QObject::connect(plain, &QPushButton::clicked, [&plainClicks] { ++plainClicks; });
  int defaultClicks = 0;
  form.Find<TButton>("Default").SetOnClick([&defaultClicks] { ++defaultClicks; });
  QVERIFY(ShowActive(form));
  // The key goes to the form, not to a button, so only the default-button rule can press anything.
  QTest::keyClick(&form, Qt::Key_Return);
  QCOMPARE(defaultClicks, 1);
  QCOMPARE(plainClicks, 0);
  // Without a default button of ours, Enter presses nothing.
  form.Find<TButton>("Default").hide();
  QTest::keyClick(&form, Qt::Key_Return);
  QCOMPARE(defaultClicks, 1);
  QCOMPARE(plainClicks, 0);
}

QTEST_MAIN(ToolkitFormTest)
#include "toolkit_form_test.moc"
