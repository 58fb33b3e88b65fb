// What a fatal signal looks like to an exception filter: its exception record and
// the registers it interrupted.
#pragma once

#include "Platform/Crash/ExceptionFilter.h"

namespace Platform::Crash {

struct SignalDescription {
    int signal;
    int code;                 // si_code
    const void* faultAddress; // si_addr
    const void* userContext;  // the handler's ucontext_t; null when unknown
};

struct SignalException {
    EXCEPTION_RECORD record;
    CONTEXT context;
};

// Async-signal-safe.
SignalException DescribeSignal(const SignalDescription& signal);

// The registers of a ucontext_t (from a signal or getcontext). Async-signal-safe.
CONTEXT ContextFromUserContext(const void* userContext);

} // namespace Platform::Crash
