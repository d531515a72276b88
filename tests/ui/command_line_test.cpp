// SPDX-License-Identifier: MIT
// The program's command line, run as a script runs it: the real executable with no display
// (QT_QPA_PLATFORM=offscreen, DISPLAY unset). --report and --chart on a design file with two
// summer designs and a winter design write what they say (the PDF's pages, a PNG that decodes, an
// SVG that parses); every refusal exits non-zero with one line on standard error, word for word,
// and leaves OUT as it was; --help and --version print to standard output and exit 0.

#include "ui/main/command_line.hpp"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include "../render/design_file_support.hpp"
#include "worksheet/file_format.hpp"
#include "worksheet/store.hpp"
#include "worksheet/validate.hpp"

namespace nimbrel {
namespace {

struct Outcome {
  int exitCode = -1;
  QString out;
  QString err;
};

// The program run with `arguments`, offscreen and with no display at all.
Outcome RunNimbrel(const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(NIMBREL_EXECUTABLE), arguments);
  if (!process.waitForFinished(120000)) return {};
  return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
          QString::fromLocal8Bit(process.readAllStandardError())};
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

// `bytes` (a design file) with its end line written again for what comes before it, as a careful
// forger would: the checksum holds, so only the reading of the lines can refuse it.
QByteArray Resealed(QByteArray bytes) {
  bytes.chop(1);
  bytes.truncate(bytes.lastIndexOf('\n') + 1);
  const qint64 count = bytes.count("\nstate\t");
  return bytes + "end\t" + QByteArray::number(count) + '\t' +
         QByteArray::number(Crc32(bytes), 16).rightJustified(8, '0') + '\n';
}

class CommandLineTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString design_;

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    design_ = dir_.filePath("三个设计.nimbrel");
    Write(design_, WorksheetFileBytes(testing::BuildThreeDesigns().contents));
  }

  // --report writes a PDF of the cover and a chapter for each of the three designs, numbered;
  // --chart writes the picture its suffix names. Each exits 0 and says nothing.
  void reportAndChartWriteTheirFiles() {
    struct Case {
      const char* name;
      QString option;
      QString out;
    };
    const Case cases[] = {
        {"the report", "--report", dir_.filePath("报告.pdf")},
        {"the chart as PNG", "--chart", dir_.filePath("chart.png")},
        {"the chart as SVG", "--chart", dir_.filePath("chart.SVG")},
        {"the chart as PDF", "--chart", dir_.filePath("chart.pdf")},
    };
    for (const Case& c : cases) {
      const Outcome run = RunNimbrel({c.option, design_, c.out});
      QVERIFY2(run.exitCode == 0, qPrintable(QString("%1: %2").arg(c.name, run.err)));
      QCOMPARE(run.err, QString());
      QCOMPARE(run.out, QString());
      const QByteArray bytes = ReadAll(c.out);
      const QString suffix = QFileInfo(c.out).suffix().toLower();
      if (suffix == "png") {
        const QImage image = QImage::fromData(bytes, "PNG");
        QCOMPARE(image.size(), QSize(720, 560));
      } else if (suffix == "svg") {
        QSvgRenderer svg(bytes);
        QVERIFY2(svg.isValid(), c.name);
        QCOMPARE(svg.viewBox(), QRect(0, 0, 720, 560));
      } else {
        QVERIFY2(bytes.startsWith("%PDF-1.") && bytes.trimmed().endsWith("%%EOF"), c.name);
      }
    }
    const QString info = QStandardPaths::findExecutable("pdftotext");
    if (info.isEmpty()) QSKIP("poppler-utils (scripts/setup) is missing: the pages are not read");
    QProcess text;
    text.start(info, {"-layout", "-enc", "UTF-8", dir_.filePath("报告.pdf"), "-"});
    QVERIFY(text.waitForFinished(60000));
    const QString report = QString::fromUtf8(text.readAllStandardOutput());
    static const QRegularExpression pageNumber(R"(第 (\d+) 页 共 (\d+) 页)");
    QStringList numbers;
    int total = 0;
    for (auto it = pageNumber.globalMatch(report); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      numbers << m.captured(1);
      total = m.captured(2).toInt();
    }
    QVERIFY(total >= 4);
    QStringList expected;
    for (int n = 1; n <= total; ++n) expected << QString::number(n);
    QCOMPARE(numbers, expected);
    // Each design under the name the file keeps for it, else its default; the particulars too.
    for (const char* name : {"夏季一次回风 1", "会议室二次回风", "冬季一次回风 1", "滨江办公楼",
                             "三层会议室", "王工", "李工"}) {
      QVERIFY2(report.contains(QString::fromUtf8(name)), name);
    }
    QVERIFY(!report.contains(QStringLiteral("夏季二次回风 1")));
    QVERIFY(report.contains("三个设计.nimbrel"));
  }

  // Every refusal: one line on standard error naming the file and the reason, a non-zero exit,
  // and OUT byte for byte as it was (or not made at all).
  void refusalsLeaveOutAsItWas() {
    const QByteArray good = ReadAll(design_);
    QByteArray damaged = good;
    damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'x' ? 'y' : 'x';
    QByteArray newer = good;
    newer.replace("NIMBREL-WORKSHEET\t" + QByteArray::number(kWorksheetFileVersion),
                  "NIMBREL-WORKSHEET\t" + QByteArray::number(kWorksheetFileVersion + 1));
    newer = Resealed(newer);
    // A state at a pressure of −5 Pa, sealed as a careful forger would seal it.
    QByteArray hostile = good;
    const qsizetype firstState = hostile.indexOf("\nstate\t") + 1;
    const qsizetype pressure = hostile.indexOf('\t', hostile.indexOf('\t', firstState) + 1) + 1;
    hostile.replace(pressure, hostile.indexOf('\t', pressure) - pressure, "-5");
    hostile = Resealed(hostile);
    const int hostileLine = static_cast<int>(hostile.left(firstState).count('\n')) + 1;
    const QString missing = dir_.filePath("没有这个文件.nimbrel");
    const QString damagedPath = dir_.filePath("damaged.nimbrel");
    const QString newerPath = dir_.filePath("newer.nimbrel");
    const QString hostilePath = dir_.filePath("hostile.nimbrel");
    Write(damagedPath, damaged);
    Write(newerPath, newer);
    Write(hostilePath, hostile);
    const QString folderOut = dir_.filePath("a-folder.pdf");
    QVERIFY(QDir(dir_.path()).mkpath(folderOut));
    const QString goneOut = dir_.filePath("gone/out.pdf");
    const QString kept = dir_.filePath("kept.pdf");
    const QString keptPng = dir_.filePath("kept.png");
    const QString keptText = dir_.filePath("kept.txt");
    const QByteArray old = "an earlier file, to be kept byte for byte\n";

    struct Case {
      const char* name;
      QStringList arguments;
      QString out;  // an existing file that must stay as it was; empty for none
      QString line;
    };
    const Case cases[] = {
        {"a missing design file",
         {"--report", missing, kept},
         kept,
         QString("无法读取设计文件 %1：文件不存在。").arg(missing)},
        {"a damaged design file",
         {"--chart", damagedPath, keptPng},
         keptPng,
         QString("无法读取设计文件 %1：%2。").arg(damagedPath, kFileDamagedText)},
        {"a newer version's file",
         {"--report", newerPath, kept},
         kept,
         QString("无法读取设计文件 %1：它由更新版本的 Nimbrel 写成（格式版本 %2），"
                 "本版本不能据它出报告或出图。")
             .arg(newerPath)
             .arg(kWorksheetFileVersion + 1)},
        {"a hostile design file",
         {"--chart", hostilePath, keptPng},
         keptPng,
         QString("无法读取设计文件 %1：第 %2 行：%3。")
             .arg(hostilePath)
             .arg(hostileLine)
             .arg(QString::fromUtf8(kFilePressureText).arg("-5"))},
        {"a target that is a folder",
         {"--report", design_, folderOut},
         QString(),
         QString("无法写入 %1：文件夹不存在、不允许写入或磁盘已满，原有文件保持不变。")
             .arg(folderOut)},
        {"a target in a missing folder",
         {"--chart", design_, goneOut},
         QString(),
         QString("无法写入 %1：文件夹不存在、不允许写入或磁盘已满，原有文件保持不变。")
             .arg(goneOut)},
        {"a chart of no picture type",
         {"--chart", design_, keptText},
         keptText,
         QString("无法写出焓湿图 %1：只能写成 .png、.svg 或 .pdf 文件。").arg(keptText)},
        {"a report with no designs",
         {"--report", dir_.filePath("empty.nimbrel"), kept},
         kept,
         QString("设计文件 %1 无法生成报告：文件中没有系统设计。")
             .arg(dir_.filePath("empty.nimbrel"))},
        {"an option of no form",
         {"--print", design_},
         QString(),
         QString("参数有误：不认识的选项 --print。用法见 nimbrel --help。")},
        {"a report without its OUT",
         {"--report", design_},
         QString(),
         QString("参数有误：--report 需要两个参数：设计文件和输出文件。用法见 nimbrel --help。")},
    };
    Write(dir_.filePath("empty.nimbrel"), WorksheetFileBytes(WorksheetContents{}));
    for (const Case& c : cases) {
      for (const QString& path : {kept, keptPng, keptText}) Write(path, old);
      const QStringList before =
          QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
      const Outcome run = RunNimbrel(c.arguments);
      QVERIFY2(run.exitCode != 0, c.name);
      QCOMPARE(run.err, c.line + u'\n');
      QCOMPARE(run.out, QString());
      if (!c.out.isEmpty()) QVERIFY2(ReadAll(c.out) == old, c.name);
      QCOMPARE(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
      QVERIFY2(QDir(folderOut).isEmpty() && !QFileInfo::exists(goneOut), c.name);
    }
    // The design files themselves are read, never moved aside or locked.
    QCOMPARE(ReadAll(damagedPath), damaged);
    QVERIFY(!QFileInfo::exists(damagedPath + ".lock"));
  }

  // --help and --version answer on standard output and exit 0, with no window and no display.
  void helpAndVersionAnswerOnStandardOutput() {
    const Outcome help = RunNimbrel({"--help"});
    QCOMPARE(help.exitCode, 0);
    QCOMPARE(help.err, QString());
    QCOMPARE(help.out, CommandHelpText());
    QVERIFY(help.out.startsWith("用法：nimbrel [设计文件]\n"));
    for (const char* option : {"--report", "--chart", "--help", "--version"}) {
      QVERIFY2(help.out.contains(option), option);
    }
    const Outcome version = RunNimbrel({"--version"});
    QCOMPARE(version.exitCode, 0);
    QCOMPARE(version.err, QString());
    QVERIFY2(QRegularExpression(R"(^nimbrel \d+\.\d+\.\d+\n$)").match(version.out).hasMatch(),
             qPrintable(version.out));
  }

  // How the arguments are read: one path alone still opens the windows on that file, "--" lets a
  // file's name begin with "-", and anything else is misuse, never passed on to Qt.
  void theArgumentsAreReadAsPathsAndOurOptions() {
    struct Case {
      const char* name;
      QStringList arguments;
      CommandKind kind;
      QString design;
      QString out;
    };
    const Case cases[] = {
        {"no argument", {}, CommandKind::Windows, "", ""},
        {"a design file",
         {"/home/a/设计.nimbrel"},
         CommandKind::Windows,
         "/home/a/设计.nimbrel",
         ""},
        {"a name after --", {"--", "-odd.nimbrel"}, CommandKind::Windows, "-odd.nimbrel", ""},
        {"Qt's own option", {"-platform", "xcb"}, CommandKind::Misuse, "", ""},
        {"two files", {"a.nimbrel", "b.nimbrel"}, CommandKind::Misuse, "", ""},
        {"a report", {"--report", "a.nimbrel", "a.pdf"}, CommandKind::Report, "a.nimbrel", "a.pdf"},
        {"a chart after --",
         {"--chart", "--", "-a.nimbrel", "-a.svg"},
         CommandKind::Chart,
         "-a.nimbrel",
         "-a.svg"},
        {"help", {"--help"}, CommandKind::Help, "", ""},
        {"version with a path", {"--version", "a.nimbrel"}, CommandKind::Misuse, "", ""},
    };
    for (const Case& c : cases) {
      const Command command = ParseCommandLine(c.arguments);
      QVERIFY2(command.kind == c.kind, c.name);
      QCOMPARE(command.design, c.design);
      QCOMPARE(command.out, c.out);
      QCOMPARE(command.message.isEmpty(), c.kind != CommandKind::Misuse);
    }
  }
};

}  // namespace
}  // namespace nimbrel

QTEST_MAIN(nimbrel::CommandLineTest)
#include "command_line_test.moc"
