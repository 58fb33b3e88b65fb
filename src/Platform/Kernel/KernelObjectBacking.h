// Where the state of a mutex or an event lives: in this process for an unnamed
// object, in a file of the session folder for a named one, so that every process
// of the session sees the same object.
#pragma once

#include "Platform/Kernel/KernelObjectState.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Platform {

class KernelObjectBacking {
public:
    virtual ~KernelObjectBacking() = default;
    // Runs `change` on the current state, exclusively; false when the object is gone.
    virtual bool Update(const std::function<void(KernelObjectState&)>& change) = 0;
};

class LocalKernelObject : public KernelObjectBacking {
public:
    explicit LocalKernelObject(KernelObjectState initial) : m_state(std::move(initial)) {}
    bool Update(const std::function<void(KernelObjectState&)>& change) override;

private:
    std::mutex m_mutex;
    KernelObjectState m_state;
};

// One open handle to a named object; the object lives while some running process
// holds a handle to it. Closing the last handle removes it.
class NamedKernelObject : public KernelObjectBacking {
public:
    enum class OpenResult { Created, Opened, WrongKind, NotFound, Failed, NameTooLong };

    // Opens the object of that name; when it does not exist and `initial` is given,
    // creates it with that state.
    static OpenResult Open(const std::string& name, KernelObjectKind kind, const KernelObjectState* initial,
                           std::shared_ptr<NamedKernelObject>& opened);

    ~NamedKernelObject() override;
    bool Update(const std::function<void(KernelObjectState&)>& change) override;

private:
    explicit NamedKernelObject(std::string fileName) : m_fileName(std::move(fileName)) {}
    std::string m_fileName;
};

} // namespace Platform
