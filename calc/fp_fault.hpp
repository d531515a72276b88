// SPDX-License-Identifier: MIT
#pragma once
// The floating-point fault check lives in the bottom layer, faults/; this header keeps the
// calculation layer's include of it working for code outside.

#include "faults/fp_fault.hpp"
