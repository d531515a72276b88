// SPDX-License-Identifier: MIT
#include "ui/worksheet/design_inputs.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <exception>
#include <vector>

#include "calc/number_text.hpp"
#include "ui/worksheet/figure_field.hpp"
#include "ui/worksheet/recipe_editor.hpp"
#include "ui/worksheet/tab_support.hpp"
#include "worksheet/designs.hpp"
#include "worksheet/figures.hpp"

namespace nimbrel {
namespace {

QLineEdit* Field(QWidget* parent, const char* name, const QString& text = {}) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(name);
  return edit;
}

QRadioButton* Choice(QWidget* parent, const char* name, const QString& text) {
  auto* button = new QRadioButton(text, parent);
  button->setObjectName(name);
  return button;
}

QString Name(const char* name) { return QString::fromUtf8(name); }

}  // namespace

// Builds every field with its default text, puts each set of radio buttons in a group of its own,
// lays the fields out in one form, and wires every change of design, humidifier, preheat or choice
// to EnableFields and every edit of the volume or mass to ShowConversion.
TDesignInputs::TDesignInputs(QWidget* parent) : QWidget(parent) {
  setObjectName("DesignInputs");
  design_ = new QComboBox(this);
  design_->setObjectName("DesignKind");
  // In the order the designs came: the textbook all-air designs, then the fan coils and 直流式.
  for (const SystemDesign d :
       {SystemDesign::PrimaryReturnSummer, SystemDesign::SecondaryReturnSummer,
        SystemDesign::PrimaryReturnWinter, SystemDesign::FanCoilWithFreshAir,
        SystemDesign::OnceThroughSummer, SystemDesign::OnceThroughWinter}) {
    // The item's data holds the design as an int; EnableFields, ShowConversion and Read cast it
    // back, and Show finds the item with findData, so the data, not the item's position, names the
    // design.
    design_->addItem(SystemDesignTitle(d), static_cast<int>(d));
  }
  heatLoad_ = Field(this, "DesignHeatLoad");
  heatLoad_->setToolTip(QStringLiteral("夏季房间得热为正，冬季房间失热为负（kW）"));
  // The moisture load starts at 0, the fresh-air fraction at 20 (read as a percent by
  // ReadPercentField), Δt₀ at 8 and φ_L at 90.
  moistureLoad_ = Field(this, "DesignMoistureLoad", QStringLiteral("0"));
  moistureLoad_->setToolTip(QStringLiteral("房间的散湿量（kg/h）"));
  byFraction_ = Choice(this, "DesignByFraction", QStringLiteral("新风比"));
  fraction_ = Field(this, "DesignFreshAirFraction", QStringLiteral("20"));
  // The tooltip is the field's name, a full-width colon, then kPercentRule.
  fraction_->setToolTip(Name(kDesignFreshAirFractionName) + u'：' + kPercentRule);
  byVolume_ = Choice(this, "DesignByVolume", QStringLiteral("新风量 (m³/h)"));
  volume_ = Field(this, "DesignFreshAirVolume");
  volume_->setToolTip(QStringLiteral("室外状态下的新风体积流量"));
  byMass_ = Choice(this, "DesignByMass", QStringLiteral("新风量 (kg/s)"));
  mass_ = Field(this, "DesignFreshAirMass");
  mass_->setToolTip(QStringLiteral("新风的干空气质量流量"));
  conversion_ = new QLabel(this);
  conversion_->setObjectName("DesignFreshAirConversion");
  treatment_ = new QComboBox(this);
  treatment_->setObjectName("DesignTreatment");
  for (const FreshAirTreatment t :
       {FreshAirTreatment::ToRoomEnthalpy, FreshAirTreatment::ToRoomHumidityRatio,
        FreshAirTreatment::ToTakeRoomMoisture}) {
    treatment_->addItem(FreshAirTreatmentTitle(t), static_cast<int>(t));
  }
  bySupplyTemp_ = Choice(this, "DesignBySupplyTemp", QStringLiteral("送风温差 Δt₀ (K)"));
  tempDifference_ = Field(this, "DesignTempDifference", QStringLiteral("8"));
  atDewPoint_ = Choice(this, "DesignAtDewPoint", QStringLiteral("露点送风"));
  dewPointHumidity_ = Field(this, "DesignDewPointHumidity", QStringLiteral("90"));
  dewPointHumidity_->setToolTip(QStringLiteral("表冷器出口（冬季：喷水后）空气的相对湿度：") +
                                kPercentRule);
  preheat_ = new QCheckBox(QStringLiteral("新风预热到 (℃)"), this);
  preheat_->setObjectName("DesignPreheat");
  preheatTemp_ = Field(this, "DesignPreheatTemp", QStringLiteral("5"));
  preheatTemp_->setToolTip(
      QStringLiteral("新风在与回风混合前等含湿量加热到的温度，防止起雾、结霜"));
  humidifier_ = new QComboBox(this);
  humidifier_->setObjectName("DesignHumidifier");
  humidifier_->addItem(QStringLiteral("喷水加湿"), static_cast<int>(Humidifier::WaterSpray));
  humidifier_->addItem(QStringLiteral("蒸汽加湿"), static_cast<int>(Humidifier::Steam));
  humidifier_->addItem(QStringLiteral("不加湿（只加热）"), static_cast<int>(Humidifier::None));
  steamTemp_ = Field(this, "DesignSteamTemp", QStringLiteral("100"));
  fromSummer_ = Choice(this, "DesignSupplyMassFromSummer", QStringLiteral("取夏季设计"));
  typed_ = Choice(this, "DesignSupplyMassTyped", QStringLiteral("输入 (kg/s)"));
  supplyMass_ = Field(this, "DesignSupplyMass");
  // Each set of choices is a group of its own, though they all sit in one widget, so checking
  // one leaves the others' choices alone. The usual choices start checked, once the groups are
  // set up.
  for (const auto& choices :
       {std::vector{byFraction_, byVolume_, byMass_}, std::vector{bySupplyTemp_, atDewPoint_},
        std::vector{fromSummer_, typed_}}) {
    // Each group is parented to this widget, and a QButtonGroup is exclusive by default, so
    // checking a button unchecks only the others of its own set.
    auto* group = new QButtonGroup(this);
    for (QRadioButton* choice : choices) group->addButton(choice);
  }
  // Checked after the groups exist, so each set starts with exactly one button checked.
  byFraction_->setChecked(true);
  bySupplyTemp_->setChecked(true);
  fromSummer_->setChecked(true);

  auto* form = new QFormLayout(this);
  form->setContentsMargins(0, 0, 0, 0);
  form->addRow(QStringLiteral("设计"), design_);
  auto* loads = new QHBoxLayout;
  loads->addWidget(heatLoad_, 1);
  loads->addWidget(new QLabel(QStringLiteral("W (kg/h)"), this));
  loads->addWidget(moistureLoad_, 1);
  form->addRow(QStringLiteral("Q (kW)"), loads);
  auto* fresh = new QHBoxLayout;
  fresh->addWidget(byFraction_);
  fresh->addWidget(fraction_, 1);
  fresh->addWidget(byVolume_);
  fresh->addWidget(volume_, 1);
  fresh->addWidget(byMass_);
  fresh->addWidget(mass_, 1);
  form->addRow(QStringLiteral("新风"), fresh);
  form->addRow(QString(), conversion_);
  form->addRow(QStringLiteral("新风处理"), treatment_);
  auto* supply = new QHBoxLayout;
  supply->addWidget(bySupplyTemp_);
  supply->addWidget(tempDifference_, 1);
  supply->addWidget(atDewPoint_);
  form->addRow(QStringLiteral("送风"), supply);
  form->addRow(QStringLiteral("φ_L"), dewPointHumidity_);
  auto* preheat = new QHBoxLayout;
  preheat->addWidget(preheat_);
  preheat->addWidget(preheatTemp_, 1);
  form->addRow(QStringLiteral("预热"), preheat);
  auto* humidify = new QHBoxLayout;
  humidify->addWidget(humidifier_);
  humidify->addWidget(new QLabel(QStringLiteral("蒸汽温度 (℃)"), this));
  humidify->addWidget(steamTemp_, 1);
  form->addRow(QStringLiteral("加湿"), humidify);
  auto* mass = new QHBoxLayout;
  mass->addWidget(fromSummer_);
  mass->addWidget(typed_);
  mass->addWidget(supplyMass_, 1);
  form->addRow(QStringLiteral("送风量 G"), mass);

  connect(design_, &QComboBox::currentIndexChanged, this, [this] { EnableFields(); });
  connect(humidifier_, &QComboBox::currentIndexChanged, this, [this] { EnableFields(); });
  connect(preheat_, &QCheckBox::toggled, this, [this] { EnableFields(); });
  // Both of each pair: the one let go is told first, while the other is not yet checked.
  for (QRadioButton* choice :
       {byFraction_, byVolume_, byMass_, bySupplyTemp_, atDewPoint_, fromSummer_, typed_}) {
    connect(choice, &QRadioButton::toggled, this, [this] { EnableFields(); });
  }
  for (QLineEdit* field : {volume_, mass_}) {
    // Only the volume and mass edits feed the conversion line; the fraction never shows one.
    connect(field, &QLineEdit::textChanged, this, [this] { ShowConversion(); });
  }
  // Run once so the enabled fields match the defaults and the empty conversion line starts hidden.
  EnableFields();
}

