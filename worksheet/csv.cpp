// SPDX-License-Identifier: MIT
#include "worksheet/csv.hpp"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "calc/errors.hpp"
#include "calc/number_text.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/recipes.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {
namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";
constexpr qsizetype kBomSize = 3;

// ---- writing ----------------------------------------------------------------------------------

QByteArray CsvField(const QString& text) {
  QByteArray utf8 = text.toUtf8();
  if (!utf8.contains(',') && !utf8.contains('"') && !utf8.contains('\n') && !utf8.contains('\r')) {
    return utf8;
  }
  utf8.replace("\"", "\"\"");
  return '"' + utf8 + '"';
}

// A spreadsheet takes a cell that begins with = + - @ (or a tab or a carriage return, which some
// strip before looking) as a formula, and a formula can run commands. A name that begins so is
// written with an apostrophe before it, which makes the spreadsheet show it as text; so is one
// that begins with an apostrophe itself, so that reading takes exactly one off again.
bool NeedsTextMark(const QString& text) {
  if (text.isEmpty()) return false;
  const QChar c = text.front();
  return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r' || c == u'\'';
}

QString MarkedAsText(const QString& text) { return NeedsTextMark(text) ? u'\'' + text : text; }

// The name as it was before MarkedAsText: one leading apostrophe off where it marks a cell.
QString UnmarkedText(const QString& cell) {
  if (cell.startsWith(u'\'') && NeedsTextMark(cell.mid(1))) return cell.mid(1);
  return cell;
}

// ---- reading ----------------------------------------------------------------------------------

struct Record {
  int line = 0;  // the file line the record starts on, from 1
  QStringList fields;
};

// RFC 4180 records, one at a time: fields split at commas, a field in double quotes may hold
// commas, line breaks and doubled quotes; a record ends at a line break (CR LF or LF) outside
// quotes. A quote left open runs to the end of the file. A blank line is no record at all. The
// records are taken as the rows are read, so a row is never held longer than it is needed.
class RecordReader {
 public:
  explicit RecordReader(const QString& text) : text_(text) {}

  // The next record, or false at the end of the text.
  bool Next(Record& record) {
    for (;;) {
      if (at_ >= text_.size()) return false;
      record = Record{line_, {}};
      ReadOne(record);
      if (!(record.fields.size() == 1 && record.fields[0].trimmed().isEmpty())) return true;
    }
  }
  // How far into the text the reading is, in UTF-16 code units.
  qsizetype Position() const { return at_; }

 private:
  void ReadOne(Record& record) {
    QString field;
    bool quoted = false;
    const qsizetype n = text_.size();
    while (at_ < n) {
      const QChar c = text_[at_++];
      if (quoted) {
        if (c == u'"') {
          if (at_ < n && text_[at_] == u'"') {
            field += u'"';
            ++at_;
          } else {
            quoted = false;
          }
        } else {
          if (c == u'\n') ++line_;
          field += c;
        }
      } else if (c == u'"') {
        quoted = true;
      } else if (c == u',') {
        record.fields.append(field);
        field.clear();
      } else if (c == u'\n' || c == u'\r') {
        if (c == u'\r' && at_ < n && text_[at_] == u'\n') ++at_;
        ++line_;
        record.fields.append(field);
        return;
      } else {
        field += c;
      }
    }
    record.fields.append(field);
  }

  const QString& text_;
  qsizetype at_ = 0;
  int line_ = 1;
};

// A number as a printed cell: its value and half a unit of its last written digit, the most by
// which the exact value it was rounded from can differ from it.
struct PrintedNumber {
  double value = 0;
  double halfUnit = 0;
};

bool ReadPrintedNumber(const QString& cell, PrintedNumber& number) {
  const std::string text = cell.trimmed().toStdString();
  if (text.empty()) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), number.value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
      !std::isfinite(number.value)) {
    return false;
  }
  number.halfUnit = 0;
  const std::size_t point = text.find('.');
  if (text.find_first_of("eE") == std::string::npos) {
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
    number.halfUnit = 0.5 * std::pow(10.0, -decimals);
  }
  return true;
}

