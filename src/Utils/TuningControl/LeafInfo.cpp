/*
 * Resets a leaf's settings and fits its step and precision exponents to its type: for an int,
 * negative exponents such as -1 are raised to 0, and for a bool both become 0.
 */
#include "Engine/Utils/TuningControl/LeafInfo.h"

#include <algorithm>

namespace Tuning {

void CLeafInfo::Reset()
{
    *this = CLeafInfo{};
}

void CLeafInfo::Normalize()
{
    if (type == TYPE_INT) {
        stepExponent = std::max(stepExponent, 0);
        precisionExponent = std::max(precisionExponent, 0);
    } else if (type == TYPE_BOOL) {
        stepExponent = 0;
        precisionExponent = 0;
    }
}

} // namespace Tuning
