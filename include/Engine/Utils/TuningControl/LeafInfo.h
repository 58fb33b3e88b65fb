// The description of a tuning parameter, shared by all values of its leaf.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tuning {

enum EValueType : int32_t { TYPE_FLOAT = 0, TYPE_INT = 1, TYPE_BOOL = 2 };

// A name standing for a value in the editor, such as AR_16_9 for 1.78.
struct CNamedValue {
    std::string name;
    float value = 0.0f;
};

struct CLeafInfo {
    static constexpr int32_t kDefaultPrecisionExponent = -5;

    int32_t stepExponent = 0;
    int32_t precisionExponent = kDefaultPrecisionExponent;
    float maximum = 0.0f;
    bool hasMaximum = false;
    float minimum = 0.0f;
    bool hasMinimum = false;
    std::vector<CNamedValue> namedValues;
    EValueType type = TYPE_FLOAT;
    bool isArray = false;
    // Set for parameters the file marks "#"; cleared whenever the program reads the leaf.
    bool unused = false;

    void Reset();
    // Integers are never stepped or compared finer than 1; booleans always by 1.
    void Normalize();
};

} // namespace Tuning
