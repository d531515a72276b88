// SPDX-License-Identifier: MIT
#include "worksheet/file_format.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "worksheet/validate.hpp"

namespace nimbrel {
namespace {

constexpr std::string_view kMagic = "NIMBREL-WORKSHEET";
constexpr char kSeparator = '\t';

// The fields of MoistAirState in the order the file lists them.
using Member = double MoistAirState::*;
constexpr std::array<Member, 10> kStateFields = {
    &MoistAirState::Enthalpy,          &MoistAirState::HumidityRatio,
    &MoistAirState::SatHumidityRatio,  &MoistAirState::DryBulbTemp,
    &MoistAirState::WetBulbTemp,       &MoistAirState::DewPointTemp,
    &MoistAirState::RelativeHumidity,  &MoistAirState::VapourPressure,
    &MoistAirState::SatVapourPressure, &MoistAirState::SpecVolume};

// The word for each quantity of a pair recipe, as the CSV's column titles name them.
struct QuantityWord {
  Quantity quantity;
  std::string_view word;
};
constexpr std::array<QuantityWord, 7> kQuantityWords = {{{Quantity::DryBulb, "t"},
                                                         {Quantity::WetBulb, "ts"},
                                                         {Quantity::DewPoint, "tl"},
                                                         {Quantity::RelativeHumidity, "phi"},
                                                         {Quantity::HumidityRatio, "d"},
                                                         {Quantity::Enthalpy, "h"},
                                                         {Quantity::SpecVolume, "v"}}};

// ---- writing ----------------------------------------------------------------------------------

void AppendDouble(QByteArray& out, double value) {
  // Shortest text that reads back to the same bits; "inf" and "-inf" for the infinite ε of a
  // sensible process. No locale is involved.
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr - buffer.data());
}

void AppendUnsigned(QByteArray& out, std::uint64_t value) {
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr - buffer.data());
}

void AppendOptional(QByteArray& out, const std::optional<double>& value) {
  if (value) {
    AppendDouble(out, *value);
  } else {
    out.append('-');
  }
}

// The words of a design's recipe in the file, in the order of their enums.
constexpr std::array<std::string_view, 6> kDesignWords = {
    "summer-primary", "summer-secondary",    "winter-primary",
    "fan-coil",       "summer-once-through", "winter-once-through"};
constexpr std::array<std::string_view, 8> kPointWords = {"W", "N", "C", "L", "O", "M", "W'", "FM"};
constexpr std::array<std::string_view, 3> kFreshAirBasisWords = {"x", "m3/h", "kg/s"};
constexpr std::array<std::string_view, 3> kHumidifierWords = {"spray", "steam", "none"};
constexpr std::array<std::string_view, 3> kTreatmentWords = {"room-h", "room-d", "room-moisture"};

void AppendDesign(QByteArray& out, const DesignOrigin& d) {
  out.append("design\t");
  out.append(kDesignWords[static_cast<std::size_t>(d.design)].data());
  for (const std::uint64_t id : {d.outdoor, d.room, d.chain}) {
    out.append(kSeparator);
    AppendUnsigned(out, id);
  }
  out.append(kSeparator);
  out.append(kPointWords[static_cast<std::size_t>(d.role)].data());
  out.append(kSeparator);
  AppendDouble(out, d.heatKw);
  out.append(kSeparator);
  AppendDouble(out, d.moistureKgPerH);
  out.append(kSeparator);
  out.append(kFreshAirBasisWords[static_cast<std::size_t>(d.freshAirBasis)].data());
  out.append(kSeparator);
  AppendDouble(out, d.freshAir);
  out.append(kSeparator);
  AppendOptional(out, d.supplyTempDifference);
  out.append(kSeparator);
  AppendDouble(out, d.machineDewPointRelativeHumidity);
  out.append(kSeparator);
  out.append(kHumidifierWords[static_cast<std::size_t>(d.humidifier)].data());
  out.append(kSeparator);
  AppendDouble(out, d.steamTempC);
  out.append(kSeparator);
  AppendDouble(out, d.supplyMassKgPerS);
  // The fan coils' treatment of the fresh air and the winter preheat came later, as two more
  // fields at the end, so a line without them is read as before.
  out.append(kSeparator);
  out.append(kTreatmentWords[static_cast<std::size_t>(d.treatment)].data());
  out.append(kSeparator);
  AppendOptional(out, d.preheatTempC);
}

