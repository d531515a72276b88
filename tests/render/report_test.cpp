// SPDX-License-Identifier: MIT
// The design report as a reader gets it: the PDF rasterised (pdftoppm) to check that the chart's
// titles are drawn, not only written into the text layer; its text read back (pdftotext) for the
// page numbers, the particulars and which states each design's chapter names; and its refusals,
// word for word.

#include "render/report.hpp"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "design_file_support.hpp"
#include "pdf_pages.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/designs.hpp"

namespace nimbrel {
namespace {

using testing::BuildThreeDesigns;
using testing::PdfWord;
using testing::RunPoppler;
using testing::ThreeDesigns;

const QDate kDate(2026, 12, 17);
const QString kFileName = QStringLiteral("滨江办公楼.nimbrel");

class ReportTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  ThreeDesigns designs_;
  QString pdf_;
  int pages_ = 0;

  // The text of page `page` (from 1) as a reader extracts it.
  QString PageText(int page) const {
    return RunPoppler("pdftotext", {"-layout", "-enc", "UTF-8", "-f", QString::number(page), "-l",
                                    QString::number(page), pdf_, "-"});
  }
  // The pages of the chapter whose title is `name`: from its title's page to the page before the
  // next chapter's.
  QString ChapterText(const QString& name) const {
    QString text;
    bool inside = false;
    for (int page = 2; page <= pages_; ++page) {
      const QString pageText = PageText(page);
      const QString title = pageText.trimmed().section(u'\n', 0, 0).trimmed();
      const bool starts =
          std::any_of(designs_.chains.begin(), designs_.chains.end(), [&](std::uint64_t chain) {
            return title ==
                   DesignName(designs_.contents.states, designs_.contents.designNames, chain);
          });
      if (starts) inside = title == name;
      if (inside) text += pageText;
    }
    return text;
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    if (!testing::PopplerInstalled()) {
      QSKIP("poppler-utils (installed by scripts/setup) is missing: the report cannot be read");
    }
    designs_ = BuildThreeDesigns();
    QString why;
    const std::optional<QByteArray> bytes =
        DesignReportPdf(ReportOfContents(designs_.contents, kFileName, kDate), &why);
    QVERIFY2(bytes.has_value(), qPrintable(why));
    pdf_ = dir_.filePath("report.pdf");
    QFile file(pdf_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(*bytes);
    file.close();
    static const QRegularExpression pages(R"(Pages:\s+(\d+))");
    pages_ = pages.match(RunPoppler("pdfinfo", {pdf_})).captured(1).toInt();
    // The cover and a page at least for each of the three designs.
    QVERIFY2(pages_ >= 4, qPrintable(QString::number(pages_)));
  }

  // Every page says which of how many it is, with the file's name and the date at its foot; the
  // cover holds the particulars and the designs by name.
  void everyPageIsNumberedAndTheCoverHoldsTheParticulars() {
    for (int page = 1; page <= pages_; ++page) {
      const QString text = PageText(page);
      const QString number = QStringLiteral("第 %1 页 共 %2 页").arg(page).arg(pages_);
      QVERIFY2(text.contains(number),
               qPrintable(QString("page %1 lacks %2").arg(page).arg(number)));
      QVERIFY2(text.contains(
                   QRegularExpression(QRegularExpression::escape(kFileName) + R"(\s+2026-12-17)")),
               qPrintable(QString("page %1 lacks the file's name and the date").arg(page)));
    }
    const QString cover = PageText(1);
    for (const QString& expected :
         {QString("空调系统设计报告"), QString("项目名称："), QString("滨江办公楼"),
          QString("系统/房间："), QString("三层会议室"), QString("设计人："), QString("王工"),
          QString("校对："), QString("李工"), QString("2026-12-01"), QString("备注："),
          QString("方案阶段"), QString("夏季一次回风 1"), QString("会议室二次回风"),
          QString("冬季一次回风 1")}) {
      QVERIFY2(cover.contains(expected), qPrintable(expected));
    }
  }

  // Each chapter gives its W and N as air with units and names none of another design's states:
  // the summer chapters share W and N, so their own states (C, L, O) are told apart by their
  // values; the winter chapter and the summer ones share none.
  void eachChapterNamesItsOwnStatesOnly() {
    const auto& states = designs_.contents.states;
    struct Chapter {
      QString name;
      std::uint64_t chain;
    };
    std::vector<Chapter> chapters;
    for (const std::uint64_t chain : designs_.chains) {
      chapters.push_back({DesignName(states, designs_.contents.designNames, chain), chain});
    }
    // A state's row of the states table: t, φ, d and h as the list shows them, in a row.
    const auto rowPattern = [&](int row) {
      QStringList cells;
      for (int c = kDryBulbColumn; c <= kEnthalpyColumn; ++c) {
        cells << QRegularExpression::escape(
            WorksheetCellText(states[static_cast<std::size_t>(row)], row, c));
      }
      return QRegularExpression(cells.join(R"(\s+)"));
    };
    for (const Chapter& chapter : chapters) {
      const QString text = ChapterText(chapter.name);
      QVERIFY2(!text.isEmpty(), qPrintable(chapter.name));
      const bool winter = chapter.name.startsWith("冬季");
      const QString own = winter ? "冬季" : "夏季";
      const QString other = winter ? "夏季" : "冬季";
      QVERIFY2(text.contains("室外状态 W（" + own + "室外）：t = "), qPrintable(chapter.name));
      QVERIFY2(text.contains(QRegularExpression(
                   R"(t = [-\d.]+ ℃，φ = [\d.]+ %，d = [\d.]+ g/kg，h = [-\d.]+ kJ/kg)")),
               qPrintable(chapter.name));
      QVERIFY2(!text.contains(other + "室外") && !text.contains(other + "室内"),
               qPrintable(chapter.name));
      QVERIFY2(!text.contains(QRegularExpression(R"(\d+ [A-Z]\b；)")), qPrintable(chapter.name));
      // The air of this design's own states; another design's state of the same air (the two
      // summer designs supply the same O) cannot be told from them.
      QStringList ownAir;
      for (const int row : DesignChainRows(states, chapter.chain)) {
        ownAir << rowPattern(row).pattern();
      }
      for (const Chapter& another : chapters) {
        for (const int row : DesignChainRows(states, another.chain)) {
          if (another.chain != chapter.chain && ownAir.contains(rowPattern(row).pattern())) {
            continue;
          }
          const bool shown = text.contains(rowPattern(row));
          QVERIFY2(shown == (another.chain == chapter.chain),
                   qPrintable(
                       QString("%1, state %2 of %3").arg(chapter.name).arg(row).arg(another.name)));
        }
      }
    }
    // The winter design's steam brings heat: its flow times the enthalpy of steam at 100 °C,
    // some 2680 kJ/kg, in kW.
    const QString winter = ChapterText("冬季一次回风 1");
    static const QRegularExpression steam(R"(蒸汽加湿热量\s+([\d.]+)\s+kW)");
    static const QRegularExpression water(R"(加湿量\s+([\d.]+)\s+kg/h)");
    const QRegularExpressionMatch heat = steam.match(winter);
    const QRegularExpressionMatch flow = water.match(winter);
    QVERIFY(heat.hasMatch() && flow.hasMatch());
    const double expectedKw = flow.captured(1).toDouble() / 3600 * 2680;
    QVERIFY2(std::fabs(heat.captured(1).toDouble() - expectedKw) < expectedKw * 0.01,
             qPrintable(heat.captured(0)));
  }

  // On each design's chart the title and the axes' titles are drawn: where the text layer puts
  // them, the rasterised page has ink.
  void theChartsTitlesAreDrawnNotOnlyWritten() {
    int charts = 0;
    for (int page = 2; page <= pages_; ++page) {
      const std::vector<PdfWord> words = testing::PdfPageWords(pdf_, page);
      // The chart's title is "焓湿图" followed on its line by the pressure; the report's own
      // heading above the chart is "焓湿图" alone.
      std::vector<PdfWord> titles;
      for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i].text == "焓湿图" && words[i + 1].text == "大气压力" &&
            std::fabs(words[i].box.center().y() - words[i + 1].box.center().y()) < 2) {
          titles.push_back(words[i]);
          titles.push_back(words[i + 1]);
        }
      }
      if (titles.empty()) continue;
      ++charts;
      for (const PdfWord& w : words) {
        if (w.text == "[℃]" || w.text == "含湿量" || w.text == "[kJ/kg干空气]") titles.push_back(w);
      }
      QCOMPARE(titles.size(), std::size_t{5});
      constexpr int kDpi = 100;
      const QImage image =
          testing::PdfPageImage(pdf_, page, kDpi, dir_.filePath(QString("page%1").arg(page)));
      QVERIFY(!image.isNull());
      for (const PdfWord& w : titles) {
        const double ink = testing::InkShare(image, w.box, kDpi);
        QVERIFY2(ink >= 0.05,
                 qPrintable(
                     QString("page %1: \"%2\" is blank (ink %3)").arg(page).arg(w.text).arg(ink)));
      }
    }
    QCOMPARE(charts, 3);
  }

  // A report that cannot be made says why and paints nothing.
  void refusalsSayWhy() {
    const ThreeDesigns d = BuildThreeDesigns();
    struct Case {
      const char* name;
      DesignReportInput in;
      QString why;
    };
    DesignReportInput none = ReportOfContents(d.contents, kFileName, kDate);
    none.designs.clear();
    DesignReportInput unknown = ReportOfContents(d.contents, kFileName, kDate);
    unknown.designs.push_back({987654, QStringLiteral("不存在的设计")});
    // The winter design's outdoor state taken out of the list.
    DesignReportInput orphan = ReportOfContents(d.contents, kFileName, kDate);
    orphan.states.erase(std::find_if(orphan.states.begin(), orphan.states.end(),
                                     [](const WorksheetState& s) { return s.name == "冬季室外"; }));
    const Case cases[] = {
        {"no design", none, "文件中没有系统设计"},
        {"a design the list lacks", unknown, "列表中没有设计“不存在的设计”"},
        {"a design without its W", orphan,
         "设计“冬季一次回风 1”现在无法计算：设计所依据的室外状态 W 或室内状态 N "
         "已不在列表中，无法计算负荷。"},
    };
    for (const Case& c : cases) {
      QString why;
      QVERIFY2(!DesignReportPdf(c.in, &why).has_value(), c.name);
      QCOMPARE(why, c.why);
    }
  }
};

}  // namespace
}  // namespace nimbrel

QTEST_MAIN(nimbrel::ReportTest)
#include "report_test.moc"
