// SPDX-License-Identifier: MIT
#pragma once

#include "params.h"

namespace vitrelle::test {

// No field keeps its default, and no two fills or colours agree, so that a swapped or skipped
// field shows. Flags are 0 or 1 because the record stores them as one byte.
void ChangeEveryField(CVLParams& p);
// Expects every field of the two records (fills included) to agree.
void ExpectSameFill(const CVLBrushInfo& a, const CVLBrushInfo& b, const char* name);
void ExpectSameFields(const CVLParams& a, const CVLParams& b);

}  // namespace vitrelle::test