// A process step's words: its kind, and where a line step stops.
constexpr std::array<std::pair<ProcessStepKind, std::string_view>, 7> kStepKindWords = {{
    {ProcessStepKind::Sensible, "sensible"},
    {ProcessStepKind::CoolingCoil, "coil"},
    {ProcessStepKind::CoilToHumidity, "coil-phi"},
    {ProcessStepKind::Steam, "steam"},
    {ProcessStepKind::WaterSpray, "water"},
    {ProcessStepKind::Evaporative, "evaporative"},
    {ProcessStepKind::HeatRecovery, "recovery"},
}};
constexpr std::array<std::pair<StepEnd, std::string_view>, 5> kStepEndWords = {{
    {StepEnd::None, "-"},
    {StepEnd::DryBulb, "t"},
    {StepEnd::DryBulbChange, "dt"},
    {StepEnd::RelativeHumidity, "phi"},
    {StepEnd::HumidityRatio, "d"},
}};

template <typename Words, typename Value>
std::string_view WordOf(const Words& words, Value value) {
  for (const auto& [v, word] : words) {
    if (v == value) return word;
  }
  return {};
}

// "step" kind from exhaust end endValue first second; the exhaust "-" for every step but heat
// recovery.
void AppendStep(QByteArray& out, const ProcessStepOrigin& step) {
  const auto word = [&out](std::string_view w) {
    out.append(w.data(), static_cast<qsizetype>(w.size()));
  };
  out.append("step\t");
  word(WordOf(kStepKindWords, step.kind));
  out.append(kSeparator);
  AppendUnsigned(out, step.from);
  out.append(kSeparator);
  if (step.kind == ProcessStepKind::HeatRecovery) {
    AppendUnsigned(out, step.exhaust);
  } else {
    out.append('-');
  }
  out.append(kSeparator);
  word(WordOf(kStepEndWords, step.end));
  for (const double value : {step.endValue, step.first, step.second}) {
    out.append(kSeparator);
    AppendDouble(out, value);
  }
}

void AppendOrigin(QByteArray& out, const StateOrigin& origin) {
  if (const auto* step = std::get_if<ProcessStepOrigin>(&origin)) {
    AppendStep(out, *step);
  } else if (const auto* design = std::get_if<DesignOrigin>(&origin)) {
    AppendDesign(out, *design);
  } else if (const auto* mixed = std::get_if<MixedOrigin>(&origin)) {
    out.append("mixed\t");
    AppendUnsigned(out, mixed->parentA);
    out.append(kSeparator);
    AppendUnsigned(out, mixed->parentB);
    out.append(mixed->basis == MixBasis::DryAirMass ? "\tmass\t" : "\tm3/h\t");
    AppendDouble(out, mixed->amountA);
    out.append(kSeparator);
    AppendDouble(out, mixed->amountB);
  } else if (const auto* line = std::get_if<EpsilonLineOrigin>(&origin)) {
    out.append("epsilon\t");
    AppendUnsigned(out, line->from);
    out.append(kSeparator);
    AppendDouble(out, line->epsilon);
    out.append(line->target == EpsilonTarget::RelativeHumidity ? "\tphi\t" : "\tdt\t");
    AppendDouble(out, line->targetValue);
  } else if (const auto* pair = std::get_if<PairOrigin>(&origin)) {
    out.append("pair");
    for (const auto& [quantity, value] :
         {std::pair{pair->first, pair->firstValue}, std::pair{pair->second, pair->secondValue}}) {
      for (const QuantityWord& q : kQuantityWords) {
        if (q.quantity == quantity) {
          out.append(kSeparator);
          out.append(q.word.data(), static_cast<qsizetype>(q.word.size()));
        }
      }
      out.append(kSeparator);
      AppendDouble(out, value);
    }
  } else {
    const auto& computed = std::get<ComputedOrigin>(origin);
    out.append("computed\t");
    AppendUnsigned(out, static_cast<std::uint64_t>(computed.mode));
    out.append(kSeparator);
    AppendDouble(out, computed.first);
    out.append(kSeparator);
    AppendDouble(out, computed.second);
  }
}

// The particulars' keywords, in the order their lines stand, and their fields.
struct ProjectLine {
  std::string_view word;
  QString ProjectInfo::*field;
  bool lines;  // kept with its line breaks (the remarks)
};
constexpr std::array<ProjectLine, 6> kProjectLines = {{{"project", &ProjectInfo::project, false},
                                                       {"system", &ProjectInfo::system, false},
                                                       {"designer", &ProjectInfo::designer, false},
                                                       {"checker", &ProjectInfo::checker, false},
                                                       {"date", &ProjectInfo::date, false},
                                                       {"notes", &ProjectInfo::notes, true}}};

