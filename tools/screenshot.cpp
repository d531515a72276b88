// SPDX-License-Identifier: MIT
// nimbrel-screenshot: builds Nimbrel's main window (offscreen unless a display is asked for),
// plays a short script of steps and writes pictures of the window.
//
//   nimbrel-screenshot STEP...
//     mode=N        select mode N with a click on its item
//     edit1=TEXT    type TEXT into the first field (replacing it)
//     edit2=TEXT    type TEXT into the second field
//     click=NAME    click the control NAME (Button1 computes, Button3 the pressure, ...)
//     shot=FILE     write the window as a PNG file
//     name=ROW:TEXT open the chart window with F2 if it is not open, and name state ROW (1 for the
//                   first, as the list numbers them) TEXT: a double click on its name cell, the
//                   text typed, Return
//     chart=FILE    open the chart window with F2 and write it, chart and list, as a PNG file
//   In the chart window (opened with F2 first if it is not open):
//     tab=TITLE     click the tool panel's tab TITLE (过程, 混合, 热湿比线, 送风量)
//     field=NAME:TEXT  type TEXT into the field NAME (MixFraction, LineEpsilon, RoomLoad, ...),
//                   replacing it, and press Return
//     choose=NAME:TEXT  pick the item TEXT in the list NAME (StepKind, …)
//     press=NAME    click the button NAME (MixButton, LineButton, SupplyButton, LineToSupplyTemp,
//     ...) select=ROWS   select the list's rows ROWS, comma-separated, from 1 (clicked, then
//                   Ctrl-clicked); an empty list clears the selection
//     about=FILE    open an About box with the About button and write it as a PNG file
//     report=PAGE:FILE  write page PAGE (from 1) of the report of every design in the list, as
//                   nimbrel --report writes it, as a PNG file at 90 dpi (through pdftoppm)
//
// Example: nimbrel-screenshot mode=1 edit1=23 edit2=0.6 click=Button1 shot=docs/report.png
// The README gives, beside the picture, the steps that make docs/chart.png.
//
// The states computed stay in memory: the tool never gives the main window a folder for its
// worksheet or settings, and it points the XDG data and config folders at a scratch folder,
// removed at the end, so nothing it runs can write into the user's own.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "calc/number_text.hpp"
#include "faults/errors.hpp"
#include "faults/fp_fault.hpp"
#include "render/report.hpp"
#include "ui/chart/chart_window.hpp"
#include "ui/main/about.hpp"
#include "ui/main/air.hpp"
#include "ui/testing/main_window_harness.hpp"
#include "ui/toolkit/application.hpp"
#include "ui/toolkit/error_box.hpp"
#include "ui/worksheet/state_list.hpp"
#include "ui/worksheet/tool_panel.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/worksheet.hpp"

namespace {

// The chart window, opened with F2 in the main window unless it is open already; null when it
// does not open.
nimbrel::TChartWindow* OpenChart(nimbrel::TForm1& form) {
  nimbrel::TChartWindow* chart = form.ChartWindow();
  if (chart != nullptr && chart->isVisible()) return chart;
  form.activateWindow();
  if (!QTest::qWaitForWindowActive(&form)) return nullptr;
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus != nullptr ? focus : &form, Qt::Key_F2);
  chart = form.ChartWindow();
  return chart != nullptr && QTest::qWaitForWindowExposed(chart) ? chart : nullptr;
}

// Names state `row` (0 for the first) `text` in the chart window's list as a user does: a double
// click on its name cell, the text typed over the old one, Return. False when the list has no
// such row or the name did not arrive in the worksheet.
bool NameState(nimbrel::TForm1& form, nimbrel::TChartWindow& chart, int row, const QString& text) {
  nimbrel::TStateTable& table = *chart.StateList().Table();
  if (row < 0 || row >= table.model()->rowCount()) return false;
  chart.activateWindow();
  if (!QTest::qWaitForWindowActive(&chart)) return false;
  const QModelIndex cell = table.model()->index(row, nimbrel::kNameColumn);
  table.scrollTo(cell);
  const QPoint centre = table.visualRect(cell).center();
  QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, centre);
  QWidget* editor = QApplication::focusWidget();
  if (editor == nullptr || editor == &table) return false;
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  // The editor hands its text over once the key's event is done.
  const auto& states = form.States().States();
  const bool named = QTest::qWaitFor([&] {
    return static_cast<int>(states.size()) > row &&
           states[static_cast<std::size_t>(row)].name == text;
  });
  // No row left selected, so the picture shows no ring; the main window takes the next steps.
  table.clearSelection();
  form.activateWindow();
  return named && QTest::qWaitForWindowActive(&form);
}

