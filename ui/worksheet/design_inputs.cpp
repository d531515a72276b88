// SPDX-License-Identifier: MIT
#include "ui/worksheet/design_inputs.hpp"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "ui/worksheet/recipe_editor.hpp"
#include "ui/worksheet/tab_support.hpp"
#include "worksheet/designs.hpp"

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

TDesignInputs::TDesignInputs(QWidget* parent) : QWidget(parent) {
  setObjectName("DesignInputs");
  design_ = new QComboBox(this);
  design_->setObjectName("DesignKind");
  for (const SystemDesign d :
       {SystemDesign::PrimaryReturnSummer, SystemDesign::SecondaryReturnSummer,
        SystemDesign::PrimaryReturnWinter}) {
    design_->addItem(SystemDesignTitle(d), static_cast<int>(d));
  }
  heatLoad_ = Field(this, "DesignHeatLoad");
  heatLoad_->setToolTip(QStringLiteral("夏季房间得热为正，冬季房间失热为负（kW）"));
  moistureLoad_ = Field(this, "DesignMoistureLoad", QStringLiteral("0"));
  moistureLoad_->setToolTip(QStringLiteral("房间的散湿量（kg/h）"));
  byFraction_ = Choice(this, "DesignByFraction", QStringLiteral("新风比"));
  byFraction_->setChecked(true);
  fraction_ = Field(this, "DesignFreshAirFraction", QStringLiteral("20"));
  fraction_->setToolTip(Name(kDesignFreshAirFractionName) + u'：' + kPercentRule);
  byVolume_ = Choice(this, "DesignByVolume", QStringLiteral("新风量 (m³/h)"));
  volume_ = Field(this, "DesignFreshAirVolume");
  volume_->setToolTip(QStringLiteral("室外状态下的新风体积流量"));
  bySupplyTemp_ = Choice(this, "DesignBySupplyTemp", QStringLiteral("送风温差 Δt₀ (K)"));
  bySupplyTemp_->setChecked(true);
  tempDifference_ = Field(this, "DesignTempDifference", QStringLiteral("8"));
  atDewPoint_ = Choice(this, "DesignAtDewPoint", QStringLiteral("露点送风"));
  dewPointHumidity_ = Field(this, "DesignDewPointHumidity", QStringLiteral("90"));
  dewPointHumidity_->setToolTip(QStringLiteral("表冷器出口（冬季：喷水后）空气的相对湿度：") +
                                kPercentRule);
  humidifier_ = new QComboBox(this);
  humidifier_->setObjectName("DesignHumidifier");
  humidifier_->addItem(QStringLiteral("喷水加湿"), static_cast<int>(Humidifier::WaterSpray));
  humidifier_->addItem(QStringLiteral("蒸汽加湿"), static_cast<int>(Humidifier::Steam));
  steamTemp_ = Field(this, "DesignSteamTemp", QStringLiteral("100"));
  fromSummer_ = Choice(this, "DesignSupplyMassFromSummer", QStringLiteral("取夏季设计"));
  fromSummer_->setChecked(true);
  typed_ = Choice(this, "DesignSupplyMassTyped", QStringLiteral("输入 (kg/s)"));
  supplyMass_ = Field(this, "DesignSupplyMass");
  // Each pair of choices is a group of its own: they sit in one widget.
  for (const auto& [a, b] :
       {std::pair{byFraction_, byVolume_}, std::pair{bySupplyTemp_, atDewPoint_},
        std::pair{fromSummer_, typed_}}) {
    auto* group = new QButtonGroup(this);
    group->addButton(a);
    group->addButton(b);
  }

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
  form->addRow(QStringLiteral("新风"), fresh);
  auto* supply = new QHBoxLayout;
  supply->addWidget(bySupplyTemp_);
  supply->addWidget(tempDifference_, 1);
  supply->addWidget(atDewPoint_);
  form->addRow(QStringLiteral("送风"), supply);
  form->addRow(QStringLiteral("φ_L"), dewPointHumidity_);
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
  // Both of each pair: the one let go is told first, while the other is not yet checked.
  for (QRadioButton* choice :
       {byFraction_, byVolume_, bySupplyTemp_, atDewPoint_, fromSummer_, typed_}) {
    connect(choice, &QRadioButton::toggled, this, [this] { EnableFields(); });
  }
  EnableFields();
}