// Free text as one field: a backslash, tab, LF and CR each as a backslash and a letter, so that
// no text can end its field or its line, nor fake the lines after it.
void AppendText(QByteArray& out, const QString& text) {
  for (const char c : text.toUtf8()) {
    switch (c) {
      case '\\':
        out.append("\\\\");
        break;
      case '\t':
        out.append("\\t");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      default:
        out.append(c);
    }
  }
}

// The particulars, then the names of the designs `states` holds, ascending by chain.
void AppendProject(QByteArray& out, const WorksheetContents& contents) {
  const ProjectInfo project = CleanProjectInfo(contents.project);
  for (const ProjectLine& line : kProjectLines) {
    out.append(line.word.data(), static_cast<qsizetype>(line.word.size()));
    out.append(kSeparator);
    AppendText(out, project.*line.field);
    out.append('\n');
  }
  std::set<std::uint64_t> chains;
  for (const WorksheetState& s : contents.states) {
    if (const auto* d = std::get_if<DesignOrigin>(&s.origin)) chains.insert(d->chain);
  }
  for (const auto& [chain, name] : contents.designNames) {
    const QString clean = CleanStateName(name);
    if (!chains.contains(chain) || clean.trimmed().isEmpty()) continue;
    out.append("design-name\t");
    AppendUnsigned(out, chain);
    out.append(kSeparator);
    AppendText(out, clean);
    out.append('\n');
  }
}

// ---- reading ----------------------------------------------------------------------------------

// A field AppendText wrote, of at most `limit` code units; `why` says what is wrong with one that
// is not. A code unit takes at most three bytes of UTF-8, or two escaped, so a field of more than
// four bytes a unit is refused before anything is converted, as a long name is.
bool ReadText(std::string_view field, qsizetype limit, QString& text, QString& why) {
  if (field.size() > static_cast<std::size_t>(4 * limit)) {
    why = QString::fromUtf8(kFileTextTooLongText).arg(limit);
    return false;
  }
  std::string plain;
  plain.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      plain.push_back(field[i]);
      continue;
    }
    const char next = i + 1 < field.size() ? field[i + 1] : '\0';
    switch (next) {
      case '\\':
        plain.push_back('\\');
        break;
      case 't':
        plain.push_back('\t');
        break;
      case 'n':
        plain.push_back('\n');
        break;
      case 'r':
        plain.push_back('\r');
        break;
      default:
        why = QString::fromUtf8(kFileTextEscapeText);
        return false;
    }
    ++i;
  }
  text = QString::fromUtf8(plain.data(), static_cast<qsizetype>(plain.size()));
  if (text.size() > limit) {
    why = QString::fromUtf8(kFileTextTooLongText).arg(limit);
    return false;
  }
  return true;
}

// The tab-separated fields of one line.
class Fields {
 public:
  explicit Fields(std::string_view line) {
    std::size_t start = 0;
    while (count_ < fields_.size()) {
      const std::size_t tab = line.find(kSeparator, start);
      fields_[count_++] = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
      if (tab == std::string_view::npos) return;
      start = tab + 1;
    }
    overflow_ = true;  // more fields than any line of the format has
  }
  std::size_t Count() const { return overflow_ ? fields_.size() + 1 : count_; }
  std::string_view operator[](std::size_t i) const { return fields_[i]; }

 private:
  std::array<std::string_view, 32> fields_{};
  std::size_t count_ = 0;
  bool overflow_ = false;
};

bool ReadUnsigned(std::string_view text, std::uint64_t& value) {
  if (text.empty()) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// A double as decimal text, NaN and the infinities included: whether the value belongs where it
// stands (finite, above 0, …) is ValidateWorksheetContents's to say, with the reason.
bool ReadDouble(std::string_view text, double& value) {
  if (text.empty()) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A field as a message quotes it: its first 24 bytes at most (never cutting a UTF-8 sequence),
// then "…", so that a field of megabytes makes no message of megabytes; control characters
// become blanks, as in a name, so that it stays one line.
QString FieldText(std::string_view text) {
  constexpr std::size_t kShown = 24;
  if (text.size() <= kShown) return CleanStateName(Text(text));
  std::size_t n = kShown;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0U) == 0x80U) --n;
  return CleanStateName(Text(text.substr(0, n))) + QStringLiteral("…");
}

// A parent's id; `why` says what is wrong with a field that is none (a negative number, one
// beyond 64 bits).
bool ReadParentId(std::string_view text, std::uint64_t& id, QString& why) {
  if (ReadUnsigned(text, id)) return true;
  why = QString::fromUtf8(kFileParentUnreadableText).arg(FieldText(text));
  return false;
}

