// SPDX-License-Identifier: MIT
#include "ui/toolkit/controls.hpp"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <climits>
#include <stdexcept>

namespace nimbrel {

namespace {

std::uint64_t NextSerial() {
  static std::uint64_t serial = 0;
  return ++serial;
}

// The platform's message for a list index out of range.
std::out_of_range IndexError(int index) {
  return std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

QRect ClientRectOf(const QWidget& container) {
  if (const auto* panel = dynamic_cast<const TPanel*>(&container)) return panel->ClientRect();
  return container.rect();
}

std::vector<TControl*> ControlsOf(QWidget& container) {
  std::vector<TControl*> controls;
  for (QObject* child : container.children()) {
    if (TControl* control = AsControl(child)) controls.push_back(control);
  }
  // Qt reorders children when one is raised; creation order is what the layout rule means.
  std::sort(controls.begin(), controls.end(),
            [](const TControl* a, const TControl* b) { return a->Serial() < b->Serial(); });
  return controls;
}

std::vector<TControl*> Aligned(const std::vector<TControl*>& controls, TAlign align) {
  std::vector<TControl*> result;
  for (TControl* control : controls) {
    if (control->Align() == align && control->Visible()) result.push_back(control);
  }
  return result;
}

void CollectTabStops(QWidget& container, std::vector<QWidget*>& stops) {
  std::vector<TControl*> controls = ControlsOf(container);
  std::stable_sort(controls.begin(), controls.end(), [](const TControl* a, const TControl* b) {
    const int orderA = a->TabOrder() < 0 ? INT_MAX : a->TabOrder();
    const int orderB = b->TabOrder() < 0 ? INT_MAX : b->TabOrder();
    return orderA < orderB;
  });
  for (TControl* control : controls) {
    QWidget& widget = control->Widget();
    if (dynamic_cast<TPanel*>(&widget) != nullptr) {
      CollectTabStops(widget, stops);
    } else if (auto* group = dynamic_cast<TRadioGroup*>(&widget)) {
      for (int i = 0; i < group->ItemCount(); ++i) stops.push_back(group->Item(i));
    } else if (widget.focusPolicy() != Qt::NoFocus) {
      stops.push_back(&widget);
    }
  }
}

}  // namespace

// --- TControl -----------------------------------------------------------------------------------

TControl::TControl(QWidget& self, QPalette::ColorRole textRole)
    : self_(self), textRole_(textRole), serial_(NextSerial()) {}

TControl* AsControl(QObject* widget) { return dynamic_cast<TControl*>(widget); }

void TControl::SetAlign(TAlign align) {
  align_ = align;
  if (QWidget* parent = self_.parentWidget()) AlignControls(*parent);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  designBounds_ = QRect(left, top, width, height);
  self_.setGeometry(designBounds_);
  if (align_ != TAlign::None) {
    if (QWidget* parent = self_.parentWidget()) AlignControls(*parent);
  }
}

bool TControl::Visible() const {
  const QWidget* parent = self_.parentWidget();
  return parent != nullptr ? self_.isVisibleTo(parent) : self_.isVisible();
}

void TControl::SetVisible(bool visible) {
  self_.setVisible(visible);
  if (align_ != TAlign::None) {
    if (QWidget* parent = self_.parentWidget()) AlignControls(*parent);
  }
}

void TControl::SetFont(const TFont& font) { ApplyFont(self_, font); }

void TControl::SetFontColor(TColor color) { ApplyFontColor(self_, color); }

QColor TControl::FontColor() const { return self_.palette().color(textRole_); }

void TControl::SetColor(TColor color) { ApplyBackground(self_, color); }

void TControl::SetHint(const std::string& hint) { self_.setToolTip(QString::fromStdString(hint)); }

// --- Layout -------------------------------------------------------------------------------------

void AlignControls(QWidget& container) {
  const std::vector<TControl*> controls = ControlsOf(container);
  QRect rest = ClientRectOf(container);
  int top = rest.top();
  int bottom = rest.top() + rest.height();  // one past the last row
  int left = rest.left();
  const int right = rest.left() + rest.width();

  std::vector<TControl*> tops = Aligned(controls, TAlign::Top);
  std::stable_sort(tops.begin(), tops.end(), [](const TControl* a, const TControl* b) {
    return a->DesignBounds().top() < b->DesignBounds().top();
  });
  for (TControl* control : tops) {
    const int height = control->DesignBounds().height();
    control->Widget().setGeometry(left, top, std::max(0, right - left), height);
    top += height;
  }

  std::vector<TControl*> bottoms = Aligned(controls, TAlign::Bottom);
  std::stable_sort(bottoms.begin(), bottoms.end(), [](const TControl* a, const TControl* b) {
    return a->DesignBounds().bottom() > b->DesignBounds().bottom();
  });
  for (TControl* control : bottoms) {
    const int height = control->DesignBounds().height();
    bottom -= height;
    control->Widget().setGeometry(left, bottom, std::max(0, right - left), height);
  }

  std::vector<TControl*> lefts = Aligned(controls, TAlign::Left);
  std::stable_sort(lefts.begin(), lefts.end(), [](const TControl* a, const TControl* b) {
    return a->DesignBounds().left() < b->DesignBounds().left();
  });
  for (TControl* control : lefts) {
    const int width = control->DesignBounds().width();
    control->Widget().setGeometry(left, top, width, std::max(0, bottom - top));
    left += width;
  }

  for (TControl* control : Aligned(controls, TAlign::Client)) {
    control->Widget().setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
  }

  // Qt sends a hidden panel its resize event only when it is shown; lay out the inner
  // containers now so the geometry is right before anything is on screen.
  for (TControl* control : controls) {
    if (auto* panel = dynamic_cast<TPanel*>(&control->Widget())) AlignControls(*panel);
  }
}

void ApplyTabOrder(QWidget& container) {
  std::vector<QWidget*> stops;
  CollectTabStops(container, stops);
  for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

// --- TPanel -------------------------------------------------------------------------------------

TPanel::TPanel(QWidget* parent) : QWidget(parent), TControl(*this, QPalette::WindowText) {
  setAutoFillBackground(true);
  setFocusPolicy(Qt::NoFocus);
}

void TPanel::SetCaption(const std::string& caption) {
  caption_ = QString::fromStdString(caption);
  update();
}

void TPanel::SetBevels(TBevel outer, TBevel inner) {
  outer_ = outer;
  inner_ = inner;
  AlignControls(*this);
  update();
}

QRect TPanel::ClientRect() const {
  const int inset = (outer_ != TBevel::None ? 1 : 0) + (inner_ != TBevel::None ? 1 : 0);
  return rect().adjusted(inset, inset, -inset, -inset);
}

void TPanel::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  QRect ring = rect();
  for (const TBevel bevel : {outer_, inner_}) {
    if (bevel == TBevel::None) continue;
    // A raised bevel is lit from the top left: light there, shadow on the bottom right.
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor topLeft = bevel == TBevel::Raised ? light : shadow;
    const QColor bottomRight = bevel == TBevel::Raised ? shadow : light;
    painter.setPen(topLeft);
    painter.drawLine(ring.topLeft(), ring.topRight());
    painter.drawLine(ring.topLeft(), ring.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(ring.bottomLeft(), ring.bottomRight());
    painter.drawLine(ring.topRight(), ring.bottomRight());
    ring.adjust(1, 1, -1, -1);
  }
  if (!caption_.isEmpty()) {
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(ClientRect(), Qt::AlignCenter, caption_);
  }
}

void TPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  AlignControls(*this);
}

// --- TLabel -------------------------------------------------------------------------------------

TLabel::TLabel(QWidget* parent) : QLabel(parent), TControl(*this, QPalette::WindowText) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setFocusPolicy(Qt::NoFocus);
}

void TLabel::SetCaption(const std::string& caption) {
  setText(QString::fromStdString(caption));
  FitToCaption();
}

void TLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  FitToCaption();
}

