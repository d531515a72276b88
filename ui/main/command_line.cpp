// SPDX-License-Identifier: MIT
#include "ui/main/command_line.hpp"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QtGlobal>
#include <optional>
#include <variant>

#include "calc/number_text.hpp"
#include "faults/fp_fault.hpp"
#include "render/chart_export.hpp"
#include "render/report.hpp"
#include "worksheet/links.hpp"
#include "worksheet/store.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

namespace {

// The chart's window when the command line draws it: the chart window's own, as designed.
constexpr double kChartWidth = 720;
constexpr double kChartHeight = 560;
// The pressure of a chart with no states to take it from: the standard atmosphere, Pa.
constexpr double kStandardPressurePa = 101325;

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

void Print(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  std::fflush(stream);
}

// A reason quoted inside a sentence of our own, without its own full stop.
QString Quoted(QString reason) {
  while (reason.endsWith(u'。')) reason.chop(1);
  return reason;
}

int Fail(std::FILE* err, const QString& line) {
  Print(err, line + u'\n');
  return 1;
}

// The design file as the chart window reads one it opens, without its lock: a file that cannot
// be used is refused with the line for standard error in `why`.
std::optional<WorksheetContents> ReadDesign(const QString& path, QString& why) {
  StoredFile stored = ReadStoredFile(path);
  if (!stored.exists) {
    why = QString::fromUtf8(kCommandDesignMissingText).arg(Native(path));
    return std::nullopt;
  }
  if (const QString fault = StoredFileFault(stored); !fault.isEmpty()) {
    why = QString::fromUtf8(kCommandDesignRefusedText).arg(Native(path), Quoted(fault));
    return std::nullopt;
  }
  if (stored.reading.problem == WorksheetFileProblem::NewerVersion) {
    why = QString::fromUtf8(kCommandDesignNewerText)
              .arg(Native(path), QString::number(stored.reading.version));
    return std::nullopt;
  }
  WorksheetContents contents = std::move(stored.reading.contents);
  RecomputeFromRecipes(contents);
  return contents;
}

// The chart as the chart window draws it with the view fitted to all states: every state, the
// lines of their processes (nothing selected), the newest marked with its values, at the newest
// state's pressure.
ChartDrawing WholeDrawing(const WorksheetContents& contents) {
  ChartDrawing drawing;
  for (const WorksheetState& s : contents.states) {
    drawing.states.push_back(
        ChartState{s.state, s.pressurePa, s.name.toStdString(), s.refusal.isEmpty()});
  }
  drawing.links = WorksheetLinks(contents.states, {});
  drawing.pressurePa =
      contents.states.empty() ? kStandardPressurePa : contents.states.back().pressurePa;
  drawing.view = FitStatesView(drawing.states);
  return drawing;
}

int WriteOut(const QString& path, const std::optional<QByteArray>& bytes, std::FILE* err) {
  if (!bytes) return Fail(err, QString::fromUtf8(kCommandNotDrawnText).arg(Native(path)));
  if (!WriteFileWhole(path, *bytes)) {
    return Fail(err, QString::fromUtf8(kCommandNotWrittenText).arg(Native(path)));
  }
  return 0;
}

}  // namespace

Command ParseCommandLine(const QStringList& arguments) {
  QStringList options;
  QStringList paths;
  bool optionsEnded = false;
  for (const QString& argument : arguments) {
    if (!optionsEnded && argument == u"--") {
      optionsEnded = true;
    } else if (!optionsEnded && argument.startsWith(u'-') && argument.size() > 1) {
      options << argument;
    } else {
      paths << argument;
    }
  }
  const auto misuse = [](const QString& why) {
    return Command{CommandKind::Misuse, {}, {}, QString::fromUtf8(kCommandUsageText).arg(why)};
  };
  if (options.isEmpty()) {
    if (paths.size() > 1) return misuse(QString::fromUtf8(kCommandTooManyText));
    return Command{CommandKind::Windows, paths.value(0), {}, {}};
  }
  const QString& option = options.front();
  if (options.size() == 1 && paths.isEmpty() && (option == u"--help" || option == u"-h")) {
    return Command{CommandKind::Help, {}, {}, {}};
  }
  if (options.size() == 1 && paths.isEmpty() && option == u"--version") {
    return Command{CommandKind::Version, {}, {}, {}};
  }
  if (option == u"--report" || option == u"--chart") {
    if (options.size() != 1 || paths.size() != 2) {
      return misuse(QString::fromUtf8(kCommandArgumentsText).arg(option));
    }
    return Command{
        option == u"--report" ? CommandKind::Report : CommandKind::Chart, paths[0], paths[1], {}};
  }
  for (const QString& o : options) {
    if (o != u"--help" && o != u"-h" && o != u"--version") {
      return misuse(QString::fromUtf8(kCommandUnknownOptionText).arg(o));
    }
  }
  return misuse(QString::fromUtf8(kCommandUnknownOptionText).arg(options.join(u' ')));
}

