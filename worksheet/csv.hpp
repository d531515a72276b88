// SPDX-License-Identifier: MIT
#pragma once
// The worksheet as CSV, for reports and spreadsheets, and back. The file is UTF-8 with a
// byte-order mark (so a spreadsheet on a Chinese system reads it as UTF-8), one header row with
// the column titles and units, then one row per state with the numbers the table shows. Fields
// are separated by commas and quoted by RFC 4180; numbers always use "." so that a comma never
// has two meanings.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <vector>

#include "worksheet/file_format.hpp"
#include "worksheet/state.hpp"

namespace nimbrel {

// How far a printed wet bulb or dew point may lie outside the range that t, d and B give, in K:
// a state computed from a typed one shows the value typed.
inline constexpr long double kCsvTypedTemperatureSlack = 0.5L;

// A CSV file larger than this is refused before it is read: 16 MiB is some 150,000 states.
inline constexpr qint64 kMaxCsvBytes = 16 * 1024 * 1024;

// Refusals: the file is not taken at all.
inline constexpr const char* kCsvTooLargeText = "无法导入：文件大于 16 MB，不像是状态列表。";
inline constexpr const char* kCsvEmptyText = "无法导入：文件是空的。";
inline constexpr const char* kCsvNotUtf8Text =
    "无法导入：文件不是 UTF-8 编码的文本。请在电子表格中另存为“CSV UTF-8”后再导入。";
// %1: the missing column titles, separated by "、".
inline constexpr const char* kCsvMissingColumnsText = "无法导入：缺少列 %1。";
// %1: the line, %2: the column title, %3: the text found there.
inline constexpr const char* kCsvNotANumberText = "无法导入：第 %1 行“%2”列的“%3”不是数字。";
inline constexpr const char* kCsvNoRowsText = "无法导入：文件中没有可导入的状态。";
// Bad rows, each skipped: %1 the line number, %2 why.
inline constexpr const char* kCsvBadRowText = "第 %1 行%2";
inline constexpr const char* kCsvWrongFieldCountText = "的列数与标题行不同";
// %1: the column titles whose numbers disagree with the recomputed state, separated by "、".
inline constexpr const char* kCsvDisagreesText = "的 %1 与由 t、d 和 B 算出的值不符";
// %1: the message of the error that the state's values raised.
inline constexpr const char* kCsvNoStateText = "：%1";
// The outcome: %1 states added; with bad rows, %2 their count and %3 their list, separated by "；".
inline constexpr const char* kCsvImportedText = "已导入 %1 个状态。";
inline constexpr const char* kCsvImportedSkippingText = "已导入 %1 个状态，跳过 %2 行：%3。";
// After the listed bad rows, when there are more: %1 how many more.
inline constexpr const char* kCsvMoreBadRowsText = "……其余 %1 行从略";
// The user stopped the import: nothing was added.
inline constexpr const char* kCsvCancelledText = "已取消导入，状态列表没有改变。";

// How many skipped rows a reading names; the rest are only counted, so a file of millions of bad
// rows gives a message of a few lines.
inline constexpr qsizetype kCsvListedBadRows = 5;
// How much of a cell that is not a number kCsvNotANumberText quotes, in UTF-16 code units.
inline constexpr qsizetype kCsvQuotedCellLength = 40;
// How often, in rows, a reading reports its progress.
inline constexpr std::size_t kCsvProgressRows = 1000;

// The CSV for `states`, numbered from 1 in their order; a state that cannot be computed now
// (WorksheetState::refusal) is left out, its number with it.
QByteArray WorksheetCsvBytes(const std::vector<WorksheetState>& states);

struct CsvReading {
  QString refusal;  // not empty: the file is refused with this message
  // The good rows, in file order; id 0, the recipe that gives each state back at its pressure
  // (已知 T,D, or for saturated air its t at φ = 100 %).
  std::vector<WorksheetState> states;
  QStringList badRows;        // kCsvBadRowText for the first kCsvListedBadRows skipped rows
  qsizetype badRowCount = 0;  // every skipped row
};

// Told how far a reading has come (`done` of `total`, in characters of the decoded text) every
// kCsvProgressRows rows; returns false to stop it.
using CsvProgress = std::function<bool(qsizetype done, qsizetype total)>;

// Reads a worksheet CSV (a leading byte-order mark is optional). Columns are found by their
// header titles in any order; No. may be missing and other columns are ignored. Each state is
// recomputed from its t and d at its B (SolveKnownCondition, dry bulb and humidity ratio). A
// printed number stands for every value that rounds to it, so the row is accepted when each of
// its φ, h and v lies within the range that column takes over that rounding box of t, d and B
// (widened by the rounding of the column itself). ts and tl are checked more loosely: a state
// computed from a typed wet bulb or dew point shows the value typed, which the relations from t
// and d give back only to within 0.3 K, so each may lie kCsvTypedTemperatureSlack beyond its
// range. Where the printed ts or tl lies outside its range but within that slack, the state keeps
// the printed value; otherwise the recomputed one. A row whose t and d round to just beyond
// saturation, where saturated air at t still rounds to its d, is saturated air at t: its d was
// rounded up. Refuses an empty file, one that is not UTF-8, one without the name and the eight
// number columns, one with text in a number column, and one without a single state. Rows whose
// fields do not match the header in number, whose values describe no state of moist air, or
// whose φ, h, v, ts or tl disagree are skipped, the first kCsvListedBadRows of them listed and
// all counted; a row's fault is said in the chart window's words (RefusalText), never in the
// main window's English. The rows are read and checked one by one as they come: a file with more
// good rows than `room` (the states the list can still take) is refused with kWorksheetFullText
// at the first one too many; `progress`, when given, is told how far the reading has come, and
// when it returns false the reading stops, refused with kCsvCancelledText.
// Saturated air is written and read as it shows. A name that a spreadsheet would take as a
// formula (beginning with = + - @, a tab or a carriage return) is written after an apostrophe,
// which a spreadsheet shows as text, as is one that begins with an apostrophe; reading takes one
// such apostrophe off again. Never throws; thread-safe for different readings.
CsvReading ReadWorksheetCsv(QByteArrayView bytes, std::size_t room = kMaxWorksheetStates,
                            const CsvProgress& progress = {});

}  // namespace nimbrel
