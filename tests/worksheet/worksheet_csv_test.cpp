// SPDX-License-Identifier: MIT
// The worksheet as CSV: the exported bytes, the round trip, bad rows skipped and listed by their
// line numbers, and every file that is refused whole, with its message word for word and the list
// and saved file left as they were.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "worksheet/columns.hpp"
#include "worksheet/csv.hpp"
#include "worksheet/csv_io.hpp"
#include "worksheet/recipes.hpp"
#include "worksheet/table_model.hpp"
#include "worksheet/worksheet.hpp"
#include "worksheet_test_support.hpp"

namespace nimbrel {
namespace {

using testing::AirAt;
using testing::Describe;
using testing::HandMadeState;
using testing::ReadAll;
using testing::WithDecimalMark;
using testing::WriteAll;

const QByteArray kHeader =
    "No.,名称,t (°C),φ (%),d (g/kg),h (kJ/kg),ts (°C),tl (°C),v (m³/kg),B (kPa)";

// The exported CSV of `w`, without its byte-order mark, split into its lines.
QList<QByteArray> CsvLines(const Worksheet& w, const QString& folder) {
  const QString path = QDir(folder).filePath("export.csv");
  if (!ExportWorksheetCsv(w, path).isEmpty()) return {};
  QByteArray bytes = ReadAll(path);
  if (!bytes.startsWith("\xEF\xBB\xBF")) return {};
  bytes.remove(0, 3);
  if (!bytes.endsWith("\r\n")) return {};
  bytes.chop(2);
  return bytes.split('\n');
}

QString Cells(const Worksheet& w, int row, std::initializer_list<int> columns) {
  QStringList cells;
  for (const int c : columns)
    cells.append(WorksheetCellText(w.States()[static_cast<std::size_t>(row)], row, c));
  return cells.join(u'|');
}

}  // namespace

class WorksheetCsvTest : public QObject {
  Q_OBJECT

 private slots:
  void ExportWritesTheTableUnderUnitsAfterAByteOrderMark() {
    // The program's decimal comma does not reach the file: a comma there separates fields.
    WithDecimalMark mark(',');
    QTemporaryDir dir;
    Worksheet w(QString{});
    const WorksheetState a = HandMadeState(QStringLiteral("W"), 34.0, 101325);
    const WorksheetState b = HandMadeState(QStringLiteral("a,b \"c\""), -5.5, 80000);
    for (const WorksheetState& s : {a, b}) {
      w.AddDerived(s.state, s.pressurePa, ComputedOrigin{}, s.name);
    }
    const QString path = QDir(dir.path()).filePath("states.csv");
    QCOMPARE(ExportWorksheetCsv(w, path), QString());
    QCOMPARE(ReadAll(path),
             "\xEF\xBB\xBF" + kHeader +
                 "\r\n"
                 "1,W,34.00,60.00,13.00,58.43,20.46,-3.00,0.857,101.325\r\n"
                 "2,\"a,b \"\"c\"\"\",-5.50,60.00,13.00,58.43,20.46,-3.00,0.857,80.000\r\n");
    const QString folderPath = QDir(dir.path()).filePath("no-such-folder/states.csv");
    QCOMPARE(ExportWorksheetCsv(w, folderPath), QStringLiteral("无法导出：无法写入 ") +
                                                    QDir::toNativeSeparators(folderPath) +
                                                    QStringLiteral("。"));
  }

  void StatesOfTwoDecimalsComeBackBitForBit() {
    // t and d exact in two decimals and B in whole Pa: the import recomputes each state from
    // the very values it was computed from.
    QTemporaryDir dir;
    Worksheet original(QDir(dir.path()).filePath("a"));
    struct Row {
      const char* name;
      double t, d, pressurePa;
    };
    const Row rows[] = {{"W", 34.25, 19.5, 101325},
                        {"", -10.25, 0.75, 80000},
                        {"a,b \"c\"", 0, 0.25, 101325},
                        {"室内 N", 26, 10.5, 110000}};
    for (const Row& r : rows) {
      original.AddDerived(SolveKnownCondition(DryBulbHumidityRatio, r.t, r.d, r.pressurePa),
                          r.pressurePa, ComputedOrigin{DryBulbHumidityRatio, r.t, r.d},
                          QString::fromUtf8(r.name));
    }
    const QString csv = QDir(dir.path()).filePath("states.csv");
    QCOMPARE(ExportWorksheetCsv(original, csv), QString());

    Worksheet imported(QDir(dir.path()).filePath("b"));
    QCOMPARE(ImportWorksheetCsv(imported, csv), QStringLiteral("已导入 4 个状态。"));
    QCOMPARE(Describe(imported), Describe(original));
    imported.WaitUntilSaved();
    QCOMPARE(Describe(Worksheet(QDir(dir.path()).filePath("b"))), Describe(original));
    QCOMPARE(imported.UndoStack().count(), 1);
    imported.UndoStack().undo();
    QCOMPARE(imported.Count(), 0);
    imported.UndoStack().redo();
    QCOMPARE(Describe(imported), Describe(original));
  }

