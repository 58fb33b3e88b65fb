// D3DXAssembleShader and its file and resource forms: buffers, errors, argument checks.
#include "Platform/D3D9.h"
#include "Platform/D3DX9Shader.h"
#include "Platform/Win32/LastError.h"

#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Owns the two buffers a call hands out and releases them at the end of the test, even when an
// ASSERT returns early. Pass it by reference: a copy would hold the same pointers and release them
// a second time. The result starts as E_FAIL, so a Result that was never filled doesn't look like
// a success.
struct Result {
    HRESULT hr = E_FAIL;
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;

    ~Result()
    {
        if (code != nullptr)
            code->Release();
        if (errors != nullptr)
            errors->Release();
    }
    // Needs a code buffer, so assert the result before calling it. The buffer size is in bytes: 28
    // bytes give 7 tokens.
    std::vector<DWORD> Tokens() const
    {
        const auto* begin = static_cast<const DWORD*>(code->GetBufferPointer());
        return std::vector<DWORD>(begin, begin + code->GetBufferSize() / sizeof(DWORD));
    }
    // Gives an empty string when there is no error buffer, so tests can stream it into a failure
    // message without checking first.
    std::string ErrorText() const
    {
        if (errors == nullptr)
            return "";
        const char* text = static_cast<const char*>(errors->GetBufferPointer());
        // The reported size includes the terminator, so the last byte has to be zero. The
        // conversion to a string below relies on that zero to find the end.
        EXPECT_EQ(text[errors->GetBufferSize() - 1], '\0') << "error text is zero-terminated";
        return text;
    }
};

// Passes the length without the terminator, no include handler and no flags. Tests that need
// another length call the function themselves.
void Assemble(const std::string& text, Result& result, const D3DXMACRO* macros = nullptr)
{
    result.hr = D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), macros, nullptr, 0,
                                   &result.code, &result.errors);
}

// Version token for ps_1_1, then tex (0x42) with destination t0, then mov (0x01) with destination
// r0 and source t0, then the end token. Tests that reach the same program by another route compare
// with this stream.
const std::vector<DWORD> kPixelShader11 = {0xFFFF0101, 0x00000042, 0xB00F0000, 0x00000001,
                                           0x800F0000, 0xB0E40000, 0x0000FFFF};

TEST(D3DXAssembleShader, HandsOutTheTokensAndNoErrorBuffer)
{
    Result result;
    Assemble("ps.1.1\ntex t0\nmov r0, t0\n", result);
    ASSERT_EQ(result.hr, S_OK);
    EXPECT_EQ(result.errors, nullptr);
    EXPECT_EQ(result.Tokens(), kPixelShader11);
}

TEST(D3DXAssembleShader, LengthLimitsTheText)
{
    // The offset of "this" is 25, the length of the three valid lines. If the assembler read
    // further, the last line would be taken for an instruction and the call would fail.
    const std::string text = "ps.1.1\ntex t0\nmov r0, t0\nthis is not read";
    Result result;
    result.hr = D3DXAssembleShader(text.data(), static_cast<UINT>(text.find("this")), nullptr, nullptr, 0,
                                   &result.code, &result.errors);
    ASSERT_EQ(result.hr, S_OK) << result.ErrorText();
    EXPECT_EQ(result.Tokens(), kPixelShader11);
}

TEST(D3DXAssembleShader, TextEndsAtATerminatingZero)
{
    // A length that counts the terminator, as callers that read a file plus one byte pass.
    const char text[] = "ps.1.1\ntex t0\nmov r0, t0\n";
    Result result;
    // The text must stay an array for sizeof to give 26, the 25 characters and the zero. For a
    // pointer it would give the pointer's size.
    result.hr = D3DXAssembleShader(text, sizeof text, nullptr, nullptr, 0, &result.code, &result.errors);
    ASSERT_EQ(result.hr, S_OK) << result.ErrorText();
    EXPECT_EQ(result.Tokens(), kPixelShader11);
}

TEST(D3DXAssembleShader, FailureGivesMessagesAndNoCode)
{
    Result result;
    // There is no version line, so assembly fails at the very first token.
    Assemble("mov r0, c0\n", result);
    EXPECT_LT(result.hr, 0);
    EXPECT_EQ(result.code, nullptr);
    const std::string text = result.ErrorText();
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test. The message text after the prefix is left open.
    EXPECT_EQ(text.rfind("(1,1): error: ", 0), 0u) << text;
    EXPECT_EQ(text.back(), '\n');
}

TEST(D3DXAssembleShader, MacrosReplaceNames)
{
    // The list has no count; the pair of null pointers ends it. With TEXTURE replaced by t0 on
    // both lines, the program becomes the one behind kPixelShader11.
    const D3DXMACRO macros[] = {{"TEXTURE", "t0"}, {nullptr, nullptr}};
    Result result;
    Assemble("ps.1.1\ntex TEXTURE\nmov r0, TEXTURE\n", result, macros);
    ASSERT_EQ(result.hr, S_OK) << result.ErrorText();
    EXPECT_EQ(result.Tokens(), kPixelShader11);
}

