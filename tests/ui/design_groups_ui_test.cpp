// SPDX-License-Identifier: MIT
// Designs as the unit the chart window names, driven through real clicks and keys, offscreen: a
// design renamed from its header in the list and collapsed under it; a row deleted while the
// 系统设计 tab still names the same states; the particulars typed into 项目信息…, saved,
// reopened and printed in the report; a version-2 design file opened and saved as version 3;
// 复制设计 and 导出设计表… giving the design's one table.

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <variant>
#include <vector>

#include "chart_window_fixture.hpp"
#include "tests/render/pdf_pages.hpp"
#include "toolkit_test_support.hpp"
#include "ui/chart/chart_window.hpp"
#include "ui/chart/project_dialog.hpp"
#include "ui/worksheet/design_tab.hpp"
#include "ui/worksheet/state_list.hpp"
#include "ui/worksheet/tool_panel.hpp"
#include "worksheet/design_groups.hpp"
#include "worksheet/design_table.hpp"
#include "worksheet/designs.hpp"
#include "worksheet/file_format.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

using testing::AirAt;
using testing::ChooseFromPopup;

namespace {

constexpr double kPa = 101325;

// Types `text` into `field` as a keyboard does, key by key, whatever its script: QTest's own typing
// takes Latin-1 alone.
void TypeText(QWidget* field, const QString& text) {
  for (const QChar c : text)
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), {});
}

}  // namespace

class DesignGroupsUiTest : public testing::ChartWindowFixture {
  Q_OBJECT

 private:
  TStateTable& Table() { return *chart_->StateList().Table(); }
  DesignGroupModel& Groups() { return Table().Groups(); }

  // A free state X, then W and N, then two summer designs (一次回风, Δt₀ = 8 K) on them.
  void AddTwoDesigns() {
    const auto add = [this](double t, double phi, const char* name) {
      worksheet_->AddComputed(AirAt(t, phi), kPa, ComputedOrigin{DryBulbRelHumidity, t, phi});
      worksheet_->Rename(worksheet_->Count() - 1, name);
    };
    add(20, 0.5, "X");
    add(34, 0.6, "W");
    add(26, 0.55, "N");
    DesignOrigin d;
    d.heatKw = 25;
    d.moistureKgPerH = 9;
    d.freshAir = 0.2;
    d.supplyTempDifference = 8;
    for (int i = 0; i < 2; ++i) {
      worksheet_->AddDerivedStates(NewDesignStates(d, worksheet_->States()[1],
                                                   worksheet_->States()[2], worksheet_->NextId()));
    }
  }

  std::vector<std::uint64_t> Chains() const { return DesignChains(worksheet_->States()); }

  QRect HeaderRect(std::uint64_t chain) {
    return Table().visualRect(Groups().index(Groups().RowOfHeader(chain), 0));
  }

  // Renames the design `chain` as a user does: a click on its header, F2, the name typed over the
  // old one, Enter.
  void RenameFromHeader(std::uint64_t chain, const QString& name) {
    const QRect header = HeaderRect(chain);
    QTest::mouseClick(Table().viewport(), Qt::LeftButton, {}, header.center());
    QTest::keyClick(&Table(), Qt::Key_F2);
    auto* editor = Table().viewport()->findChild<QLineEdit*>();
    QVERIFY(editor != nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    TypeText(editor, name);
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its text over once the key's event is done.
    QTRY_COMPARE(DesignName(worksheet_->States(), worksheet_->Names(), chain), name);
  }

  bool ChooseFromFileMenu(const QString& text) {
    return ChooseFromPopup(
        text, [this] { QTest::mouseClick(chart_->StateList().FileButton(), Qt::LeftButton); });
  }

  QString Status() const { return chart_->StateList().StatusLine()->text(); }

 private slots:
  void init() {
    QVERIFY(OpenChartWindow(700));
    chart_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(chart_.get()));
    AddTwoDesigns();
  }
  void cleanup() { CloseChartWindow(); }

