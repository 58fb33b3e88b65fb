/*
 * Checks the dump that writes the current device state to a folder as text files and bitmaps. The
 * fixture sets states, shaders, a material or textures, calls DumpDeviceState on a temporary
 * folder and compares the files with the expected lines. Matrices come from the manager's cache,
 * while the other states are set directly on the device and must be read from there. Separate
 * tests cover the text given for single states and values, the layout of a matrix, and the folder
 * names made from object names.
 */
#include "Engine/Graphics/DeviceStateDump.h"

#include "Platform/Codecs/ImageCodecs.h"
#include "Platform/D3DX9Shader.h"
#include "Platform/Win32/PointerFormat.h"
#include "support/GraphicsTestDevice.h"
#include "support/TestSandbox.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

using namespace GraphicsTest;

namespace {

using Names = std::set<std::string>;

// Splits at newlines and drops them. A newline at the very end adds no empty last line, so the
// result's size is the number of lines written.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The folder does not exist at the start, so its presence and contents show what the dump itself
// did.
class DeviceStateDumpTest : public DeviceLayerTest {
protected:
    // The dump folder, given in the platform's form with a "\" inside.
    std::string Folder() const { return dir.Path().string() + "\\Dump"; }
    // The same folder in the host's form. The dump has to accept the backslash form and end up
    // here.
    std::filesystem::path FolderPath() const { return dir.Path() / "Dump"; }
    std::string ReadDumped(const std::string& name) const
    {
        return TestSupport::ReadFile(FolderPath() / name);
    }
    std::vector<std::string> DumpedLines(const std::string& name) const { return Lines(ReadDumped(name)); }

    // A set, because the order in which a directory is listed is not defined.
    Names DumpedFiles() const
    {
        Names names;
        for (const auto& entry : std::filesystem::directory_iterator(FolderPath()))
            names.insert(entry.path().filename().string());
        return names;
    }
    Names DumpedImages() const
    {
        Names images;
        for (const std::string& name : DumpedFiles())
            if (name.ends_with(".bmp"))
                images.insert(name);
        return images;
    }

    // A texture whose every level is filled with one colour.
    IDirect3DTexture9* MakeTexture(UINT edge, UINT levels, D3DCOLOR color)
    {
        // A levels value of 0 asks for the full chain, so the loop below takes the real number
        // from GetLevelCount.
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(
            device->CreateTexture(edge, edge, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3D_OK);
        for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
            D3DLOCKED_RECT locked{};
            texture->LockRect(level, &locked, nullptr, 0);
            // The edge halves per level and never goes below 1: 512 gives 256 at level 1 and 1 at
            // level 9.
            const UINT size = std::max(edge >> level, 1u);
            // Rows start Pitch bytes apart, which may be more than size * 4, so the offset must
            // come from the pitch.
            for (UINT y = 0; y < size; ++y)
                for (UINT x = 0; x < size; ++x)
                    std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &color, 4);
            texture->UnlockRect(level);
        }
        return texture;
    }
    // The faces are left unfilled, since the tests look only at the names of a cube's files.
    IDirect3DCubeTexture9* MakeCube(UINT edge, UINT levels)
    {
        IDirect3DCubeTexture9* cube = nullptr;
        EXPECT_EQ(
            device->CreateCubeTexture(edge, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr),
            D3D_OK);
        return cube;
    }
    // Binds the texture to the stage; the device keeps its own reference.
    void Bind(DWORD stage, IDirect3DBaseTexture9* texture)
    {
        // The caller's reference is given up here, so the texture lives until the stage is
        // cleared. The pointer must not be released again by the test.
        ASSERT_EQ(device->SetTexture(stage, texture), D3D_OK);
        texture->Release();
    }
    void TearDown() override
    {
        // Clearing the stages drops the device's references, which frees the textures before the
        // device is taken down.
        for (DWORD stage = 0; stage < 8; ++stage)
            device->SetTexture(stage, nullptr);
        DeviceLayerTest::TearDown();
    }

    TestSupport::TempDir dir;
};

