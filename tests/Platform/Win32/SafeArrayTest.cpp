// Automation arrays as WMI hands them out: bounds from the lower bound given,
// elements in and out by index, locks, and a variant that frees its array.
#include "Platform/Win32/SafeArray.h"

#include <gtest/gtest.h>

namespace {

TEST(SafeArrayTest, ElementsAreReachedFromTheLowerBound)
{
    // The arguments are the lower bound and the element count, so the valid indices are 1 to 3.
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 1, 3);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(SafeArrayGetDim(array), 1u);
    VARTYPE type = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(array, &type), S_OK);
    EXPECT_EQ(type, VT_I4);
    LONG lower = 0;
    LONG upper = 0;
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 3);
    // Dimensions are numbered from 1, so 2 is already out of range.
    EXPECT_NE(SafeArrayGetUBound(array, 2, &upper), S_OK) << "one dimension only";

    // Indices and values are both passed by address; the elements become 10, 20 and 30.
    for (LONG i = 1; i <= 3; ++i) {
        LONG value = i * 10;
        EXPECT_EQ(SafeArrayPutElement(array, &i, &value), S_OK);
    }
    // The neighbours just below and just above the bounds must fail for reading and for writing.
    for (LONG outside : {0, 4}) {
        LONG value = 0;
        EXPECT_NE(SafeArrayGetElement(array, &outside, &value), S_OK) << outside;
        EXPECT_NE(SafeArrayPutElement(array, &outside, &value), S_OK) << outside;
    }
    LONG index = 2;
    LONG value = 0;
    EXPECT_EQ(SafeArrayGetElement(array, &index, &value), S_OK);
    EXPECT_EQ(value, 20);

    LONG* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, reinterpret_cast<void**>(&data)), S_OK);
    // The raw pointer ignores the lower bound: index 1 is data[0] and index 3 is data[2].
    EXPECT_EQ(data[0], 10);
    EXPECT_EQ(data[2], 30);
    // Accessing the data takes a lock, and a locked array cannot be destroyed. The refused call
    // leaves the array usable, so it can be unlocked and destroyed afterwards.
    EXPECT_NE(SafeArrayDestroy(array), S_OK) << "locked while its data is accessed";
    EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
    EXPECT_NE(SafeArrayUnaccessData(array), S_OK) << "not locked any more";
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArrayTest, EmptyAndUnsupportedArrays)
{
    SAFEARRAY* empty = SafeArrayCreateVector(VT_I4, 0, 0);
    ASSERT_NE(empty, nullptr);
    LONG upper = 0;
    EXPECT_EQ(SafeArrayGetUBound(empty, 1, &upper), S_OK);
    // The upper bound is lower + count - 1, here 0 + 0 - 1 = -1, so a loop from lower to upper
    // runs no times.
    EXPECT_EQ(upper, -1);
    LONG index = 0;
    LONG value = 0;
    EXPECT_NE(SafeArrayGetElement(empty, &index, &value), S_OK);
    EXPECT_EQ(SafeArrayDestroy(empty), S_OK);
    // An element type without support yields null rather than an array.
    EXPECT_EQ(SafeArrayCreateVector(VT_BSTR, 0, 1), nullptr);
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

TEST(SafeArrayTest, ClearingAnArrayVariantFreesTheArray)
{
    VARIANT variant;
    VariantInit(&variant);
    // The VT_ARRAY flag makes VariantClear treat parray as an array the variant owns, so the test
    // must not destroy it itself.
    variant.vt = VT_ARRAY | VT_I4;
    variant.parray = SafeArrayCreateVector(VT_I4, 0, 13);
    ASSERT_NE(variant.parray, nullptr);
    EXPECT_EQ(VariantClear(&variant), S_OK); // the leak checker sees what is left
    EXPECT_EQ(variant.vt, VT_EMPTY);
}

} // namespace
