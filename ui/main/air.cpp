// SPDX-License-Identifier: MIT
#include "ui/main/air.hpp"

#include <QCloseEvent>
#include <QEvent>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <array>
#include <vector>

#include "calc/number_text.hpp"
#include "calc/report.hpp"
#include "faults/errors.hpp"
#include "ui/main/about.hpp"
#include "ui/worksheet/state_list.hpp"

namespace nimbrel {

double AtmosphericPressure = 101325.0;
TForm1* Form1 = nullptr;

namespace {

const TFont kFormFont{"MS Sans Serif", 11, clWindowText};
const TFont kButtonFont{"MS Sans Serif", 16, clWindowText};
const TFont kPromptFont{"宋体", 12, clWindowText};

// The legend of the symbols in the mode list: 14 lines, each ended by a line break, so an empty
// fifteenth line follows and lines 0 to 14 exist for the first report. The letters are
// full-width, the blanks ASCII.
const char* const kLegend =
    "参数说明 \n"
    "\n"
    "Ｔ  :  干球温度\n"
    "ＴＳ:  湿球温度\n"
    "ＴＬ:  露点温度\n"
    "ＱＥ:  焓值   \n"
    "ＦＹ:  相对湿度\n"
    "Ｄ  :  含湿量 \n"
    "ＤＢ:  饱和含湿量\n"
    "\n\n\n\n\n";

const std::vector<std::string> kModeItems = {
    "已知 QE,D,求其余", "已知 T,FY,求其余", "已知 T,TS,求其余", "已知 T,D,求其余 ",
    "已知 QE,求TS    ", "已知 T,TL,求其余", "已知DB,FY,求其余", "已知TL,DB,求其余"};

// The window's controls, in creation order. Positions in design pixels, relative to the parent's
// client area.
std::vector<TControlRow> FormDescription() {
  using K = TControlKind;
  std::vector<TControlRow> rows;
  const auto add = [&rows](K kind, const char* name, const char* parent, TAlign align, int left,
                           int top, int width, int height, int tabOrder) -> TControlRow& {
    return AddControlRow(rows, kind, name, parent, align, left, top, width, height, tabOrder);
  };
  TControlRow& panel1 = add(K::Panel, "Panel1", "", TAlign::Top, 0, 0, 433, 41, 0);
  panel1.text = "NimbrelV1.0";
  panel1.font = TFont{"楷体_GB2312", 20, clBlue};
  add(K::BitBtn, "BitBtn1", "Panel1", TAlign::None, 360, 0, 73, 41, 0).picture =
      ":/nimbrel/about_button.bmp";
  add(K::StatusBar, "StatusBar1", "", TAlign::Bottom, 0, 337, 433, 19, -1).text =
      "选择已知条件类型，然后输入相应参数";
  add(K::Panel, "Panel2", "", TAlign::Left, 0, 41, 185, 296, 2);
  TControlRow& group = add(K::RadioGroup, "RadioGroup1", "Panel2", TAlign::Top, 1, 1, 183, 224, 0);
  group.text = "已知条件";
  group.font = TFont{"MS Sans Serif", 16, clGreen};
  group.hint = "选择已知条件";
  group.items = kModeItems;
  group.itemIndex = 0;
  add(K::Panel, "Panel4", "Panel2", TAlign::Client, 1, 225, 183, 70, 1).text = " ";
  TControlRow& compute = add(K::Button, "Button1", "Panel4", TAlign::None, 72, 15, 49, 41, 0);
  compute.text = "计算";
  compute.font = kButtonFont;
  TControlRow& quit = add(K::Button, "Button2", "Panel4", TAlign::None, 128, 15, 49, 41, 1);
  quit.text = "退出";
  quit.font = kButtonFont;
  TControlRow& pressure = add(K::Button, "Button3", "Panel4", TAlign::None, 8, 15, 57, 41, 2);
  pressure.text = "大气压";
  pressure.font = kButtonFont;
  add(K::Panel, "Panel3", "", TAlign::Client, 185, 41, 248, 296, 3);
  add(K::Panel, "Panel5", "Panel3", TAlign::Top, 1, 1, 246, 56, 0);
  TControlRow& label1 = add(K::Label, "Label1", "Panel5", TAlign::None, 16, 8, 72, 12, -1);
  label1.text = "焓值[Kj/Kg]:";
  label1.font = kPromptFont;
  TControlRow& label2 = add(K::Label, "Label2", "Panel5", TAlign::None, 16, 32, 90, 12, -1);
  label2.text = "含湿量[g/Kg]:  ";
  label2.font = kPromptFont;
  add(K::Edit, "Edit1", "Panel5", TAlign::None, 120, 6, 121, 21, 0).text = "9.44";
  add(K::Edit, "Edit2", "Panel5", TAlign::None, 120, 30, 121, 21, 1).text = "3.7743";
  add(K::Panel, "Panel6", "Panel3", TAlign::Client, 1, 57, 246, 238, 1);
  TControlRow& memo = add(K::Memo, "Memo1", "Panel6", TAlign::Client, 1, 1, 244, 236, 0);
  memo.text = kLegend;
  memo.font = TFont{"宋体", 14, clOlive};
  memo.readOnly = true;
  return rows;
}

// What selecting a mode puts into the entry area.
struct ModePrompt {
  const char* label1;
  const char* label2;
  const char* edit1;
  const char* edit2;
  bool edit2Shown;
};

const std::array<ModePrompt, 8> kModePrompts = {{
    {"焓值[Kj/Kg]:", "含湿量[g/Kg]:", "9.44", "3.7743", true},
    {"干球温度[℃]: ", "相对湿度[％]:", "23", "0.6", true},
    {"干球温度[℃]: ", "湿球温度[℃]:", "25", "23.6", true},
    {"干球温度[℃]: ", "含湿量[g/Kg]: ", "25", "10", true},
    {"焓值[Kj/Kg]: ", "  ", "42", " ", false},
    {"干球温度[℃]: ", "露点温度[℃]:", "22", "21", true},
    {"饱和含湿量[g/Kg] ", "相对湿度[％]: ", "10", "0.69", true},
    {"露点温度[℃]: ", "饱和含湿量[g/Kg] ", "19", "15", true},
}};

}  // namespace

TForm1::TForm1(QWidget* parent)
    : TForm(parent), worksheet_(std::make_unique<Worksheet>(QString())) {
  SetCaption("Nimbrel");
  SetFont(kFormFont);
  SetColor(clBtnFace);
  SetIcon(":/nimbrel/nimbrel.ico");
  SetBorderStyle(TBorderStyle::Sizeable);
  SetClientSize(433, 356);
  SetPosition(230, 106);
  CreateControls(FormDescription());

  Panel1 = &Find<TPanel>("Panel1");
  StatusBar1 = &Find<TStatusBar>("StatusBar1");
  Panel2 = &Find<TPanel>("Panel2");
  Panel3 = &Find<TPanel>("Panel3");
  RadioGroup1 = &Find<TRadioGroup>("RadioGroup1");
  Panel4 = &Find<TPanel>("Panel4");
  Panel5 = &Find<TPanel>("Panel5");
  Panel6 = &Find<TPanel>("Panel6");
  Edit1 = &Find<TEdit>("Edit1");
  Edit2 = &Find<TEdit>("Edit2");
  Label1 = &Find<TLabel>("Label1");
  Label2 = &Find<TLabel>("Label2");
  Memo1 = &Find<TMemo>("Memo1");
  Button1 = &Find<TButton>("Button1");
  Button2 = &Find<TButton>("Button2");
  Button3 = &Find<TButton>("Button3");
  BitBtn1 = &Find<TBitBtn>("BitBtn1");

  BitBtn1->SetOnClick([this] { BitBtn1Click(); });
  RadioGroup1->SetOnClick([this] { RadioGroup1Click(); });
  Button1->SetOnClick([this] { Button1Click(); });
  Button2->SetOnClick([this] { Button2Click(); });
  Button3->SetOnClick([this] { Button3Click(); });
  Edit1->SetOnClick([this] { Edit1Click(); });
  Edit1->SetOnExit([this] { Button3Exit(); });
  Edit2->SetOnClick([this] { Edit2Click(); });
  StatusBar1->SetOnFieldDblClick([this] { StatusBar1DblClick(); });
  StatusBar1->SetFieldText(PressureText(AtmosphericPressure));

  // The chart: F2 anywhere in the window, and the result panel's context menu.
  auto* chartKey = new QShortcut(QKeySequence(Qt::Key_F2), this);
  connect(chartKey, &QShortcut::activated, this, [this] { Dispatch([this] { ShowChart(); }); });
  // The full text of a worksheet message, which the bar may show only in part.
  connect(StatusBar1, &QStatusBar::messageChanged, StatusBar1,
          [this](const QString& message) { StatusBar1->setToolTip(message); });
  FollowWorksheet();
  Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    Dispatch([this, position] { ShowMemoMenu(position); });
  });
}