bool ReadOptional(std::string_view text, std::optional<double>& value) {
  if (text == "-") {
    value.reset();
    return true;
  }
  double v = 0;
  if (!ReadDouble(text, v)) return false;
  value = v;
  return true;
}

// Whether a step of `kind` stops at `end`: heating and cooling at a dry bulb or by Δt, the coil
// to a leaving φ at a φ, the humidifiers at a φ or a d, the other steps at no end of their own.
bool StepEndFits(ProcessStepKind kind, StepEnd end) {
  switch (kind) {
    case ProcessStepKind::Sensible:
      return end == StepEnd::DryBulb || end == StepEnd::DryBulbChange;
    case ProcessStepKind::CoilToHumidity:
      return end == StepEnd::RelativeHumidity;
    case ProcessStepKind::Steam:
    case ProcessStepKind::WaterSpray:
      return end == StepEnd::RelativeHumidity || end == StepEnd::HumidityRatio;
    case ProcessStepKind::CoolingCoil:
    case ProcessStepKind::Evaporative:
    case ProcessStepKind::HeatRecovery:
      break;
  }
  return end == StepEnd::None;
}

bool ReadStep(const Fields& f, std::size_t first, ProcessStepOrigin& step) {
  if (f.Count() - first - 1 != 7) return false;
  bool kindKnown = false;
  bool endKnown = false;
  for (const auto& [kind, word] : kStepKindWords) {
    if (f[first + 1] == word) {
      step.kind = kind;
      kindKnown = true;
    }
  }
  for (const auto& [end, word] : kStepEndWords) {
    if (f[first + 4] == word) {
      step.end = end;
      endKnown = true;
    }
  }
  if (!kindKnown || !endKnown || !StepEndFits(step.kind, step.end)) return false;
  const bool recovery = step.kind == ProcessStepKind::HeatRecovery;
  return ReadUnsigned(f[first + 2], step.from) &&
         (recovery ? ReadUnsigned(f[first + 3], step.exhaust) : f[first + 3] == "-") &&
         ReadDouble(f[first + 5], step.endValue) && ReadDouble(f[first + 6], step.first) &&
         ReadDouble(f[first + 7], step.second);
}

// The index of `word` in `words`, or false.
template <std::size_t N>
bool ReadWord(std::string_view word, const std::array<std::string_view, N>& words,
              std::size_t& index) {
  for (index = 0; index < N; ++index) {
    if (words[index] == word) return true;
  }
  return false;
}

// The 14 fields after "design", as AppendDesign writes them, or 16 with the treatment and the
// preheat.
bool ReadDesign(const Fields& f, std::size_t first, std::size_t count, DesignOrigin& d) {
  std::size_t design = 0;
  std::size_t point = 0;
  std::size_t basis = 0;
  std::size_t humidifier = 0;
  if (!ReadWord(f[first], kDesignWords, design) || !ReadUnsigned(f[first + 1], d.outdoor) ||
      !ReadUnsigned(f[first + 2], d.room) || !ReadUnsigned(f[first + 3], d.chain) ||
      !ReadWord(f[first + 4], kPointWords, point) || point < 2 ||
      !ReadDouble(f[first + 5], d.heatKw) || !ReadDouble(f[first + 6], d.moistureKgPerH) ||
      !ReadWord(f[first + 7], kFreshAirBasisWords, basis) ||
      !ReadDouble(f[first + 8], d.freshAir) ||
      !ReadOptional(f[first + 9], d.supplyTempDifference) ||
      !ReadDouble(f[first + 10], d.machineDewPointRelativeHumidity) ||
      !ReadWord(f[first + 11], kHumidifierWords, humidifier) ||
      !ReadDouble(f[first + 12], d.steamTempC) || !ReadDouble(f[first + 13], d.supplyMassKgPerS)) {
    return false;
  }
  d.design = static_cast<SystemDesign>(design);
  d.role = static_cast<DesignPoint>(point);  // a state of the chain: never W or N
  d.freshAirBasis = static_cast<FreshAirBasis>(basis);
  d.humidifier = static_cast<Humidifier>(humidifier);
  if (count == 16) {
    std::size_t treatment = 0;
    if (!ReadWord(f[first + 14], kTreatmentWords, treatment) ||
        !ReadOptional(f[first + 15], d.preheatTempC)) {
      return false;
    }
    d.treatment = static_cast<FreshAirTreatment>(treatment);
  }
  return true;
}

