// SPDX-License-Identifier: MIT
// The compute command through the window, timed (Qt Test's QBENCHMARK, offscreen; not part of
// the test suite): a click on 计算 in mode 1 until the fifteen report lines of the result panel are
// replaced, and the same with the panel repainted. Each benchmark also checks that the panel shows
// the report that the calculation gives, so a click that did nothing cannot pass for a fast one.
//
//   QT_QPA_PLATFORM=offscreen build/perf/bench/compute_bench

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QRadioButton>
#include <QTest>
#include <cstddef>
#include <string>
#include <vector>

#include "calc/compute.hpp"
#include "ui/main/air.hpp"
#include "ui/testing/main_window_harness.hpp"

namespace nimbrel {
namespace {

std::vector<std::string> Lines(const TMemo& memo) {
  std::vector<std::string> lines;
  for (int i = 0; i < memo.LineCount(); ++i) lines.push_back(memo.Line(i));
  return lines;
}

// Counts the paint events that reach one widget.
class PaintCounter : public QObject {
 public:
  int count = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

class ComputeBench : public QObject {
  Q_OBJECT

 private:
  MainWindowHarness harness_;
  std::vector<std::string>& errors_ = harness_.Errors();
  std::vector<std::string> legend_;
  std::vector<std::string> expected_;
  TForm1* form_ = nullptr;

 private slots:
  void initTestCase() {
    harness_.StartApplication();
    const ComputeResult result = ComputeReport(1, "23", "0.6", 101325.0);
    expected_.assign(result.lines.begin(), result.lines.end());
  }

  void init() {
    QVERIFY(harness_.OpenWindow());
    form_ = &harness_.Form();
    MainWindowHarness::Click(form_->RadioGroup1->Item(1));
    QCOMPARE(form_->Edit1->Text(), std::string("23"));
    QCOMPARE(form_->Edit2->Text(), std::string("0.6"));
    legend_ = Lines(*form_->Memo1);
    QCOMPARE(static_cast<int>(legend_.size()), kReportLineCount);
    // Every line of the report differs from the legend, so the comparison below sees each of
    // the fifteen lines replaced.
    for (int i = 0; i < kReportLineCount; ++i) {
      const auto line = static_cast<std::size_t>(i);
      QVERIFY2(expected_[line] != legend_[line], qPrintable(QString::number(i)));
    }
  }

  void cleanup() {
    form_ = nullptr;
    harness_.CloseWindow();
  }

  void cleanupTestCase() { harness_.StopApplication(); }

  // From the click to the fifteen lines in the panel's document; the repaint waits for the
  // event loop.
  void computeReplacesTheFifteenLines() {
    QBENCHMARK { QTest::mouseClick(form_->Button1, Qt::LeftButton); }
    QVERIFY(errors_.empty());
    QCOMPARE(Lines(*form_->Memo1), expected_);
  }

  // From the click to the panel drawn again with the new lines.
  void computeAndRepaint() {
    PaintCounter paints;
    form_->Memo1->viewport()->installEventFilter(&paints);
    int clicks = 0;
    QBENCHMARK {
      QTest::mouseClick(form_->Button1, Qt::LeftButton);
      QApplication::processEvents();
      ++clicks;
    }
    form_->Memo1->viewport()->removeEventFilter(&paints);
    QVERIFY(errors_.empty());
    QCOMPARE(Lines(*form_->Memo1), expected_);
    QVERIFY2(paints.count >= clicks,
             qPrintable(QStringLiteral("%1 paints for %2 clicks").arg(paints.count).arg(clicks)));
  }
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::ComputeBench)
#include "compute_bench.moc"
