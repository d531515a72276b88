// SPDX-License-Identifier: MIT
#include "worksheet/design_table.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <variant>

#include "calc/number_text.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/designs.hpp"

namespace nimbrel {
namespace {

// The list's columns of values, in its order, with their units.
constexpr std::array<std::pair<int, const char*>, 8> kValueColumns = {{
    {kDryBulbColumn, "°C"},
    {kRelHumidityColumn, "%"},
    {kHumidityRatioColumn, "g/kg"},
    {kEnthalpyColumn, "kJ/kg"},
    {kWetBulbColumn, "°C"},
    {kDewPointColumn, "°C"},
    {kSpecVolumeColumn, "m³/kg"},
    {kPressureColumn, "kPa"},
}};

// A column's title without its unit: "t (°C)" is "t".
QString QuantityTitle(int column) {
  const QString title = QString::fromUtf8(kWorksheetColumnTitles[static_cast<std::size_t>(column)]);
  return title.left(title.indexOf(u' '));
}

// FormatFixed writes the program's mark and no grouping, so the mark is the one to swap.
QString WithMark(QString text, char decimalMark) {
  return text.replace(QChar::fromLatin1(DecimalMark()), QChar::fromLatin1(decimalMark));
}

// Whether `cell` is one of the table's figures as FormatFixed writes it, with ".".
bool IsNumber(const QString& cell) {
  bool ok = false;
  cell.toDouble(&ok);
  return ok;
}

}  // namespace

std::vector<QStringList> DesignTableRows(const std::vector<WorksheetState>& states,
                                         const DesignNames& names, std::uint64_t chain,
                                         char decimalMark) {
  const std::vector<int> chainRows = DesignChainRows(states, chain);
  if (chainRows.empty()) return {};
  const WorksheetState& first = states[static_cast<std::size_t>(chainRows.front())];
  const auto& origin = std::get<DesignOrigin>(first.origin);
  std::vector<QStringList> rows;
  rows.push_back({QStringLiteral("设计"), DesignName(states, names, chain)});
  rows.push_back({QStringLiteral("系统"), SystemDesignTitle(origin.design)});
  rows.push_back({});
  QStringList quantities{QStringLiteral("状态")};
  QStringList units{QString()};
  for (const auto& [column, unit] : kValueColumns) {
    quantities.append(QuantityTitle(column));
    units.append(QString::fromUtf8(unit));
  }
  rows.push_back(quantities);
  rows.push_back(units);

  const DesignRows where(states);
  const int outdoor = where.Row(origin, DesignPoint::Outdoor);
  const int room = where.Row(origin, DesignPoint::Room);
  std::vector<int> shown;
  for (const int row : {outdoor, room}) {
    if (row >= 0) shown.push_back(row);
  }
  shown.insert(shown.end(), chainRows.begin(), chainRows.end());
  for (const int row : shown) {
    const WorksheetState& s = states[static_cast<std::size_t>(row)];
    QStringList cells{s.name};
    for (const auto& [column, unit] : kValueColumns) {
      cells.append(WithMark(WorksheetCellText(s, row, column), decimalMark));
    }
    rows.push_back(cells);
  }

  const bool refused = std::any_of(shown.begin(), shown.end(), [&states](int row) {
    return !states[static_cast<std::size_t>(row)].refusal.isEmpty();
  });
  if (outdoor < 0 || room < 0 || refused) return rows;
  const DesignOutcome outcome =
      RunDesign(origin, states[static_cast<std::size_t>(outdoor)].state,
                states[static_cast<std::size_t>(room)].state, first.pressurePa);
  rows.push_back({});
  rows.push_back({QStringLiteral("项目"), QStringLiteral("数值"), QStringLiteral("单位")});
  for (const DesignLoadRow& load : DesignLoadRows(origin, outcome)) {
    rows.push_back({load.item, DesignLoadText(load, decimalMark), load.unit});
  }
  return rows;
}

QString DesignTableTsv(const std::vector<WorksheetState>& states, const DesignNames& names,
                       std::uint64_t chain) {
  QString text;
  for (const QStringList& row : DesignTableRows(states, names, chain, DecimalMark())) {
    text += row.join(u'\t') + u'\n';
  }
  return text;
}

QByteArray DesignTableCsv(const std::vector<WorksheetState>& states, const DesignNames& names,
                          std::uint64_t chain) {
  // The names and titles are text, whatever they look like: the design's name and kind in the
  // first two rows, and the first cell of every row (a state's name, a load's item). Only the
  // other cells may be figures.
  const auto field = [](const QString& cell, bool text) {
    QString written = cell;
    // A spreadsheet runs a cell that starts so as a formula; the apostrophe keeps it text.
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    if (!written.isEmpty() && kFormulaStarts.contains(written.front()) &&
        (text || !IsNumber(written))) {
      written.prepend(u'\'');
    }
    QByteArray utf8 = written.toUtf8();
    if (!utf8.contains(',') && !utf8.contains('"') && !utf8.contains('\n') &&
        !utf8.contains('\r')) {
      return utf8;
    }
    utf8.replace("\"", "\"\"");
    return '"' + utf8 + '"';
  };
  QByteArray out("\xEF\xBB\xBF");
  const std::vector<QStringList> rows = DesignTableRows(states, names, chain, '.');
  for (std::size_t r = 0; r < rows.size(); ++r) {
    QByteArrayList cells;
    for (qsizetype c = 0; c < rows[r].size(); ++c) cells.append(field(rows[r][c], r < 2 || c == 0));
    out += cells.join(',') + "\r\n";
  }
  return out;
}

}  // namespace nimbrel