// The air-flow line after its keyword: the mass flow (kg/s), the unit it is shown in and the id
// of the state that converts it, each "-" when unset. A volume not yet converted (from an older
// version's file) keeps that version's form: the volume (m³/h) and "m3/h".
void AppendAirFlow(QByteArray& out, const WorksheetSettings& settings) {
  if (settings.unconvertedM3PerH) {
    AppendDouble(out, *settings.unconvertedM3PerH);
    out.append("\tm3/h");
    return;
  }
  AppendOptional(out, settings.airFlow);
  out.append(settings.airFlowUnit == AirFlowUnit::CubicMetresPerHour ? "\tm3/h\t" : "\tkg/s\t");
  if (settings.airFlowBasisId) {
    AppendUnsigned(out, *settings.airFlowBasisId);
  } else {
    out.append('-');
  }
}

// The air-flow line as AppendAirFlow writes it, or as an older version wrote it: a figure in its
// unit, a volume in m³/h then being one not yet converted.
bool ReadAirFlow(const Fields& f, WorksheetSettings& settings) {
  if ((f.Count() != 3 && f.Count() != 4) || f[0] != "air-flow") return false;
  if (f[2] == "m3/h") {
    settings.airFlowUnit = AirFlowUnit::CubicMetresPerHour;
  } else if (f[2] == "kg/s") {
    settings.airFlowUnit = AirFlowUnit::KilogramsPerSecond;
  } else {
    return false;
  }
  std::optional<double> flow;
  if (!ReadOptional(f[1], flow)) return false;
  if (f.Count() == 3) {
    if (settings.airFlowUnit == AirFlowUnit::CubicMetresPerHour) {
      settings.unconvertedM3PerH = flow;
    } else {
      settings.airFlow = flow;
    }
    return true;
  }
  settings.airFlow = flow;
  if (f[3] == "-") return true;
  std::uint64_t id = 0;
  if (!ReadUnsigned(f[3], id)) return false;
  settings.airFlowBasisId = id;
  return true;
}

// Reads the recipe from field `first` on. When it fails, `why` may say why; when it does not,
// the caller says the recipe could not be read.
bool ReadOrigin(const Fields& f, std::size_t first, int version, const MoistAirState& state,
                StateOrigin& origin, QString& why) {
  const std::string_view kind = f[first];
  const std::size_t rest = f.Count() - first - 1;
  if (kind == "computed" && rest == 0 && version == 1) {
    // The first version did not record the mode: the dry bulb and the humidity ratio give the
    // state back from its own values.
    origin = ComputedOrigin{DryBulbHumidityRatio, state.DryBulbTemp, state.HumidityRatio};
    return true;
  }
  if (kind == "computed" && rest == 3 && version >= 2) {
    ComputedOrigin c;
    std::uint64_t mode = 0;
    if (!ReadUnsigned(f[first + 1], mode) ||
        mode >= static_cast<std::uint64_t>(kKnownConditionModeCount) ||
        mode == static_cast<std::uint64_t>(EnthalpyOnly) || !ReadDouble(f[first + 2], c.first) ||
        !ReadDouble(f[first + 3], c.second)) {
      return false;
    }
    c.mode = static_cast<int>(mode);
    origin = c;
    return true;
  }
  if (kind == "mixed" && rest == 5) {
    MixedOrigin m;
    if (f[first + 3] == "mass") {
      m.basis = MixBasis::DryAirMass;
    } else if (f[first + 3] == "m3/h") {
      m.basis = MixBasis::VolumeFlow;
    } else {
      return false;
    }
    if (!ReadParentId(f[first + 1], m.parentA, why) ||
        !ReadParentId(f[first + 2], m.parentB, why) || !ReadDouble(f[first + 4], m.amountA) ||
        !ReadDouble(f[first + 5], m.amountB)) {
      return false;
    }
    origin = m;
    return true;
  }
  if (kind == "step" && version >= 2) {
    ProcessStepOrigin step;
    if (!ReadStep(f, first, step)) return false;
    origin = step;
    return true;
  }
  if (kind == "design" && (rest == 14 || rest == 16) && version >= 2) {
    DesignOrigin d;
    if (!ReadDesign(f, first + 1, rest, d)) return false;
    origin = d;
    return true;
  }
  if (kind == "epsilon" && rest == 4) {
    EpsilonLineOrigin e;
    if (f[first + 3] == "phi") {
      e.target = EpsilonTarget::RelativeHumidity;
    } else if (f[first + 3] == "dt") {
      e.target = EpsilonTarget::SupplyTempDifference;
    } else {
      return false;
    }
    if (!ReadParentId(f[first + 1], e.from, why) || !ReadDouble(f[first + 2], e.epsilon) ||
        !ReadDouble(f[first + 4], e.targetValue)) {
      return false;
    }
    origin = e;
    return true;
  }
  if (kind == "pair" && rest == 4 && version >= 2) {
    PairOrigin p;
    const auto quantity = [](std::string_view word, Quantity& q) {
      for (const QuantityWord& known : kQuantityWords) {
        if (known.word == word) {
          q = known.quantity;
          return true;
        }
      }
      return false;
    };
    if (!quantity(f[first + 1], p.first) || !ReadDouble(f[first + 2], p.firstValue) ||
        !quantity(f[first + 3], p.second) || !ReadDouble(f[first + 4], p.secondValue)) {
      return false;
    }
    origin = p;
    return true;
  }
  return false;
}