TEST_F(DeviceStateDumpTest, NothingBoundWritesNullShadersAndNoImage)
{
    DumpDeviceState(Folder().c_str());

    // A stage without a texture writes no bitmap, so the folder holds just the text files listed
    // below.
    EXPECT_EQ(ReadDumped("Shaders.txt"), "VertexShader: 0x00000000\nPixelShader: 0x00000000\n");
    // The sampler states have no file of their own.
    EXPECT_EQ(DumpedFiles(), (Names{"Material.txt", "Matrices.txt", "RenderStates.txt", "Shaders.txt",
                                    "TextureStageStates.txt"}));
}

TEST_F(DeviceStateDumpTest, ShadersFileGivesTheBoundShaderAddresses)
{
    // A small ps.1.1 program is assembled at run time, which gives a real shader object whose
    // address can be compared.
    const char* source = "ps.1.1\nmov r0, v0\n";
    ID3DXBuffer* code = nullptr;
    ASSERT_EQ(D3DXAssembleShader(source, static_cast<UINT>(std::strlen(source)), nullptr, nullptr, 0, &code,
                                 nullptr),
              S_OK);
    IDirect3DPixelShader9* shader = nullptr;
    ASSERT_EQ(device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader), S_OK);
    code->Release();
    device->SetPixelShader(shader);

    DumpDeviceState(Folder().c_str());
    EXPECT_EQ(DumpedLines("Shaders.txt"),
              (std::vector<std::string>{"VertexShader: 0x00000000",
                                        "PixelShader: 0x" + Platform::FormatPointer(shader)}));

    // Unbinding drops the device's reference, which leaves only the one from CreatePixelShader.
    // The Release below therefore has to return 0.
    device->SetPixelShader(nullptr);
    // The dump gave back every reference it took.
    EXPECT_EQ(shader->Release(), 0u);
}

