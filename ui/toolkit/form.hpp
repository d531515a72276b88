// SPDX-License-Identifier: MIT
#pragma once
// A form: a top-level window whose controls are created from a table of control descriptions,
// one row per control, and found again by name.
//
// Positions and sizes in the rows are design pixels (96 ppi, form font of text height 13) and are
// scaled by the form's TDesignScale when the controls are created. Each control's Qt object name
// is its name, so it can also be found with QObject::findChild.

#include <QWidget>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/controls.hpp"
#include "ui/toolkit/graphics.hpp"

namespace nimbrel {

enum class TControlKind { Panel, Label, Edit, Memo, RadioGroup, Button, BitBtn, StatusBar, Image };

// One control of a form description. What `text` means depends on the kind: the caption of a
// panel, label, radio group or button, the text of an edit or memo ("\n" between memo lines), the
// simple text of a status bar. Fields a kind has no use for are ignored.
struct TControlRow {
  TControlKind kind = TControlKind::Panel;
  std::string name{};
  std::string parent{};  // the name of an earlier row, or empty for the form itself
  TAlign align = TAlign::None;
  int left = 0;  // design pixels, in the parent's client coordinates
  int top = 0;
  int width = 0;
  int height = 0;
  int tabOrder = -1;  // among the parent's controls; -1 for labels and other non-stops
  std::string text{};
  std::optional<TFont> font{};       // empty: the parent's font
  std::optional<TColor> color{};     // background; empty: the parent's
  std::vector<std::string> items{};  // radio group items
  int itemIndex = -1;                // radio group selection, set without a click event
  std::string hint{};                // tooltip
  std::string picture{};             // bitmap button glyph or image picture: file or ":/" resource
  bool readOnly = false;             // memo
  bool wordWrap = false;             // label
  bool autoSize = true;              // label
  bool isDefault = false;            // button: the form's default button
  bool stretch = false;              // image
  TBevel bevelOuter = TBevel::Raised;  // panel
  TBevel bevelInner = TBevel::None;    // panel
};

// Appends a row with what every control has (kind, name, parent, alignment, designed bounds, tab
// order) to a form description and returns it, for the caller to set the kind's properties.
TControlRow& AddControlRow(std::vector<TControlRow>& rows, TControlKind kind, std::string name,
                           std::string parent, TAlign align, int left, int top, int width,
                           int height, int tabOrder);

enum class TBorderStyle {
  Sizeable,  // a resizable window with minimise and maximise boxes
  Dialog,    // a fixed-size window with only a close box
};

// A top-level window of the application. Closing the application's main form (see
// TApplication::CreateForm) ends the event loop; closing any other form only hides it. Enter
// presses the default button, if a control set one, unless a focused button takes it; Esc does
// nothing.
class TForm : public QWidget {
 public:
  explicit TForm(QWidget* parent = nullptr);

  std::string Caption() const { return windowTitle().toStdString(); }
  void SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

  // The form's font, which every control without a font of its own uses. Set it before the
  // client size and the controls: it decides their scale.
  void SetFont(const TFont& font);
  // The scale of design pixels for the form's font (see graphics.hpp).
  TDesignScale Scale() const { return TDesignScale::ForFont(font()); }
  void SetColor(TColor color) { ApplyBackground(*this, color); }

  // The client area's size in design pixels.
  void SetClientSize(int width, int height);
  // The window's top-left corner (its frame) on the screen, in screen pixels: the designed place,
  // never scaled.
  void SetPosition(int left, int top);
  // Centres the window on its screen when it is next shown: left (screen width - window width) /
  // 2 rounded down, top likewise, never below 0.
  void SetCentredOnScreen();
  void SetBorderStyle(TBorderStyle style);
  // Loads the window icon from `path` (a file or a ":/" resource).
  void SetIcon(const std::string& path);

  // Shows the window in front of the others and activates it.
  void Show();
  // Closes the window (see the class comment).
  void Close() { close(); }
  // With this on, closing the form also releases it: it is deleted once the current event has
  // been handled. For a window that is never shown again once closed. Closing such a form also
  // empties Qt's pixmap cache (QPixmapCache), which keeps the form's style pictures otherwise.
  void SetReleaseOnClose(bool release) { setAttribute(Qt::WA_DeleteOnClose, release); }

  // Creates the controls of `rows` in order, each inside the form or an earlier row, then lays
  // them out and orders the Tab key through them. Throws std::invalid_argument for a row whose
  // name is empty or already taken, or whose parent is not an earlier panel.
  void CreateControls(const std::vector<TControlRow>& rows);

  // The control named `name` of type T. Throws std::invalid_argument when there is none.
  template <class T>
  T& Find(std::string_view name) const {
    // dynamic_cast, not findChild<T*>: our classes carry no meta-object of their own, so Qt
    // would take any widget of the same Qt base class (a TImage for a TLabel).
    T* control = dynamic_cast<T*>(FindWidget(name));
    if (control == nullptr) ThrowNotFound(name);
    return *control;
  }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // The descendant widget named `name`, or nullptr.
  QWidget* FindWidget(std::string_view name) const;
  [[noreturn]] static void ThrowNotFound(std::string_view name);
  TControl& CreateControl(const TControlRow& row, QWidget& parent);
  void FocusFirstStop();

  bool fixedSize_ = false;
  bool centreOnShow_ = false;
};

}  // namespace nimbrel
