/*
 * The tests check that DXGetErrorStringA turns result codes of several families into their
 * symbolic names, and that the success and failure macros agree with the codes' sign.
 */
#include "Platform/Win32/ErrorNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ErrorNames, NamesTheCodesTheSystemLogs)
{
    // The casts are needed because values from 0x80000000 up don't fit a signed HRESULT as
    // literals. DS_NO_VIRTUALIZATION has the top bit clear, so a success code is named too, and a
    // code without an entry gives "Unknown".
    const struct {
        HRESULT code;
        const char* name;
    } cases[] = {
        {S_OK, "S_OK"},
        {E_FAIL, "E_FAIL"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {E_INVALIDARG, "E_INVALIDARG"},
        {E_NOTIMPL, "E_NOTIMPL"},
        {static_cast<HRESULT>(0x8876086Cu), "D3DERR_INVALIDCALL"},
        {static_cast<HRESULT>(0x88760868u), "D3DERR_DEVICELOST"},
        {static_cast<HRESULT>(0x88760869u), "D3DERR_DEVICENOTRESET"},
        {static_cast<HRESULT>(0x8876017Cu), "D3DERR_OUTOFVIDEOMEMORY"},
        {static_cast<HRESULT>(0x88780096u), "DSERR_BUFFERLOST"},
        {static_cast<HRESULT>(0x8878001Eu), "DSERR_CONTROLUNAVAIL"},
        {static_cast<HRESULT>(0x88780078u), "DSERR_NODRIVER"},
        {static_cast<HRESULT>(0x0878000Au), "DS_NO_VIRTUALIZATION"},
        {static_cast<HRESULT>(0x80040154u), "REGDB_E_CLASSNOTREG"},
        {static_cast<HRESULT>(0x12345678), "Unknown"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(DXGetErrorStringA(c.code), c.name) << std::hex << c.code;
}

TEST(ErrorNames, SuccessAndFailureFollowTheSignBit)
{
    // S_FALSE is 1, which isn't negative and so counts as success.
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_FALSE(FAILED(S_OK));
    EXPECT_TRUE(FAILED(E_FAIL));
    // The macro puts the Win32 code into the low 16 bits of 0x80070000, giving 0x80070005.
    EXPECT_EQ(HRESULT_FROM_WIN32(5), E_ACCESSDENIED);
}

} // namespace