// Only enables and disables; no text is changed, so a disabled field keeps its value and Read
// still sees it where it reads that field.
void TDesignInputs::EnableFields() {
  const auto design = static_cast<SystemDesign>(design_->currentData().toInt());
  const bool winter = IsWinterDesign(design);
  const bool onceThrough =
      design == SystemDesign::OnceThroughSummer || design == SystemDesign::OnceThroughWinter;
  // Which states a design's chain has follows from these; a design in the worksheet keeps them.
  const bool dewPointChoice =
      design == SystemDesign::PrimaryReturnSummer || design == SystemDesign::OnceThroughSummer;
  // A once-through design takes all its air from outdoors, so none of the fresh-air choices
  // applies; Read gives it a fraction of 1 whatever the fields hold.
  for (QRadioButton* choice : {byFraction_, byVolume_, byMass_}) choice->setEnabled(!onceThrough);
  fraction_->setEnabled(!onceThrough && byFraction_->isChecked());
  volume_->setEnabled(!onceThrough && byVolume_->isChecked());
  mass_->setEnabled(!onceThrough && byMass_->isChecked());
  treatment_->setEnabled(design == SystemDesign::FanCoilWithFreshAir);
  // The Δt₀ / dew-point choice freezes only for a kept summer primary-return or once-through
  // design; the Δt₀ value itself stays editable while its choice is checked.
  bySupplyTemp_->setEnabled(!winter && !(chainKept_ && dewPointChoice));
  atDewPoint_->setEnabled(!winter && !(chainKept_ && dewPointChoice));
  tempDifference_->setEnabled(!winter && bySupplyTemp_->isChecked());
  const auto humidifier = static_cast<Humidifier>(humidifier_->currentData().toInt());
  // φ_L is needed in every summer design, but in winter only with water spray.
  dewPointHumidity_->setEnabled(!winter || humidifier == Humidifier::WaterSpray);
  // A kept chain freezes the preheat box and the humidifier, yet a checked preheat's temperature
  // can still be edited.
  preheat_->setEnabled(winter && !chainKept_);
  preheatTemp_->setEnabled(winter && preheat_->isChecked());
  humidifier_->setEnabled(winter && !chainKept_);
  steamTemp_->setEnabled(winter && humidifier == Humidifier::Steam);
  fromSummer_->setEnabled(winter);
  typed_->setEnabled(winter);
  supplyMass_->setEnabled(winter && typed_->isChecked());
  // The conversion line depends on the design too (once-through hides it), so it is rewritten
  // here.
  ShowConversion();
}

