// One counted reference to a COM object (or any object counted by AddRef/Release, such as
// a RefCounter): taken on construction or copy, released on destruction or reset. Every
// interface pointer the engine owns is held through it, so no path can leak or release
// twice.
#pragma once

#include <utility>

template <typename Interface> class ComReference {
public:
    ComReference() = default;
    // Takes a reference of its own to object (null is allowed).
    explicit ComReference(Interface* object) : m_pObject(object)
    {
        if (m_pObject != nullptr)
            m_pObject->AddRef();
    }
    ComReference(const ComReference& other) : ComReference(other.m_pObject) {}
    ComReference(ComReference&& other) noexcept : m_pObject(std::exchange(other.m_pObject, nullptr)) {}
    ComReference& operator=(ComReference other) noexcept
    {
        std::swap(m_pObject, other.m_pObject);
        return *this;
    }
    ~ComReference() { Reset(); }

    // Adopts a reference the caller already holds (a created object).
    static ComReference Adopt(Interface* object)
    {
        ComReference reference;
        reference.m_pObject = object;
        return reference;
    }

    // Releases what it holds and gives the slot a getter or creator writes its new reference
    // into: `device->GetRenderTarget(0, target.Receive())`.
    Interface** Receive()
    {
        Reset();
        return &m_pObject;
    }

    // Releases the reference now (null stays null).
    void Reset()
    {
        if (Interface* object = std::exchange(m_pObject, nullptr))
            object->Release();
    }

    Interface* Get() const { return m_pObject; }
    Interface* operator->() const { return m_pObject; }
    explicit operator bool() const { return m_pObject != nullptr; }

private:
    Interface* m_pObject = nullptr;
};
