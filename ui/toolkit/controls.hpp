// SPDX-License-Identifier: MIT
#pragma once
// The controls of a form, each a Qt widget that offers the few properties and events the
// program's windows use. Every control is also a TControl, which carries what the form layout
// needs: its alignment, its designed bounds and its tab order. Event handlers run through the
// toolkit's dispatch (dispatch.hpp), so an error in one is reported and never reaches Qt.
//
// Texts are UTF-8 std::strings in and out; what is set is what reads back, blanks included.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/toolkit/dispatch.hpp"
#include "ui/toolkit/graphics.hpp"

class QButtonGroup;
class QRadioButton;

namespace nimbrel {

// How a control is placed in its parent (see AlignControls).
enum class TAlign { None, Top, Bottom, Left, Client };

// What every control has besides its widget. Not copyable; lives inside its widget.
class TControl {
 public:
  virtual ~TControl() = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  QWidget& Widget() { return self_; }
  const QWidget& Widget() const { return self_; }

  TAlign Align() const { return align_; }
  // Changes the alignment and lays out the parent again.
  void SetAlign(TAlign align);

  // Position in the parent's client coordinates and size, in pixels at the form's scale. An
  // aligned control keeps the size along its fixed side (the height of a top- or bottom-aligned
  // control, the width of a left-aligned one); the alignment decides the rest.
  void SetBounds(int left, int top, int width, int height);
  // The bounds as last set, before alignment.
  QRect DesignBounds() const { return designBounds_; }

  // The position among the parent's controls in the tab order; -1 for a control that takes no
  // part in it.
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int tabOrder) { tabOrder_ = tabOrder; }

  // The control's own visibility flag: true unless it was hidden, whether or not its window is
  // on screen. A hidden control keeps its contents. Changing it lays out the parent again when
  // the control is aligned.
  bool Visible() const;
  void SetVisible(bool visible);

  // The control's own font and its colour; see ApplyFont. Controls without a font of their own
  // use their parent's.
  void SetFont(const TFont& font);
  void SetFontColor(TColor color);
  // The colour the control draws its text in now.
  QColor FontColor() const;
  // The background colour.
  void SetColor(TColor color);
  // The tooltip shown while the pointer rests on the control; empty for none.
  void SetHint(const std::string& hint);

  // Creation order among all controls, which breaks ties in layout and tab order.
  std::uint64_t Serial() const { return serial_; }

 protected:
  // `self` is the widget this control is part of; `textRole` the palette role its text uses.
  TControl(QWidget& self, QPalette::ColorRole textRole);

 private:
  QWidget& self_;
  QPalette::ColorRole textRole_;
  TAlign align_ = TAlign::None;
  QRect designBounds_;
  int tabOrder_ = -1;
  std::uint64_t serial_;
};

// The TControl of `widget`, or nullptr when it is not one of ours.
TControl* AsControl(QObject* widget);

// Places the controls of `container` (a form or a panel) and, recursively, of the panels among
// them. The container's client rectangle is shared in this order: top-aligned controls (by
// designed top) take full-width strips from its top, bottom-aligned ones (by designed bottom,
// lowest first) from its bottom, left-aligned ones (by designed left) full-height strips from
// what remains on the left, and client-aligned controls fill the rest. Hidden aligned controls
// take no room. Unaligned controls keep their designed bounds, measured from the container's
// top-left corner (a panel's bevel does not move them).
void AlignControls(QWidget& container);

// Orders the Tab key's path through `container`'s controls: its controls by TabOrder, each
// panel's (and each radio group's) in turn, recursively. Labels, panels and the status bar take
// no focus and are passed over.
void ApplyTabOrder(QWidget& container);

enum class TBevel { None, Lowered, Raised };

// A panel: a container with a bevel and an optional caption drawn centred. Each bevel is one
// pixel wide, so the client area that aligned children share is inset by one pixel per bevel.
class TPanel : public QWidget, public TControl {
 public:
  explicit TPanel(QWidget* parent = nullptr);

  std::string Caption() const { return caption_.toStdString(); }
  void SetCaption(const std::string& caption);
  // The outer and inner bevel; by default one raised outer bevel and no inner one.
  void SetBevels(TBevel outer, TBevel inner);
  // The area aligned children share: the panel less its bevels.
  QRect ClientRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString caption_;
  TBevel outer_ = TBevel::Raised;
  TBevel inner_ = TBevel::None;
};

// A static text, drawn from its top-left corner. With AutoSize on (the default) it takes the
// size of its caption: the caption's width and the font's text height, or, with WordWrap on, its
// width stays and the height follows the wrapped lines.
class TLabel : public QLabel, public TControl {
 public:
  explicit TLabel(QWidget* parent = nullptr);

  // Reads back exactly what SetCaption was given.
  std::string Caption() const { return text().toStdString(); }
  void SetCaption(const std::string& caption);
  void SetAutoSize(bool autoSize);
  void SetWordWrap(bool wordWrap);

 private:
  void FitToCaption();
  bool autoSize_ = true;
};