  void EveryComputedStateIsAcceptedBack() {
    // States from every kind of input, near saturation, dry and cold, at altitude: each row's
    // printed numbers must pass the check against the state recomputed from its t and d.
    struct Case {
      const char* name;
      MoistAirState state;
      double pressurePa;
    };
    const Case cases[] = {
        {"23 °C, 60 %", AirAt(23, 0.6), 101325},
        {"saturated at 20 °C", AirAt(20, 1.0), 101325},
        {"saturated at -5 °C", AirAt(-5, 1.0), 101325},
        {"dry and cold at altitude", AirAt(-15, 0.45, 60000), 60000},
        {"hot at high pressure", AirAt(45, 0.3, 110000), 110000},
        {"very dry", AirAt(5, 0.02, 95000), 95000},
        {"humid, odd pressure", AirAt(30, 0.95, 79500.5), 79500.5},
        {"from a wet bulb", SolveKnownCondition(DryBulbWetBulb, 30, 22, 101325), 101325},
        {"from a dew point", SolveKnownCondition(DryBulbDewPoint, 12, 11.5, 90000), 90000},
    };
    QTemporaryDir dir;
    Worksheet original(QString{});
    for (const Case& c : cases) {
      original.AddDerived(c.state, c.pressurePa, ComputedOrigin{}, QString::fromUtf8(c.name));
    }
    const QString csv = QDir(dir.path()).filePath("states.csv");
    QCOMPARE(ExportWorksheetCsv(original, csv), QString());
    Worksheet imported(QString{});
    QCOMPARE(ImportWorksheetCsv(imported, csv), QStringLiteral("已导入 9 个状态。"));
    for (int row = 0; row < original.Count(); ++row) {
      QCOMPARE(Cells(imported, row,
                     {kNameColumn, kDryBulbColumn, kHumidityRatioColumn, kPressureColumn}),
               Cells(original, row,
                     {kNameColumn, kDryBulbColumn, kHumidityRatioColumn, kPressureColumn}));
    }
    // The wet bulb and the dew point that were typed come back as typed.
    const WorksheetTableModel table(imported);
    QCOMPARE(table.data(table.index(7, kWetBulbColumn)).toString(), QStringLiteral("22.00"));
    QCOMPARE(table.data(table.index(8, kDewPointColumn)).toString(), QStringLiteral("11.50"));
  }

  void SaturatedAirIsImportedWithARecipeThatGivesItBack() {
    // Saturated air prints a d rounded to two decimals, often just beyond saturation. What the
    // import keeps as the recipe must give, at the state's own pressure, the state it shows.
    for (const double pressurePa : {101325.0, 80000.0}) {
      Worksheet original(QString{});
      for (int t = 5; t <= 35; ++t) {
        original.AddDerived(AirAt(t, 1.0, pressurePa), pressurePa,
                            ComputedOrigin{DryBulbRelHumidity, static_cast<double>(t), 1.0}, {});
      }
      const CsvReading reading = ReadWorksheetCsv(WorksheetCsvBytes(original.States()));
      QCOMPARE(reading.badRows, QStringList());
      QCOMPARE(reading.states.size(), std::size_t{31});
      std::vector<WorksheetState> states = reading.states;
      std::vector<std::uint64_t> ids;
      for (std::size_t i = 0; i < states.size(); ++i) {
        states[i].id = i + 1;
        ids.push_back(states[i].id);
      }
      Recompute(states, ids);
      for (std::size_t i = 0; i < states.size(); ++i) {
        const QString at = QStringLiteral("%1 °C at %2 Pa").arg(i + 5).arg(pressurePa);
        QVERIFY2(states[i].refusal.isEmpty(), qPrintable(at + ": " + states[i].refusal));
        QVERIFY2(SameBits(states[i].state, reading.states[i].state), qPrintable(at));
      }
    }
  }