// The value a number column shows for a state, as WorksheetCellText writes it.
long double ColumnValue(const MoistAirState& s, double pressurePa, int column) {
  switch (column) {
    case kDryBulbColumn:
      return s.DryBulbTemp;
    case kRelHumidityColumn:
      return s.RelativeHumidity * 100.0L;
    case kHumidityRatioColumn:
      return s.HumidityRatio;
    case kEnthalpyColumn:
      return s.Enthalpy;
    case kWetBulbColumn:
      return s.WetBulbTemp;
    case kDewPointColumn:
      return s.DewPointTemp;
    case kSpecVolumeColumn:
      return s.SpecVolume;
    default:
      return pressurePa / 1000.0L;
  }
}

// The columns that follow from t, d and B by the same relations in every mode.
constexpr std::array<int, 3> kCheckedColumns = {kRelHumidityColumn, kEnthalpyColumn,
                                                kSpecVolumeColumn};
// The columns that a mode may take as typed: the wet bulb of 已知 T,TS (whose humidity ratio
// comes from the psychrometric equation, not the table) and the dew point of 已知 T,TL (which
// the dew-point fit does not give back exactly).
constexpr std::array<int, 2> kTypedColumns = {kWetBulbColumn, kDewPointColumn};

// The pressure in Pa for a printed value in kPa: the same decimal digits read with the exponent
// raised by 3, so the Pa value is the double nearest to the text rather than a product rounded
// twice.
double PascalFromKilopascalText(const QString& cell, double kPa) {
  const std::string text = cell.trimmed().toStdString() + "e3";
  double pa = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), pa);
  if (result.ec == std::errc() && result.ptr == text.data() + text.size()) return pa;
  return static_cast<double>(kPa * 1000.0L);
}

