// The callables bound to tuning parameters.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

namespace Tuning {

using Handler1 = std::function<void(float)>;
using Handler2 = std::function<void(float, float)>;
using Handler3 = std::function<void(float, float, float)>;
using Handler4 = std::function<void(float, float, float, float)>;
using Handler5 = std::function<void(float, float, float, float, float)>;

// A handler of N values and the names of its parameters, in the order of the
// callable's parameters. It is filed under each of its names.
template <typename Function, size_t N> struct CMultiHandler {
    static constexpr size_t kCount = N;
    Function function;
    std::array<std::string, N> names;
};

using CHandler2 = CMultiHandler<Handler2, 2>;
using CHandler3 = CMultiHandler<Handler3, 3>;
using CHandler4 = CMultiHandler<Handler4, 4>;
using CHandler5 = CMultiHandler<Handler5, 5>;

} // namespace Tuning
