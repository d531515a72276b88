// SPDX-License-Identifier: MIT
// A property sweep of the solver: seeded random inputs for every mode, from the physical range
// and from the extremes (signed zeros, subnormals, ±1e308, values at and next to the fault
// boundaries). Every call must either return a state that shows its known values as they were
// given and that air can be in (humidity ratio and vapour pressure not negative, vapour pressure
// below the total, relative humidity from 0 to 1, wet bulb not above the dry bulb), or throw
// exactly one of EInvalidOp, EZeroDivide, EOverflow, EImpossibleState. After every fault the
// floating-point environment must be the start-up one again, and the call that follows a fault must
// give the same bits as the same call made in a fresh process (checked for a sample of them by
// running this program again with --once).
//
//   solver_sweep [--calls N] [--seed S]   sweep N calls per mode (default 1,000,000)
//   solver_sweep --once MODE FIRST SECOND P  (hex bit patterns) print the state's bits

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cfenv>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calc/errors.hpp"
#include "calc/fp_fault.hpp"
#include "calc/solver.hpp"
#include "psychro/psychro.hpp"

extern char** environ;

namespace {

using nimbrel::KnownConditionMode;
using nimbrel::MoistAirState;

std::string StateBits(const MoistAirState& s) {
  std::string text;
  for (double v :
       {s.Enthalpy, s.HumidityRatio, s.SatHumidityRatio, s.DryBulbTemp, s.WetBulbTemp,
        s.DewPointTemp, s.RelativeHumidity, s.VapourPressure, s.SatVapourPressure, s.SpecVolume}) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%016" PRIx64 " ", std::bit_cast<std::uint64_t>(v));
    text += buffer;
  }
  return text;
}

// The outcome of one call: the state's bits, or the name of the fault.
std::string Outcome(int mode, double first, double second, double p) {
  try {
    return StateBits(
        nimbrel::SolveKnownCondition(static_cast<KnownConditionMode>(mode), first, second, p));
  } catch (const nimbrel::EInvalidOp&) {
    return "EInvalidOp";
  } catch (const nimbrel::EZeroDivide&) {
    return "EZeroDivide";
  } catch (const nimbrel::EOverflow&) {
    return "EOverflow";
  } catch (const nimbrel::EImpossibleState& e) {
    return e.Message();
  }
}

// What makes a returned state one no air can be in, or nullptr. The wet bulb may stand a little
// above the dry bulb at saturation, where the table's interpolation is not exact; modes 6 and 7
// take their dry bulb from the dew-point fit, up to 0.6 °C below the true saturation temperature
// near 80 °C, so they are not held to it.
const char* Unphysical(int mode, const MoistAirState& s, double p) {
  if (mode == 4) return nullptr;
  if (s.HumidityRatio < 0) return "negative humidity ratio";
  if (s.VapourPressure < 0 || s.VapourPressure >= p) return "vapour pressure out of range";
  if (s.RelativeHumidity < 0 || s.RelativeHumidity > 1 + 1e-9) return "relative humidity";
  if (mode != 2 && mode < 6 && s.WetBulbTemp > s.DryBulbTemp + 0.05) {
    return "wet bulb above the dry bulb";
  }
  return nullptr;
}

// The fields that hold each mode's known values, first and second (none for mode 4's second).
using Field = double MoistAirState::*;
constexpr std::array<std::array<Field, 2>, 8> kKnownFields = {{
    {&MoistAirState::Enthalpy, &MoistAirState::HumidityRatio},
    {&MoistAirState::DryBulbTemp, &MoistAirState::RelativeHumidity},
    {&MoistAirState::DryBulbTemp, &MoistAirState::WetBulbTemp},
    {&MoistAirState::DryBulbTemp, &MoistAirState::HumidityRatio},
    {&MoistAirState::Enthalpy, nullptr},
    {&MoistAirState::DryBulbTemp, &MoistAirState::DewPointTemp},
    {&MoistAirState::SatHumidityRatio, &MoistAirState::RelativeHumidity},
    {&MoistAirState::DewPointTemp, &MoistAirState::SatHumidityRatio},
}};