TEST(D3DXAssembleShader, RefusesMissingArguments)
{
    ID3DXBuffer* errors = nullptr;
    // The text is a valid version line of 6 characters, so the missing code pointer is the only
    // reason to refuse the call.
    EXPECT_EQ(D3DXAssembleShader("vs.1.1", 6, nullptr, nullptr, 0, nullptr, &errors), D3DERR_INVALIDCALL);
    ID3DXBuffer* code = nullptr;
    // A null text is refused as an argument only with a length above zero. With length 0, below,
    // it counts as an empty text and fails in assembly instead.
    EXPECT_EQ(D3DXAssembleShader(nullptr, 6, nullptr, nullptr, 0, &code, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(code, nullptr);
    // An empty text has no version line; without an error buffer only the result tells.
    EXPECT_LT(D3DXAssembleShader(nullptr, 0, nullptr, nullptr, 0, &code, nullptr), 0);
    EXPECT_EQ(code, nullptr);
}

TEST(D3DXAssembleShaderFromFile, ReadsTheFileGivenWithWindowsSeparators)
{
    TestSupport::TempDir dir;
    TestSupport::WriteFile(dir.Path() / "Shaders" / "Overlay.psh", "ps.1.1\ntex t0\nmov r0, t0\n");
    Result result;
    // The file was written through separate path parts, but this name joins folder and file with a
    // backslash. The function has to accept that separator to find it.
    const std::string name = dir / "Shaders\\Overlay.psh";
    result.hr = D3DXAssembleShaderFromFileA(name.c_str(), nullptr, nullptr, 0, &result.code, &result.errors);
    ASSERT_EQ(result.hr, S_OK) << result.ErrorText();
    EXPECT_EQ(result.Tokens(), kPixelShader11);
}

TEST(D3DXAssembleShaderFromFile, MissingFileFailsWithoutBuffers)
{
    TestSupport::TempDir dir;
    Result result;
    const std::string name = dir / "Missing.vsh";
    result.hr = D3DXAssembleShaderFromFileA(name.c_str(), nullptr, nullptr, 0, &result.code, &result.errors);
    // A file that can't be opened is reported through the result alone, as the Win32 error wrapped
    // in an HRESULT. Error text is for faults found while assembling.
    EXPECT_EQ(result.hr, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(result.code, nullptr);
    EXPECT_EQ(result.errors, nullptr);
}

TEST(D3DXAssembleShaderFromResource, AssemblesTheResourceText)
{
    // The test resource is an effect file, not assembly text, so the assembler's message
    // proves it was read.
    Result result;
    result.hr = D3DXAssembleShaderFromResourceA(nullptr, "water.fx", nullptr, nullptr, 0, &result.code,
                                                &result.errors);
    EXPECT_LT(result.hr, 0);
    EXPECT_NE(result.ErrorText().find("error: shader version expected"), std::string::npos)
        << result.ErrorText();

    // A fresh Result, since the first one still owns its error buffer. Reusing it would lose that
    // pointer and make the null checks below meaningless.
    Result missing;
    missing.hr = D3DXAssembleShaderFromResourceA(nullptr, "NoSuchShader.vsh", nullptr, nullptr, 0,
                                                 &missing.code, &missing.errors);
    EXPECT_LT(missing.hr, 0);
    EXPECT_EQ(missing.code, nullptr);
    EXPECT_EQ(missing.errors, nullptr);
}

TEST(D3DXBuffer, CreateGivesZeroedBytesAndCountsReferences)
{
    ID3DXBuffer* buffer = nullptr;
    ASSERT_EQ(D3DXCreateBuffer(16, &buffer), S_OK);
    ASSERT_EQ(buffer->GetBufferSize(), 16u);
    const auto* bytes = static_cast<const BYTE*>(buffer->GetBufferPointer());
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 16), std::vector<BYTE>(16, 0));

    void* same = nullptr;
    // The buffer starts with one reference and QueryInterface adds a second, so the two Release
    // calls below return 1 and then 0. After the second one, none of the pointers may be used.
    ASSERT_EQ(buffer->QueryInterface(IID_ID3DXBuffer, &same), S_OK);
    EXPECT_EQ(same, buffer);
    EXPECT_EQ(buffer->Release(), 1u);
    EXPECT_EQ(buffer->Release(), 0u);
    // A null output pointer gives E_POINTER here, unlike the D3DERR_INVALIDCALL of the assembling
    // functions.
    EXPECT_EQ(D3DXCreateBuffer(4, nullptr), E_POINTER);
}

} // namespace