void TForm1::Button2Click() { Close(); }

bool TForm1::InPressureEntry() const { return Label1->Caption() == kPressurePrompt; }

void TForm1::CommitPressure(const std::string& kpaText) {
  // Read as the pressure entry reads it; a refused text throws before anything changes.
  AtmosphericPressure = PressureFromKPaText(kpaText);
  StatusBar1->SetFieldText(PressureText(AtmosphericPressure));
  if (chartWindow_) chartWindow_->Chart().Refresh();
}

void TForm1::SetPressureText(const std::string& kpaText) {
  CommitPressure(kpaText);
  if (InPressureEntry()) Edit1->SetText(FormatGeneral(AtmosphericPressure / 1000.0L, 15));
}

void TForm1::EndPressureEntry() {
  const int index = RadioGroup1->ItemIndex();
  if (index < 0 || index >= static_cast<int>(kModePrompts.size())) return;
  const ModePrompt& m = kModePrompts[static_cast<std::size_t>(index)];
  Label1->SetCaption(m.label1);
  Label2->SetCaption(m.label2);
  Edit1->SetText(edit1BeforePressure_);
  Edit2->SetVisible(m.edit2Shown);
}

void TForm1::Button3Click() {
  // A second press must not make the pressure text the one to give back.
  if (!InPressureEntry()) edit1BeforePressure_ = Edit1->Text();
  Label1->SetCaption(kPressurePrompt);
  Label2->SetCaption(" ");
  Edit1->SetText(FormatGeneral(AtmosphericPressure / 1000.0L, 15));
  Edit2->SetVisible(false);
  // Reading back what was just written: the pressure becomes exactly what the field shows.
  CommitPressure(Edit1->Text());
}