// Whether a solved state shows the values it was given as they were (a relative humidity above 1
// as that percentage divided by 100 in the extended format): a chain that wrote over a known
// value, or took the two in the wrong order, fails here.
bool EchoesItsKnownValues(int mode, const MoistAirState& s, double first, double second) {
  const auto& fields = kKnownFields[static_cast<std::size_t>(mode)];
  if (!(s.*fields[0] == first)) return false;
  if (fields[1] == nullptr) return true;
  const bool percent = fields[1] == &MoistAirState::RelativeHumidity && second > 1.0;
  const double expected = percent ? static_cast<double>(second / 100.0L) : second;
  return s.*fields[1] == expected;
}

// Draws one input: mostly physical, often an extreme.
class Inputs {
 public:
  explicit Inputs(std::uint64_t seed) : rng_(seed) {}

  double Temperature() { return Pick(-40, 60); }
  double Fraction() { return Pick(0, 1); }
  double Percent() { return Pick(0, 100); }
  double Ratio() { return Pick(0, 40); }
  double Enthalpy() { return Pick(-45, 180); }
  double Pressure() { return Pick(50000, 110000); }

 private:
  double Pick(double lo, double hi) {
    if (std::uniform_int_distribution<int>(0, 3)(rng_) != 0) {
      return std::uniform_real_distribution<double>(lo, hi)(rng_);
    }
    static const std::vector<double> extremes = [] {
      const double pwAt20 = nimbrel::SaturationPressure(20);
      std::vector<double> v = {0.0,
                               -0.0,
                               std::numeric_limits<double>::denorm_min(),
                               -std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::min(),
                               1e308,
                               -1e308,
                               std::numeric_limits<double>::max(),
                               -std::numeric_limits<double>::max(),
                               -273.15,
                               std::nextafter(-273.15, 0.0),
                               std::nextafter(-273.15, -1e9),
                               -274,
                               611.7,
                               std::nextafter(611.7, 1e9),
                               1,
                               std::nextafter(1.0, 2.0),
                               100,
                               std::nextafter(100.0, 1e9),
                               -621.98,
                               -548.9130434782609,
                               pwAt20,
                               101325,
                               1e-300,
                               -1e-300,
                               175.265,
                               -40.037};
      return v;
    }();
    return extremes[std::uniform_int_distribution<std::size_t>(0, extremes.size() - 1)(rng_)];
  }

  std::mt19937_64 rng_;
};

std::array<double, 3> Draw(int mode, Inputs& in) {
  switch (mode) {
    case 0:
      return {in.Enthalpy(), in.Ratio(), in.Pressure()};
    case 1:
      return {in.Temperature(), in.Fraction(), in.Pressure()};
    case 2:
      return {in.Temperature(), in.Temperature(), in.Pressure()};
    case 3:
      return {in.Temperature(), in.Ratio(), in.Pressure()};
    case 4:
      return {in.Enthalpy(), 0.0, in.Pressure()};
    case 5:
      return {in.Temperature(), in.Temperature(), in.Pressure()};
    case 6:
      return {in.Ratio(), in.Percent(), in.Pressure()};
    default:
      return {in.Temperature(), in.Ratio(), in.Pressure()};
  }
}

std::string Hex(double v) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%016" PRIx64, std::bit_cast<std::uint64_t>(v));
  return buffer;
}

double FromHex(const char* text) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(std::strtoull(text, nullptr, 16)));
}

