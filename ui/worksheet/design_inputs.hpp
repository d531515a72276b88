// SPDX-License-Identifier: MIT
#pragma once
// The inputs of a system design as the engineer types them: the design, the room's loads Q (kW)
// and W (kg/h), the fresh air as a fraction, a volume (m³/h, converted at W's specific volume,
// shown beside it) or a mass (kg/s), for the fan coils its treatment, Δt₀ or 露点送风, φ_L, and for
// winter the fresh-air preheat, the humidifier (or none: heating only), the steam's temperature
// and G, typed or taken from the summer design. 直流式 takes all outdoor air: its fresh-air fields
// rest. The 系统设计 tab adds a design from them; the recipe editor changes a design's inputs with
// them.

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "worksheet/state.hpp"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace nimbrel {

// The fields' names, as their labels give them, in the messages about what was typed there.
inline constexpr const char* kDesignHeatLoadName = "室内负荷 Q";
inline constexpr const char* kDesignMoistureLoadName = "室内湿负荷 W";
inline constexpr const char* kDesignFreshAirFractionName = "新风比";
inline constexpr const char* kDesignFreshAirVolumeName = "新风量";
inline constexpr const char* kDesignTempDifferenceName = "送风温差 Δt₀";
inline constexpr const char* kDesignDewPointHumidityName = "机器露点相对湿度 φ_L";
inline constexpr const char* kDesignSteamTempName = "蒸汽温度";
inline constexpr const char* kDesignSupplyMassName = "送风量 G";
inline constexpr const char* kDesignFreshAirMassName = "新风量 (kg/s)";
inline constexpr const char* kDesignPreheatName = "新风预热温度";
// The line under the fresh-air fields when a volume or a mass is typed: %1 W's specific volume
// (m³/kg), %2 the fresh air in kg/s, %3 in m³/h.
inline constexpr const char* kFreshAirConversionText =
    "按室外状态 W 的比容 %1 m³/kg：%2 kg/s = %3 m³/h";

class TDesignInputs : public QWidget {
 public:
  explicit TDesignInputs(QWidget* parent = nullptr);

  QComboBox* Design() const { return design_; }
  QLineEdit* HeatLoad() const { return heatLoad_; }          // kW
  QLineEdit* MoistureLoad() const { return moistureLoad_; }  // kg/h
  QRadioButton* ByFraction() const { return byFraction_; }
  QLineEdit* FreshAirFraction() const { return fraction_; }
  QRadioButton* ByVolume() const { return byVolume_; }
  QLineEdit* FreshAirVolume() const { return volume_; }  // m³/h
  QRadioButton* ByMass() const { return byMass_; }
  QLineEdit* FreshAirMass() const { return mass_; }  // kg/s
  QLabel* FreshAirConversion() const { return conversion_; }
  QComboBox* TreatmentChoice() const { return treatment_; }
  QCheckBox* Preheat() const { return preheat_; }
  QLineEdit* PreheatTemp() const { return preheatTemp_; }  // °C
  QRadioButton* BySupplyTemp() const { return bySupplyTemp_; }
  QLineEdit* TempDifference() const { return tempDifference_; }  // K
  QRadioButton* AtDewPoint() const { return atDewPoint_; }
  QLineEdit* DewPointHumidity() const { return dewPointHumidity_; }
  QComboBox* HumidifierChoice() const { return humidifier_; }
  QLineEdit* SteamTemp() const { return steamTemp_; }  // °C
  QRadioButton* SupplyMassFromSummer() const { return fromSummer_; }
  QRadioButton* SupplyMassTyped() const { return typed_; }
  QLineEdit* SupplyMass() const { return supplyMass_; }  // kg/s

  // G of the summer design, for a winter design whose G is taken from it; throws
  // EImpossibleState with the reason when there is none. Unset: the choice is not offered.
  std::function<double()> SummerSupplyMass;
  // The specific volume (m³/kg) of the outdoor state the fresh air is measured at, when there is
  // one; it converts between m³/h and kg/s for the line under the fresh-air fields.
  std::function<std::optional<double>()> OutdoorSpecVolume;
  // Writes the conversion line again (after W changed).
  void ShowConversion();

  // The inputs as a recipe: `base` with the design and the inputs read from the fields (its ids
  // and role kept). A summer design keeps base's winter inputs, a winter design has no Δt₀. Throws
  // EConvertError naming the field that holds no number (ReadNumber, ReadPercent), and what
  // SummerSupplyMass throws.
  DesignOrigin Read(DesignOrigin base) const;
  // Shows the inputs of `origin` in the fields, each number as ShowFigure shows it: as typed, or
  // a computed one (a winter design's G from its summer design) at its quantity's precision with
  // the exact value kept behind it.
  void Show(const DesignOrigin& origin);
  // For a design that is in the worksheet: the design, and the choices that decide which states
  // its chain has (Δt₀ or 露点送风 for 一次回风, the humidifier in winter), stay as they are.
  void KeepChain();

 private:
  // Enables the fields the chosen design and choices use.
  void EnableFields();

  QComboBox* design_;
  QLineEdit* heatLoad_;
  QLineEdit* moistureLoad_;
  QRadioButton* byFraction_;
  QLineEdit* fraction_;
  QRadioButton* byVolume_;
  QLineEdit* volume_;
  QRadioButton* byMass_;
  QLineEdit* mass_;
  QLabel* conversion_;
  QComboBox* treatment_;
  QCheckBox* preheat_;
  QLineEdit* preheatTemp_;
  QRadioButton* bySupplyTemp_;
  QLineEdit* tempDifference_;
  QRadioButton* atDewPoint_;
  QLineEdit* dewPointHumidity_;
  QComboBox* humidifier_;
  QLineEdit* steamTemp_;
  QRadioButton* fromSummer_;
  QRadioButton* typed_;
  QLineEdit* supplyMass_;
  bool chainKept_ = false;
};

}  // namespace nimbrel
