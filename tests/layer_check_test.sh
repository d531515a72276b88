#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The layer check (.ci/check_layers) on a small tree made here: it must name every include that
# runs against the layers, each at its line, pass the includes that follow them, and pass the
# same tree once the wrong includes are gone.
set -euo pipefail

check=$(cd "$(dirname "$0")/../.ci" && pwd)/check_layers
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

put() {  # put FILE LINE...: a source file of the given lines
  mkdir -p "$tree/$(dirname "$1")"
  local file=$1
  shift
  printf '%s\n' "$@" >"$tree/$file"
}

# Includes that follow the layers.
put faults/errors.hpp '#pragma once' '#include <string>'
put psychro/psychro.cpp '#include "psychro/psychro.hpp"' '#include "faults/errors.hpp"'
put psychro/psychro.hpp '#pragma once'
put calc/solver.cpp '#include "calc/solver.hpp"' '#include "psychro/psychro.hpp"'
put calc/solver.hpp '#pragma once'
put chart/lines.cpp '#include "chart/lines.hpp"' '#include "calc/solver.hpp"' '#include "lines.hpp"'
put chart/lines.hpp '#pragma once'
put process/process.hpp '#pragma once' '#include "calc/solver.hpp"'
put worksheet/worksheet.cpp '#include <QUndoStack>' '#include <QImage>' '#include "worksheet/worksheet.hpp"' '#include "process/process.hpp"' '#include "chart/lines.hpp"'
put worksheet/worksheet.hpp '#pragma once'
put ui/toolkit/form.cpp '#include <QWidget>' '#include "faults/errors.hpp"' '#include "form.hpp"'
put ui/toolkit/form.hpp '#pragma once'
put render/chart_painter.hpp '#pragma once' '#include <QPainter>' '#include <QtGui/QPdfWriter>' '#include "worksheet/worksheet.hpp"' '#include "chart/lines.hpp"'
put render/report.cpp '#include "render/chart_painter.hpp"' '#include "chart_painter.hpp"' '#include "calc/solver.hpp"'
put ui/air.cpp '#include "worksheet/worksheet.hpp"' '#include "ui/toolkit/form.hpp"' '#include "chart/lines.hpp"' '#include "process/process.hpp"' '#include "render/chart_painter.hpp"'
put ui/air.hpp '#pragma once'
put tests/ui/harness.hpp '#pragma once' '#include "ui/air.hpp"'
put tests/ui/air_test.cpp '#include "harness.hpp"' '#include "bench/probe.hpp"' '#include "air_test.moc"'
put bench/probe.hpp '#pragma once'
put bench/probe.cpp '#include "probe.hpp"' '#include "ui/air.hpp"'
put fuzz/fuzz.cpp '#include "calc/solver.hpp"'

if ! "$check" "$tree" >"$tree.out" 2>&1; then
  echo "a tree that follows the layers was refused:"
  cat "$tree.out"
  exit 1
fi

# One wrong include of each kind, each after a good one so the line number counts.
put psychro/up.cpp '#include "faults/errors.hpp"' '#include "calc/solver.hpp"'
put faults/qt.cpp '#include <string>' '#include <QString>'
put chart/beside.cpp '#include "calc/solver.hpp"' '#include "process/process.hpp"'
put ui/toolkit/up.cpp '#include "form.hpp"' '#include "../air.hpp"'
put ui/main.cpp '#include "ui/air.hpp"' '#  include "bench/probe.hpp"'
put bench/uses_tests.cpp '#include "probe.hpp"' '#include "tests/ui/harness.hpp"'
put calc/outside.cpp '#include "calc/solver.hpp"' '#include "fuzz/fuzz.hpp"'
put worksheet/widgets.cpp '#include <QString>' '#include <QWidget>'
put worksheet/widgets_module.cpp '#include <QtCore>' '#include <QtWidgets/QTableView>'
put worksheet/up.cpp '#include "worksheet/worksheet.hpp"' '#include "ui/air.hpp"'
put worksheet/beside.cpp '#include "process/process.hpp"' '#include "ui/toolkit/form.hpp"'
put ui/toolkit/beside.cpp '#include "form.hpp"' '#include "worksheet/worksheet.hpp"'
put worksheet/render.cpp '#include "chart/lines.hpp"' '#include "render/chart_painter.hpp"'
put render/widgets.cpp '#include <QPainter>' '#include <QDialog>'
put render/up.cpp '#include "render/chart_painter.hpp"' '#include "ui/air.hpp"'
put render/toolkit.cpp '#include "worksheet/worksheet.hpp"' '#include "ui/toolkit/form.hpp"'
put ui/toolkit/render.cpp '#include "form.hpp"' '#include "render/chart_painter.hpp"'

status=0
"$check" "$tree" >"$tree.out" 2>&1 || status=$?
if [ "$status" -ne 1 ]; then
  echo "the check exited with $status on a tree with wrong includes"
  cat "$tree.out"
  exit 1
fi
expected='bench/uses_tests.cpp:2: includes "tests/ui/harness.hpp" from tests/, which only the tests may use
calc/outside.cpp:2: includes "fuzz/fuzz.hpp" from fuzz/, outside the layers
chart/beside.cpp:2: includes "process/process.hpp" from process, beside chart, not below it
faults/qt.cpp:2: includes <QString> in the Qt-free layer faults
psychro/up.cpp:2: includes "calc/solver.hpp" from the higher layer calc into psychro
render/toolkit.cpp:2: includes "ui/toolkit/form.hpp" from ui/toolkit into render, which knows no widget
render/up.cpp:2: includes "ui/air.hpp" from the higher layer ui into render
render/widgets.cpp:2: includes <QDialog> from Qt Widgets into render, which knows no widget
ui/main.cpp:2: includes "bench/probe.hpp" from bench/, which product code never uses
ui/toolkit/beside.cpp:2: includes "worksheet/worksheet.hpp" from worksheet, beside ui/toolkit, not below it
ui/toolkit/render.cpp:2: includes "render/chart_painter.hpp" from the higher layer render into ui/toolkit
ui/toolkit/up.cpp:2: includes "../air.hpp" from the higher layer ui into ui/toolkit
worksheet/beside.cpp:2: includes "ui/toolkit/form.hpp" from ui/toolkit, beside worksheet, not below it
worksheet/render.cpp:2: includes "render/chart_painter.hpp" from the higher layer render into worksheet
worksheet/up.cpp:2: includes "ui/air.hpp" from the higher layer ui into worksheet
worksheet/widgets.cpp:2: includes <QWidget> from Qt Widgets into worksheet, which knows no widget
worksheet/widgets_module.cpp:2: includes <QtWidgets/QTableView> from Qt Widgets into worksheet, which knows no widget
layer check: 17 include(s) against the layers'
actual=$(grep -v '^layer check' "$tree.out" | sort; grep '^layer check' "$tree.out")
if [ "$actual" != "$expected" ]; then
  echo "expected:"
  echo "$expected"
  echo "got:"
  echo "$actual"
  exit 1
fi
rm -f "$tree.out"
echo "the layer check names all 17 wrong includes and passes the rest"