void TLabel::SetWordWrap(bool wordWrap) {
  setWordWrap(wordWrap);
  FitToCaption();
}

void TLabel::FitToCaption() {
  if (!autoSize_) return;
  const QFontMetrics metrics(font());
  if (wordWrap()) {
    // Lines break between words only, so a word wider than the designed width (a substitute font
    // can be wider than the designed one) widens the label, as far as its parent has room.
    int widest = 0;
    static const QRegularExpression breaks(QStringLiteral("[ \u200B]"));
    for (const QString& word : text().split(breaks, Qt::SkipEmptyParts)) {
      widest = std::max(widest, metrics.horizontalAdvance(word));
    }
    int fitted = std::max(width(), widest);
    if (const QWidget* parent = parentWidget()) {
      fitted = std::min(fitted, std::max(width(), parent->width() - x()));
    }
    resize(fitted, std::max(metrics.height(), heightForWidth(fitted)));
  } else {
    // horizontalAdvance counts trailing blanks, which are part of the caption.
    resize(metrics.horizontalAdvance(text()), metrics.height());
  }
}

// --- TEdit --------------------------------------------------------------------------------------

TEdit::TEdit(QWidget* parent) : QLineEdit(parent), TControl(*this, QPalette::Text) {
  setMaxLength(INT_MAX);
}

