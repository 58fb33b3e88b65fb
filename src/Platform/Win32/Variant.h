// Automation strings and variants: BSTR (a length-prefixed wide text) and VARIANT,
// as far as the WMI and DxDiag queries read them. A VT_ARRAY variant holds a
// SAFEARRAY (SafeArray.h), which VariantClear destroys.
#pragma once

#include "Platform/Types.h"

using OLECHAR = WCHAR;
using BSTR = OLECHAR*;
using VARTYPE = unsigned short;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_UI4 = 19;
// Combined with an element type: a SAFEARRAY of it.
inline constexpr VARTYPE VT_ARRAY = 0x2000;

struct SAFEARRAY;

using VARIANT_BOOL = short;

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONG lVal;
        ULONG ulVal;
        VARIANT_BOOL boolVal;
        BSTR bstrVal;
        SAFEARRAY* parray;
        ULONGLONG ullVal;
    };
};
using VARIANTARG = VARIANT;

// A copy of psz (null gives null); free it with SysFreeString.
BSTR SysAllocString(const OLECHAR* psz);
void SysFreeString(BSTR bstrString);
// Characters, without the terminating zero.
UINT SysStringLen(BSTR pbstr);

void VariantInit(VARIANTARG* pvarg);
// Frees what the variant owns (the text of VT_BSTR, the array of VT_ARRAY) and
// makes it VT_EMPTY.
HRESULT VariantClear(VARIANTARG* pvarg);
