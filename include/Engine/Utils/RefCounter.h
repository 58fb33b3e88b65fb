// Intrusive reference count shared by meshes and managed textures.
//
// A holder that keeps a pointer calls AddRef; a holder that drops it calls Release,
// and the one that drops the last reference deletes the object through the virtual
// destructor. The count is not atomic: these objects are shared on the main thread only.
#pragma once

#include <cstdint>

class RefCounter {
public:
    RefCounter() = default;
    RefCounter(const RefCounter&) = delete;
    RefCounter& operator=(const RefCounter&) = delete;
    virtual ~RefCounter() = default;

    int32_t AddRef() { return ++m_RefCount; }
    // Returns the references left; at 0 the object has been deleted.
    int32_t Release()
    {
        const int32_t remaining = --m_RefCount;
        if (remaining == 0)
            delete this;
        return remaining;
    }
    int32_t GetRefCount() const { return m_RefCount; }

private:
    int32_t m_RefCount = 0;
};