// The line shows only when the outdoor specific volume is known, the design takes fresh air, and a
// volume or a mass is chosen; otherwise the text stays empty and the label is hidden.
void TDesignInputs::ShowConversion() {
  const auto design = static_cast<SystemDesign>(design_->currentData().toInt());
  const bool onceThrough =
      design == SystemDesign::OnceThroughSummer || design == SystemDesign::OnceThroughWinter;
  // With OutdoorSpecVolume unset there is no specific volume and so never a line.
  const std::optional<double> v = OutdoorSpecVolume ? OutdoorSpecVolume() : std::nullopt;
  const bool byVolume = byVolume_->isChecked();
  QString text;
  if (v && !onceThrough && (byVolume || byMass_->isChecked())) {
    try {
      const double typed = ReadField(byVolume ? volume_ : mass_, QString());
      // For a volume, kg/s = m³/h ÷ (3600·v): with v = 0.87 m³/kg, 3132 m³/h gives 3132 ÷ 3132 =
      // 1.0 kg/s; a typed mass passes through, and the m³/h shown is kg/s·3600·v again, giving
      // 3132.0.
      const long double kgPerS = byVolume ? typed / (3600.0L * *v) : typed;
      // The specific volume and kg/s are written to 4 decimals, the m³/h to 1.
      text = QString::fromUtf8(kFreshAirConversionText)
                 .arg(QString::fromStdString(FormatFixed(*v, 15, 4)),
                      QString::fromStdString(FormatFixed(static_cast<double>(kgPerS), 15, 4)),
                      QString::fromStdString(
                          FormatFixed(static_cast<double>(kgPerS * 3600.0L * *v), 15, 1)));
    } catch (const std::exception&) {
      text.clear();  // nothing to convert until a number is typed
    }
  }
  conversion_->setText(text);
  conversion_->setVisible(!text.isEmpty());
}