// state, id, pressure, the ten fields, name, (from version 2) "-" or the sentence of a refused
// state, then the origin's fields.
constexpr std::size_t kNameField = 3 + kStateFields.size();

// A name or refusal of at most `limit` UTF-16 code units, which UTF-8 writes in at most three
// bytes each: a longer field is refused before it is converted, so a name of megabytes costs
// nothing.
bool ReadLimitedText(std::string_view text, qsizetype limit, QString& value) {
  if (text.size() > static_cast<std::size_t>(3 * limit)) return false;
  value = Text(text);
  return value.size() <= limit;
}

// Reads one state line; when it cannot, `why` says why.
bool ReadState(std::string_view line, int version, WorksheetState& s, QString& why) {
  const Fields f(line);
  const std::size_t originField = version >= 2 ? kNameField + 2 : kNameField + 1;
  if (f.Count() <= originField || f[0] != "state") {
    why = QString::fromUtf8(kFileLineUnreadableText);
    return false;
  }
  if (!ReadUnsigned(f[1], s.id)) {
    why = QString::fromUtf8(kFileIdUnreadableText).arg(FieldText(f[1]));
    return false;
  }
  for (std::size_t i = 2; i < kNameField; ++i) {
    double& value = i == 2 ? s.pressurePa : s.state.*kStateFields[i - 3];
    if (!ReadDouble(f[i], value)) {
      why = QString::fromUtf8(kFileNumberUnreadableText).arg(FieldText(f[i]));
      return false;
    }
  }
  if (!ReadLimitedText(f[kNameField], kMaxStateNameLength, s.name)) {
    why = QString::fromUtf8(kFileNameTooLongText).arg(kMaxStateNameLength);
    return false;
  }
  s.name = CleanStateName(s.name);
  if (version >= 2 && f[kNameField + 1] != "-") {
    if (!ReadLimitedText(f[kNameField + 1], kMaxRefusalLength, s.refusal)) {
      why = QString::fromUtf8(kFileRefusalTooLongText).arg(kMaxRefusalLength);
      return false;
    }
    if (s.refusal.isEmpty()) {
      why = QString::fromUtf8(kFileLineUnreadableText);
      return false;
    }
    s.refusal = CleanStateName(s.refusal);
  }
  if (ReadOrigin(f, originField, version, s.state, s.origin, why)) return true;
  if (why.isEmpty()) {
    why = QString::fromUtf8(kFileRecipeUnreadableText).arg(FieldText(f[originField]));
  }
  return false;
}

WorksheetFileReading ReadBody(std::string_view all, std::size_t firstEnd, int v);

WorksheetFileReading Damaged(int version) {
  WorksheetFileReading r;
  r.problem = WorksheetFileProblem::Damaged;
  r.version = version;
  return r;
}

// Damaged, with the line at fault and why.
WorksheetFileReading Refused(int version, std::size_t line, const QString& reason) {
  WorksheetFileReading r = Damaged(version);
  r.message = QString::fromUtf8(kWorksheetLineFaultText).arg(QString::number(line), reason);
  return r;
}

}  // namespace

std::uint32_t Crc32(QByteArrayView bytes) {
  // Eight bytes a step ("slicing by 8"): table k gives the CRC of a byte followed by k zero
  // bytes, so the eight lookups of one step are independent of each other. A file of 100,000
  // states is some 20 MB, which a byte a step takes tens of milliseconds over.
  static const std::array<std::array<std::uint32_t, 256>, 8> tables = [] {
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1U) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
      t[0][n] = c;
    }
    for (std::size_t k = 1; k < 8; ++k) {
      for (std::size_t n = 0; n < 256; ++n) {
        t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFFU];
      }
    }
    return t;
  }();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = static_cast<std::size_t>(bytes.size());
  std::uint32_t crc = 0xFFFFFFFFU;
  for (; left >= 8; left -= 8, p += 8) {
    // The first four bytes as a little-endian word, whatever the machine's byte order.
    const std::uint32_t low = crc ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                     std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
    crc = tables[7][low & 0xFFU] ^ tables[6][(low >> 8) & 0xFFU] ^ tables[5][(low >> 16) & 0xFFU] ^
          tables[4][low >> 24] ^ tables[3][p[4]] ^ tables[2][p[5]] ^ tables[1][p[6]] ^
          tables[0][p[7]];
  }
  for (; left > 0; --left, ++p) crc = tables[0][(crc ^ *p) & 0xFFU] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFU;
}

