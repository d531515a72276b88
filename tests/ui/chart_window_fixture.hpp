// SPDX-License-Identifier: MIT
#pragma once
// The setting the tests of the chart window's tabs share: a folder of its own for each test, a
// worksheet kept in it (so what a step saves can be read back as a new run reads it), and the
// chart window on that worksheet, shown.

#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "tests/worksheet/worksheet_test_support.hpp"
#include "ui/chart/chart_window.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel::testing {

class ChartWindowFixture : public QObject {
 protected:
  // For init: the folder, the worksheet and the window, `height` pixels high, at sea level. False
  // when the folder cannot be made or the window is never shown.
  [[nodiscard]] bool OpenChartWindow(int height) {
    folder_ = std::make_unique<QTemporaryDir>();
    if (!folder_->isValid()) return false;
    worksheet_ = std::make_unique<Worksheet>(folder_->path());
    pressurePa_ = 101325;
    chart_ = std::make_unique<TChartWindow>(*worksheet_, pressurePa_);
    chart_->resize(1150, height);
    chart_->Show();
    return QTest::qWaitForWindowExposed(chart_.get());
  }
  // For cleanup: the window first, as a view of the worksheet, then the worksheet, then its folder.
  void CloseChartWindow() {
    chart_.reset();
    worksheet_.reset();
    folder_.reset();
  }
  // The worksheet as a new run reads it back from its saved file, once the last change is written.
  QString Restored() const {
    worksheet_->WaitUntilSaved();
    return Describe(Worksheet(folder_->path()));
  }

  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<Worksheet> worksheet_;
  double pressurePa_ = 101325;  // the pressure in use, which the window follows
  std::unique_ptr<TChartWindow> chart_;
};

}  // namespace nimbrel::testing