void TForm1::BitBtn1Click() { ShowNewAboutBox(); }

void TForm1::RadioGroup1Click() {
  const int index = RadioGroup1->ItemIndex();
  if (index < 0 || index >= static_cast<int>(kModePrompts.size())) return;
  const ModePrompt& m = kModePrompts[static_cast<std::size_t>(index)];
  Label1->SetCaption(m.label1);
  Label2->SetCaption(m.label2);
  Edit1->SetText(m.edit1);
  Edit2->SetText(m.edit2);
  Edit2->SetVisible(m.edit2Shown);
}

void TForm1::Button3Exit() {
  if (!InPressureEntry()) return;
  CommitPressure(Edit1->Text());
}

void TForm1::Button1Click() {
  if (InPressureEntry()) {
    CommitPressure(Edit1->Text());
    EndPressureEntry();
  }
  const ComputeResult result =
      ComputeReport(RadioGroup1->ItemIndex(), Edit1->Text(), Edit2->Text(), AtmosphericPressure);
  if (!result.changes) return;
  WriteResultReport(result);
  if (result.state) {
    TakePendingStates();
    worksheet_->AddComputed(*result.state, AtmosphericPressure,
                            ComputedOrigin{RadioGroup1->ItemIndex(), result.first, result.second});
  }
}

void TForm1::StatusBar1DblClick() {
  if (altitudeBox_ == nullptr) {
    altitudeBox_ = std::make_unique<TAltitudeBox>(
        [this](const std::string& kpaText) { SetPressureText(kpaText); });
  }
  altitudeBox_->Show();
}

void TForm1::Edit1Click() { Edit1->SelectAll(); }

void TForm1::Edit2Click() { Edit2->SelectAll(); }

