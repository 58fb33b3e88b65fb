// The stack the crash handler runs on, so that a thread whose own stack overflowed
// can still run the exception filter.
#pragma once

#include <cstddef>

namespace Platform::Crash {

// The filter may show the crash-report dialog; the stack is reserved, not committed,
// so its size costs address space only.
inline constexpr size_t kAlternateSignalStackBytes = size_t{8} << 20;

// Gives the calling thread an alternate signal stack of at least that size unless it
// has one (a sanitizer's, a smaller one is replaced). The stack stays for the
// thread's life. False when none could be made.
bool EnsureAlternateSignalStack();

} // namespace Platform::Crash
