// SPDX-License-Identifier: MIT
// Design files through the chart window's 文件 menu with real events, offscreen: a design saved
// as a file of its own, a new one, the first opened again from the recent files with every recipe
// kept and saved again; a file another running copy holds opened read-only; a recent file that
// is gone. Every folder is a temporary one.

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <string>

#include "process/process.hpp"
#include "tests/worksheet/worksheet_test_support.hpp"
#include "toolkit_test_support.hpp"
#include "ui/chart/chart_window.hpp"
#include "ui/main/air.hpp"
#include "ui/testing/main_window_harness.hpp"
#include "ui/worksheet/message_line.hpp"
#include "ui/worksheet/state_list.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

class DesignFilesTest : public QObject {
  Q_OBJECT

 private:
  MainWindowHarness harness_;
  std::unique_ptr<QTemporaryDir> folder_;
  QString chosen_;  // what the file dialog answers next

  TForm1& F() { return harness_.Form(); }

  void Compute(int mode, const std::string& first, const std::string& second) {
    F().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&F()));
    if (F().RadioGroup1->ItemIndex() != mode) MainWindowHarness::Click(F().RadioGroup1->Item(mode));
    MainWindowHarness::Type(F().Edit1, first);
    if (F().Edit2->isVisible()) MainWindowHarness::Type(F().Edit2, second);
    MainWindowHarness::Click(F().Button1);
  }

  TChartWindow& OpenChart() {
    F().activateWindow();
    if (!QTest::qWaitForWindowActive(&F())) throw std::runtime_error("the main window is inactive");
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : static_cast<QWidget*>(&F()), Qt::Key_F2);
    TChartWindow* chart = F().ChartWindow();
    if (chart == nullptr || !QTest::qWaitForWindowActive(chart)) {
      throw std::runtime_error("F2 opened no active chart window");
    }
    chart->ChooseDesignFile = [this](bool, const QString&, const QString&) {
      return FileChoice{chosen_, {}};
    };
    return *chart;
  }

  // Opens 文件 with a click and clicks the item `text` in its menu; false when there is none.
  static bool ChooseFromFileMenu(TChartWindow& chart, const QString& text) {
    return testing::ChooseFromPopup(
        text, [&] { QTest::mouseClick(chart.StateList().FileButton(), Qt::LeftButton); });
  }

  QString Path(const QString& name) const { return QDir(folder_->path()).filePath(name); }

  static QString Status(TChartWindow& chart) { return chart.StateList().StatusLine()->text(); }

 private slots:
  void initTestCase() { harness_.StartApplication(); }
  void init() {
    QVERIFY(harness_.OpenWindow());
    folder_ = std::make_unique<QTemporaryDir>();
    F().KeepStatesIn(folder_->filePath("data"), folder_->filePath("nimbrel.conf"));
  }
  void cleanup() {
    harness_.CloseWindow();
    folder_.reset();
  }
  void cleanupTestCase() { harness_.StopApplication(); }

  void aDesignSavedOpenedAndSavedAgainKeepsEveryRecipe() {
    Compute(1, "34", "60");
    Compute(1, "26", "55");
    TChartWindow& chart = OpenChart();
    Worksheet& w = F().States();
    w.AddDerived(
        MixByFreshAirFraction(w.States()[0].state, w.States()[1].state, 0.3, 101325), 101325,
        MixedOrigin{w.States()[0].id, w.States()[1].id, MixBasis::DryAirMass, 0.3, 1 - 0.3}, "C");
    w.AddDerived(
        HeatMoistureLineAtRelativeHumidity(w.States()[1].state, 12500, 101325, 0.9), 101325,
        EpsilonLineOrigin{w.States()[1].id, 12500, EpsilonTarget::RelativeHumidity, 0.9}, "L");
    const QString design = testing::Describe(w);
    w.WaitUntilSaved();
    const QByteArray autoSaved = testing::ReadAll(w.FilePath());

    // 另存为… "summer": the name takes .nimbrel, the title names it, changes go there.
    chosen_ = Path("summer");
    QVERIFY(ChooseFromFileMenu(chart, "另存为…"));
    const QString summer = Path("summer.nimbrel");
    QCOMPARE(w.FilePath(), summer);
    QCOMPARE(chart.windowTitle(), QString("焓湿图 — summer.nimbrel"));
    QCOMPARE(
        Status(chart),
        QString("设计已保存到 %1，此后的更改都保存在这里。").arg(QDir::toNativeSeparators(summer)));
    QCOMPARE(testing::Describe(w), design);
    QCOMPARE(w.UndoStack().count(), 0);  // another file: a fresh history
    w.Rename(2, "C1");
    const QString renamed = testing::Describe(w);
    w.WaitUntilSaved();
    QCOMPARE(testing::ReadAll(w.FilePath()), WorksheetFileBytes([&] {
               WorksheetContents c;
               c.states = w.States();
               c.settings = w.Settings();
               c.nextId = 5;
               return c;
             }()));
    // The auto-saved worksheet stays as it was.
    QCOMPARE(testing::ReadAll(QDir(folder_->filePath("data")).filePath("worksheet.txt")),
             autoSaved);

    // 新建… "winter": an empty design in its own file.
    chosen_ = Path("winter.nimbrel");
    QVERIFY(ChooseFromFileMenu(chart, "新建…"));
    QCOMPARE(w.Count(), 0);
    QCOMPARE(chart.windowTitle(), QString("焓湿图 — winter.nimbrel"));
    QVERIFY(QFile::exists(Path("winter.nimbrel")));

    // The summer design again, from the recent files, with every recipe; then saved again.
    QVERIFY(ChooseFromFileMenu(chart, QDir::toNativeSeparators(summer)));
    QCOMPARE(testing::Describe(w), renamed);
    QCOMPARE(Status(chart), QString("已打开设计文件 %1。").arg(QDir::toNativeSeparators(summer)));
    chosen_ = Path("summer-2.nimbrel");
    QVERIFY(ChooseFromFileMenu(chart, "另存为…"));
    Worksheet reread(QString{});
    reread.OpenFile(Path("summer-2.nimbrel"));
    QVERIFY(!reread.Saving());  // the window's document holds that file
    QCOMPARE(testing::Describe(reread), renamed);
    // The recipes work in the reopened design: an edit of W moves C.
    QCOMPARE(w.EditRecipe(0, ComputedOrigin{DryBulbRelHumidity, 36, 0.5}), QString());
    QVERIFY(!SameBits(w.States()[2].state, reread.States()[2].state));
    QVERIFY(harness_.Errors().empty());
  }

  void aDesignAnotherCopyHoldsOpensReadOnly() {
    const QString path = Path("shared.nimbrel");
    auto other = std::make_unique<Worksheet>(QString{});
    QCOMPARE(other->NewFile(path), QString());
    other->AddComputed(testing::AirAt(23, 0.6), 101325);
    other->WaitUntilSaved();
    const QByteArray saved = testing::ReadAll(path);

    TChartWindow& chart = OpenChart();
    chosen_ = path;
    QVERIFY(ChooseFromFileMenu(chart, "打开…"));
    QCOMPARE(F().States().Count(), 1);
    QCOMPARE(chart.windowTitle(), QString("焓湿图 — shared.nimbrel（只读）"));
    // Called what the 文件 menu calls it.
    QCOMPARE(Status(chart),
             QString("另一个正在运行的 Nimbrel（主机 %2 上的进程 %3）正在使用设计文件 %1。"
                     "这里只读显示它，本次的更改不会保存。如果那个 Nimbrel 已经不在运行，"
                     "可以用“文件 → 接管文件…”接管它。")
                 .arg(QDir::toNativeSeparators(path), QSysInfo::machineHostName(),
                      QString::number(QCoreApplication::applicationPid())));
    Compute(1, "30", "40");
    QCOMPARE(F().States().Count(), 2);
    QCOMPARE(testing::ReadAll(path), saved);
    // Nor can it be saved over from here.
    QCOMPARE(F().States().SaveAs(path),
             QString("另一个正在运行的 Nimbrel 正在使用 %1，不能存为该文件。")
                 .arg(QDir::toNativeSeparators(path)));
  }

  void aRecentFileThatIsGoneIsSaidAndForgotten() {
    TChartWindow& chart = OpenChart();
    chosen_ = Path("gone.nimbrel");
    QVERIFY(ChooseFromFileMenu(chart, "新建…"));
    chosen_ = Path("kept.nimbrel");
    QVERIFY(ChooseFromFileMenu(chart, "新建…"));
    QCOMPARE(chart.RecentDesigns(), (QStringList{Path("kept.nimbrel"), Path("gone.nimbrel")}));
    QVERIFY(QFile::remove(Path("gone.nimbrel")));
    QVERIFY(ChooseFromFileMenu(chart, QDir::toNativeSeparators(Path("gone.nimbrel"))));
    QCOMPARE(Status(chart),
             QString("找不到设计文件 %1。").arg(QDir::toNativeSeparators(Path("gone.nimbrel"))));
    QCOMPARE(chart.RecentDesigns(), QStringList{Path("kept.nimbrel")});
    QCOMPARE(F().States().FilePath(), Path("kept.nimbrel"));
  }

  // A file that cannot be opened as a design is refused, and it does not join the recent files:
  // choosing it there again could only be refused again.
  void aRefusedDesignIsNotRemembered() {
    TChartWindow& chart = OpenChart();
    chosen_ = Path("kept.nimbrel");
    QVERIFY(ChooseFromFileMenu(chart, "新建…"));
    QVERIFY(testing::WriteAll(Path("notes.nimbrel"), "not a design\n"));
    chosen_ = Path("notes.nimbrel");
    QVERIFY(ChooseFromFileMenu(chart, "打开…"));
    QVERIFY(Status(chart).startsWith(
        QString("无法打开设计文件 %1（").arg(QDir::toNativeSeparators(Path("notes.nimbrel")))));
    QCOMPARE(F().States().FilePath(), Path("kept.nimbrel"));
    QCOMPARE(chart.RecentDesigns(), QStringList{Path("kept.nimbrel")});
  }

  // A lock whose owner on another machine cannot be asked: the notice names it, and 接管文件…
  // takes the file over once the user has read the warning.
  void aLockOfAnotherHostIsTakenOverFromTheFileMenu() {
    const QString path = Path("shared.nimbrel");
    const QString native = QDir::toNativeSeparators(path);
    {
      Worksheet other{QString{}};
      QCOMPARE(other.NewFile(path), QString());
      other.AddComputed(testing::AirAt(23, 0.6), 101325);
      other.WaitUntilSaved();
    }
    QVERIFY(testing::WriteAll(path + ".lock", "4242\nnimbrel\nfar-host\n"));
    TChartWindow& chart = OpenChart();
    chosen_ = path;
    QVERIFY(ChooseFromFileMenu(chart, "打开…"));
    QCOMPARE(chart.windowTitle(), QString("焓湿图 — shared.nimbrel（只读）"));
    QVERIFY(Status(chart).contains("主机 far-host 上的进程 4242"));

    QString warned;
    chart.ConfirmTakeOver = [&warned](const QString& warning) {
      warned = warning;
      return false;
    };
    QVERIFY(ChooseFromFileMenu(chart, "接管文件…"));
    QCOMPARE(warned, QString("锁文件表明主机 far-host 上的进程 4242 正在使用 %1。只有确定那个 "
                             "Nimbrel 已经不在运行（那台电脑已关机，或程序已崩溃）时才接管。如果它"
                             "仍在运行，两边会互相覆盖对方的更改，一方的更改会丢失。要接管吗？")
                         .arg(native));
    QCOMPARE(chart.windowTitle(), QString("焓湿图 — shared.nimbrel（只读）"));

    chart.ConfirmTakeOver = [](const QString&) { return true; };
    QVERIFY(ChooseFromFileMenu(chart, "接管文件…"));
    QCOMPARE(chart.windowTitle(), QString("焓湿图 — shared.nimbrel"));
    QCOMPARE(Status(chart), QString("已接管状态列表文件 %1（原来的锁属于主机 far-host 上的进程 "
                                    "4242）。此后的更改都保存在这个文件里。")
                                .arg(native));
    QVERIFY(!ChooseFromFileMenu(chart, "接管文件…"));
    Compute(1, "30", "40");
    F().States().WaitUntilSaved();
    QCOMPARE(ReadStoredFile(path).reading.contents.states.size(), std::size_t{2});
  }

  // The last change could not be written: before the document goes, the user chooses.
  void aFailedLastSaveIsSettledBeforeTheDocumentGoes() {
    TChartWindow& chart = OpenChart();
    QString rescue;
    chart.ChooseDesignFile = [this, &rescue](bool save, const QString&, const QString&) {
      return FileChoice{save ? rescue : chosen_, {}};
    };
    QVERIFY(QDir().mkpath(Path("sub")));
    rescue = Path("sub/design");
    QVERIFY(ChooseFromFileMenu(chart, "另存为…"));
    const QString design = Path("sub/design.nimbrel");
    QCOMPARE(F().States().FilePath(), design);
    {
      Worksheet other{QString{}};
      QCOMPARE(other.NewFile(Path("other.nimbrel")), QString());
    }
    // The design's folder goes (a removable disk pulled out): nothing can be written there.
    QVERIFY(QDir().rename(Path("sub"), Path("sub-away")));
    QVERIFY(testing::WriteAll(Path("sub"), "in the folder's place"));
    Compute(1, "30", "40");
    const QString shown = testing::Describe(F().States());
    QStringList asked;
    UnsavedChoice answer = UnsavedChoice::Cancel;
    chart.AskAboutUnsaved = [&asked, &answer](const QString& text) {
      asked.append(text);
      return answer;
    };
    const QString question = QString(
                                 "最近的更改没能保存到 %1，文件里没有它们。要把设计另存为其他"
                                 "文件、放弃这些更改，还是取消？")
                                 .arg(QDir::toNativeSeparators(design));

    // 取消: the design stays, for 打开… and for the window's closing alike.
    chosen_ = Path("other.nimbrel");
    QVERIFY(ChooseFromFileMenu(chart, "打开…"));
    QCOMPARE(asked, QStringList{question});
    QCOMPARE(F().States().FilePath(), design);
    F().close();
    QCOMPARE(asked, (QStringList{question, question}));
    QVERIFY(F().isVisible());

    // 另存为…: the changes are kept elsewhere, whole, and then the other design opens.
    asked.clear();
    answer = UnsavedChoice::SaveElsewhere;
    rescue = Path("rescued");
    QVERIFY(ChooseFromFileMenu(chart, "打开…"));
    QCOMPARE(asked, QStringList{question});
    QCOMPARE(F().States().FilePath(), Path("other.nimbrel"));
    Worksheet rescued{QString{}};
    rescued.OpenFile(Path("rescued.nimbrel"));
    QCOMPARE(testing::Describe(rescued), shown);

    // 放弃更改: said, and the switch goes on.
    chosen_ = design;
    QVERIFY(QFile::remove(Path("sub")));
    QVERIFY(QDir().rename(Path("sub-away"), Path("sub")));
    // The lock went away with the folder and could not be removed by its old name.
    QVERIFY(QFile::remove(Path("sub/design.nimbrel.lock")));
    QVERIFY(ChooseFromFileMenu(chart, "打开…"));
    QCOMPARE(F().States().FilePath(), design);
    QVERIFY(QDir().rename(Path("sub"), Path("sub-away")));
    QVERIFY(testing::WriteAll(Path("sub"), "in the folder's place"));
    Compute(1, "31", "40");
    asked.clear();
    answer = UnsavedChoice::Discard;
    chosen_ = Path("other.nimbrel");
    QVERIFY(ChooseFromFileMenu(chart, "打开…"));
    QCOMPARE(asked, QStringList{question});
    QCOMPARE(F().States().FilePath(), Path("other.nimbrel"));
    chart.AskAboutUnsaved = [](const QString&) { return UnsavedChoice::Cancel; };
  }

  // A pipe named like a design is refused as what it is, not as missing, and at once.
  void aPipeNamedLikeADesignIsRefused() {
    TChartWindow& chart = OpenChart();
    const QString pipe = Path("pipe.nimbrel");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    chart.OpenDesignFile(pipe);
    QCOMPARE(Status(chart), QString("无法打开设计文件 %1（不是普通文件，而是管道、设备或套接字）。"
                                    "当前的设计没有改变。")
                                .arg(QDir::toNativeSeparators(pipe)));
  }
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::DesignFilesTest)
#include "design_files_test.moc"