struct Extent {
  long double lo = HUGE_VALL;
  long double hi = -HUGE_VALL;
  void Take(long double v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
};

// The row's state, or the reason there is none (then `reason` is set and the state unused).
// `recipe` becomes the recipe that gives the state back at pressurePa: its t and d, or for
// saturated air whose printed d was rounded up beyond saturation, its t at φ = 100 %.
MoistAirState RecomputeRow(const std::array<PrintedNumber, kWorksheetColumnCount>& n,
                           double pressurePa, ComputedOrigin& recipe, QString& reason) {
  const PrintedNumber& t = n[kDryBulbColumn];
  const PrintedNumber& d = n[kHumidityRatioColumn];
  if (!(pressurePa > 0)) {
    reason = QString(kCsvNoStateText).arg(QString::fromUtf8(kPressureNotPositiveText));
    return {};
  }
  if (d.value < 0) {
    reason = QString(kCsvNoStateText).arg(QString::fromUtf8(kNegativeHumidityRatioText));
    return {};
  }
  MoistAirState state;
  recipe = ComputedOrigin{DryBulbHumidityRatio, t.value, d.value};
  // A row whose values are no state of air is the row's own fault: it is reported with the
  // error's message and the import goes on with the next row.
  try {
    state = SolveKnownCondition(DryBulbHumidityRatio, t.value, d.value, pressurePa);
    if (state.RelativeHumidity > 1 + 1e-9) {
      throw EImpossibleState(kRelativeHumidityAboveSaturationText);
    }
  } catch (const EImpossibleState& error) {
    // Saturated air is printed with a d rounded to two decimals, which may lie just beyond
    // saturation. When the printed d stands for saturation at t, the row is saturated air at t.
    bool saturated = false;
    try {
      state = SolveKnownCondition(DryBulbRelHumidity, t.value, 1.0, pressurePa);
      saturated = state.HumidityRatio >= d.value - d.halfUnit;
    } catch (const Exception&) {
    }
    if (!saturated) {
      reason = QString(kCsvNoStateText).arg(RefusalText(error));
      return {};
    }
    recipe = ComputedOrigin{DryBulbRelHumidity, t.value, 1.0};
  } catch (const std::exception& error) {
    // The floating-point faults carry the main window's English texts; a skipped row is said in
    // the chart window's words.
    reason = QString(kCsvNoStateText).arg(RefusalText(error));
    return {};
  }

  // The printed t, d and B stand for a box of values; every column rises or falls steadily with
  // each of them, so over the box it ranges between its values at the eight corners. A corner
  // beyond saturation (fog) is replaced by saturated air at its temperature, the edge of the
  // states that exist; a corner that is no state for another reason is left out.
  const PrintedNumber& b = n[kPressureColumn];
  std::array<Extent, kWorksheetColumnCount> extent;
  for (const int c : kCheckedColumns) {
    extent[static_cast<std::size_t>(c)].Take(ColumnValue(state, pressurePa, c));
  }
  for (const int c : kTypedColumns) {
    extent[static_cast<std::size_t>(c)].Take(ColumnValue(state, pressurePa, c));
  }
  for (const double st : {-1.0, 1.0}) {
    for (const double sd : {-1.0, 1.0}) {
      for (const double sb : {-1.0, 1.0}) {
        const double tc = t.value + st * t.halfUnit;
        const double dc = std::max(0.0, d.value + sd * d.halfUnit);
        const double pc = pressurePa + sb * b.halfUnit * 1000.0;
        MoistAirState corner;
        try {
          corner = SolveKnownCondition(DryBulbHumidityRatio, tc, dc, pc);
          if (corner.RelativeHumidity > 1) {
            corner = SolveKnownCondition(DryBulbRelHumidity, tc, 1.0, pc);
          }
        } catch (const EImpossibleState&) {
          try {
            corner = SolveKnownCondition(DryBulbRelHumidity, tc, 1.0, pc);
          } catch (const Exception&) {
            continue;
          }
        } catch (const Exception&) {
          continue;  // no air without vapour, say: the corners that exist bound the range
        }
        for (const int c : kCheckedColumns) {
          extent[static_cast<std::size_t>(c)].Take(ColumnValue(corner, pc, c));
        }
        for (const int c : kTypedColumns) {
          extent[static_cast<std::size_t>(c)].Take(ColumnValue(corner, pc, c));
        }
      }
    }
  }
  auto agrees = [&](int c) {
    const PrintedNumber& x = n[static_cast<std::size_t>(c)];
    const Extent& e = extent[static_cast<std::size_t>(c)];
    const long double slack =
        x.halfUnit + 1e-9L * std::max(1.0L, std::fabs(static_cast<long double>(x.value)));
    return x.value + slack >= e.lo && x.value - slack <= e.hi;
  };
  QStringList disagreeing;
  for (const int c : kCheckedColumns) {
    if (!agrees(c)) {
      disagreeing.append(QString::fromUtf8(kWorksheetColumnTitles[static_cast<std::size_t>(c)]));
    }
  }
  // A state computed from a typed wet bulb (已知 T,TS) takes its d from the psychrometric
  // equation, while the wet bulb from t and d follows the wet-bulb table; a typed dew point
  // (已知 T,TL) comes back through the dew-point fit. The two disagree by less than 0.3 K from
  // −20 °C to 60 °C, so a printed ts or tl within kCsvTypedTemperatureSlack of its range was
  // typed and is kept as printed, so the state shows what it showed before; one further off
  // belongs to no such state and the row is refused.
  auto typedAgrees = [&](int c) {
    const PrintedNumber& x = n[static_cast<std::size_t>(c)];
    const Extent& e = extent[static_cast<std::size_t>(c)];
    const long double slack = x.halfUnit + kCsvTypedTemperatureSlack;
    return x.value + slack >= e.lo && x.value - slack <= e.hi;
  };
  for (const int c : {kWetBulbColumn, kDewPointColumn}) {
    if (!typedAgrees(c)) {
      disagreeing.append(QString::fromUtf8(kWorksheetColumnTitles[static_cast<std::size_t>(c)]));
    }
  }
  if (!agrees(kWetBulbColumn)) state.WetBulbTemp = n[kWetBulbColumn].value;
  if (!agrees(kDewPointColumn)) state.DewPointTemp = n[kDewPointColumn].value;
  if (!disagreeing.isEmpty()) reason = QString(kCsvDisagreesText).arg(disagreeing.join(u"、"));
  return state;
}

CsvReading Refused(const QString& message) {
  CsvReading r;
  r.refusal = message;
  return r;
}

}  // namespace

QByteArray WorksheetCsvBytes(const std::vector<WorksheetState>& states) {
  QByteArray out(kBom, kBomSize);
  for (int c = 0; c < kWorksheetColumnCount; ++c) {
    if (c > 0) out.append(',');
    out.append(CsvField(QString::fromUtf8(kWorksheetColumnTitles[static_cast<std::size_t>(c)])));
  }
  out.append("\r\n");
  const QChar mark = QLatin1Char(DecimalMark());
  for (std::size_t row = 0; row < states.size(); ++row) {
    // A state that cannot be computed now has no values to give a spreadsheet.
    if (!states[row].refusal.isEmpty()) continue;
    for (int c = 0; c < kWorksheetColumnCount; ++c) {
      if (c > 0) out.append(',');
      QString cell = WorksheetCellText(states[row], static_cast<int>(row), c);
      // FormatFixed writes no grouping, so the decimal mark is the only character to change.
      if (c != kNameColumn) {
        cell.replace(mark, u'.');
      } else {
        cell = MarkedAsText(cell);
      }
      out.append(CsvField(cell));
    }
    out.append("\r\n");
  }
  return out;
}