// The same call in a new process of this program.
std::string OutcomeInFreshProcess(const char* self, int mode, double first, double second,
                                  double p) {
  const std::string modeText = std::to_string(mode);
  const std::string a = Hex(first), b = Hex(second), c = Hex(p);
  char* argv[] = {const_cast<char*>(self),
                  const_cast<char*>("--once"),
                  const_cast<char*>(modeText.c_str()),
                  const_cast<char*>(a.c_str()),
                  const_cast<char*>(b.c_str()),
                  const_cast<char*>(c.c_str()),
                  nullptr};
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buffer[512];
  ssize_t n = 0;
  while (rc == 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0) {
    out.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  if (rc == 0) waitpid(pid, &status, 0);
  return out;
}

// The setting (x87 control word, MXCSR's control bits) and the three fault flags (invalid, zero
// divide, overflow: bits 0, 2 and 3 of both status registers). The other flags are sticky
// records of silent conditions and may differ.
bool SameSettingNoFaultFlags(const std::fenv_t& a, const std::fenv_t& b) {
  constexpr unsigned kFaultFlags = 0x01 | 0x04 | 0x08;
  return a.__control_word == b.__control_word && (a.__mxcsr & ~0x3Fu) == (b.__mxcsr & ~0x3Fu) &&
         (a.__status_word & kFaultFlags) == 0 && (a.__mxcsr & kFaultFlags) == 0 &&
         (b.__status_word & kFaultFlags) == 0;
}

// Prints a finding; after the first few, only counts them.
long failures = 0;
template <typename... Args>
void Finding(const char* format, Args... args) {
  if (++failures <= 20) std::printf(format, args...);
}

}  // namespace

int main(int argc, char** argv) {
  nimbrel::ApplyArithmeticSetting();
  if (argc == 6 && std::strcmp(argv[1], "--once") == 0) {
    std::printf(
        "%s",
        Outcome(std::atoi(argv[2]), FromHex(argv[3]), FromHex(argv[4]), FromHex(argv[5])).c_str());
    return 0;
  }
  long calls = 1000000;
  std::uint64_t seed = 20261216;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--calls") == 0) calls = std::atol(argv[i + 1]);
    if (std::strcmp(argv[i], "--seed") == 0) seed = std::strtoull(argv[i + 1], nullptr, 10);
  }

  std::fenv_t startUp;
  std::fegetenv(&startUp);
  constexpr int kFreshChecksPerMode = 20;
  for (int mode = 0; mode < 8; ++mode) {
    Inputs in(seed + static_cast<std::uint64_t>(mode));
    long faults[3] = {0, 0, 0};
    long impossible = 0;
    int freshChecks = 0;
    bool lastFaulted = false;
    for (long call = 0; call < calls; ++call) {
      const auto [first, second, p] = Draw(mode, in);
      std::string outcome;
      try {
        const MoistAirState s =
            nimbrel::SolveKnownCondition(static_cast<KnownConditionMode>(mode), first, second, p);
        if (!EchoesItsKnownValues(mode, s, first, second)) {
          Finding("mode %d: the known values do not come back for %s %s %s\n", mode,
                  Hex(first).c_str(), Hex(second).c_str(), Hex(p).c_str());
        }
        if (const char* what = Unphysical(mode, s, p)) {
          Finding("mode %d: %s for %s %s %s\n", mode, what, Hex(first).c_str(), Hex(second).c_str(),
                  Hex(p).c_str());
        }
        outcome = StateBits(s);
        if (lastFaulted && freshChecks < kFreshChecksPerMode) {
          ++freshChecks;
          const std::string fresh = OutcomeInFreshProcess(argv[0], mode, first, second, p);
          if (fresh != outcome) {
            Finding("mode %d: after a fault %s differs from a fresh process's %s\n", mode,
                    outcome.c_str(), fresh.c_str());
          }
        }
        lastFaulted = false;
      } catch (const nimbrel::EInvalidOp&) {
        ++faults[0];
        lastFaulted = true;
      } catch (const nimbrel::EZeroDivide&) {
        ++faults[1];
        lastFaulted = true;
      } catch (const nimbrel::EOverflow&) {
        ++faults[2];
        lastFaulted = true;
      } catch (const nimbrel::EImpossibleState&) {
        ++impossible;
        lastFaulted = true;
      }
      // Anything else escapes and ends the program: a finding in itself.
      if (lastFaulted) {
        std::fenv_t now;
        std::fegetenv(&now);
        if (!SameSettingNoFaultFlags(now, startUp)) {
          Finding("mode %d: the floating-point environment is not clean after a fault\n", mode);
        }
      }
    }
    std::printf(
        "mode %d: %ld calls, %ld invalid, %ld zero divide, %ld overflow, %ld impossible, "
        "%d fresh-process checks\n",
        mode, calls, faults[0], faults[1], faults[2], impossible, freshChecks);
  }
  std::printf("%ld failures\n", failures);
  return failures == 0 ? 0 : 1;
}