QByteArray WorksheetFileBytes(const WorksheetContents& contents) {
  QByteArray out;
  out.reserve(static_cast<qsizetype>(200 + 260 * contents.states.size()));
  out.append(kMagic.data(), static_cast<qsizetype>(kMagic.size()));
  out.append(kSeparator);
  AppendUnsigned(out, static_cast<std::uint64_t>(kWorksheetFileVersion));
  out.append("\nnext-id\t");
  AppendUnsigned(out, contents.nextId);
  out.append("\nair-flow\t");
  AppendAirFlow(out, contents.settings);
  out.append("\nroom-load-kW\t");
  AppendOptional(out, contents.settings.roomLoadKw);
  out.append('\n');
  for (const WorksheetState& s : contents.states) {
    out.append("state\t");
    AppendUnsigned(out, s.id);
    out.append(kSeparator);
    AppendDouble(out, s.pressurePa);
    for (const Member field : kStateFields) {
      out.append(kSeparator);
      AppendDouble(out, s.state.*field);
    }
    out.append(kSeparator);
    out.append(CleanStateName(s.name).toUtf8());
    out.append(kSeparator);
    out.append(s.refusal.isEmpty() ? QByteArray("-") : CleanStateName(s.refusal).toUtf8());
    out.append(kSeparator);
    AppendOrigin(out, s.origin);
    out.append('\n');
  }
  AppendProject(out, contents);
  const std::uint32_t crc = Crc32(out);
  out.append("end\t");
  AppendUnsigned(out, contents.states.size());
  out.append(kSeparator);
  out.append(QByteArray::number(crc, 16).rightJustified(8, '0'));
  out.append('\n');
  return out;
}

WorksheetFileReading ReadWorksheetFile(QByteArrayView bytes) {
  const std::string_view all(bytes.data(), static_cast<std::size_t>(bytes.size()));
  // The first line decides between damage and a newer format, before anything else is read.
  const std::size_t firstEnd = all.find('\n');
  if (firstEnd == std::string_view::npos) return Damaged(0);
  const Fields head(all.substr(0, firstEnd));
  std::uint64_t version = 0;
  if (head.Count() != 2 || head[0] != kMagic || !ReadUnsigned(head[1], version) || version < 1 ||
      version > 1'000'000) {
    return Damaged(0);
  }
  if (version > static_cast<std::uint64_t>(kWorksheetFileVersion)) {
    // A newer version that only added to the format still reads as this one's; its own
    // checksum and lines decide. Whatever it holds, it is only shown.
    WorksheetFileReading r = ReadBody(all, firstEnd, kWorksheetFileVersion);
    r.contentsRead = r.problem == WorksheetFileProblem::None;
    if (!r.contentsRead) r.contents = {};
    r.problem = WorksheetFileProblem::NewerVersion;
    r.version = static_cast<int>(version);
    return r;
  }
  return ReadBody(all, firstEnd, static_cast<int>(version));
}