CsvReading ReadWorksheetCsv(QByteArrayView bytes, std::size_t room, const CsvProgress& progress) {
  if (bytes.startsWith(QByteArrayView(kBom, kBomSize))) bytes = bytes.sliced(kBomSize);
  if (bytes.trimmed().isEmpty()) return Refused(QString::fromUtf8(kCsvEmptyText));
  // Stateless, so a character cut off at the end counts as an error rather than waiting for
  // bytes that will never come.
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  const QString text = decoder.decode(bytes);
  if (decoder.hasError()) return Refused(QString::fromUtf8(kCsvNotUtf8Text));

  RecordReader reader(text);
  Record head;
  if (!reader.Next(head)) return Refused(QString::fromUtf8(kCsvEmptyText));
  const QStringList& header = head.fields;
  std::array<qsizetype, kWorksheetColumnCount> where{};
  QStringList missing;
  for (int c = kNameColumn; c < kWorksheetColumnCount; ++c) {
    const QString title = QString::fromUtf8(kWorksheetColumnTitles[static_cast<std::size_t>(c)]);
    where[static_cast<std::size_t>(c)] = -1;
    for (qsizetype i = 0; i < header.size(); ++i) {
      if (header[i].trimmed() == title) {
        where[static_cast<std::size_t>(c)] = i;
        break;
      }
    }
    if (where[static_cast<std::size_t>(c)] < 0) missing.append(title);
  }
  if (!missing.isEmpty()) return Refused(QString(kCsvMissingColumnsText).arg(missing.join(u"、")));

  CsvReading reading;
  const auto skip = [&reading](int line, const QString& why) {
    // The first few are named; a file of millions of bad rows is counted, never listed.
    if (reading.badRows.size() < kCsvListedBadRows) {
      reading.badRows.append(QString(kCsvBadRowText).arg(QString::number(line), why));
    }
    ++reading.badRowCount;
  };
  Record record;
  for (std::size_t rows = 0; reader.Next(record); ++rows) {
    if (progress && rows % kCsvProgressRows == 0 && !progress(reader.Position(), text.size())) {
      return Refused(QString::fromUtf8(kCsvCancelledText));
    }
    if (record.fields.size() != header.size()) {
      skip(record.line, QString::fromUtf8(kCsvWrongFieldCountText));
      continue;
    }
    std::array<PrintedNumber, kWorksheetColumnCount> numbers{};
    for (int c = kDryBulbColumn; c < kWorksheetColumnCount; ++c) {
      const QString& cell = record.fields[where[static_cast<std::size_t>(c)]];
      if (!ReadPrintedNumber(cell, numbers[static_cast<std::size_t>(c)])) {
        return Refused(
            QString(kCsvNotANumberText)
                .arg(QString::number(record.line),
                     QString::fromUtf8(kWorksheetColumnTitles[static_cast<std::size_t>(c)]),
                     cell.left(kCsvQuotedCellLength)));
      }
    }
    WorksheetState s;
    s.pressurePa = PascalFromKilopascalText(record.fields[where[kPressureColumn]],
                                            numbers[kPressureColumn].value);
    QString reason;
    ComputedOrigin recipe;
    s.state = RecomputeRow(numbers, s.pressurePa, recipe, reason);
    if (!reason.isEmpty()) {
      skip(record.line, reason);
      continue;
    }
    // The limit is met as the rows come: a file of more states than the list can take is
    // refused at the first state too many, not after all of them are computed.
    if (reading.states.size() >= room) {
      return Refused(QString::fromUtf8(kWorksheetFullText).arg(kMaxWorksheetStates));
    }
    s.name = CleanStateName(UnmarkedText(record.fields[where[kNameColumn]]));
    s.origin = recipe;
    reading.states.push_back(std::move(s));
  }
  if (reading.states.empty() && reading.badRowCount == 0) {
    return Refused(QString::fromUtf8(kCsvNoRowsText));
  }
  return reading;
}

}  // namespace nimbrel
