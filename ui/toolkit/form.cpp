// SPDX-License-Identifier: MIT
#include "ui/toolkit/form.hpp"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmapCache>
#include <QScreen>
#include <algorithm>
#include <stdexcept>

#include "ui/toolkit/application.hpp"

namespace nimbrel {

TControlRow& AddControlRow(std::vector<TControlRow>& rows, TControlKind kind, std::string name,
                           std::string parent, TAlign align, int left, int top, int width,
                           int height, int tabOrder) {
  TControlRow& row = rows.emplace_back();
  row.kind = kind;
  row.name = std::move(name);
  row.parent = std::move(parent);
  row.align = align;
  row.left = left;
  row.top = top;
  row.width = width;
  row.height = height;
  row.tabOrder = tabOrder;
  return row;
}

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) { SetColor(clBtnFace); }

void TForm::SetFont(const TFont& font) { ApplyFont(*this, font); }

void TForm::SetClientSize(int width, int height) {
  const TDesignScale scale = Scale();
  if (fixedSize_) {
    setFixedSize(scale(width), scale(height));
  } else {
    resize(scale(width), scale(height));
  }
}

void TForm::SetPosition(int left, int top) {
  centreOnShow_ = false;
  move(left, top);
}

void TForm::SetCentredOnScreen() { centreOnShow_ = true; }

void TForm::SetBorderStyle(TBorderStyle style) {
  fixedSize_ = style == TBorderStyle::Dialog;
  if (fixedSize_) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
  } else {
    setWindowFlags(Qt::Window);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
}

void TForm::SetIcon(const std::string& path) { setWindowIcon(QIcon(QString::fromStdString(path))); }

void TForm::Show() {
  show();
  if (centreOnShow_) {
    // Placed once shown: only then does the platform know the frame around the client area.
    centreOnShow_ = false;
    const QRect screenRect = screen()->geometry();
    const QSize outer = frameGeometry().size();
    move(screenRect.left() + std::max(0, (screenRect.width() - outer.width()) / 2),
         screenRect.top() + std::max(0, (screenRect.height() - outer.height()) / 2));
  }
  raise();
  activateWindow();
}

void TForm::CreateControls(const std::vector<TControlRow>& rows) {
  for (const TControlRow& row : rows) {
    if (row.name.empty()) throw std::invalid_argument("A control needs a name");
    if (FindWidget(row.name) != nullptr) {
      throw std::invalid_argument("A control named " + row.name + " already exists");
    }
    QWidget* parent = this;
    if (!row.parent.empty()) {
      parent = dynamic_cast<TPanel*>(FindWidget(row.parent));
      if (parent == nullptr) {
        throw std::invalid_argument("The parent " + row.parent + " of " + row.name +
                                    " is not an earlier panel");
      }
    }
    CreateControl(row, *parent);
  }
  AlignControls(*this);
  ApplyTabOrder(*this);
}