TEST_F(DeviceStateDumpTest, RenderStatesFileNamesEveryStateWithItsValue)
{
    // These go straight to the device, past the manager's cache, so the values in the file prove
    // that the dump reads the device.
    device->SetRenderState(D3DRS_SRCBLEND, 14); // outside the blend table
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetRenderState(D3DRS_FOGSTART, Bits(2.5f));
    device->SetRenderState(D3DRS_MULTISAMPLEMASK, 0x00ABCDEF);
    // 256 is D3DVBF_0WEIGHTS, which lies far from the small values 0 to 3 of the other weight
    // modes.
    device->SetRenderState(D3DRS_VERTEXBLEND, 256);
    // A state written as a flag shows True for a value other than 0, so this value is not printed
    // as a number.
    device->SetRenderState(D3DRS_DEBUGMONITORTOKEN, 0xBAADCAFE);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT);

    DumpDeviceState(Folder().c_str());
    const std::vector<std::string> lines = DumpedLines("RenderStates.txt");
    // One line per entry of the render state table.
    ASSERT_EQ(lines.size(), 69u);
    EXPECT_EQ(lines.front(), "ZEnable = True");
    // The lines are not in numeric order: D3DRS_DEPTHBIAS is 195, yet it stands on the 22nd line.
    EXPECT_EQ(lines[21], "DepthBias = 0x00000000") << "written after the fog states";
    EXPECT_EQ(lines.back(), "BlendOp = RevSubtract");
    // A value without a name leaves the text after the equals sign empty, as SrcBlend shows. The
    // names are compared letter by letter with the spelling the dump uses.
    for (const char* expected :
         {"SrcBlend = ", "DestBlend = InvSrcAlpha", "CullMode = Front", "FogStart = 2.500000",
          "MustisampleMask = 0x00abcdef", "VertexBlend = 0Weights", "DebugMonitorToken = True",
          "FogColor = 0x00000000"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
}

TEST_F(DeviceStateDumpTest, TextureStageFileHoldsEightStagesOfSeventeenStates)
{
    // A value is looked up whole and not split into flags, so the combinations on this line and
    // the next have no name and give an empty text.
    device->SetTextureStageState(2, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT);
    device->SetTextureStageState(2, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2 | D3DTTFF_PROJECTED);
    device->SetTextureStageState(2, D3DTSS_BUMPENVMAT01, Bits(-0.5f));
    device->SetTextureStageState(2, D3DTSS_TEXCOORDINDEX, 0x00010002);

    DumpDeviceState(Folder().c_str());
    const std::vector<std::string> lines = DumpedLines("TextureStageStates.txt");
    // A stage takes 18 lines, its heading and 17 states, so eight stages give 144.
    ASSERT_EQ(lines.size(), 8u * 18u);
    const auto stage = [&](size_t s) {
        return std::vector<std::string>(lines.begin() + static_cast<long>(s * 18),
                                        lines.begin() + static_cast<long>(s * 18 + 18));
    };
    EXPECT_EQ(stage(0)[0], "Stage: 0");
    // Stage 0 starts with MODULATE for colour and SELECTARG1 for alpha, while later stages start
    // disabled.
    EXPECT_EQ(stage(0)[1], "\tColorOp = Modulate");
    EXPECT_EQ(stage(0)[4], "\tAlphaOp = SelectArg1");
    EXPECT_EQ(stage(1)[1], "\tColorOp = Disable");
    // The full block fixes the order of the states and the leading tab. ColorArg1 and
    // TextureTransformFlags are empty because of the combined flags set above.
    EXPECT_EQ(stage(2), (std::vector<std::string>{
                            "Stage: 2",
                            "\tColorOp = Disable",
                            "\tColorArg1 = ",
                            "\tColorArg2 = Current",
                            "\tAlphaOp = Disable",
                            "\tAlphaArg1 = Texture",
                            "\tAlphaArg2 = Current",
                            "\tBumpenvMat00 = 0.000000",
                            "\tBumpenvMat01 = -0.500000",
                            "\tBumpenvMat10 = 0.000000",
                            "\tBumpenvMat11 = 0.000000",
                            "\tTexcoordIndex = 0x00010002",
                            "\tBumpenvScale = 0.000000",
                            "\tBumpenvLoffSet = 0.000000",
                            "\tTextureTransformFlags = ",
                            "\tColorArg0 = Current",
                            "\tAlphaArg0 = Current",
                            "\tResultArg = Current",
                        }));
    // The default coordinate index of a stage is its own number, written in hexadecimal with eight
    // digits.
    EXPECT_EQ(stage(7)[11], "\tTexcoordIndex = 0x00000007");
}

TEST_F(DeviceStateDumpTest, MatricesFileWritesTheManagersCachedTransforms)
{
    D3DMATRIX world{};
    // Sixteen different values show a swapped row and column: i = 6 lands in m[1][2] as 6.25, the
    // third number of the second row.
    for (int i = 0; i < 16; ++i)
        world.m[i / 4][i % 4] = static_cast<float>(i) + 0.25f;
    manager->SetTransform(D3DTS_WORLD, &world);
    D3DMATRIX texture5{};
    texture5.m[3][3] = -2.0f;
    // Texture transforms have consecutive ids, so adding 5 to D3DTS_TEXTURE0 gives the sixth one.
    manager->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + 5), &texture5);
    // What the device holds behind the manager's back is not what the dump shows.
    D3DMATRIX other{};
    // Sent to the device directly, so the manager still holds the matrix set above. Zeros in the
    // file would mean that the dump had read the device.
    device->SetTransform(D3DTS_WORLD, &other);

    DumpDeviceState(Folder().c_str());
    const std::vector<std::string> lines = DumpedLines("Matrices.txt");
    // World, view, projection and eight texture matrices make 11 blocks, each with a heading and
    // four rows: 55 lines.
    ASSERT_EQ(lines.size(), 11u * 5u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
              (std::vector<std::string>{
                  "World:", "0.250000 1.250000 2.250000 3.250000 ", "4.250000 5.250000 6.250000 7.250000 ",
                  "8.250000 9.250000 10.250000 11.250000 ", "12.250000 13.250000 14.250000 15.250000 "}));
    EXPECT_EQ(lines[5], "View:");
    EXPECT_EQ(lines[10], "Projections:");
    EXPECT_EQ(lines[15], "Texture00:");
    EXPECT_EQ(lines[40], "Texture05:");
    EXPECT_EQ(lines[44], "0.000000 0.000000 0.000000 -2.000000 ");
    EXPECT_EQ(lines[50], "Texture07:");
}