  void TheLimitIsMetAsTheRowsCome() {
    Worksheet source(QString{});
    source.AddComputed(AirAt(26, 0.55), 101325);
    const QList<QByteArray> lines = WorksheetCsvBytes(source.States()).split('\n');
    // Three good rows, then ten thousand that would each be skipped.
    QByteArray csv = lines[0] + '\n';
    for (int i = 0; i < 3; ++i) csv += lines[1] + '\n';
    for (int i = 0; i < 10000; ++i) csv += "x,1\r\n";
    const QString full = QString::fromUtf8(kWorksheetFullText).arg(kMaxWorksheetStates);
    // Room for two: refused at the third good row, before any of the rest is read.
    const CsvReading refused = ReadWorksheetCsv(csv, 2);
    QCOMPARE(refused.refusal, full);
    QCOMPARE(refused.badRowCount, qsizetype{0});
    QVERIFY(refused.states.empty());
    // Room for three: every row read, the bad ones counted, the first five named.
    const CsvReading read = ReadWorksheetCsv(csv, 3);
    QCOMPARE(read.refusal, QString());
    QCOMPARE(read.states.size(), std::size_t{3});
    QCOMPARE(read.badRowCount, qsizetype{10000});
    QCOMPARE(read.badRows.size(), kCsvListedBadRows);
    QCOMPARE(read.badRows.front(), QStringLiteral("第 5 行的列数与标题行不同"));
    // Told to stop, a reading ends refused and yields nothing.
    int reports = 0;
    const CsvReading stopped = ReadWorksheetCsv(
        csv, 3,
        [&reports](qsizetype done, qsizetype total) { return done <= total && ++reports < 3; });
    QCOMPARE(stopped.refusal, QString::fromUtf8(kCsvCancelledText));
    QVERIFY(stopped.states.empty());
    QCOMPARE(reports, 3);
  }