// Clicks the tool panel's tab titled `title`; false when it has none.
bool ShowTab(nimbrel::TChartWindow& chart, const QString& title) {
  QTabBar* bar = chart.ToolPanel().Tabs()->tabBar();
  for (int i = 0; i < bar->count(); ++i) {
    if (bar->tabText(i) == title) {
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
      return true;
    }
  }
  return false;
}

// Selects the list's rows `rows` (from 0) as a user does: a click on the first, Ctrl+click on the
// others.
bool SelectRows(nimbrel::TChartWindow& chart, const std::vector<int>& rows) {
  nimbrel::TStateTable& table = *chart.StateList().Table();
  table.clearSelection();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] < 0 || rows[i] >= table.model()->rowCount()) return false;
    const QModelIndex cell = table.model()->index(rows[i], nimbrel::kDryBulbColumn);
    table.scrollTo(cell);
    QTest::mouseClick(table.viewport(), Qt::LeftButton,
                      i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                      table.visualRect(cell).center());
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir scratch;
  if (!scratch.isValid()) {
    std::fprintf(stderr, "cannot make a scratch folder\n");
    return 1;
  }
  qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.filePath("data")));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.filePath("config")));
  nimbrel::ApplyArithmeticSetting();
  nimbrel::ReadDecimalMarkFromSystem();
  int qtArgc = 1;
  QApplication qtApplication(qtArgc, argv);
  nimbrel::TApplication application;
  application.SetTitle("Nimbrel");
  application.SetOnException([](const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", nimbrel::ErrorBoxText(e).c_str());
  });
  nimbrel::TForm1& form = application.CreateForm<nimbrel::TForm1>();
  nimbrel::Form1 = &form;
  form.Show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;

  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    const auto eq = step.find('=');
    const std::string key = step.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : step.substr(eq + 1);
    if (key == "mode") {
      QTest::mouseClick(form.RadioGroup1->Item(std::atoi(value.c_str())), Qt::LeftButton);
    } else if (key == "edit1") {
      nimbrel::MainWindowHarness::Type(form.Edit1, value);
    } else if (key == "edit2") {
      nimbrel::MainWindowHarness::Type(form.Edit2, value);
    } else if (key == "click") {
      QTest::mouseClick(&form.Find<QWidget>(value), Qt::LeftButton);
    } else if (key == "shot") {
      QApplication::processEvents();
      if (!form.grab().save(QString::fromStdString(value))) {
        std::fprintf(stderr, "cannot write %s\n", value.c_str());
        return 1;
      }
    } else if (key == "about") {
      QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
      nimbrel::TAboutBox* box = nimbrel::AboutBox;
      if (box == nullptr || !QTest::qWaitForWindowExposed(box)) {
        std::fprintf(stderr, "the About box did not open\n");
        return 1;
      }
      QApplication::processEvents();
      if (!box->grab().save(QString::fromStdString(value))) {
        std::fprintf(stderr, "cannot write %s\n", value.c_str());
        return 1;
      }
    } else if (key == "report") {
      const auto colon = value.find(':');
      const QString pdf = scratch.filePath("report.pdf");
      QString why;
      const std::optional<QByteArray> bytes = nimbrel::DesignReportPdf(
          nimbrel::ReportOfContents({form.States().States(), {}, 1, {}, {}}, {},
                                    QDate::currentDate()),
          &why);
      QFile file(pdf);
      const QString poppler = QStandardPaths::findExecutable("pdftoppm");
      if (colon == std::string::npos || !bytes || poppler.isEmpty() ||
          !file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size()) {
        std::fprintf(stderr, "cannot write the report: %s %s\n", step.c_str(),
                     why.toStdString().c_str());
        return 1;
      }
      file.close();
      const QString page = QString::fromStdString(value.substr(0, colon));
      QString out = QString::fromStdString(value.substr(colon + 1));
      if (out.endsWith(".png")) out.chop(4);
      QProcess raster;
      raster.start(poppler, {"-f", page, "-l", page, "-r", "90", "-png", "-singlefile", pdf, out});
      if (!raster.waitForFinished(60000) || raster.exitCode() != 0) {
        std::fprintf(stderr, "pdftoppm did not write %s\n", value.c_str());
        return 1;
      }
    } else if (key == "name") {
      const auto colon = value.find(':');
      nimbrel::TChartWindow* chart = OpenChart(form);
      if (chart == nullptr) {
        std::fprintf(stderr, "the chart window did not open\n");
        return 1;
      }
      if (colon == std::string::npos ||
          !NameState(form, *chart, std::atoi(value.substr(0, colon).c_str()) - 1,
                     QString::fromStdString(value.substr(colon + 1)))) {
        std::fprintf(stderr, "cannot name a state: %s\n", step.c_str());
        return 1;
      }
    } else if (key == "tab" || key == "field" || key == "press" || key == "select" ||
               key == "choose") {
      nimbrel::TChartWindow* chart = OpenChart(form);
      if (chart == nullptr) {
        std::fprintf(stderr, "the chart window did not open\n");
        return 1;
      }
      chart->activateWindow();
      bool done = QTest::qWaitForWindowActive(chart);
      if (key == "tab") {
        done = done && ShowTab(*chart, QString::fromStdString(value));
      } else if (key == "field") {
        const auto colon = value.find(':');
        auto* field =
            colon == std::string::npos
                ? nullptr
                : chart->findChild<QLineEdit*>(QString::fromStdString(value.substr(0, colon)));
        done = done && field != nullptr && field->isVisible();
        if (done) {
          QTest::mouseClick(field, Qt::LeftButton);
          QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
          QTest::keyClicks(field, QString::fromStdString(value.substr(colon + 1)));
          QTest::keyClick(field, Qt::Key_Return);
        }
      } else if (key == "choose") {
        // As a user picks an item from the list: the item shown, and the choice announced.
        const auto colon = value.find(':');
        auto* box =
            colon == std::string::npos
                ? nullptr
                : chart->findChild<QComboBox*>(QString::fromStdString(value.substr(0, colon)));
        const int item =
            box == nullptr ? -1 : box->findText(QString::fromStdString(value.substr(colon + 1)));
        done = done && item >= 0 && box->isVisible();
        if (done) {
          box->setCurrentIndex(item);
          emit box->activated(item);
        }
      } else if (key == "press") {
        auto* button = chart->findChild<QAbstractButton*>(QString::fromStdString(value));
        done = done && button != nullptr && button->isVisible();
        if (done) QTest::mouseClick(button, Qt::LeftButton);
      } else {
        std::vector<int> rows;
        for (const QString& row : QString::fromStdString(value).split(',', Qt::SkipEmptyParts)) {
          rows.push_back(row.toInt() - 1);
        }
        done = done && SelectRows(*chart, rows);
      }
      if (!done) {
        std::fprintf(stderr, "cannot do this in the chart window: %s\n", step.c_str());
        return 1;
      }
    } else if (key == "chart") {
      nimbrel::TChartWindow* chart = OpenChart(form);
      if (chart == nullptr) {
        std::fprintf(stderr, "the chart window did not open\n");
        return 1;
      }
      QApplication::processEvents();
      if (!chart->grab().save(QString::fromStdString(value))) {
        std::fprintf(stderr, "cannot write %s\n", value.c_str());
        return 1;
      }
    } else {
      std::fprintf(stderr, "unknown step: %s\n", step.c_str());
      return 2;
    }
    QApplication::processEvents();
  }
  return 0;
}
