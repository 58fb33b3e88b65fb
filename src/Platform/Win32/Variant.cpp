/*
 * Allocates and frees length-prefixed wide strings and resets variants that may own one. A string
 * pointer addresses the text, so SysFreeString and SysStringLen step back over the header to reach
 * the start of the block or the stored length.
 */
#include "Platform/Win32/Variant.h"

#include "Platform/Win32/SafeArray.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// The length in bytes sits in the four bytes before the text, as in a real BSTR.
struct BstrHeader {
    uint32_t bytes;
};

} // namespace

BSTR SysAllocString(const OLECHAR* psz)
{
    if (psz == nullptr)
        return nullptr;
    const size_t length = std::wcslen(psz);
    const size_t bytes = length * sizeof(OLECHAR);
    void* block = std::malloc(sizeof(BstrHeader) + bytes + sizeof(OLECHAR));
    if (block == nullptr)
        return nullptr;
    // Three characters store 3 * sizeof(OLECHAR) here; the terminating zero has room in the block
    // but is not counted.
    static_cast<BstrHeader*>(block)->bytes = static_cast<uint32_t>(bytes);
    auto* text = reinterpret_cast<OLECHAR*>(static_cast<char*>(block) + sizeof(BstrHeader));
    std::memcpy(text, psz, bytes);
    text[length] = 0;
    return text;
}

void SysFreeString(BSTR bstrString)
{
    if (bstrString != nullptr)
        std::free(reinterpret_cast<char*>(bstrString) - sizeof(BstrHeader));
}

UINT SysStringLen(BSTR pbstr)
{
    if (pbstr == nullptr)
        return 0;
    const auto* header =
        reinterpret_cast<const BstrHeader*>(reinterpret_cast<char*>(pbstr) - sizeof(BstrHeader));
    return header->bytes / sizeof(OLECHAR);
}

void VariantInit(VARIANTARG* pvarg)
{
    if (pvarg == nullptr)
        return;
    std::memset(pvarg, 0, sizeof(*pvarg));
    pvarg->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* pvarg)
{
    if (pvarg == nullptr)
        return E_INVALIDARG;
    // The test is for the exact type: an array of strings, 0x2008, fails it and goes to
    // SafeArrayDestroy.
    if (pvarg->vt == VT_BSTR)
        SysFreeString(pvarg->bstrVal);
    else if ((pvarg->vt & VT_ARRAY) != 0)
        SafeArrayDestroy(pvarg->parray);
    VariantInit(pvarg);
    return S_OK;
}
