// SPDX-License-Identifier: MIT
#include "faults/fp_fault.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <string>

#include "faults/errors.hpp"

namespace nimbrel {
namespace {

// The operands live in volatile storage so that the compiler cannot fold the operations: folded
// at compile time they would raise no flag at run time.
volatile long double gZero = 0.0L;
volatile long double gOne = 1.0L;
volatile long double gHuge = 1e4000L;  // beyond every double, well inside the extended range
volatile long double gDoubleMax = 1.7e308L;

enum class Operation { kZeroByZero, kOneByZero, kExtendedOverflow, kStoreOverflow };

long double Perform(Operation op) {
  switch (op) {
    case Operation::kZeroByZero:
      return gZero / gZero;
    case Operation::kOneByZero:
      return gOne / gZero;
    case Operation::kExtendedOverflow:
      return gHuge * gHuge;
    case Operation::kStoreOverflow:
      return gDoubleMax * 10.0L;
  }
  return 0;
}

// The name of the fault that storing `wide` throws, or "none".
std::string FaultOfStore(long double wide) {
  try {
    StoreDouble(wide);
  } catch (const EInvalidOp&) {
    return "EInvalidOp";
  } catch (const EZeroDivide&) {
    return "EZeroDivide";
  } catch (const EOverflow&) {
    return "EOverflow";
  }
  return "none";
}

struct NamingCase {
  const char* name;
  int staleFlags;      // raised before the command starts
  bool commandClears;  // the command clears the flags at its start, as every command does
  Operation operation;
  const char* expected;
};

constexpr int kAllFaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

constexpr NamingCase kNamingCases[] = {
    {"0/0 on a clean unit", 0, true, Operation::kZeroByZero, "EInvalidOp"},
    {"1/0 on a clean unit", 0, true, Operation::kOneByZero, "EZeroDivide"},
    {"extended overflow on a clean unit", 0, true, Operation::kExtendedOverflow, "EOverflow"},
    {"overflow of the store alone", 0, true, Operation::kStoreOverflow, "EOverflow"},
    {"0/0 after stale flags of every kind", kAllFaultFlags, true, Operation::kZeroByZero,
     "EInvalidOp"},
    {"1/0 after a stale overflow flag", FE_OVERFLOW, true, Operation::kOneByZero, "EZeroDivide"},
    {"extended overflow after a stale division flag", FE_DIVBYZERO, true,
     Operation::kExtendedOverflow, "EOverflow"},
    {"extended overflow after stale flags of every kind", kAllFaultFlags, true,
     Operation::kExtendedOverflow, "EOverflow"},
    {"store overflow after a stale division flag", FE_DIVBYZERO, true, Operation::kStoreOverflow,
     "EOverflow"},
    // Why each command clears first: the flags cannot tell an old division by zero from the
    // overflow that just happened.
    {"uncleared, a stale division flag misnames an extended overflow", FE_DIVBYZERO, false,
     Operation::kExtendedOverflow, "EZeroDivide"},
    {"uncleared, a NaN is still named by its value", FE_OVERFLOW, false, Operation::kZeroByZero,
     "EInvalidOp"},
};

TEST(FloatingPointFault, NamesTheFaultOfTheCommandDespiteStaleFlags) {
  for (const NamingCase& c : kNamingCases) {
    SCOPED_TRACE(c.name);
    ApplyArithmeticSetting();
    if (c.staleFlags != 0) std::feraiseexcept(c.staleFlags);
    if (c.commandClears) ClearFloatingPointFlags();
    EXPECT_EQ(FaultOfStore(Perform(c.operation)), c.expected);
    // The fault leaves a clean unit behind for the next command.
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
  }
}

TEST(FloatingPointFault, ClearingKeepsTheRestOfTheSetting) {
  ApplyArithmeticSetting();
  std::fesetround(FE_UPWARD);
  std::feraiseexcept(kAllFaultFlags);
  ClearFloatingPointFlags();
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  ApplyArithmeticSetting();
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

}  // namespace
}  // namespace nimbrel
