// The process-wide normalization cube map: its texels, its one-time creation and how a
// failed creation or fill is remembered.
#include "MaterialParametersTestSupport.h"

#include <cstdint>

namespace {

using Platform::D3D9Call;

// One texel split into its colour channels, each 0 to 255. Equality compares the three members, so
// a whole texel fits in one EXPECT_EQ.
struct Texel {
    uint32_t r, g, b;
    bool operator==(const Texel&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show a mismatched texel as
// decimal channels instead of raw bytes.
void PrintTo(const Texel& texel, std::ostream* out)
{
    *out << "(" << texel.r << ", " << texel.g << ", " << texel.b << ")";
}

class NormalizationCubeMapTest : public MaterialParametersTest::ParametersTest {
protected:
    // Reads one texel of level 0 through a read-only lock and unlocks before it returns, so that
    // the next read of the same face can lock it again.
    static Texel ReadTexel(IDirect3DCubeTexture9* cube, D3DCUBEMAP_FACES face, UINT x, UINT y)
    {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(cube->LockRect(face, 0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Pitch counts bytes and may exceed the width times 4, so the row is found on a byte
        // pointer and only then indexed as 32-bit texels.
        const auto* row = static_cast<const uint8_t*>(locked.pBits) + y * static_cast<UINT>(locked.Pitch);
        const uint32_t value = reinterpret_cast<const uint32_t*>(row)[x];
        cube->UnlockRect(face, 0);
        EXPECT_EQ(value >> 24, 0u) << "the top byte stays 0";
        return {(value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF};
    }
    // Counts the places where part occurs. The search resumes one character after each hit, so
    // overlapping occurrences would count too; part must not be empty.
    static size_t Count(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }
};

} // namespace

TEST_F(NormalizationCubeMapTest, TexelsHoldTheirPackedDirection)
{
    IDirect3DCubeTexture9* cube = GetNormalizationCubeMap();
    ASSERT_NE(cube, nullptr);
    struct Case {
        D3DCUBEMAP_FACES face;
        UINT x, y;
        Texel expected;
    };
    // The values match (c + 1) * 127.5, rounded, for each component c of the unit direction. Zero
    // gives 127.5 and so 128; 1 / sqrt 3 = 0.577 gives 201; -0.707 gives 37 and 0.707 gives 218.
    // Texel 128 of 256 lies at 128 / 128 - 1 = 0, the exact centre.
    const Case cases[] = {
        // Face centres point along the axes.
        {D3DCUBEMAP_FACE_POSITIVE_X, 128, 128, {255, 128, 128}},
        {D3DCUBEMAP_FACE_NEGATIVE_X, 128, 128, {0, 128, 128}},
        {D3DCUBEMAP_FACE_POSITIVE_Y, 128, 128, {128, 255, 128}},
        {D3DCUBEMAP_FACE_NEGATIVE_Y, 128, 128, {128, 0, 128}},
        {D3DCUBEMAP_FACE_POSITIVE_Z, 128, 128, {128, 128, 255}},
        {D3DCUBEMAP_FACE_NEGATIVE_Z, 128, 128, {128, 128, 0}},
        // The corner texel (s = t = -1, no half-texel offset): +X gives (1, 1, 1) / sqrt 3.
        {D3DCUBEMAP_FACE_POSITIVE_X, 0, 0, {201, 201, 201}},
        // s = -1 at the centre row: +Y gives (-1, 1, 0) / sqrt 2.
        {D3DCUBEMAP_FACE_POSITIVE_Y, 0, 128, {37, 218, 128}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(ReadTexel(cube, test.face, test.x, test.y), test.expected)
            << "face " << test.face << " at " << test.x << ", " << test.y;
}

TEST_F(NormalizationCubeMapTest, IsCreatedOnceAndCounted)
{
    StartCallLog();
    IDirect3DCubeTexture9* cube = GetNormalizationCubeMap();
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(GetNormalizationCubeMap(), cube);
    EXPECT_TRUE(CreateNormalizationCubeMap(device));
    // Two gets and an explicit create share one device call, so a repeated request costs no memory
    // either.
    EXPECT_EQ(Calls(D3D9Call::CreateCubeTexture), 1u);

    D3DSURFACE_DESC desc{};
    ASSERT_EQ(cube->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(cube->GetLevelCount(), 1u);
    EXPECT_EQ(desc.Width, 256u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(desc.Usage, 0u);
    // Six faces of 256 * 256 texels at 4 bytes are 1,572,864 bytes. With a single level there are
    // no smaller mips to add.
    const DWORD sixFaces = 6 * 256 * 256 * 4;
    EXPECT_EQ(manager->GetCreatedTextureMemory(), sixFaces);
    EXPECT_EQ(manager->GetTotalMemory(), sixFaces);
}

TEST_F(NormalizationCubeMapTest, FailedCreationIsLoggedOnceAndNeverRetried)
{
    // The failure has to be armed before the first request, because that request is the only one
    // that reaches the device.
    Hooks().FailNext(D3D9Call::CreateCubeTexture, E_OUTOFMEMORY);
    StartCallLog();
    Use({"NormalizationCubeMap"});
    BindAndUpdate();
    // Two updates, a get and a create all ask for the missing map, yet the counts below stay at
    // one attempt and one log line.
    parameters.Update(0, {});
    EXPECT_EQ(GetNormalizationCubeMap(), nullptr);
    EXPECT_FALSE(CreateNormalizationCubeMap(device));

    EXPECT_EQ(Calls(D3D9Call::CreateCubeTexture), 1u);
    EXPECT_EQ(Count(NewLogText(), "Failed to create normalization cube map: E_OUTOFMEMORY\n"), 1u);
    EXPECT_EQ(*Variable("NormalizationCubeMap").GetTexture(), nullptr);
    EXPECT_EQ(manager->GetCreatedTextureMemory(), 0u);
}

// A cube whose faces could not be written is never handed out, nor made again.
TEST_F(NormalizationCubeMapTest, FailedFillIsLoggedAndNeverRetried)
{
    // Creation itself succeeds here. The first lock fails, which is why the message names face 0.
    Hooks().FailNext(D3D9Call::LockRect, D3DERR_INVALIDCALL);
    StartCallLog();
    EXPECT_EQ(GetNormalizationCubeMap(), nullptr);
    EXPECT_EQ(GetNormalizationCubeMap(), nullptr);
    EXPECT_EQ(Calls(D3D9Call::CreateCubeTexture), 1u);
    EXPECT_EQ(Count(NewLogText(), "normalization cube map face 0: D3DERR_INVALIDCALL\n"), 1u);
}

TEST_F(NormalizationCubeMapTest, ParameterGetsTheCubeAndFillingNothingSucceeds)
{
    Use({"NormalizationCubeMap"});
    BindAndUpdate();
    EXPECT_EQ(Variable("NormalizationCubeMap").GetType(), TVTexture);
    EXPECT_EQ(*Variable("NormalizationCubeMap").GetTexture(), GetNormalizationCubeMap());
    // A null cube means there is nothing to fill, which counts as success and not as a failed
    // fill.
    EXPECT_TRUE(FillNormalizationCubeMap(nullptr));
}