void TEdit::SetText(const std::string& text) { setText(QString::fromStdString(text)); }

void TEdit::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    DispatchClick(onClick_);
  }
}

void TEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Activation moving to another window (a message box, a popup, another program) takes the
  // focus from the window, not from the control: when the window is active again the control
  // has the focus back, so nothing was exited.
  const Qt::FocusReason reason = event->reason();
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
  DispatchExit(onExit_, reason);
}

// --- TMemo --------------------------------------------------------------------------------------

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent), TControl(*this, QPalette::Text) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
  // The program replaces the memo's lines; the user cannot edit them. An undo history would only
  // keep every replaced line for the life of the window.
  setUndoRedoEnabled(false);
}

void TMemo::SetText(const std::string& text) { setPlainText(QString::fromStdString(text)); }

int TMemo::LineCount() const { return document()->blockCount(); }

std::string TMemo::Line(int index) const {
  if (index < 0 || index >= LineCount()) throw IndexError(index);
  return document()->findBlockByNumber(index).text().toStdString();
}

void TMemo::SetLine(int index, const std::string& text) {
  if (index < 0 || index >= LineCount()) throw IndexError(index);
  if (text.find_first_of("\r\n") != std::string::npos) {
    throw std::invalid_argument("A memo line cannot hold a line break");
  }
  QTextCursor cursor(document()->findBlockByNumber(index));
  // One edit: the line is laid out once, for the new text, not again for the removal.
  cursor.beginEditBlock();
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(QString::fromStdString(text));
  cursor.endEditBlock();
}

void TMemo::SetReadOnly(bool readOnly) {
  setReadOnly(readOnly);
  // Qt's read-only text is selectable by mouse only; keyboard selection brings Ctrl+A and the
  // caret keys back, as a read-only edit has them on the platform the forms were designed for.
  if (readOnly) {
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  }
}

// --- TRadioGroup --------------------------------------------------------------------------------

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent), TControl(*this, QPalette::WindowText), group_(new QButtonGroup(this)) {
  setFocusPolicy(Qt::NoFocus);
  group_->setExclusive(true);
  // Qt toggles an exclusive item only when it becomes selected by a click or an arrow key: a
  // click on the selected item toggles nothing, so it gives no OnClick either.
  connect(group_, &QButtonGroup::idToggled, this, [this](int /*id*/, bool checked) {
    if (!checked) return;
    UpdateTabStop();
    if (!settingIndex_) DispatchClick(onClick_);
  });
}

void TRadioGroup::SetCaption(const std::string& caption) {
  setTitle(QString::fromStdString(caption));
}

void TRadioGroup::SetItems(const std::vector<std::string>& items) {
  for (QRadioButton* item : items_) delete item;
  items_.clear();
  for (const std::string& text : items) {
    auto* item = new QRadioButton(QString::fromStdString(text), this);
    group_->addButton(item, static_cast<int>(items_.size()));
    items_.push_back(item);
    if (isVisible()) item->show();
  }
  ArrangeItems();
  UpdateTabStop();
}

QRadioButton* TRadioGroup::Item(int index) const {
  if (index < 0 || index >= ItemCount()) throw IndexError(index);
  return items_[static_cast<std::size_t>(index)];
}

