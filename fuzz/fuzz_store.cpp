// SPDX-License-Identifier: MIT
// Fuzzes the design-file reader: a file may come from anyone.
//
// Input: the bytes of a file. They are read twice: as they are, and with the checksum of their
// last line made right for the lines before it (an "end" line gets the CRC-32 it should have;
// any other last line gets an end line after it), so that mutations reach the lines, the numbers
// and the recipe graph instead of stopping at the checksum.
//
// What must hold, whatever the bytes:
// - ReadWorksheetFile returns; it never throws.
// - A damaged file yields no state.
// - What it accepts passes ValidateWorksheetContents, and written back with WorksheetFileBytes
//   reads back to the same contents, bit for bit, and writes the same bytes again.
// A broken rule aborts, so libFuzzer keeps the input.

#include <QByteArray>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/fuzz_support.hpp"
#include "worksheet/file_format.hpp"
#include "worksheet/validate.hpp"

namespace nimbrel {
namespace {

[[noreturn]] void Finding(std::string_view what, QByteArrayView bytes) {
  std::fprintf(
      stderr, "\nFINDING: %.*s\n  file \"%s\"\n", static_cast<int>(what.size()), what.data(),
      Escaped(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size()))).c_str());
  std::abort();
}

// ---- an exact description of the contents, every double by its bits ------------------------

void Add(std::string& out, double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, " %a", v);
  out += buffer;
}
void Add(std::string& out, std::uint64_t v) { out += ' ' + std::to_string(v); }

void AddOrigin(std::string& out, const ComputedOrigin& c) {
  out += " computed " + std::to_string(c.mode);
  Add(out, c.first);
  Add(out, c.second);
}
void AddOrigin(std::string& out, const MixedOrigin& m) {
  out += " mixed";
  Add(out, m.parentA);
  Add(out, m.parentB);
  out += m.basis == MixBasis::DryAirMass ? " mass" : " volume";
  Add(out, m.amountA);
  Add(out, m.amountB);
}
void AddOrigin(std::string& out, const EpsilonLineOrigin& e) {
  out += " epsilon";
  Add(out, e.from);
  Add(out, e.epsilon);
  out += e.target == EpsilonTarget::RelativeHumidity ? " phi" : " dt";
  Add(out, e.targetValue);
}

void AddOrigin(std::string& out, const ProcessStepOrigin& p) {
  out += " step " + std::to_string(static_cast<int>(p.kind));
  Add(out, p.from);
  Add(out, p.exhaust);
  out += ' ' + std::to_string(static_cast<int>(p.end));
  Add(out, p.endValue);
  Add(out, p.first);
  Add(out, p.second);
}

void AddOrigin(std::string& out, const DesignOrigin& d) {
  out += " design " + std::to_string(static_cast<int>(d.design));
  Add(out, d.outdoor);
  Add(out, d.room);
  Add(out, d.chain);
  out += ' ' + std::to_string(static_cast<int>(d.role));
  Add(out, d.heatKw);
  Add(out, d.moistureKgPerH);
  out += ' ' + std::to_string(static_cast<int>(d.freshAirBasis));
  Add(out, d.freshAir);
  out += d.supplyTempDifference ? " dt" : " dew-point";
  if (d.supplyTempDifference) Add(out, *d.supplyTempDifference);
  Add(out, d.machineDewPointRelativeHumidity);
  out += ' ' + std::to_string(static_cast<int>(d.humidifier));
  Add(out, d.steamTempC);
  Add(out, d.supplyMassKgPerS);
}

void AddOrigin(std::string& out, const PairOrigin& p) {
  out += " pair " + std::to_string(static_cast<int>(p.first));
  Add(out, p.firstValue);
  out += ' ' + std::to_string(static_cast<int>(p.second));
  Add(out, p.secondValue);
}

