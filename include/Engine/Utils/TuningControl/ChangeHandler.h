// How the owner of the tuning tree hears of the editor's changes.
#pragma once

#include <string>

namespace Tuning {

class CChangeHandler {
public:
    // Called after the on-screen editor changed the parameter name; value is its new
    // (for an array, its first) value.
    virtual void OnTuningChanged(const std::string& name, float value) = 0;

protected:
    ~CChangeHandler() = default;
};

} // namespace Tuning