TEST_F(DeviceStateDumpTest, MaterialFileListsTheDeviceMaterial)
{
    // The members get different values, because the file lists them in another order than the
    // structure, with Ambient before Diffuse.
    D3DMATERIAL9 material{};
    material.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    material.Ambient = {0.1f, 0.2f, 0.3f, 0.4f};
    material.Specular = {0.0f, 0.0f, 1.0f, 0.0f};
    material.Emissive = {0.75f, 0.0f, 0.0f, 1.0f};
    material.Power = 16.0f;
    device->SetMaterial(&material);

    DumpDeviceState(Folder().c_str());
    EXPECT_EQ(ReadDumped("Material.txt"), "Ambient: R:0.100000 G:0.200000 B:0.300000 A:0.400000\n"
                                          "Diffuse: R:1.000000 G:0.500000 B:0.250000 A:1.000000\n"
                                          "Emissive: R:0.750000 G:0.000000 B:0.000000 A:1.000000\n"
                                          "Specular: R:0.000000 G:0.000000 B:1.000000 A:0.000000\n"
                                          "Power: 16.000000\n");
}

TEST_F(DeviceStateDumpTest, BoundTextureIsSavedAsItsBitmap)
{
    // The colour is 0xAARRGGBB, here red 0x33, green 0x66 and blue 0x99.
    Bind(0, MakeTexture(4, 1, 0xFF336699));

    DumpDeviceState(Folder().c_str());
    // The name is made of the stage and the level, both counted from 0.
    ASSERT_EQ(DumpedImages(), Names{"Texture_0_0.bmp"});
    const std::string bytes = ReadDumped("Texture_0_0.bmp");
    Platform::DecodedImage image;
    ASSERT_TRUE(Platform::DecodeImageFile(bytes.data(), bytes.size(), image));
    EXPECT_EQ(image.kind, Platform::ImageFileKind::Bmp);
    ASSERT_EQ(image.width, 4u);
    ASSERT_EQ(image.height, 4u);
    // The checks on the surface list and the byte count stop the test before the indexing below
    // could run past the end.
    ASSERT_FALSE(image.surfaces.empty());
    const std::vector<BYTE>& pixels = image.surfaces[0].bytes;
    ASSERT_GE(pixels.size(), 3u);
    // A8R8G8B8 bytes of the first pixel: blue, green, red.
    EXPECT_EQ(pixels[0], 0x99);
    EXPECT_EQ(pixels[1], 0x66);
    EXPECT_EQ(pixels[2], 0x33);
}

