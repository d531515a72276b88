// SPDX-License-Identifier: MIT
#pragma once
// A PDF as a reader sees it, through poppler's tools (poppler-utils, installed by scripts/setup):
// the words of a page's text layer with their places, and the page rasterised, so that a test can
// check that a text written into the text layer is also drawn where the layer puts it.

#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <vector>

namespace nimbrel::testing {

// Whether pdftotext and pdftoppm are there to read a PDF with.
inline bool PopplerInstalled() {
  return !QStandardPaths::findExecutable("pdftotext").isEmpty() &&
         !QStandardPaths::findExecutable("pdftoppm").isEmpty();
}

// The standard output of a poppler tool run with `arguments`; empty when it failed.
inline QString RunPoppler(const QString& tool, const QStringList& arguments) {
  const QString program = QStandardPaths::findExecutable(tool);
  if (program.isEmpty()) return {};
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

// A word of a page's text layer and where the layer puts it, in points from the page's top left.
struct PdfWord {
  QString text;
  QRectF box;
};

inline std::vector<PdfWord> PdfPageWords(const QString& pdf, int page) {
  const QString html =
      RunPoppler("pdftotext", {"-bbox", "-enc", "UTF-8", "-f", QString::number(page), "-l",
                               QString::number(page), pdf, "-"});
  static const QRegularExpression word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::vector<PdfWord> words;
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    words.push_back(
        {m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
  }
  return words;
}

// Page `page` of `pdf` rasterised at `dpi` (through a PNG beside `scratchPrefix`).
inline QImage PdfPageImage(const QString& pdf, int page, int dpi, const QString& scratchPrefix) {
  RunPoppler("pdftoppm", {"-f", QString::number(page), "-l", QString::number(page), "-r",
                          QString::number(dpi), "-png", "-singlefile", pdf, scratchPrefix});
  return QImage(scratchPrefix + ".png");
}

// The share of the pixels of `image` (rasterised at `dpi`) inside `box` (points) that are ink:
// darker than mid-grey. Glyphs cover a tenth of their box or more; a box left blank has none.
inline double InkShare(const QImage& image, const QRectF& box, int dpi) {
  const QRect pixels(QPointF(box.topLeft() * dpi / 72.0).toPoint(),
                     QPointF(box.bottomRight() * dpi / 72.0).toPoint());
  const QRect inside = pixels.intersected(image.rect());
  if (inside.isEmpty()) return 0;
  int ink = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (qGray(image.pixel(x, y)) < 160) ++ink;
    }
  }
  return static_cast<double>(ink) / (static_cast<double>(pixels.width()) * pixels.height());
}

}  // namespace nimbrel::testing
