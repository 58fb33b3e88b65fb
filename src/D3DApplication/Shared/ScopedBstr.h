// A BSTR for the length of one call: the WMI queries of both programs pass their
// namespaces, languages and property names this way.
#pragma once

#include "Platform/Win32/Variant.h"

class ScopedBstr {
public:
    explicit ScopedBstr(const wchar_t* text) : m_Text(SysAllocString(text)) {}
    ~ScopedBstr() { SysFreeString(m_Text); }
    ScopedBstr(const ScopedBstr&) = delete;
    ScopedBstr& operator=(const ScopedBstr&) = delete;
    BSTR Get() const { return m_Text; }

private:
    BSTR m_Text;
};
