// SPDX-License-Identifier: MIT
#pragma once
// Nimbrel's window layer: the main window TForm1 with its seventeen controls and eight handlers,
// and the atmospheric pressure that every calculation uses. The calculations themselves live in
// calc/; the handlers only read the controls, call into calc/ and write the results back.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "calc/compute.hpp"
#include "ui/chart/chart_window.hpp"
#include "ui/main/altitude.hpp"
#include "ui/toolkit/controls.hpp"
#include "ui/toolkit/form.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

// The total pressure of every calculation, Pa: 101325 from start-up, written only through the
// pressure entry's commit (Button3Click, Button3Exit, 计算 during an entry, the altitude box), kept
// while the program runs and never saved. The one place the pressure is kept: the status bar and
// the chart window show it, and each plotted state records the one it was computed at.
extern double AtmosphericPressure;

// The prompt Label1 shows while Edit1 holds the pressure, in kPa. A pressure entry is in
// progress exactly while Label1's caption is this text.
inline constexpr const char* kPressurePrompt = "大气压(kPa)";

class TForm1 : public TForm {
 public:
  explicit TForm1(QWidget* parent = nullptr);

  TPanel* Panel1;
  TStatusBar* StatusBar1;
  TPanel* Panel2;
  TPanel* Panel3;
  TRadioGroup* RadioGroup1;
  TPanel* Panel4;
  TPanel* Panel5;
  TPanel* Panel6;
  TEdit* Edit1;
  TEdit* Edit2;
  TLabel* Label1;
  TLabel* Label2;
  TMemo* Memo1;
  TButton* Button1;
  TButton* Button2;
  TButton* Button3;
  TBitBtn* BitBtn1;

  // The exit button: closes the window, which ends the program.
  void Button2Click();
  // Turns Edit1 into the pressure field: the pressure prompt, the pressure in kPa, Edit2 hidden;
  // then takes the field's value back at once. Edit1's text is remembered first, unless a
  // pressure entry is already shown, so that computing can give it back.
  void Button3Click();
  // Opens one more About box.
  void BitBtn1Click();
  // A new mode: its prompts and sample values, Edit2 hidden in the one-value mode.
  void RadioGroup1Click();
  // Edit1 lost the focus: during a pressure entry its value becomes the pressure (value × 1000
  // Pa). A text that is not a number, a pressure beyond the double range or one that is not
  // positive keeps the old one.
  void Button3Exit();
  // The compute command: the selected mode, the entry texts and the pressure to the report.
  // During a pressure entry it first commits the pressure (a refused one ends the command there)
  // and ends the entry: the mode's prompts, Edit1's remembered text and Edit2 come back.
  void Button1Click();
  // A double-click on the status bar's pressure field: the altitude box.
  void StatusBar1DblClick();

  // Whether Edit1 holds the pressure now: exactly while Label1 shows the pressure prompt.
  bool InPressureEntry() const;
  // Sets the pressure in use from a text in kPa, as the pressure field does: the value × 1000,
  // stored once. Throws EConvertError, EOverflow, or EImpossibleState for a pressure that is not
  // positive; the pressure then stays as it was. The status bar and the chart follow; an open
  // pressure field shows the new value.
  void SetPressureText(const std::string& kpaText);
  // A click in an entry field selects its whole text, so typing replaces the value.
  void Edit1Click();
  void Edit2Click();

  // The panel's colour, then its lines 0 to 14, from one finished calculation.
  void WriteResultReport(const ComputeResult& result);

  // The worksheet: every state a calculation produced (all modes but 4), each with its pressure,
  // added at the end unless it is exactly the last one. Kept in memory only until
  // KeepStatesIn gives it a folder.
  Worksheet& States() {
    TakePendingStates();
    return *worksheet_;
  }
  // Keeps the worksheet in `folder` from now on, restored from its saved file there (a chart
  // window already open is closed and made anew for it), and the chart window's geometry in the
  // settings file `settingsPath` (INI; empty: not remembered). Start-up calls it with the user's
  // folders; tests give temporary ones. The worksheet's messages about its file (damaged, not
  // saved), from the restore on, show in the status bar over its hint (the whole text in its
  // tooltip) and in the chart window's status line, the one open or the next one opened.
  void KeepStatesIn(const QString& folder, const QString& settingsPath);
  // KeepStatesIn, once the window has shown its first frame: start-up's way, so that reading a
  // large worksheet never delays the window. Anything that needs the worksheet before then (a
  // calculation, the chart window, a design file to open) takes it from the folder at once.
  void KeepStatesInOnceShown(const QString& folder, const QString& settingsPath);
  // Opens the chart window, or brings the open one to the front: F2, or "焓湿图" at the end of
  // the result panel's context menu.
  void ShowChart();
  // Opens the chart window with the design file `path` as its document (TChartWindow::
  // OpenDesignFile): how a design double-clicked in a file manager arrives.
  void OpenDesign(const QString& path);
  // Before the program ends: waits until the worksheet's last change is written. When that
  // failed and `mayAsk`, the chart window asks what to do with the changes
  // (TChartWindow::SettleLastSave). Returns whether the program may end: false when the writing
  // failed and the user cancelled, or could not be asked.
  bool SettleWorksheet(bool mayAsk);
  // The chart window, or nullptr until it is first opened. Closing it only hides it.
  TChartWindow* ChartWindow() const { return chartWindow_.get(); }
  // The altitude box, or nullptr until it is first opened.
  TAltitudeBox* AltitudeBox() const { return altitudeBox_.get(); }

 protected:
  // A change of the system's settings: the decimal mark follows the user's locale again.
  void changeEvent(QEvent* event) override;
  // Closing the window ends the program once the worksheet is settled (SettleWorksheet, asking);
  // 取消 keeps it running.
  void closeEvent(QCloseEvent* event) override;
  // The first frame: the worksheet waiting for it is read right after it.
  void paintEvent(QPaintEvent* event) override;

 private:
  // The result panel's standard context menu, with the chart added at its end.
  void ShowMemoMenu(const QPoint& position);
  // Takes the pressure field's text as the pressure in use (see SetPressureText).
  void CommitPressure(const std::string& kpaText);
  // The pressure entry gives Edit1 back to the selected mode.
  void EndPressureEntry();
  // Shows the worksheet's messages as they are posted, and those posted already.
  void FollowWorksheet();
  void ShowWorksheetMessage();
  // The folders KeepStatesInOnceShown waits with, taken now.
  void TakePendingStates();

  // Edit1's text from before the pressure entry began.
  std::string edit1BeforePressure_;

  std::unique_ptr<Worksheet> worksheet_;
  // The folder and settings file of KeepStatesInOnceShown, until they are taken.
  std::optional<std::pair<QString, QString>> pendingStates_;
  QString chartSettingsPath_;
  QString chartMessage_;  // the last worksheet message, for the chart window not yet opened
  // Declared after the worksheet, so it goes first: it is a view of it.
  std::unique_ptr<TChartWindow> chartWindow_;
  // The altitude box, or nullptr until it is first opened. Closing it only hides it.
  std::unique_ptr<TAltitudeBox> altitudeBox_;
};

// The main window, once start-up has created it.
extern TForm1* Form1;

}  // namespace nimbrel
