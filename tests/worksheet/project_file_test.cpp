// SPDX-License-Identifier: MIT
// The file's particulars and its designs' names: kept in the design file and read back whole
// whatever text the engineer types; each change one undo step; a name follows its design through
// a recompute and leaves the file with it; a version-2 file still opens and is saved as version 3;
// a file whose particulars or names are not as this program writes them is refused, naming the
// line and the reason.

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <variant>
#include <vector>

#include "worksheet/designs.hpp"
#include "worksheet/file_format.hpp"
#include "worksheet/project.hpp"
#include "worksheet/worksheet.hpp"
#include "worksheet_test_support.hpp"

namespace nimbrel {
namespace {

using testing::AirAt;
using testing::Describe;
using testing::ReadAll;
using testing::WriteAll;

constexpr double kSeaLevel = 101325;

// W 34 °C / 60 %, N 26 °C / 55 %, and two summer designs (一次回风) on them, Q = 25 kW,
// W = 9 kg/h, x = 20 %, Δt₀ = 8 K.
void AddTwoDesigns(Worksheet& w) {
  w.AddComputed(AirAt(34, 0.6), kSeaLevel, ComputedOrigin{DryBulbRelHumidity, 34, 0.6});
  w.AddComputed(AirAt(26, 0.55), kSeaLevel, ComputedOrigin{DryBulbRelHumidity, 26, 0.55});
  w.Rename(0, QStringLiteral("W"));
  w.Rename(1, QStringLiteral("N"));
  DesignOrigin d;
  d.heatKw = 25;
  d.moistureKgPerH = 9;
  d.freshAir = 0.2;
  d.supplyTempDifference = 8;
  for (int i = 0; i < 2; ++i) {
    w.AddDerivedStates(NewDesignStates(d, w.States()[0], w.States()[1], w.NextId()));
  }
}

// The texts an engineer, or a hostile file, may hand in: every character the format gives a
// meaning to, the format's own words on a line of their own, a backslash before a letter of an
// escape, control characters, a surrogate pair at the cut.
ProjectInfo Awkward() {
  ProjectInfo p;
  p.project = QStringLiteral("综合楼\tB 座\nend\t0\t00000000");
  p.system = QStringLiteral("C:\\temp\\new \\n 不是换行 \\\\");
  p.designer = QStringLiteral("张三\r\n李四\x01\x1f");
  p.checker = QString(kMaxProjectTextLength - 1, u'校') + QStringLiteral("😀");
  p.date = QStringLiteral("2026-12-17\u2028");
  p.notes = QStringLiteral("第一行\r\n第二行\rdesign-name\t1\tX\n\\t 仍是文字\u2029末行\x7f");
  return p;
}

// `bytes` with its end line made again for its lines: the checksum of a file whose lines an
// editor changed.
QByteArray Resealed(QByteArray bytes, int states) {
  const qsizetype endAt = bytes.lastIndexOf("end\t");
  bytes.truncate(endAt);
  return bytes + "end\t" + QByteArray::number(states) + '\t' +
         QByteArray::number(Crc32(bytes), 16).rightJustified(8, '0') + '\n';
}

std::vector<std::uint64_t> Chains(const Worksheet& w) { return DesignChains(w.States()); }

}  // namespace

class ProjectFileTest : public QObject {
  Q_OBJECT

 private slots:
  void ParticularsAndNamesReadBackWhole() {
    QTemporaryDir dir;
    const ProjectInfo typed = Awkward();
    ProjectInfo kept;
    QString states;
    {
      Worksheet w(dir.path());
      AddTwoDesigns(w);
      w.SetProject(typed);
      const std::vector<std::uint64_t> chains = Chains(w);
      QCOMPARE(chains.size(), std::size_t{2});
      w.RenameDesign(chains[0], QStringLiteral("一层\t大厅 \\n"));
      w.RenameDesign(chains[1], QStringLiteral("  "));  // blank: the default name stays
      kept = w.Project();
      states = Describe(w);
      QCOMPARE(w.Names().size(), std::size_t{1});
      QCOMPARE(w.TakeStatusMessage(), QString());
    }
    // What is kept: one line each but the remarks, whose line breaks are LF; every other control
    // character a blank; the limit cut before a surrogate pair, never through it.
    QCOMPARE(kept.project, QStringLiteral("综合楼 B 座 end 0 00000000"));
    QCOMPARE(kept.system, typed.system);
    QCOMPARE(kept.designer, QStringLiteral("张三 李四  "));
    QCOMPARE(kept.checker, QString(kMaxProjectTextLength - 1, u'校'));
    QCOMPARE(kept.date, QStringLiteral("2026-12-17 "));
    QCOMPARE(kept.notes, QStringLiteral("第一行\n第二行\ndesign-name 1 X\n\\t 仍是文字\n末行\x7f")
                             .replace(u'\x7f', u' '));

    const QByteArray bytes = ReadAll(QDir(dir.path()).filePath(kWorksheetFileName));
    QVERIFY(bytes.startsWith("NIMBREL-WORKSHEET\t3\n"));
    // Every text stays on its own line: the file has its fixed lines, the states, six
    // particulars, one name and the end line.
    QCOMPARE(bytes.count('\n'), 4 + 8 + 6 + 1 + 1);

    Worksheet restored(dir.path());
    QCOMPARE(restored.TakeStatusMessage(), QString());
    QCOMPARE(Describe(restored), states);
    QVERIFY(restored.Project() == kept);
    const std::vector<std::uint64_t> chains = Chains(restored);
    QCOMPARE(DesignName(restored.States(), restored.Names(), chains[0]),
             QStringLiteral("一层 大厅 \\n"));
    QCOMPARE(DesignName(restored.States(), restored.Names(), chains[1]),
             QStringLiteral("夏季一次回风 2"));
  }