void TForm1::WriteResultReport(const ComputeResult& result) {
  if (result.turnsGreen) Memo1->SetFontColor(clGreen);
  for (int i = 0; i < kReportLineCount; ++i) {
    Memo1->SetLine(i, result.lines[static_cast<std::size_t>(i)]);
  }
}

void TForm1::OpenDesign(const QString& path) {
  ShowChart();
  chartWindow_->OpenDesignFile(path);
}

bool TForm1::SettleWorksheet(bool mayAsk) {
  worksheet_->WaitUntilSaved();
  if (!worksheet_->LastSaveFailed()) return true;
  if (!mayAsk) return false;
  ShowChart();
  return chartWindow_->SettleLastSave();
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (!SettleWorksheet(true)) {
    event->ignore();
    return;
  }
  TForm::closeEvent(event);
}

void TForm1::ShowChart() {
  if (!chartWindow_) {
    TakePendingStates();
    chartWindow_ = std::make_unique<TChartWindow>(*worksheet_, AtmosphericPressure);
    // Beside the main window where the screen has room, so neither hides the other.
    const QRect screenRect = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    chartWindow_->move(
        std::max(screenRect.left(),
                 std::min(frame.right() + 8, screenRect.right() - chartWindow_->width())),
        std::max(screenRect.top(), frame.top()));
    // A remembered place wins over the one beside the main window.
    if (!chartSettingsPath_.isEmpty()) chartWindow_->RememberGeometryIn(chartSettingsPath_);
    if (!chartMessage_.isEmpty()) chartWindow_->StateList().ShowMessage(chartMessage_);
    chartMessage_.clear();
  }
  chartWindow_->setWindowState(chartWindow_->windowState() & ~Qt::WindowMinimized);
  chartWindow_->Show();
}

void TForm1::KeepStatesIn(const QString& folder, const QString& settingsPath) {
  chartWindow_.reset();
  // The old worksheet lets go of its file's lock before the new one asks for it.
  worksheet_.reset();
  worksheet_ = std::make_unique<Worksheet>(folder);
  chartSettingsPath_ = settingsPath;
  FollowWorksheet();
}

void TForm1::KeepStatesInOnceShown(const QString& folder, const QString& settingsPath) {
  pendingStates_.emplace(folder, settingsPath);
}

void TForm1::TakePendingStates() {
  if (!pendingStates_) return;
  const auto [folder, settingsPath] = std::move(*pendingStates_);
  pendingStates_.reset();
  KeepStatesIn(folder, settingsPath);
}

void TForm1::paintEvent(QPaintEvent* event) {
  TForm::paintEvent(event);
  // Queued behind the rest of this frame: the children's paint and the flush to the screen.
  if (pendingStates_) QTimer::singleShot(0, this, [this] { TakePendingStates(); });
}

void TForm1::FollowWorksheet() {
  chartMessage_.clear();
  // Connected before any chart window is made for this worksheet, so this window takes each
  // message first and hands it on.
  connect(worksheet_.get(), &Worksheet::statusMessagePosted, this,
          [this] { ShowWorksheetMessage(); });
  // The messages of the restore, posted before anyone listened.
  ShowWorksheetMessage();
}

void TForm1::ShowWorksheetMessage() {
  const QString message = worksheet_->TakeStatusMessage();
  if (message.isEmpty()) return;
  // Over the bar's hint, which stays as it is beneath, until the next message.
  StatusBar1->showMessage(message);
  if (chartWindow_) {
    chartWindow_->StateList().ShowMessage(message);
  } else {
    chartMessage_ = message;
  }
}

void TForm1::ShowMemoMenu(const QPoint& position) {
  QMenu* menu = Memo1->createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addSeparator();
  QAction* chart = menu->addAction("焓湿图");
  connect(chart, &QAction::triggered, this, [this] { Dispatch([this] { ShowChart(); }); });
  // The memo scrolls, so the position comes in its viewport's coordinates.
  menu->popup(Memo1->viewport()->mapToGlobal(position));
}

void TForm1::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) ReadDecimalMarkFromSystem();
  TForm::changeEvent(event);
}

}  // namespace nimbrel
