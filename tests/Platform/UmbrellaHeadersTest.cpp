// The umbrella headers pull every family in together; a name two families define
// twice fails to compile here first.
#include "Platform/D3DX9.h"
#include "Platform/DirectSound.h"
#include "Platform/Win32.h"

#include <gtest/gtest.h>

TEST(UmbrellaHeaders, DeclareTheFamiliesTogether)
{
    EXPECT_STREQ(DXGetErrorStringA(D3DERR_INVALIDCALL), "D3DERR_INVALIDCALL");
    EXPECT_EQ(sizeof(D3DXMATRIX), 64u);
    EXPECT_STREQ(DXGetErrorStringA(DSERR_BUFFERLOST), "DSERR_BUFFERLOST");
    EXPECT_EQ(sizeof(DSBUFFERDESC), 40u) << "with 8-byte pointers";
}
