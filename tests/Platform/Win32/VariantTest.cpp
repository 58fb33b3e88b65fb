/*
 * Checks that a BSTR carries its own length, and that clearing a VARIANT frees the string it holds
 * and leaves it empty, with null input tried on each call.
 */
#include "Platform/Win32/Variant.h"

#include <gtest/gtest.h>

#include <cwchar>

namespace {

TEST(Variant, StringsCarryTheirLengthAndVariantsFreeThem)
{
    BSTR text = SysAllocString(L"PCI\\VEN_10DE");
    ASSERT_NE(text, nullptr);
    // The doubled backslash is one character, so the text has 12.
    EXPECT_EQ(SysStringLen(text), 12u);
    EXPECT_EQ(std::wcscmp(text, L"PCI\\VEN_10DE"), 0);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);

    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(value.vt, VT_EMPTY);
    value.vt = VT_BSTR;
    value.bstrVal = text; // the variant owns it now; the sanitizer sees it freed once
    EXPECT_EQ(VariantClear(&value), S_OK);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
    SysFreeString(nullptr);
}

} // namespace
