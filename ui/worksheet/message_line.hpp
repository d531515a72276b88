// SPDX-License-Identifier: MIT
#pragma once
// A line for messages of any length in the chart window (the state list's status line, the process
// panel's result lines): it keeps one height whatever it says, so the controls around it never
// move under the pointer.

#include <QLabel>
#include <QString>
#include <QStringList>

namespace nimbrel {

// A label `lines` lines high at any text: the text is wrapped into that many lines, the last of
// them ended with "…" when there is more, and shown in the tooltip (its first 2,000 characters)
// and copied whole by the context menu's 复制. Only what the lines can show is laid out, so a
// message of any length costs no more than a short one. text() is always the whole message. The
// text's colour is the label's own, style sheets included.
class TMessageLine : public QLabel {
 public:
  explicit TMessageLine(int lines, QWidget* parent = nullptr);

  // The lines as painted at the present width: at most `lines`, the last one cut with "…" when
  // the text does not fit.
  QStringList ShownLines() const;
  // Whether the text is longer than the lines show.
  bool Elided() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void FixHeight();

  int lines_;
};

}  // namespace nimbrel