TControl& TForm::CreateControl(const TControlRow& row, QWidget& parent) {
  const TDesignScale scale = Scale();
  TControl* control = nullptr;
  switch (row.kind) {
    case TControlKind::Panel:
      control = new TPanel(&parent);
      break;
    case TControlKind::Label:
      control = new TLabel(&parent);
      break;
    case TControlKind::Edit:
      control = new TEdit(&parent);
      break;
    case TControlKind::Memo:
      control = new TMemo(&parent);
      break;
    case TControlKind::RadioGroup:
      control = new TRadioGroup(&parent);
      break;
    case TControlKind::Button:
      control = new TButton(&parent);
      break;
    case TControlKind::BitBtn:
      control = new TBitBtn(&parent);
      break;
    case TControlKind::StatusBar:
      control = new TStatusBar(&parent);
      break;
    case TControlKind::Image:
      control = new TImage(&parent);
      break;
  }
  QWidget& widget = control->Widget();
  widget.setObjectName(QString::fromStdString(row.name));
  // The font first: a label sizes itself to its caption in its own font.
  if (row.font) control->SetFont(*row.font);
  if (row.color) control->SetColor(*row.color);
  if (!row.hint.empty()) control->SetHint(row.hint);
  control->SetTabOrder(row.tabOrder);
  control->SetBounds(scale(row.left), scale(row.top), scale(row.width), scale(row.height));
  control->SetAlign(row.align);

  if (auto* panel = dynamic_cast<TPanel*>(control)) {
    panel->SetBevels(row.bevelOuter, row.bevelInner);
    panel->SetCaption(row.text);
  } else if (auto* label = dynamic_cast<TLabel*>(control)) {
    // Word wrap before auto-size: a wrapping label keeps its designed width, which fitting an
    // unwrapped, still empty caption would shrink to nothing.
    label->SetWordWrap(row.wordWrap);
    label->SetAutoSize(row.autoSize);
    label->SetCaption(row.text);
  } else if (auto* edit = dynamic_cast<TEdit*>(control)) {
    edit->SetText(row.text);
  } else if (auto* memo = dynamic_cast<TMemo*>(control)) {
    memo->SetReadOnly(row.readOnly);
    memo->SetText(row.text);
  } else if (auto* group = dynamic_cast<TRadioGroup*>(control)) {
    group->SetCaption(row.text);
    group->SetItems(row.items);
    group->SetItemIndex(row.itemIndex);
  } else if (auto* button = dynamic_cast<TButton*>(control)) {
    button->SetCaption(row.text);
    button->SetDefault(row.isDefault);
    if (auto* bitBtn = dynamic_cast<TBitBtn*>(control)) bitBtn->SetGlyph(row.picture);
  } else if (auto* statusBar = dynamic_cast<TStatusBar*>(control)) {
    statusBar->SetSimpleText(row.text);
  } else if (auto* image = dynamic_cast<TImage*>(control)) {
    image->SetStretch(row.stretch);
    image->SetPicture(row.picture);
  }
  return *control;
}

QWidget* TForm::FindWidget(std::string_view name) const {
  return findChild<QWidget*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

void TForm::ThrowNotFound(std::string_view name) {
  throw std::invalid_argument("No control named " + std::string(name));
}

void TForm::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // Qt's style caches the pictures of its buttons and frames under the palette's cache key, and
  // every form, even one like another, has palettes of its own: what a released form left there
  // is never drawn again, and each About box would add its own until the cache is full.
  if (testAttribute(Qt::WA_DeleteOnClose)) QPixmapCache::clear();
  // exit(), not quit(): Qt's quit() first asks every window to close, which is not the rule
  // here; the other forms simply go with the application.
  const TApplication* application = TApplication::Instance();
  if (application != nullptr && application->MainForm() == this) QCoreApplication::exit(0);
}

void TForm::keyPressEvent(QKeyEvent* event) {
  // An Enter that no control took (an edit passes it on) presses the default button.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // dynamic_cast, not findChildren<TButton*>: our classes carry no meta-object of their own,
    // so Qt would hand back every push button of the form as a TButton, a plain QPushButton too.
    for (QPushButton* candidate : findChildren<QPushButton*>()) {
      auto* button = dynamic_cast<TButton*>(candidate);
      if (button != nullptr && button->IsDefault() && button->isVisible() && button->isEnabled()) {
        event->accept();
        button->click();
        return;
      }
    }
  }
  QWidget::keyPressEvent(event);
}

void TForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  AlignControls(*this);
}

void TForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (focusWidget() == nullptr) FocusFirstStop();
}

void TForm::FocusFirstStop() {
  // The window names no control to focus first, so the first Tab stop takes the focus, as if
  // the user had tabbed into the window (an edit selects its text).
  for (QWidget* widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
    if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isVisibleTo(this) &&
        widget->isEnabled() && isAncestorOf(widget)) {
      widget->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

}  // namespace nimbrel
