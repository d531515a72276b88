// SPDX-License-Identifier: MIT
#pragma once
// The error tree lives in the bottom layer, faults/, where the relations can throw it too; this
// header keeps the calculation layer's include of it working for code outside.

#include "faults/errors.hpp"
