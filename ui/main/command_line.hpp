// SPDX-License-Identifier: MIT
#pragma once
// Nimbrel's command line. Without arguments, or with one design file (as a file manager passes
// it), the program starts its windows; the other forms write a design file's report or chart and
// end, with no window shown, so that scripts and batch runs can use them without a display
// (QT_QPA_PLATFORM=offscreen):
//   nimbrel --report DESIGN.nimbrel OUT.pdf       the report of every design in the file
//   nimbrel --chart DESIGN.nimbrel OUT.png|svg|pdf the chart, as the chart window draws it with
//                                                 the view fitted to all states
//   nimbrel --help | --version
// Arguments are only ever read as paths: nothing of them reaches Qt's own options.

#include <QString>
#include <QStringList>
#include <cstdio>

namespace nimbrel {

// What the command line asks for.
enum class CommandKind {
  Windows,  // start the windows, opening `design` when it is given
  Help,
  Version,
  Report,
  Chart,
  Misuse,  // arguments of no form above: `message` says why
};

struct Command {
  CommandKind kind = CommandKind::Windows;
  QString design;   // the design file
  QString out;      // the file to write (Report, Chart)
  QString message;  // Misuse: the one line for standard error
};

// Lines for standard error, one per failure, each naming the file: %1 the design file or OUT.
inline constexpr const char* kCommandDesignMissingText = "无法读取设计文件 %1：文件不存在。";
// %2 why (StoredFileFault: the line and its fault, the size limit, damage).
inline constexpr const char* kCommandDesignRefusedText = "无法读取设计文件 %1：%2。";
// %2 the file's format version.
inline constexpr const char* kCommandDesignNewerText =
    "无法读取设计文件 %1：它由更新版本的 Nimbrel 写成（格式版本 %2），本版本不能据它出报告或出图。";
// %2 why (render/report.hpp: no design, a design that cannot be worked out now).
inline constexpr const char* kCommandReportRefusedText = "设计文件 %1 无法生成报告：%2。";
inline constexpr const char* kCommandNotDrawnText = "无法绘制 %1 的内容。";
inline constexpr const char* kCommandNotWrittenText =
    "无法写入 %1：文件夹不存在、不允许写入或磁盘已满，原有文件保持不变。";
inline constexpr const char* kCommandChartSuffixText =
    "无法写出焓湿图 %1：只能写成 .png、.svg 或 .pdf 文件。";
// Misuse: %1 what was wrong.
inline constexpr const char* kCommandUsageText = "参数有误：%1。用法见 nimbrel --help。";
inline constexpr const char* kCommandUnknownOptionText = "不认识的选项 %1";
// %1 the option.
inline constexpr const char* kCommandArgumentsText = "%1 需要两个参数：设计文件和输出文件";
inline constexpr const char* kCommandTooManyText = "只能给出一个设计文件";

// What `arguments` (the program's arguments after its own name) ask for. "--" ends the options: a
// design file whose name begins with "-" is given after it.
Command ParseCommandLine(const QStringList& arguments);

// The text of --help, ending in a line break.
QString CommandHelpText();
// The text of --version: "nimbrel " and the version, ending in a line break.
QString CommandVersionText();

// Carries out a command of any kind but Windows, with no window: Help and Version print to `out`
// and return 0; Report and Chart read the design file without taking its lock or moving it (a
// damaged, hostile or too large file is refused as the chart window refuses it, and a newer
// version's file is refused too), write OUT whole or not at all (an existing OUT is replaced only
// by a whole new file) and return 0, or print one line to `err` and return 1; Misuse prints its
// line and returns 2. Report and Chart need a QGuiApplication: `programName` is all Qt gets.
int RunCommand(const Command& command, char* programName, std::FILE* out, std::FILE* err);

}  // namespace nimbrel