void TDesignInputs::EnableFields() {
  const bool winter =
      design_->currentData().toInt() == static_cast<int>(SystemDesign::PrimaryReturnWinter);
  const bool primary =
      design_->currentData().toInt() == static_cast<int>(SystemDesign::PrimaryReturnSummer);
  fraction_->setEnabled(byFraction_->isChecked());
  volume_->setEnabled(byVolume_->isChecked());
  // Which states a design's chain has follows from these; a design in the worksheet keeps them.
  bySupplyTemp_->setEnabled(!winter && !(chainKept_ && primary));
  atDewPoint_->setEnabled(!winter && !(chainKept_ && primary));
  tempDifference_->setEnabled(!winter && bySupplyTemp_->isChecked());
  humidifier_->setEnabled(winter && !chainKept_);
  steamTemp_->setEnabled(winter &&
                         humidifier_->currentData().toInt() == static_cast<int>(Humidifier::Steam));
  fromSummer_->setEnabled(winter);
  typed_->setEnabled(winter);
  supplyMass_->setEnabled(winter && typed_->isChecked());
}

DesignOrigin TDesignInputs::Read(DesignOrigin base) const {
  DesignOrigin d = base;
  d.design = static_cast<SystemDesign>(design_->currentData().toInt());
  d.heatKw = ReadNumber(heatLoad_->text(), Name(kDesignHeatLoadName));
  d.moistureKgPerH = ReadNumber(moistureLoad_->text(), Name(kDesignMoistureLoadName));
  if (byFraction_->isChecked()) {
    d.freshAirBasis = FreshAirBasis::Fraction;
    d.freshAir = ReadPercent(fraction_->text(), Name(kDesignFreshAirFractionName));
  } else {
    d.freshAirBasis = FreshAirBasis::VolumeM3PerH;
    d.freshAir = ReadNumber(volume_->text(), Name(kDesignFreshAirVolumeName));
  }
  d.machineDewPointRelativeHumidity =
      ReadPercent(dewPointHumidity_->text(), Name(kDesignDewPointHumidityName));
  if (d.design != SystemDesign::PrimaryReturnWinter) {
    d.supplyTempDifference.reset();
    if (bySupplyTemp_->isChecked()) {
      d.supplyTempDifference = ReadNumber(tempDifference_->text(), Name(kDesignTempDifferenceName));
    }
    return d;
  }
  d.supplyTempDifference.reset();
  d.humidifier = static_cast<Humidifier>(humidifier_->currentData().toInt());
  if (d.humidifier == Humidifier::Steam) {
    d.steamTempC = ReadNumber(steamTemp_->text(), Name(kDesignSteamTempName));
  }
  d.supplyMassKgPerS = fromSummer_->isChecked() && SummerSupplyMass
                           ? SummerSupplyMass()
                           : ReadNumber(supplyMass_->text(), Name(kDesignSupplyMassName));
  return d;
}

void TDesignInputs::Show(const DesignOrigin& d) {
  design_->setCurrentIndex(design_->findData(static_cast<int>(d.design)));
  heatLoad_->setText(RecipeNumberText(d.heatKw));
  moistureLoad_->setText(RecipeNumberText(d.moistureKgPerH));
  const bool byFraction = d.freshAirBasis == FreshAirBasis::Fraction;
  (byFraction ? byFraction_ : byVolume_)->setChecked(true);
  (byFraction ? fraction_ : volume_)->setText(RecipeNumberText(d.freshAir));
  (d.supplyTempDifference ? bySupplyTemp_ : atDewPoint_)->setChecked(true);
  if (d.supplyTempDifference) tempDifference_->setText(RecipeNumberText(*d.supplyTempDifference));
  dewPointHumidity_->setText(RecipeNumberText(d.machineDewPointRelativeHumidity));
  humidifier_->setCurrentIndex(humidifier_->findData(static_cast<int>(d.humidifier)));
  steamTemp_->setText(RecipeNumberText(d.steamTempC));
  if (d.design == SystemDesign::PrimaryReturnWinter) {
    typed_->setChecked(true);
    supplyMass_->setText(RecipeNumberText(d.supplyMassKgPerS));
  }
  EnableFields();
}

void TDesignInputs::KeepChain() {
  chainKept_ = true;
  design_->setEnabled(false);
  // A design in the worksheet keeps its own G; the summer design it came from is not looked up
  // again.
  fromSummer_->hide();
  typed_->setChecked(true);
  EnableFields();
}

}  // namespace nimbrel