// A single-line edit without a length limit. Entering it with the keyboard selects its whole
// text. OnClick comes when a mouse click ends in it, after Qt has given it the focus and placed
// the caret. OnExit comes when it loses the focus to another control of its window (mouse,
// Tab, the focused control hidden), never when the window merely loses activation (another
// window, a popup, a message box), so a failing exit handler cannot start a loop of error boxes.
class TEdit : public QLineEdit, public TControl {
 public:
  explicit TEdit(QWidget* parent = nullptr);

  std::string Text() const { return text().toStdString(); }
  void SetText(const std::string& text);
  void SelectAll() { selectAll(); }
  void SetOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }
  void SetOnExit(TNotifyEvent handler) { onExit_ = std::move(handler); }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  TNotifyEvent onClick_;
  TNotifyEvent onExit_;
};

// A multi-line edit: no word wrap (a long line scrolls sideways with the caret), no scroll bars,
// Tab moves on to the next control. Its text is a list of lines: a text that ends with a line
// break has an empty last line, so 14 lines each ended by a break make 15 lines.
class TMemo : public QPlainTextEdit, public TControl {
 public:
  explicit TMemo(QWidget* parent = nullptr);

  std::string Text() const { return toPlainText().toStdString(); }
  // Replaces the whole text; "\n" separates lines.
  void SetText(const std::string& text);
  int LineCount() const;
  // Line `index`, without its line break. Throws std::out_of_range unless 0 <= index <
  // LineCount().
  std::string Line(int index) const;
  // Replaces line `index` and nothing else; the number of lines stays. Throws std::out_of_range
  // for an index outside the lines, std::invalid_argument for a text with a line break in it.
  void SetLine(int index, const std::string& text);
  // A read-only memo can still be selected (mouse, keyboard, Ctrl+A) and copied (Ctrl+C).
  void SetReadOnly(bool readOnly);
};

// A framed group of radio items in one column, spaced evenly over the group's height below its
// caption. Only the selected item is a Tab stop; the arrow keys move the selection. OnClick comes
// when the user changes the selection, by mouse or arrow keys, never for a click on the item that
// is already selected nor for SetItemIndex.
class TRadioGroup : public QGroupBox, public TControl {
 public:
  explicit TRadioGroup(QWidget* parent = nullptr);

  std::string Caption() const { return title().toStdString(); }
  void SetCaption(const std::string& caption);
  // Replaces the items; none is selected afterwards.
  void SetItems(const std::vector<std::string>& items);
  int ItemCount() const { return static_cast<int>(items_.size()); }
  // The radio button of item `index` (0 <= index < ItemCount()).
  QRadioButton* Item(int index) const;
  // The selected item, or -1 for none.
  int ItemIndex() const;
  // Selects item `index` (-1: none) without an OnClick. Throws std::out_of_range for an index
  // outside -1..ItemCount()-1.
  void SetItemIndex(int index);
  void SetOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ArrangeItems();
  void UpdateTabStop();

  QButtonGroup* group_;
  std::vector<QRadioButton*> items_;
  bool settingIndex_ = false;
  TNotifyEvent onClick_;
};

// A push button. Enter or Space presses it when it has the focus; it is nobody's default or
// cancel button unless SetDefault makes it the default button of its form, which Enter then
// presses wherever the focus is (except on another button, which Enter presses instead).
class TButton : public QPushButton, public TControl {
 public:
  explicit TButton(QWidget* parent = nullptr);

  std::string Caption() const { return text().toStdString(); }
  void SetCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }
  bool IsDefault() const { return isDefault(); }
  void SetDefault(bool isDefault) { setDefault(isDefault); }
  void SetOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TNotifyEvent onClick_;
};

// A push button with a picture drawn centred at its own size.
class TBitBtn : public TButton {
 public:
  explicit TBitBtn(QWidget* parent = nullptr);

  // Loads the picture from `path` (a file or a ":/" resource); an empty path removes it.
  void SetGlyph(const std::string& path);
};

// A status bar showing one simple text across its whole width. Takes no focus.
class TStatusBar : public QStatusBar, public TControl {
 public:
  explicit TStatusBar(QWidget* parent = nullptr);

  std::string SimpleText() const { return text_->text().toStdString(); }
  void SetSimpleText(const std::string& text);

  // A field at the bar's right end, beside the simple text; empty and hidden until given text.
  std::string FieldText() const { return field_->text().toStdString(); }
  void SetFieldText(const std::string& text);
  // The field as a widget, for placing the pointer on it.
  QWidget* Field() const { return field_; }
  // Runs `handler` through the dispatch when the field is double-clicked.
  void SetOnFieldDblClick(TNotifyEvent handler);

 private:
  QLabel* text_;
  QLabel* field_;
};

// A picture. Takes no focus.
class TImage : public QLabel, public TControl {
 public:
  explicit TImage(QWidget* parent = nullptr);

  // Loads the picture from `path` (a file or a ":/" resource); an empty path removes it.
  void SetPicture(const std::string& path);
  // With Stretch on the picture is scaled to fill the control.
  void SetStretch(bool stretch) { setScaledContents(stretch); }
};

}  // namespace nimbrel