// Starts from `base`, so whatever the form does not set survives; fields are read in order, so the
// first one holding no number is the one the error names.
DesignOrigin TDesignInputs::Read(DesignOrigin base) const {
  DesignOrigin d = base;
  d.design = static_cast<SystemDesign>(design_->currentData().toInt());
  d.heatKw = ReadField(heatLoad_, Name(kDesignHeatLoadName));
  d.moistureKgPerH = ReadField(moistureLoad_, Name(kDesignMoistureLoadName));
  // A once-through design is stored as a fraction of 1, whatever the fresh-air fields hold.
  if (d.design == SystemDesign::OnceThroughSummer || d.design == SystemDesign::OnceThroughWinter) {
    d.freshAirBasis = FreshAirBasis::Fraction;
    d.freshAir = 1;
  } else if (byFraction_->isChecked()) {
    d.freshAirBasis = FreshAirBasis::Fraction;
    d.freshAir = ReadPercentField(fraction_, Name(kDesignFreshAirFractionName));
  } else if (byVolume_->isChecked()) {
    d.freshAirBasis = FreshAirBasis::VolumeM3PerH;
    d.freshAir = ReadField(volume_, Name(kDesignFreshAirVolumeName));
  } else {
    d.freshAirBasis = FreshAirBasis::MassKgPerS;
    d.freshAir = ReadField(mass_, Name(kDesignFreshAirMassName));
  }
  // Only a fan coil design overwrites the treatment; any other keeps base's.
  if (d.design == SystemDesign::FanCoilWithFreshAir) {
    d.treatment = static_cast<FreshAirTreatment>(treatment_->currentData().toInt());
  }
  // φ_L is read for every design, so even when disabled it must hold a number or Read throws.
  d.machineDewPointRelativeHumidity =
      ReadPercentField(dewPointHumidity_, Name(kDesignDewPointHumidityName));
  // A summer design returns here, before the winter fields are read, so base's preheat,
  // humidifier, steam temperature and G are kept.
  if (!IsWinterDesign(d.design)) {
    // Cleared first, so choosing the dew point leaves no Δt₀.
    d.supplyTempDifference.reset();
    if (bySupplyTemp_->isChecked()) {
      d.supplyTempDifference = ReadField(tempDifference_, Name(kDesignTempDifferenceName));
    }
    return d;
  }
  d.supplyTempDifference.reset();
  d.preheatTempC.reset();
  // An unchecked preheat leaves no preheat temperature, since it was just reset.
  if (preheat_->isChecked()) d.preheatTempC = ReadField(preheatTemp_, Name(kDesignPreheatName));
  d.humidifier = static_cast<Humidifier>(humidifier_->currentData().toInt());
  // The steam temperature is read only for steam; otherwise base's value stays.
  if (d.humidifier == Humidifier::Steam) {
    d.steamTempC = ReadField(steamTemp_, Name(kDesignSteamTempName));
  }
  // The summer G is asked for only when its choice is checked and SummerSupplyMass is set;
  // otherwise the typed field is read. Anything SummerSupplyMass throws passes out of Read.
  d.supplyMassKgPerS = fromSummer_->isChecked() && SummerSupplyMass
                           ? SummerSupplyMass()
                           : ReadField(supplyMass_, Name(kDesignSupplyMassName));
  return d;
}