  void aDesignIsRenamedAndCollapsedFromItsHeader() {
    const std::vector<std::uint64_t> chains = Chains();
    QCOMPARE(chains.size(), std::size_t{2});
    const int rows = Groups().rowCount();
    QCOMPARE(rows, worksheet_->Count() + 2);
    QCOMPARE(Table().columnSpan(Groups().RowOfHeader(chains[1]), 0), Groups().columnCount());

    RenameFromHeader(chains[1], QStringLiteral("二层办公"));
    QCOMPARE(DesignName(worksheet_->States(), worksheet_->Names(), chains[1]),
             QStringLiteral("二层办公"));
    QCOMPARE(Groups().index(Groups().RowOfHeader(chains[1]), 0).data().toString(),
             QStringLiteral("▾ 二层办公"));
    QCOMPARE(worksheet_->UndoStack().undoText(), QStringLiteral("重命名设计"));
    // The pickers name the design's states by it.
    QComboBox* outdoor = chart_->ToolPanel().DesignTab().Outdoor();
    const int supply = DesignChainRows(worksheet_->States(), chains[1]).back();
    QVERIFY(outdoor->itemText(supply).startsWith(QStringLiteral("二层办公 · O · ")));

    // A click on the header's sign collapses the design's three states and opens them again.
    const QRect header = HeaderRect(chains[0]);
    QTest::mouseClick(Table().viewport(), Qt::LeftButton, {}, header.topLeft() + QPoint(4, 4));
    QVERIFY(Groups().IsCollapsed(chains[0]));
    QCOMPARE(Groups().rowCount(), rows - 3);
    QCOMPARE(Groups().index(Groups().RowOfHeader(chains[0]), 0).data().toString(),
             QStringLiteral("▸ 夏季一次回风 1"));
    // The spans follow the rows: the second header spans the table where it stands now.
    QCOMPARE(Table().columnSpan(Groups().RowOfHeader(chains[1]), 0), Groups().columnCount());
    QCOMPARE(Table().columnSpan(Groups().RowOfHeader(chains[1]) + 1, 0), 1);
    QTest::mouseClick(Table().viewport(), Qt::LeftButton, {}, header.topLeft() + QPoint(4, 4));
    QVERIFY(!Groups().IsCollapsed(chains[0]));
    QCOMPARE(Groups().rowCount(), rows);

    // Ctrl+Z in the window takes the name back.
    QTest::keyClick(&Table(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Groups().index(Groups().RowOfHeader(chains[1]), 0).data().toString(),
             QStringLiteral("▾ 夏季一次回风 2"));
  }

  void aRowDeletedLeavesTheTabsNamingTheSameStates() {
    TDesignTab& tab = chart_->ToolPanel().DesignTab();
    // The second design's supply state chosen: the tab shows that design's loads.
    const std::vector<std::uint64_t> chains = Chains();
    const int supply = DesignChainRows(worksheet_->States(), chains[1]).back();
    QTest::mouseClick(Table().viewport(), Qt::LeftButton, {},
                      Table().visualRect(Groups().index(Groups().RowOfState(supply), 3)).center());
    QCOMPARE(tab.ShownChain(), chains[1]);
    const QString heading = tab.LoadsHeading()->text();
    const QString outdoor = tab.Outdoor()->currentText();
    const QString room = tab.Room()->currentText();
    QVERIFY(heading.contains(QStringLiteral("夏季一次回风 2（C · ")));
    QVERIFY(outdoor.startsWith(QStringLiteral("W · 34")));

    // X, above them all, deleted with a click and Delete.
    QTest::mouseClick(Table().viewport(), Qt::LeftButton, {},
                      Table().visualRect(Groups().index(Groups().RowOfState(0), 3)).center());
    QTest::keyClick(&Table(), Qt::Key_Delete);
    QCOMPARE(worksheet_->Count(), 8);
    QCOMPARE(worksheet_->States()[0].name, QStringLiteral("W"));
    QCOMPARE(tab.Outdoor()->currentText(), outdoor);
    QCOMPARE(tab.Room()->currentText(), room);
    QCOMPARE(tab.ShownChain(), chains[1]);  // the newest design, shown with nothing chosen
    QCOMPARE(tab.LoadsHeading()->text(), heading);
  }

  void theParticularsAreSavedReopenedAndReported() {
    QVERIFY(ChooseFromFileMenu(QStringLiteral("项目信息…")));
    auto* dialog = chart_->findChild<TProjectDialog*>();
    QVERIFY(dialog != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const auto type = [dialog](const char* name, const QString& text) {
      auto* field = dialog->findChild<QLineEdit*>(name);
      QVERIFY(field != nullptr);
      QTest::mouseClick(field, Qt::LeftButton);
      TypeText(field, text);
    };
    type("ProjectName", QStringLiteral("综合楼空调"));
    type("ProjectSystem", QStringLiteral("一层大厅"));
    type("ProjectDesigner", QStringLiteral("张工"));
    type("ProjectChecker", QStringLiteral("李工"));
    type("ProjectDate", QStringLiteral("2026-12-17"));
    auto* notes = dialog->findChild<QPlainTextEdit*>("ProjectNotes");
    QTest::mouseClick(notes->viewport(), Qt::LeftButton);
    TypeText(notes, QStringLiteral("夏季工况"));
    QTest::keyClick(notes, Qt::Key_Return);
    TypeText(notes, QStringLiteral("冬季另算"));
    QTest::mouseClick(dialog->findChild<QPushButton*>("ProjectOk"), Qt::LeftButton);
    QTRY_VERIFY(chart_->findChild<TProjectDialog*>() == nullptr);

    ProjectInfo typed{QStringLiteral("综合楼空调"), QStringLiteral("一层大厅"),
                      QStringLiteral("张工"),       QStringLiteral("李工"),
                      QStringLiteral("2026-12-17"), QStringLiteral("夏季工况\n冬季另算")};
    QVERIFY(worksheet_->Project() == typed);
    QCOMPARE(worksheet_->UndoStack().undoText(), QStringLiteral("修改项目信息"));
    worksheet_->WaitUntilSaved();
    {
      Worksheet reopened(folder_->path());
      QVERIFY(reopened.Project() == typed);
    }
    // The dialog opens again on what was saved.
    QVERIFY(ChooseFromFileMenu(QStringLiteral("项目信息…")));
    dialog = chart_->findChild<TProjectDialog*>();
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->findChild<QLineEdit*>("ProjectChecker")->text(), QStringLiteral("李工"));
    dialog->reject();

    if (!testing::PopplerInstalled()) QSKIP("pdftotext is needed to read the report back");
    const std::vector<std::uint64_t> chains = Chains();
    worksheet_->RenameDesign(chains[0], QStringLiteral("大厅系统"));
    const QString pdf = QDir(folder_->path()).filePath("report.pdf");
    chart_->WriteDesignReport(pdf, chains[0]);
    const QString text = testing::RunPoppler("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    for (const QString& expected : {typed.project, typed.system, typed.designer, typed.checker,
                                    typed.date, QStringLiteral("大厅系统")}) {
      QVERIFY2(text.contains(expected), qPrintable(expected));
    }
  }