namespace {

WorksheetFileReading ReadBody(std::string_view all, std::size_t firstEnd, int v) {
  // The closing line: everything before it is what the checksum covers.
  std::string_view body = all;
  if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
  const std::size_t lastStart = body.rfind('\n') + 1;
  if (lastStart <= firstEnd) return Damaged(v);  // the first line is all there is
  const Fields end(body.substr(lastStart));
  std::uint64_t count = 0;
  std::uint64_t crc = 0;
  if (end.Count() != 3 || end[0] != "end" || !ReadUnsigned(end[1], count) || end[2].size() != 8) {
    return Damaged(v);
  }
  const auto crcResult = std::from_chars(end[2].data(), end[2].data() + 8, crc, 16);
  if (crcResult.ec != std::errc() || crcResult.ptr != end[2].data() + 8 ||
      crc != Crc32(QByteArrayView(all.data(), static_cast<qsizetype>(lastStart)))) {
    return Damaged(v);
  }

  // The lines between, in their fixed order.
  std::string_view rest = all.substr(firstEnd + 1, lastStart - firstEnd - 1);
  auto nextLine = [&rest](std::string_view& line) {
    const std::size_t n = rest.find('\n');
    if (n == std::string_view::npos) return false;
    line = rest.substr(0, n);
    rest.remove_prefix(n + 1);
    return true;
  };
  // From here on the checksum held: the file is whole, so a fault names its line.
  WorksheetFileReading r;
  r.version = v;
  WorksheetContents& c = r.contents;
  std::string_view line;
  const QString unreadable = QString::fromUtf8(kFileLineUnreadableText);
  if (!nextLine(line)) return Refused(v, 2, unreadable);
  const Fields nextId(line);
  if (nextId.Count() != 2 || nextId[0] != "next-id" || !ReadUnsigned(nextId[1], c.nextId)) {
    return Refused(v, 2, unreadable);
  }
  if (!nextLine(line)) return Refused(v, 3, unreadable);
  if (!ReadAirFlow(Fields(line), c.settings)) return Refused(v, 3, unreadable);
  if (!nextLine(line)) return Refused(v, 4, unreadable);
  const Fields load(line);
  if (load.Count() != 2 || load[0] != "room-load-kW" ||
      !ReadOptional(load[1], c.settings.roomLoadKw)) {
    return Refused(v, 4, unreadable);
  }

  // The claimed count is bounded by the limit and by the lines that are there before anything
  // is reserved for it: a file claiming 2³¹ states costs no memory. From version 3 the
  // particulars' lines and the design names follow the states.
  const auto lines = static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '\n'));
  const std::size_t endLine = kFirstStateLine + lines;
  std::size_t stateLines = lines;
  if (v >= 3) {
    stateLines = 0;
    for (std::size_t at = 0; at < rest.size();) {
      if (rest.substr(at, 6) == "state\t") ++stateLines;
      const std::size_t n = rest.find('\n', at);
      if (n == std::string_view::npos) break;
      at = n + 1;
    }
  }
  if (count > kMaxWorksheetStates) {
    return Refused(v, endLine,
                   QString::fromUtf8(kFileClaimedCountText).arg(count).arg(kMaxWorksheetStates));
  }
  const std::size_t after = v >= 3 ? kProjectLines.size() : 0;
  if (count != stateLines || count + after > lines) {
    return Refused(v, endLine,
                   QString::fromUtf8(kFileCountMismatchText).arg(count).arg(stateLines));
  }
  c.states.reserve(stateLines);
  while (c.states.size() < count && nextLine(line)) {
    WorksheetState s;
    QString why;
    if (!ReadState(line, v, s, why)) return Refused(v, kFirstStateLine + c.states.size(), why);
    c.states.push_back(std::move(s));
  }
  if (const auto fault = ValidateWorksheetContents(c)) {
    return Refused(v, fault->line, fault->reason);
  }
  if (v >= 3) {
    std::size_t lineNumber = kFirstStateLine + count;
    for (const ProjectLine& known : kProjectLines) {
      nextLine(line);  // there: the count check above found them
      const Fields f(line);
      QString text;
      QString why = unreadable;
      if (f.Count() != 2 || f[0] != known.word ||
          !ReadText(f[1], known.lines ? kMaxProjectNotesLength : kMaxProjectTextLength, text,
                    why)) {
        return Refused(v, lineNumber, why);
      }
      c.project.*known.field = CleanProjectText(text, known.lines);
      ++lineNumber;
    }
    std::set<std::uint64_t> chains;
    for (const WorksheetState& s : c.states) {
      if (const auto* d = std::get_if<DesignOrigin>(&s.origin)) chains.insert(d->chain);
    }
    std::optional<std::uint64_t> lastChain;
    for (; nextLine(line); ++lineNumber) {
      const Fields f(line);
      std::uint64_t chain = 0;
      QString name;
      QString why = unreadable;
      if (f.Count() != 3 || f[0] != "design-name" || !ReadUnsigned(f[1], chain) ||
          !ReadText(f[2], kMaxStateNameLength, name, why)) {
        return Refused(v, lineNumber, why);
      }
      if (!chains.contains(chain)) {
        return Refused(v, lineNumber, QString::fromUtf8(kFileDesignNameUnknownText).arg(chain));
      }
      if (lastChain && *lastChain >= chain) {
        return Refused(v, lineNumber, QString::fromUtf8(kFileDesignNameOrderText));
      }
      lastChain = chain;
      name = CleanStateName(name);
      if (!name.trimmed().isEmpty()) c.designNames.emplace(chain, name);
    }
  }
  r.problem = WorksheetFileProblem::None;
  r.contentsRead = true;
  return r;
}

}  // namespace

}  // namespace nimbrel
