#include "Platform/Crash/AlternateSignalStack.h"

#include <csignal>
#include <sys/mman.h>
#include <unistd.h>

namespace Platform::Crash {

bool EnsureAlternateSignalStack()
{
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0)
        return false;
    if ((current.ss_flags & SS_ONSTACK) != 0)
        return true; // running on it: it cannot change now
    if ((current.ss_flags & SS_DISABLE) == 0 && current.ss_size >= kAlternateSignalStackBytes)
        return true;
    // An inaccessible page below the stack turns its overflow into a fault that the
    // default action (set by then) ends, instead of writing over other memory.
    const size_t guard = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* mapping = mmap(nullptr, guard + kAlternateSignalStackBytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED)
        return false;
    if (mprotect(mapping, guard, PROT_NONE) != 0) {
        munmap(mapping, guard + kAlternateSignalStackBytes);
        return false;
    }
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(mapping) + guard;
    stack.ss_size = kAlternateSignalStackBytes;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(mapping, guard + kAlternateSignalStackBytes);
        return false;
    }
    return true;
}

} // namespace Platform::Crash