  void EachChangeIsOneStepAndANameFollowsItsDesign() {
    QTemporaryDir dir;
    Worksheet w(dir.path());
    AddTwoDesigns(w);
    const std::vector<std::uint64_t> chains = Chains(w);
    const int steps = w.UndoStack().count();
    ProjectInfo p;
    p.project = QStringLiteral("办公楼");
    w.SetProject(p);
    w.SetProject(p);  // unchanged: no step
    w.RenameDesign(chains[1], QStringLiteral("二层"));
    w.RenameDesign(chains[1], QStringLiteral("二层"));
    w.RenameDesign(12345, QStringLiteral("无此设计"));  // no such design: no step
    QCOMPARE(w.UndoStack().count(), steps + 2);
    QVERIFY(!w.Names().contains(12345));

    // A recompute of the whole worksheet keeps the chains, and with them the name.
    w.RecomputeAt(90000);
    QCOMPARE(DesignName(w.States(), w.Names(), chains[1]), QStringLiteral("二层"));

    // The design's states gone: its name is not saved, and the first design is numbered 1 still.
    const std::vector<int> rows = DesignChainRows(w.States(), chains[1]);
    w.Remove(QList<int>(rows.begin(), rows.end()));
    w.WaitUntilSaved();
    const QString path = QDir(dir.path()).filePath(kWorksheetFileName);
    QVERIFY(!ReadAll(path).contains("design-name"));
    QVERIFY(ReadWorksheetFile(ReadAll(path)).contents.designNames.empty());
    // Undo brings the design back with its name, and the name into the file.
    w.UndoStack().undo();
    w.WaitUntilSaved();
    QCOMPARE(DesignName(w.States(), w.Names(), chains[1]), QStringLiteral("二层"));
    QCOMPARE(ReadWorksheetFile(ReadAll(path)).contents.designNames,
             (DesignNames{{chains[1], QStringLiteral("二层")}}));

    w.UndoStack().undo();  // the recompute
    w.UndoStack().undo();  // the name
    QCOMPARE(DesignName(w.States(), w.Names(), chains[1]), QStringLiteral("夏季一次回风 2"));
    w.UndoStack().undo();  // the particulars
    QVERIFY(w.Project() == ProjectInfo{});
    w.WaitUntilSaved();
    QVERIFY(ReadWorksheetFile(ReadAll(path)).contents.project == ProjectInfo{});
    w.UndoStack().redo();
    QCOMPARE(w.Project().project, QStringLiteral("办公楼"));
  }

  void AVersionTwoFileOpensAndIsSavedAsVersionThree() {
    QTemporaryDir dir;
    QByteArray v2;
    QString states;
    {
      Worksheet w(QString{});
      AddTwoDesigns(w);
      WorksheetContents contents;
      contents.states = w.States();
      contents.nextId = w.NextId();
      states = Describe(w);
      v2 = WorksheetFileBytes(contents);
    }
    // The same file as the previous version wrote it: no particulars, no names.
    v2.replace("NIMBREL-WORKSHEET\t3\n", "NIMBREL-WORKSHEET\t2\n");
    const qsizetype projectAt = v2.indexOf("\nproject\t") + 1;
    v2.remove(projectAt, v2.lastIndexOf("end\t") - projectAt);
    v2 = Resealed(v2, 8);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("旧.nimbrel"));
    QVERIFY(WriteAll(path, v2));

    Worksheet w(QString{});
    w.OpenFile(path);
    QCOMPARE(w.TakeStatusMessage(), QString());
    QCOMPARE(w.FilePath(), path);
    QCOMPARE(Describe(w), states);
    QVERIFY(w.Project() == ProjectInfo{});
    QVERIFY(w.Names().empty());
    QCOMPARE(ReadAll(path), v2);  // opening writes nothing