std::string Describe(const WorksheetContents& c) {
  std::string out = "next-id";
  Add(out, c.nextId);
  out += c.settings.airFlow ? " flow" : " no flow";
  if (c.settings.airFlow) Add(out, *c.settings.airFlow);
  out += c.settings.airFlowUnit == AirFlowUnit::CubicMetresPerHour ? " m3/h" : " kg/s";
  out += c.settings.airFlowBasisId ? " basis" : " no basis";
  if (c.settings.airFlowBasisId) Add(out, *c.settings.airFlowBasisId);
  out += c.settings.unconvertedM3PerH ? " unconverted" : " converted";
  if (c.settings.unconvertedM3PerH) Add(out, *c.settings.unconvertedM3PerH);
  out += c.settings.roomLoadKw ? " load" : " no load";
  if (c.settings.roomLoadKw) Add(out, *c.settings.roomLoadKw);
  out += '\n';
  for (const WorksheetState& s : c.states) {
    out += "state";
    Add(out, s.id);
    Add(out, s.pressurePa);
    const MoistAirState& m = s.state;
    for (const double v : {m.Enthalpy, m.HumidityRatio, m.SatHumidityRatio, m.DryBulbTemp,
                           m.WetBulbTemp, m.DewPointTemp, m.RelativeHumidity, m.VapourPressure,
                           m.SatVapourPressure, m.SpecVolume}) {
      Add(out, v);
    }
    out += " '" + s.name.toStdString() + "' '" + s.refusal.toStdString() + "'";
    std::visit([&out](const auto& origin) { AddOrigin(out, origin); }, s.origin);
    out += '\n';
  }
  return out;
}

// ---- the checks ---------------------------------------------------------------------------------

void Check(QByteArrayView bytes) {
  WorksheetFileReading reading;
  try {
    reading = ReadWorksheetFile(bytes);
  } catch (const std::exception& e) {
    Finding(std::string("ReadWorksheetFile threw: ") + e.what(), bytes);
  } catch (...) {
    Finding("ReadWorksheetFile threw a non-standard exception", bytes);
  }
  if (reading.problem == WorksheetFileProblem::Damaged) {
    if (!reading.contents.states.empty()) Finding("a damaged file yielded states", bytes);
    return;
  }
  if (!reading.contentsRead) return;
  if (const auto fault = ValidateWorksheetContents(reading.contents)) {
    Finding("accepted contents fail validation at line " + std::to_string(fault->line) + ": " +
                fault->reason.toStdString(),
            bytes);
  }
  const QByteArray written = WorksheetFileBytes(reading.contents);
  const WorksheetFileReading again = ReadWorksheetFile(written);
  if (again.problem != WorksheetFileProblem::None) {
    Finding("the written-back file does not read: " + again.message.toStdString(), bytes);
  }
  const std::string before = Describe(reading.contents);
  const std::string after = Describe(again.contents);
  if (before != after) Finding("the contents changed on the way back:\n" + before + after, bytes);
  if (WorksheetFileBytes(again.contents) != written) {
    Finding("writing the read-back contents gives other bytes", bytes);
  }
}

// `bytes` with the checksum of their last line made right (see the top of the file).
QByteArray Resealed(QByteArrayView bytes) {
  QByteArrayView body = bytes;
  if (body.endsWith('\n')) body.chop(1);
  const qsizetype lastStart = body.lastIndexOf('\n') + 1;
  const QByteArrayView last = body.sliced(lastStart);
  const auto crcOf = [](const QByteArray& lines) {
    return QByteArray::number(Crc32(lines), 16).rightJustified(8, '0');
  };
  QByteArray out(bytes.data(), lastStart);
  if (last.startsWith("end\t")) {
    const QByteArray crc = crcOf(out);
    const qsizetype tab = last.indexOf('\t', 4);
    out += tab < 0 ? last.toByteArray() + '\t' : last.first(tab + 1).toByteArray();
    return out + crc + '\n';
  }
  // No end line: one that counts the state lines.
  out += last.toByteArray() + '\n';
  return out + "end\t" + QByteArray::number(out.count("\nstate\t")) + '\t' + crcOf(out) + '\n';
}

}  // namespace
}  // namespace nimbrel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  nimbrel::Check(bytes);
  nimbrel::Check(nimbrel::Resealed(bytes));
  return 0;
}