QString CommandHelpText() {
  return QStringLiteral(
      "用法：nimbrel [设计文件]\n"
      "      nimbrel --report 设计文件 输出.pdf\n"
      "      nimbrel --chart 设计文件 输出.png|输出.svg|输出.pdf\n"
      "      nimbrel --help | --version\n"
      "\n"
      "不带参数时打开主窗口；给出一个设计文件（.nimbrel）时，同时在焓湿图窗口中打开它。\n"
      "\n"
      "  --report   把设计文件中每个系统设计的报告写成一个 A4 PDF 文件\n"
      "  --chart    把焓湿图写成 PNG、SVG 或 PDF 文件（按文件后缀），视图适合全部状态\n"
      "  --help     显示本说明后退出\n"
      "  --version  显示版本后退出\n"
      "\n"
      "--report 和 --chart 不打开窗口，没有显示器时也能运行（QT_QPA_PLATFORM=offscreen）。\n"
      "成功时退出状态为 0；失败时为 1，标准错误输出一行说明原因，输出文件保持原样。\n");
}

QString CommandVersionText() { return QStringLiteral("nimbrel " NIMBREL_VERSION "\n"); }

int RunCommand(const Command& command, char* programName, std::FILE* out, std::FILE* err) {
  switch (command.kind) {
    case CommandKind::Help:
      Print(out, CommandHelpText());
      return 0;
    case CommandKind::Version:
      Print(out, CommandVersionText());
      return 0;
    case CommandKind::Misuse:
      Print(err, command.message + u'\n');
      return 2;
    case CommandKind::Windows:
    case CommandKind::Report:
    case CommandKind::Chart:
      break;
  }
  const QString suffix = QFileInfo(command.out).suffix().toLower();
  if (command.kind == CommandKind::Chart && suffix != u"png" && suffix != u"svg" &&
      suffix != u"pdf") {
    return Fail(err, QString::fromUtf8(kCommandChartSuffixText).arg(Native(command.out)));
  }
  // Standard error carries one line, ours: Qt's own notes (a runtime folder it had to choose, a
  // font it substituted) would make a script read them as the failure.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  ApplyArithmeticSetting();
  ReadDecimalMarkFromSystem();
  int qtArgc = 1;
  char* qtArgv[] = {programName, nullptr};
  const QGuiApplication application(qtArgc, qtArgv);
  QCoreApplication::setApplicationName("nimbrel");

  QString why;
  const std::optional<WorksheetContents> contents = ReadDesign(command.design, why);
  if (!contents) return Fail(err, why);
  if (command.kind == CommandKind::Report) {
    const std::optional<QByteArray> pdf = DesignReportPdf(
        ReportOfContents(*contents, QFileInfo(command.design).fileName(), QDate::currentDate()),
        &why);
    if (!pdf) {
      return Fail(
          err,
          QString::fromUtf8(kCommandReportRefusedText).arg(Native(command.design), Quoted(why)));
    }
    return WriteOut(command.out, pdf, err);
  }
  const ChartDrawing drawing = WholeDrawing(*contents);
  const QSizeF size(kChartWidth, kChartHeight);
  std::optional<QByteArray> bytes;
  if (suffix == u"png") {
    bytes = ChartPng(drawing, size, 1);
  } else if (suffix == u"svg") {
    bytes = ChartSvg(drawing, size);
  } else {
    bytes = ChartPdf(drawing, size, ExportHeading(drawing.pressurePa, QDate::currentDate()));
  }
  return WriteOut(command.out, bytes, err);
}

}  // namespace nimbrel