  void NamesThatASpreadsheetWouldRunAreWrittenAsText() {
    struct Case {
      const char* name;
      const char* cell;  // as the CSV holds it, quoting aside
    };
    const Case cases[] = {
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"@SUM(1+1)*cmd|' /C calc'!A0", "'@SUM(1+1)*cmd|' /C calc'!A0"},
        {"+1", "'+1"},
        {"-2+3", "'-2+3"},
        {"'quoted", "''quoted"},
        {"'=already marked", "''=already marked"},
        {"N = room", "N = room"},
        {"室内 N", "室内 N"},
    };
    Worksheet original(QString{});
    // A dew point below 0 °C: its cell stays a number.
    for (const Case& c : cases) {
      original.AddDerived(AirAt(2, 0.3), 101325, ComputedOrigin{}, QString::fromUtf8(c.name));
    }
    const QByteArray bytes = WorksheetCsvBytes(original.States());
    const QList<QByteArray> lines = bytes.split('\n');
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const QList<QByteArray> fields = lines[static_cast<qsizetype>(i) + 1].split(',');
      QCOMPARE(QString::fromUtf8(fields[kNameColumn]), QString::fromUtf8(cases[i].cell));
      QVERIFY(fields[kDewPointColumn].startsWith('-'));
    }
    const CsvReading reading = ReadWorksheetCsv(bytes);
    QCOMPARE(reading.states.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      QCOMPARE(reading.states[i].name, QString::fromUtf8(cases[i].name));
    }
    // A file from elsewhere keeps an apostrophe that marks nothing.
    QByteArray other = bytes;
    other.replace("''quoted", "'plain");
    QCOMPARE(ReadWorksheetCsv(other).states[4].name, QStringLiteral("'plain"));
  }

  void BadRowsAreSkippedAndListedByLine() {
    QTemporaryDir dir;
    Worksheet source(QString{});
    source.AddComputed(AirAt(26, 0.55), 101325);
    source.Rename(0, QStringLiteral("N"));
    source.AddComputed(AirAt(34, 0.6), 101325);
    source.Rename(1, QStringLiteral("W"));
    const QList<QByteArray> lines = CsvLines(source, dir.path());
    QCOMPARE(lines.size(), 3);
    const QByteArray n = lines[1].trimmed();
    const QByteArray w = lines[2].trimmed();
    auto withField = [](const QByteArray& row, int field, double add) {
      QList<QByteArray> f = row.split(',');
      f[field] = QByteArray::number(f[field].toDouble() + add, 'f', field == 8 ? 3 : 2);
      return f.join(',');
    };
    auto withoutField = [](const QByteArray& row) {
      QList<QByteArray> f = row.split(',');
      f.removeLast();
      return f.join(',');
    };
    auto withName = [](const QByteArray& row, const QByteArray& name) {
      QList<QByteArray> f = row.split(',');
      f[1] = name;
      return f.join(',');
    };
    QList<QByteArray> b = w.split(',');
    b[9] = "0.000";
    QList<QByteArray> hotWetBulb = n.split(',');
    hotWetBulb[6] = "99.00";
    // Line by line: 1 the header; 2 good; 3 a field short; 4 h 1 kJ/kg off; 5 fog, 30 g/kg at
    // 20 °C; 6 and 7 good, a name with a line break; 8 no pressure; 9 blank; 10 φ and v off;
    // 11 a wet bulb of 99 °C at 26 °C; 12 a dew point 0.3 K off, as a typed one may be: good.
    const QByteArray fog = "9,雾,20.00,100.00,30.00,96.80,25.00,29.00,0.900,101.325";
    const QByteArray csv = "\xEF\xBB\xBF" + kHeader + "\r\n" + n + "\r\n" + withoutField(n) +
                           "\r\n" + withField(w, 5, 1.0) + "\r\n" + fog + "\r\n" +
                           withName(w, "\"两行\n名称\"") + "\r\n" + b.join(',') + "\r\n\r\n" +
                           withField(withField(n, 3, 0.5), 8, 0.01) + "\r\n" +
                           hotWetBulb.join(',') + "\r\n" + withField(n, 7, 0.3) + "\r\n";
    const QString path = QDir(dir.path()).filePath("in.csv");
    QVERIFY(WriteAll(path, csv));

    Worksheet target(QDir(dir.path()).filePath("data"));
    target.AddComputed(AirAt(10, 0.5), 101325);
    QCOMPARE(ImportWorksheetCsv(target, path),
             QStringLiteral("已导入 3 个状态，跳过 6 行：第 3 行的列数与标题行不同；"
                            "第 4 行的 h (kJ/kg) 与由 t、d 和 B 算出的值不符；"
                            "第 5 行：该状态不存在：相对湿度超过100%；"
                            "第 8 行：该状态不存在：大气压力必须大于0；"
                            "第 10 行的 φ (%)、v (m³/kg) 与由 t、d 和 B 算出的值不符；"
                            "……其余 1 行从略。"));
    // The sixth is counted, not named; on its own it is named.
    QCOMPARE(ReadWorksheetCsv(csv).badRowCount, 6);
    QCOMPARE(ReadWorksheetCsv(kHeader + "\r\n" + hotWetBulb.join(',') + "\r\n").badRows,
             QStringList{QStringLiteral("第 2 行的 ts (°C) 与由 t、d 和 B 算出的值不符")});
    QCOMPARE(target.Count(), 4);
    QCOMPARE(Cells(target, 3, {kDewPointColumn}),
             QString::number(n.split(',')[7].toDouble() + 0.3, 'f', 2));
    QCOMPARE(target.States()[1].name, QStringLiteral("N"));
    QCOMPARE(target.States()[2].name, QStringLiteral("两行 名称"));
    QCOMPARE(Cells(target, 2, {kDryBulbColumn, kHumidityRatioColumn}),
             Cells(source, 1, {kDryBulbColumn, kHumidityRatioColumn}));
    QCOMPARE(target.UndoStack().count(), 2);  // the import is one step
    target.UndoStack().undo();
    QCOMPARE(target.Count(), 1);
  }

  void RefusedFilesLeaveListAndSavedFileAsTheyWere() {
    struct Case {
      const char* name;
      std::function<QString(const QString& folder)> makeFile;  // returns the path to import
      QString expected;                                        // "%1" stands for the path
    };
    auto file = [](const QByteArray& bytes) {
      return [bytes](const QString& folder) {
        const QString path = QDir(folder).filePath("in.csv");
        return WriteAll(path, bytes) ? path : QString();
      };
    };
    auto sparse = [](qint64 size) {
      return [size](const QString& folder) {
        // A sparse file: its size is real, its blocks are never written.
        const QString path = QDir(folder).filePath("huge.csv");
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.resize(size) ? path : QString();
      };
    };
    const QByteArray good = "1,N,26.00,55.00,11.57,55.69,19.51,16.28,0.860,101.325\r\n";
    const Case cases[] = {
        {"an empty file", file(""), "无法导入：文件是空的。"},
        {"a byte-order mark and blank lines", file("\xEF\xBB\xBF\r\n  \r\n\n"),
         "无法导入：文件是空的。"},
        {"GB2312 text", file("No.,\xC3\xFB\xB3\xC6,t (\xA1\xE6),d\r\n1,N,26.00,11.57\r\n"),
         "无法导入：文件不是 UTF-8 编码的文本。请在电子表格中另存为“CSV UTF-8”后再导入。"},
        {"UTF-8 cut inside a character", file(kHeader + "\r\n1,\xE5\xAE"),
         "无法导入：文件不是 UTF-8 编码的文本。请在电子表格中另存为“CSV UTF-8”后再导入。"},
        {"two columns missing",
         file("No.,名称,t (°C),d (g/kg),ts (°C),tl (°C),v (m³/kg),B (kPa)\r\n"),
         "无法导入：缺少列 φ (%)、h (kJ/kg)。"},
        {"another program's table", file("a,b,c\r\n1,2,3\r\n"),
         "无法导入：缺少列 名称、t (°C)、φ (%)、d (g/kg)、h (kJ/kg)、ts (°C)、tl (°C)、v (m³/kg)、"
         "B (kPa)。"},
        {"text in the t column",
         file(kHeader + "\r\n" + good +
              "2,W,abc,60.00,20.95,88.08,"
              "27.31,25.28,0.899,101.325\r\n"),
         "无法导入：第 3 行“t (°C)”列的“abc”不是数字。"},
        {"a decimal comma",
         file(kHeader + "\r\n1,N,\"26,00\",55.00,11.57,55.69,19.51,16.28,"
                        "0.860,101.325\r\n"),
         "无法导入：第 2 行“t (°C)”列的“26,00”不是数字。"},
        {"an empty number",
         file(kHeader + "\r\n1,N,26.00,55.00,11.57,55.69,19.51,16.28,"
                        "0.860,\r\n"),
         "无法导入：第 2 行“B (kPa)”列的“”不是数字。"},
        {"the header alone", file("\xEF\xBB\xBF" + kHeader + "\r\n"),
         "无法导入：文件中没有可导入的状态。"},
        {"1 GiB", sparse(qint64{1} << 30), "无法导入：文件大于 16 MB，不像是状态列表。"},
        {"one byte over 16 MiB", sparse((qint64{16} << 20) + 1),
         "无法导入：文件大于 16 MB，不像是状态列表。"},
        {"a file that is not there",
         [](const QString& folder) { return QDir(folder).filePath("missing.csv"); },
         "无法导入：无法打开 %1。"},
    };
    for (const Case& c : cases) {
      QTemporaryDir dir;
      const QString folder = QDir(dir.path()).filePath("data");
      Worksheet w(folder);
      w.AddComputed(AirAt(26, 0.55), 101325);
      w.Rename(0, QStringLiteral("N"));
      const QString before = Describe(w);
      // The file is written behind the list: read it once the last change is in it.
      w.WaitUntilSaved();
      const QByteArray savedBefore = ReadAll(QDir(folder).filePath("worksheet.txt"));
      const int steps = w.UndoStack().count();

      const QString path = c.makeFile(dir.path());
      QVERIFY2(!path.isEmpty(), c.name);
      const QString message = ImportWorksheetCsv(w, path);
      QVERIFY2(
          message ==
              QString(c.expected).replace(QStringLiteral("%1"), QDir::toNativeSeparators(path)),
          qPrintable(QString::fromUtf8(c.name) + u' ' + message));
      QVERIFY2(Describe(w) == before, c.name);
      QVERIFY2(w.UndoStack().count() == steps, c.name);
      w.WaitUntilSaved();
      QVERIFY2(ReadAll(QDir(folder).filePath("worksheet.txt")) == savedBefore, c.name);
    }
  }
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::WorksheetCsvTest)
#include "worksheet_csv_test.moc"