  void aVersionTwoFileOpensAndIsSavedAsVersionThree() {
    WorksheetContents contents;
    contents.states = worksheet_->States();
    contents.nextId = worksheet_->NextId();
    QByteArray v2 = WorksheetFileBytes(contents);
    v2.replace("NIMBREL-WORKSHEET\t3\n", "NIMBREL-WORKSHEET\t2\n");
    const qsizetype projectAt = v2.indexOf("\nproject\t") + 1;
    v2.truncate(projectAt);
    v2 += "end\t" + QByteArray::number(worksheet_->Count()) + '\t' +
          QByteArray::number(Crc32(v2), 16).rightJustified(8, '0') + '\n';
    const QString path = QDir(folder_->path()).filePath("旧设计.nimbrel");
    QVERIFY(testing::WriteAll(path, v2));

    chart_->ChooseDesignFile = [path](bool, const QString&, const QString&) {
      return FileChoice{path, {}};
    };
    QVERIFY(ChooseFromFileMenu(QStringLiteral("打开…")));
    QCOMPARE(worksheet_->FilePath(), path);
    QCOMPARE(worksheet_->Count(), 9);
    QVERIFY(worksheet_->Project() == ProjectInfo{});
    QCOMPARE(Groups().rowCount(), 11);

    RenameFromHeader(Chains()[0], QStringLiteral("甲"));
    worksheet_->WaitUntilSaved();
    const QByteArray saved = testing::ReadAll(path);
    QVERIFY(saved.startsWith("NIMBREL-WORKSHEET\t3\n"));
    const WorksheetFileReading back = ReadWorksheetFile(saved);
    QCOMPARE(back.problem, WorksheetFileProblem::None);
    QCOMPARE(back.contents.designNames, (DesignNames{{Chains()[0], QStringLiteral("甲")}}));
  }

  void aDesignGoesToASpreadsheetAsOneTable() {
    const std::vector<std::uint64_t> chains = Chains();
    worksheet_->RenameDesign(chains[0], QStringLiteral("=甲"));
    QApplication::clipboard()->clear();
    // 复制设计 from the header's context menu.
    const QRect header = HeaderRect(chains[0]);
    QVERIFY(ChooseFromPopup(QStringLiteral("复制设计"), [&] {
      QContextMenuEvent event(QContextMenuEvent::Mouse, header.center(),
                              Table().viewport()->mapToGlobal(header.center()));
      QApplication::sendEvent(Table().viewport(), &event);
    }));
    const QString tsv = DesignTableTsv(worksheet_->States(), worksheet_->Names(), chains[0]);
    QCOMPARE(QApplication::clipboard()->text(), tsv);
    QVERIFY(tsv.startsWith(QStringLiteral("设计\t=甲\n")));
    QCOMPARE(Status(), QStringLiteral("已将设计“=甲”的状态与负荷复制到剪贴板。"));

    // 导出设计表… from the 文件 menu, for the design the 系统设计 tab shows (the newest), offered
    // under its name in the document's folder.
    QString offered;
    const QString path = QDir(folder_->path()).filePath("表");
    chart_->ChooseFile = [&](bool, const QString&, const QString& start) {
      offered = start;
      return FileChoice{path, {}};
    };
    QVERIFY(ChooseFromFileMenu(QStringLiteral("导出设计表…")));
    QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("夏季一次回风 2.csv"));
    const QByteArray csv = testing::ReadAll(path + ".csv");
    QCOMPARE(csv, DesignTableCsv(worksheet_->States(), worksheet_->Names(), chains[1]));
    QVERIFY(csv.startsWith("\xEF\xBB\xBF设计,夏季一次回风 2\r\n"));
  }
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::DesignGroupsUiTest)
#include "design_groups_ui_test.moc"