void TDesignInputs::Show(const DesignOrigin& d) {
  design_->setCurrentIndex(design_->findData(static_cast<int>(d.design)));
  ShowFigure(heatLoad_, d.heatKw, kLoadDecimals);
  ShowFigure(moistureLoad_, d.moistureKgPerH, kLoadDecimals);
  // A once-through design leaves the fresh-air choice and fields as they were; EnableFields
  // disables them.
  if (d.design != SystemDesign::OnceThroughSummer && d.design != SystemDesign::OnceThroughWinter) {
    QRadioButton* choice = byFraction_;
    QLineEdit* field = fraction_;
    if (d.freshAirBasis == FreshAirBasis::VolumeM3PerH) {
      choice = byVolume_;
      field = volume_;
    } else if (d.freshAirBasis == FreshAirBasis::MassKgPerS) {
      choice = byMass_;
      field = mass_;
    }
    choice->setChecked(true);
    // The shown precision follows which field gets the value: volume, mass or fraction.
    ShowFigure(field, d.freshAir,
               field == volume_ ? kVolumeFlowDecimals
               : field == mass_ ? kMassFlowDecimals
                                : kFractionDecimals);
  }
  treatment_->setCurrentIndex(treatment_->findData(static_cast<int>(d.treatment)));
  (d.supplyTempDifference ? bySupplyTemp_ : atDewPoint_)->setChecked(true);
  if (d.supplyTempDifference) {
    ShowFigure(tempDifference_, *d.supplyTempDifference, kTemperatureDecimals);
  }
  ShowFigure(dewPointHumidity_, d.machineDewPointRelativeHumidity, kFractionDecimals);
  preheat_->setChecked(d.preheatTempC.has_value());
  if (d.preheatTempC) ShowFigure(preheatTemp_, *d.preheatTempC, kTemperatureDecimals);
  humidifier_->setCurrentIndex(humidifier_->findData(static_cast<int>(d.humidifier)));
  // The steam temperature is shown whatever the humidifier, so switching to steam later finds the
  // recipe's value.
  ShowFigure(steamTemp_, d.steamTempC, kTemperatureDecimals);
  // A shown winter design's G appears as typed, so Read gives back this value instead of asking
  // the summer design again.
  if (IsWinterDesign(d.design)) {
    typed_->setChecked(true);
    ShowFigure(supplyMass_, d.supplyMassKgPerS, kMassFlowDecimals);
  }
  // Enables the fields for the design and choices just shown and rewrites the conversion line.
  EnableFields();
}

// Nothing here sets chainKept_ back to false, so the design stays locked for the widget's life.
void TDesignInputs::KeepChain() {
  chainKept_ = true;
  design_->setEnabled(false);
  // A design in the worksheet keeps its own G; the summer design it came from is not looked up
  // again.
  fromSummer_->hide();
  // With the summer choice hidden, the typed G is the one Read uses.
  typed_->setChecked(true);
  EnableFields();
}

}  // namespace nimbrel