int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  if (index < -1 || index >= ItemCount()) throw IndexError(index);
  settingIndex_ = true;
  if (index == -1) {
    // An exclusive group refuses to uncheck its last item; lift that for the moment.
    group_->setExclusive(false);
    for (QRadioButton* item : items_) item->setChecked(false);
    group_->setExclusive(true);
  } else {
    items_[static_cast<std::size_t>(index)]->setChecked(true);
  }
  settingIndex_ = false;
  UpdateTabStop();
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  ArrangeItems();
}

void TRadioGroup::ArrangeItems() {
  if (items_.empty()) return;
  // The caption takes one text line at the top; the rest of the frame is shared out evenly,
  // the odd pixels split above and below the column.
  const QFontMetrics metrics(font());
  const int top = metrics.height();
  const int frame = 2;
  const int room = std::max(0, height() - top - frame);
  const int count = ItemCount();
  const int itemHeight = room / count;
  const int first = top + (room % count) / 2;
  const int margin = 8;
  for (int i = 0; i < count; ++i) {
    items_[static_cast<std::size_t>(i)]->setGeometry(margin, first + i * itemHeight,
                                                     std::max(0, width() - 2 * margin), itemHeight);
  }
}

void TRadioGroup::UpdateTabStop() {
  // One Tab stop per group: the selected item, or the first while none is selected. The others
  // still take the focus from the mouse and from the arrow keys.
  const int selected = ItemIndex();
  for (int i = 0; i < ItemCount(); ++i) {
    const bool isStop = selected == -1 ? i == 0 : i == selected;
    items_[static_cast<std::size_t>(i)]->setFocusPolicy(isStop ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

// --- TButton, TBitBtn ---------------------------------------------------------------------------

TButton::TButton(QWidget* parent) : QPushButton(parent), TControl(*this, QPalette::ButtonText) {
  // Qt makes buttons inside a dialog "auto default" (Enter presses whichever has the focus);
  // ours decide that in keyPressEvent, the same in every window.
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, [this] { DispatchClick(onClick_); });
}

void TButton::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
    event->accept();
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

TBitBtn::TBitBtn(QWidget* parent) : TButton(parent) {}

void TBitBtn::SetGlyph(const std::string& path) {
  if (path.empty()) {
    setIcon(QIcon());
    return;
  }
  const QPixmap glyph(QString::fromStdString(path));
  setIcon(QIcon(glyph));
  setIconSize(glyph.size());
}

// --- TStatusBar, TImage -------------------------------------------------------------------------

namespace {

// A status-bar field that reports a double-click with the left button.
class DoubleClickLabel : public QLabel {
 public:
  explicit DoubleClickLabel(QWidget* parent) : QLabel(parent) {}
  TNotifyEvent onDoubleClick;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) Dispatch(onDoubleClick);
    QLabel::mouseDoubleClickEvent(event);
  }
};

}  // namespace

TStatusBar::TStatusBar(QWidget* parent)
    : QStatusBar(parent),
      TControl(*this, QPalette::WindowText),
      text_(new QLabel(this)),
      field_(new DoubleClickLabel(this)) {
  text_->setTextFormat(Qt::PlainText);
  field_->setTextFormat(Qt::PlainText);
  addWidget(text_, 1);
  addPermanentWidget(field_);
  field_->hide();
  setFocusPolicy(Qt::NoFocus);
}

void TStatusBar::SetSimpleText(const std::string& text) {
  text_->setText(QString::fromStdString(text));
}

void TStatusBar::SetFieldText(const std::string& text) {
  field_->setText(QString::fromStdString(text));
  field_->setVisible(!text.empty());
}

void TStatusBar::SetOnFieldDblClick(TNotifyEvent handler) {
  static_cast<DoubleClickLabel*>(field_)->onDoubleClick = std::move(handler);
}

TImage::TImage(QWidget* parent) : QLabel(parent), TControl(*this, QPalette::WindowText) {
  setFocusPolicy(Qt::NoFocus);
}

void TImage::SetPicture(const std::string& path) {
  if (path.empty()) {
    setPixmap(QPixmap());
    return;
  }
  setPixmap(QPixmap(QString::fromStdString(path)));
}

}  // namespace nimbrel
