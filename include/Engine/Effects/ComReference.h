// One counted reference to a Direct3D object: taken on construction or copy, released
// on destruction. Passes and the loader's link tables hold shaders and declarations
// through it.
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
    ~ComReference()
    {
        if (m_pObject != nullptr)
            m_pObject->Release();
    }

    // Adopts a reference the caller already holds (a created object).
    static ComReference Adopt(Interface* object)
    {
        ComReference reference;
        reference.m_pObject = object;
        return reference;
    }

    Interface* Get() const { return m_pObject; }
    explicit operator bool() const { return m_pObject != nullptr; }

private:
    Interface* m_pObject = nullptr;
};