TEST_F(DeviceStateDumpTest, ImagesCoverEveryLevelAndFaceUpToTheFirstEmptyStage)
{
    // A row lists what is bound from stage 0 upwards and the exact set of bitmaps it must give.
    // The last row has a texture on stage 2, but the empty stage 1 ends the search, so no file of
    // stage 2 is expected.
    const struct {
        const char* what;
        std::vector<int> stages; // 2: 2D texture of ten levels, 6: cube of one level, 0: none
        Names images;
    } cases[] = {
        {"ten levels",
         {2},
         {"Texture_0_0.bmp", "Texture_0_1.bmp", "Texture_0_2.bmp", "Texture_0_3.bmp", "Texture_0_4.bmp",
          "Texture_0_5.bmp", "Texture_0_6.bmp", "Texture_0_7.bmp", "Texture_0_8.bmp", "Texture_0_9.bmp"}},
        {"cube behind a 2D texture",
         {2, 6},
         {"Texture_0_0.bmp", "Texture_0_1.bmp", "Texture_0_2.bmp", "Texture_0_3.bmp", "Texture_0_4.bmp",
          "Texture_0_5.bmp", "Texture_0_6.bmp", "Texture_0_7.bmp", "Texture_0_8.bmp", "Texture_0_9.bmp",
          "Texture_1_PosX_0.bmp", "Texture_1_NegX_0.bmp", "Texture_1_PosY_0.bmp", "Texture_1_NegY_0.bmp",
          "Texture_1_PosZ_0.bmp", "Texture_1_NegZ_0.bmp"}},
        {"stage 1 empty",
         {6, 0, 2},
         {"Texture_0_PosX_0.bmp", "Texture_0_NegX_0.bmp", "Texture_0_PosY_0.bmp", "Texture_0_NegY_0.bmp",
          "Texture_0_PosZ_0.bmp", "Texture_0_NegZ_0.bmp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t stage = 0; stage < c.stages.size(); ++stage) {
            // 512 with a full chain has ten levels: 512, 256, 128, 64, 32, 16, 8, 4, 2 and 1.
            if (c.stages[stage] == 2)
                Bind(static_cast<DWORD>(stage), MakeTexture(512, 0, 0xFF000000));
            else if (c.stages[stage] == 6)
                Bind(static_cast<DWORD>(stage), MakeCube(4, 1));
        }
        // Bitmaps from the previous row would otherwise stay in the folder and be counted with
        // this one.
        std::filesystem::remove_all(FolderPath());
        DumpDeviceState(Folder().c_str());
        EXPECT_EQ(DumpedImages(), c.images);
        // Unbinding also frees the textures, and it keeps a stage from a longer row from showing
        // up in the next.
        for (DWORD stage = 0; stage < 8; ++stage)
            device->SetTexture(stage, nullptr);
    }
}

TEST_F(DeviceStateDumpTest, FileThatCannotBeCreatedIsSkipped)
{
    // A folder in the way of one file; the existing dump folder is used as it is.
    std::filesystem::create_directories(FolderPath() / "RenderStates.txt");

    DumpDeviceState(Folder().c_str());
    // The folder in the way is still there, so the dump neither removed nor replaced it.
    EXPECT_TRUE(std::filesystem::is_directory(FolderPath() / "RenderStates.txt"));
    // Files besides the blocked one are complete, which shows that the dump goes on after a file
    // it cannot open: 8 * 18 = 144 lines and two shader lines.
    EXPECT_EQ(DumpedLines("TextureStageStates.txt").size(), 144u);
    EXPECT_EQ(DumpedLines("Shaders.txt").size(), 2u);
}

TEST_F(DeviceStateDumpTest, WithoutADeviceNothingIsWritten)
{
    // With the manager gone the dump has no device to read. It must return before it makes the
    // folder, since the check is that the folder does not exist.
    CDeviceManager::DestroyInstance();
    DumpDeviceState(Folder().c_str());
    EXPECT_FALSE(std::filesystem::exists(FolderPath()));
}

// Covers the text functions with plain numbers and no device. An unknown render or stage state is
// named Undefined with its number, whereas a value outside the table of a known state gives an
// empty text. Transforms outside the known ids are just Undefined, without a number.
TEST(DeviceStateDumpNames, StateNamesAndValueTexts)
{
    const struct {
        // Held as a std::string, so the comparison with the expected literal is by content and not
        // by pointer.
        std::string actual;
        const char* expected;
    } cases[] = {
        {DumpRenderStateName(D3DRS_ZENABLE), "ZEnable"},
        {DumpRenderStateName(162), "MustisampleMask"},
        {DumpRenderStateName(161), "MultisampleAntialias"},
        {DumpRenderStateName(5), "Undefined: 5"},
        {DumpRenderStateValue(D3DRS_FILLMODE, 2), "WireFrame"},
        {DumpRenderStateValue(D3DRS_SHADEMODE, 3), "Phong"},
        {DumpRenderStateValue(D3DRS_ZFUNC, 7), "GreaterEqual"},
        {DumpRenderStateValue(D3DRS_STENCILFAIL, 6), "Invert"},
        {DumpRenderStateValue(D3DRS_STENCILFUNC, 9), ""},
        {DumpRenderStateValue(D3DRS_FOGVERTEXMODE, 3), "Linear"},
        {DumpRenderStateValue(D3DRS_AMBIENTMATERIALSOURCE, 2), "Specular"},
        {DumpRenderStateValue(D3DRS_VERTEXBLEND, 255), "Tweening"},
        {DumpRenderStateValue(D3DRS_PATCHEDGESTYLE, 1), "Continuous"},
        {DumpRenderStateValue(D3DRS_COLORWRITEENABLE, 0x0F), "True"},
        {DumpRenderStateValue(D3DRS_LIGHTING, 0), "False"},
        {DumpRenderStateValue(D3DRS_AMBIENT, 0xFF102030), "0xff102030"},
        {DumpRenderStateValue(D3DRS_POINTSIZE_MAX, Bits(64.0f)), "64.000000"},
        {DumpRenderStateValue(5, 1), ""},
        {DumpTextureStageStateName(D3DTSS_BUMPENVLOFFSET), "BumpenvLoffSet"},
        {DumpTextureStageStateName(12), "Undefined: 12"},
        {DumpTextureStageStateValue(26, D3DTSS_COLOROP), "Lerp"},
        {DumpTextureStageStateValue(27, D3DTSS_COLOROP), ""},
        {DumpTextureStageStateValue(18, D3DTSS_ALPHAOP), "ModulateAlpha_AddColor"},
        {DumpTextureStageStateValue(D3DTA_ALPHAREPLICATE, D3DTSS_RESULTARG), "AlphaReplicate"},
        {DumpTextureStageStateValue(D3DTTFF_PROJECTED, D3DTSS_TEXTURETRANSFORMFLAGS), "Projected"},
        {DumpSamplerStateName(D3DSAMP_MIPMAPLODBIAS), "MipMapLodBias"},
        {DumpSamplerStateName(13), "Undefined: 13"},
        {DumpSamplerStateValue(D3DSAMP_ADDRESSW, 5), "MirrorOnce"},
        {DumpSamplerStateValue(D3DSAMP_MINFILTER, 3), "Anisotropic"},
        {DumpSamplerStateValue(D3DSAMP_MIPFILTER, 6), ""},
        {DumpSamplerStateValue(D3DSAMP_MIPMAPLODBIAS, Bits(-1.5f)), "-1.500000"},
        {DumpSamplerStateValue(D3DSAMP_MAXANISOTROPY, 16), "0x00000010"},
        {DumpSamplerStateValue(11, 1), "Undefined: 11"},
        {DumpTransformName(D3DTS_VIEW), "View"},
        {DumpTransformName(D3DTS_PROJECTION), "Projection"},
        {DumpTransformName(D3DTS_TEXTURE0 + 7), "Texture7"},
        {DumpTransformName(256), "World"},
        {DumpTransformName(259), "World3"},
        {DumpTransformName(260), "Undefined"},
        {DumpTransformName(1), "Undefined"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

// This layout differs from that of Matrices.txt: values are separated by a comma and a blank, and
// no blank follows the last one in a row.
TEST(DeviceStateDumpNames, FormatMatrixSeparatesValuesAndRows)
{
    // Sixteen floats in row order, so 0.5, -2 and 3 in the last row are the translation of a
    // Direct3D matrix.
    const float values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, -2, 3, 1};
    EXPECT_EQ(FormatMatrix(values), "1.000000, 0.000000, 0.000000, 0.000000\n"
                                    "0.000000, 1.000000, 0.000000, 0.000000\n"
                                    "0.000000, 0.000000, 1.000000, 0.000000\n"
                                    "0.500000, -2.000000, 3.000000, 1.000000\n");
}

// Turns a name into a single path component that cannot lead out of its folder. Separators and
// colons become an underscore, and so do dots that stand next to another dot, while a single dot
// inside a name stays. An empty name and a lone dot both give one underscore.
TEST(DeviceStateDumpFolder, SafePathComponent)
{
    const struct {
        const char* name;
        const char* safe;
    } cases[] = {
        {"Tree01", "Tree01"},
        {"Bush v1.2", "Bush v1.2"},
        {".hidden", ".hidden"},
        {"a/b", "a_b"},
        {"a\\b", "a_b"},
        {"..\\..\\Windows", "______Windows"},
        {"../etc", "___etc"},
        {"a..b", "a__b"},
        {"...", "___"},
        {"C:evil", "C_evil"},
        {".", "_"},
        {"", "_"},
    };
    // For "..\\..\\Windows" the two pairs of dots give four underscores and the two separators two
    // more, six in total.
    for (const auto& c : cases)
        EXPECT_EQ(MakeSafePathComponent(c.name), c.safe) << c.name;
}

TEST(DeviceStateDumpFolder, FolderNameOfADumpedDraw)
{
    // Mesh and pass are padded to two digits but not cut, so 3 becomes 03 and 100 stays 100.
    EXPECT_EQ(FormatDumpFolderName("Tree01", 3, 12), "Tree01_Mesh03_Pass12");
    EXPECT_EQ(FormatDumpFolderName("..\\Leaf", 0, 100), "___Leaf_Mesh00_Pass100");
    // A null name is treated like an empty one and gives an underscore, which is followed by the
    // one in front of Mesh.
    EXPECT_EQ(FormatDumpFolderName(nullptr, 1, 1), "__Mesh01_Pass01");
    // The name must come through at full length, so the function may not format into a buffer of
    // fixed size that 5000 characters would overrun.
    const std::string longName(5000, 'x');
    EXPECT_EQ(FormatDumpFolderName(longName.c_str(), 1, 2), longName + "_Mesh01_Pass02");
}

} // namespace