    ProjectInfo p;
    p.checker = QStringLiteral("王五");
    w.SetProject(p);
    w.WaitUntilSaved();
    const QByteArray saved = ReadAll(path);
    QVERIFY(saved.startsWith("NIMBREL-WORKSHEET\t3\n"));
    const WorksheetFileReading back = ReadWorksheetFile(saved);
    QCOMPARE(back.problem, WorksheetFileProblem::None);
    QCOMPARE(back.contents.project.checker, QStringLiteral("王五"));
    QCOMPARE(back.contents.states.size(), std::size_t{8});
  }

  void AFileWithForeignParticularsOrNamesIsRefused() {
    Worksheet w(QString{});
    AddTwoDesigns(w);
    const std::vector<std::uint64_t> chains = Chains(w);
    WorksheetContents contents;
    contents.states = w.States();
    contents.nextId = w.NextId();
    contents.project.project = QStringLiteral("P");
    contents.designNames = {{chains[0], QStringLiteral("A")}, {chains[1], QStringLiteral("B")}};
    const QByteArray good = WorksheetFileBytes(contents);
    QCOMPARE(ReadWorksheetFile(good).contents.designNames, contents.designNames);
    // A name for a design the file does not hold is not written.
    contents.designNames.emplace(99, QStringLiteral("无"));
    QCOMPARE(WorksheetFileBytes(contents), good);

    const QByteArray first = "design-name\t" + QByteArray::number(chains[0]) + "\tA\n";
    const QByteArray second = "design-name\t" + QByteArray::number(chains[1]) + "\tB\n";
    QVERIFY(good.contains(first + second));
    // The lines: 1 to 4 the head, 5 to 12 the states, 13 to 18 the particulars, 19 and 20 the
    // names.
    struct Case {
      const char* name;
      QByteArray from;
      QByteArray to;
      int line;
      QString reason;
    };
    const QString unreadable = QString::fromUtf8(kFileLineUnreadableText);
    const Case cases[] = {
        {"a name for a design the file does not hold", first, "design-name\t99\tA\n", 19,
         QStringLiteral("名称所指的设计（编号 99）不在文件中")},
        {"the names out of order", first + second, second + first, 20,
         QString::fromUtf8(kFileDesignNameOrderText)},
        {"one design named twice", second, first, 20, QString::fromUtf8(kFileDesignNameOrderText)},
        {"a backslash that starts no escape", "project\tP\n", "project\tC:\\data\n", 13,
         QStringLiteral("文字中的反斜杠“\\”后须是 \\、t、n 或 r")},
        {"a backslash at the end", "\tA\n", "\tA\\\n", 19, QString::fromUtf8(kFileTextEscapeText)},
        {"a particular over its limit", "project\tP\n",
         "project\t" + QByteArray(kMaxProjectTextLength + 1, 'P') + '\n', 13,
         QStringLiteral("文字超过 200 个字符的上限")},
        {"a particular of megabytes", "project\tP\n", "project\t" + QByteArray(8 << 20, 'P') + '\n',
         13, QStringLiteral("文字超过 200 个字符的上限")},
        {"a name over its limit", "\tA\n", "\t" + QByteArray(kMaxStateNameLength + 1, 'A') + '\n',
         19, QStringLiteral("文字超过 100 个字符的上限")},
        {"the particulars out of order", "system\t\ndesigner\t\n", "designer\t\nsystem\t\n", 14,
         unreadable},
        {"a particular missing", "checker\t\n", "", 16, unreadable},
        {"a tab in a particular", "project\tP\n", "project\tP\tQ\n", 13, unreadable},
        {"a line of another kind among the names", second, second + "notes\tX\n", 21, unreadable},
        {"a chain that is no number", first, "design-name\t-1\tA\n", 19, unreadable},
    };
    for (const Case& c : cases) {
      QByteArray bytes = good;
      QVERIFY2(bytes.contains(c.from), c.name);
      bytes.replace(c.from, c.to);
      const WorksheetFileReading r = ReadWorksheetFile(Resealed(bytes, 8));
      QVERIFY2(r.problem == WorksheetFileProblem::Damaged, c.name);
      QVERIFY2(r.contents.states.empty() && r.contents.designNames.empty(), c.name);
      const QString expected = QStringLiteral("第 %1 行：%2").arg(c.line).arg(c.reason);
      QVERIFY2(r.message == expected,
               qPrintable(QStringLiteral("%1: %2").arg(QString::fromUtf8(c.name), r.message)));
    }
  }
};

}  // namespace nimbrel

QTEST_GUILESS_MAIN(nimbrel::ProjectFileTest)
#include "project_file_test.moc"
