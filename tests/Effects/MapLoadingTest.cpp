// Texture maps loading from scene-pack records: cache, pack images and storage files,
// size modifier and level skipping, half-size retry, formats, alpha work, cube maps.
#include "Effects/MapLoading.h"
#include "Engine/Effects/AlphaMap.h"
#include "Engine/Effects/DiffuseAlphaMap.h"
#include "Engine/Effects/DiffuseMap.h"
#include "Engine/Effects/EnvironmentMap.h"
#include "Engine/Effects/MapAlpha.h"
#include "Engine/Effects/MapFormats.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Scene/MaterialFromRecord.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "support/GraphicsTestDevice.h"
#include "support/TestSandbox.h"

#include <cstring>
#include <map>

namespace {

// The scene's texture cache, as the maps see it.
class TestTextureCache final : public MapTextureCache {
public:
    explicit TestTextureCache(IDirect3DDevice9* device) : m_pDevice(device) {}
    // Releases one reference for each entry. AddTexture stores the pointer without adding a
    // reference, so the one that came with the texture belongs to the cache from then on.
    ~TestTextureCache()
    {
        for (auto& [key, texture] : textures)
            texture->Release();
    }
    IDirect3DDevice9* GetDevice() override { return m_pDevice; }
    IDirect3DTexture9* FindTexture(const std::string& name, int mapId) override
    {
        // The key is the name together with the map id, so one image can have separate textures
        // for, say, a diffuse and an alpha map.
        const auto found = textures.find({name, mapId});
        return found != textures.end() ? found->second : nullptr;
    }
    void AddTexture(const std::string& name, int mapId, IDirect3DTexture9* texture) override
    {
        textures[{name, mapId}] = texture;
    }

    std::map<std::pair<std::string, int>, IDirect3DTexture9*> textures;

private:
    IDirect3DDevice9* m_pDevice;
};

// Halves both edges, so a 1024 x 1024 record asks for 512 x 512. An edge of 1 would become 0.
class HalvingSizeModifier final : public Map::CTextureSizeModifier {
public:
    void ModifyTextureSize(const char* /*name*/, UINT& width, UINT& height) override
    {
        width >>= 1;
        height >>= 1;
    }
};

// An uncompressed 32-bit TGA of one colour (ARGB), rows from the top.
std::string SolidTga(UINT width, UINT height, uint32_t argb)
{
    std::string file(18, '\0');
    // Header fields are single bytes, so width and height are split into a low and a high byte:
    // 1024 is stored as 0x00, 0x04.
    file[2] = 2;
    file[12] = char(width & 0xFF);
    file[13] = char(width >> 8);
    file[14] = char(height & 0xFF);
    file[15] = char(height >> 8);
    file[16] = 32;
    file[17] = 0x28;
    // The value is appended as it lies in memory. On a little-endian machine that is blue, green,
    // red, alpha, the order in which a TGA stores its pixels.
    for (UINT i = 0; i < width * height; ++i)
        file.append(reinterpret_cast<const char*>(&argb), 4);
    return file;
}

// Overwrites four bytes in place; the string must already reach offset + 4.
void PutDword(std::string& bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

// A square DXT DDS with a full mip chain; every byte of level i is i + 1.
std::string DxtDds(UINT edge, const char* fourCc)
{
    // A DXT1 block of 4 x 4 pixels takes 8 bytes, the other DXT formats take 16. The level sizes
    // and the size field in the header both depend on it.
    const bool dxt1 = std::strcmp(fourCc, "DXT1") == 0;
    std::string file(128, '\0');
    std::memcpy(file.data(), "DDS ", 4);
    PutDword(file, 4, 124);
    PutDword(file, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000);
    PutDword(file, 12, edge);
    PutDword(file, 16, edge);
    UINT levels = 0;
    // Goes down to a 1 x 1 level. Edge 16 gives levels of 16, 8, 4, 2 and 1 with 16, 4, 1, 1 and 1
    // blocks, since a level smaller than a block still takes a whole one. For DXT5 that is 256 +
    // 64 + 16 + 16 + 16 = 368 bytes after the header.
    for (UINT size = edge; size > 0; size /= 2) {
        const UINT blocks = std::max(1u, size / 4);
        file.append(size_t(blocks) * blocks * (dxt1 ? 8 : 16), char(levels + 1));
        ++levels;
    }
    // The size of the top level: edge 16 gives 256 bytes, or 128 for DXT1.
    PutDword(file, 20, edge * edge / (dxt1 ? 2 : 1));
    PutDword(file, 28, levels);
    PutDword(file, 76, 32);
    PutDword(file, 80, 0x4);
    std::memcpy(file.data() + 84, fourCc, 4);
    PutDword(file, 108, 0x1000 | 0x400000 | 0x8);
    return file;
}

// Builds a diffuse record for channel 0. A width of 0 leaves both size fields unset, so height
// counts just when a width is given.
ScenePack::TextureMap Record(std::initializer_list<const char*> names, int width = 0, int height = 0)
{
    ScenePack::TextureMap record;
    record.set_typename_("Diffuse");
    record.set_texcoordchannel(0);
    if (width != 0) {
        record.set_width(width);
        record.set_height(height);
    }
    for (const char* name : names)
        record.add_texture(name);
    return record;
}

// Returns the first four bytes of the surface as they are stored. For a 32-bit format that is one
// pixel, for a DXT format the start of the first compressed block. A failed lock gives 0xDEADBEEF,
// which no test here expects.
uint32_t FirstPixel(IDirect3DSurface9* surface)
{
    D3DLOCKED_RECT locked{};
    if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return 0xDEADBEEF;
    uint32_t pixel = 0;
    std::memcpy(&pixel, locked.pBits, 4);
    surface->UnlockRect();
    return pixel;
}

uint32_t FirstPixel(IDirect3DTexture9* texture)
{
    IDirect3DSurface9* surface = nullptr;
    // GetSurfaceLevel adds a reference to the surface, which has to be released after the read.
    texture->GetSurfaceLevel(0, &surface);
    const uint32_t pixel = FirstPixel(surface);
    surface->Release();
    return pixel;
}

D3DSURFACE_DESC TopLevel(IDirect3DTexture9* texture)
{
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    return desc;
}

class MapLoadingTest : public GraphicsTest::DeviceLayerTest {
protected:
    void SetUp() override
    {
        // The base class comes first, because the cache is built on the device it provides.
        DeviceLayerTest::SetUp();
        cache = std::make_unique<TestTextureCache>(device);
        IsTextureFormatSupported(device, D3DFMT_A8R8G8B8, true); // this test's display mode
        // Tests check exact byte totals, so the resource manager must not carry over textures
        // counted by an earlier one.
        CResourceManager::SetInstance(nullptr);
    }

    void TearDown() override
    {
        // The modifier is a local of the test that set it, so the stored pointer is dropped here.
        // The shared cubes and the cached textures are then let go while the device still exists,
        // before the base class tears it down.
        SetTextureSizeModifier(nullptr);
        ClearCubeTextures();
        cache.reset();
        DeviceLayerTest::TearDown();
    }

    void AddImage(const std::string& name, const std::string& data)
    {
        auto* image = pack.add_textureimage();
        image->set_name(name);
        image->set_data(data);
        // Rebuilds the table from the whole pack after each added image, so Load sees images added
        // at any point before it.
        images = MakeScenePackImageTable(pack);
    }

    void Load(Map& map, const ScenePack::TextureMap& record, const std::string& prefix = "")
    {
        // The common path of these tests: the scene-pack record is turned into a map record, and
        // the map then looks for its textures in the cache, the pack images and the storage.
        map.LoadFromCache(MapRecordFromScene(record), ScenePackImages(images), *cache, prefix);
    }

    ScenePack::Scene pack;
    ScenePackImageTable images;
    std::unique_ptr<TestTextureCache> cache;
};

} // namespace

TEST_F(MapLoadingTest, RecordSetsNameAddressModesAndChannel)
{
    // The cases fit two bits for each axis, U in bits 2 and 3 and V in bits 4 and 5, with 0 wrap,
    // 1 mirror, 2 clamp and 3 border. So 0x14 holds 1 and 1, 0x08 holds 2 and 0, and 40, which is
    // 0x28, holds 2 and 2.
    const struct {
        int addressModes;
        DWORD u, v;
    } cases[] = {
        {0, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP},        {0x14, D3DTADDRESS_MIRROR, D3DTADDRESS_MIRROR},
        {0x08, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP},    {40, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP},
        {0x3C, D3DTADDRESS_BORDER, D3DTADDRESS_BORDER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.addressModes);
        ScenePack::TextureMap record = Record({});
        record.set_addressmodes(c.addressModes);
        record.set_texcoordchannel(1);
        DiffuseMap map;
        Load(map, record);
        // A record without textures still sets modes, flags and channel, but the map keeps its
        // placeholder name and has no frames.
        EXPECT_EQ(map.GetName(), "Unloaded");
        EXPECT_EQ(map.GetFrameCount(), 0u);
        EXPECT_EQ(map.GetAddressU(), c.u);
        EXPECT_EQ(map.GetAddressV(), c.v);
        EXPECT_EQ(map.GetFlags(), DWORD(c.addressModes));
        EXPECT_EQ(map.GetTexCoordIndex(), 1u);
    }
}

TEST_F(MapLoadingTest, CacheKeysSeparateMapKinds)
{
    AddImage("bark.tga", SolidTga(4, 4, 0xFF336699));
    DiffuseMap first, second;
    AlphaMap alpha;
    Load(first, Record({"bark.tga"}));
    Load(second, Record({"bark.tga"}));
    Load(alpha, Record({"bark.tga"}));
    EXPECT_EQ(first.GetName(), "bark.tga");
    EXPECT_TRUE(first.WasLoadedHere());
    // The second diffuse map finds the first one's texture under the same key. The alpha map uses
    // the same image but another map id, so it loads its own, which leaves two entries after three
    // loads.
    EXPECT_FALSE(second.WasLoadedHere());
    EXPECT_TRUE(alpha.WasLoadedHere());
    EXPECT_EQ(first.GetFirstTexture(), second.GetFirstTexture());
    EXPECT_NE(first.GetFirstTexture(), alpha.GetFirstTexture());
    EXPECT_EQ(cache->textures.size(), 2u);
    EXPECT_EQ(cache->FindTexture("bark.tga", DiffuseMap::kMapId), first.GetFirstTexture());

    DiffuseMap prefixed; // a prefix keeps a texture apart from the plain load
    Load(prefixed, Record({"bark.tga"}), "Leaf.tga");
    // The prefix is put straight in front of the texture name with no separator, and the joined
    // text is the map's name.
    EXPECT_EQ(prefixed.GetName(), "Leaf.tgabark.tga");
    EXPECT_NE(prefixed.GetFirstTexture(), first.GetFirstTexture());
}

TEST_F(MapLoadingTest, PackImagesComeBeforeStorageFilesAndMissingNamesAreLogged)
{
    TestSupport::TempDir folder;
    // This file is blue while the pack image of the same name is red, so the colour of the loaded
    // texture tells which source won.
    TestSupport::WriteFile(folder.Path() / "both.tga", SolidTga(4, 4, 0xFF0000FF));
    TestSupport::WriteFile(folder.Path() / "disk.tga", SolidTga(4, 4, 0xFF00FF00));
    Storage::CDiskStorage disk;
    disk.SetRoot(folder.Path().string().c_str());
    Storage::GetMainStorage()->AddStorage(&disk, false);
    AddImage("both.tga", SolidTga(4, 4, 0xFFFF0000));

    DiffuseMap map;
    map.SetFrameRate(1.0f);
    // The missing name stands in the middle, to show that a failed texture is logged and skipped
    // and the one after it still becomes a frame.
    Load(map, Record({"both.tga", "missing.tga", "disk.tga"}));
    // The disk storage is a local, so it is taken out before the first ASSERT. A failing ASSERT
    // returns from the test at once and would leave a dangling pointer in the main storage.
    Storage::GetMainStorage()->RemoveStorage(&disk);

    ASSERT_EQ(map.GetFrameCount(), 2u);
    EXPECT_EQ(FirstPixel(cache->FindTexture("both.tga", 0)) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(FirstPixel(cache->FindTexture("disk.tga", 0)) & 0xFFFFFF, 0x00FF00u);
    EXPECT_NE(NewLogText().find("FAILED to find and load texture: missing.tga\n"), std::string::npos);
}

TEST(MapSkipLevels, SkipCountFollowsTheSizeRatio)
{
    // The skip count is how often the whole-number ratio of record width to wanted width can be
    // halved: 1024 / 128 = 8 gives 3, and 1000 / 300 = 3 gives 1. A zero on either side, a
    // negative record width or a wanted width above the record's gives 0.
    const struct {
        int recordWidth;
        UINT width;
        UINT skip;
    } cases[] = {
        {1024, 1024, 0}, {1024, 512, 1}, {1024, 256, 2}, {1024, 128, 3},
        {1024, 64, 4},   {1000, 300, 1}, // integer ratio 3
        {0, 512, 0},     {1024, 0, 0},   {256, 512, 0},  {-1024, 512, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.recordWidth) + " to " + std::to_string(c.width));
        EXPECT_EQ(ComputeSkipLevels(c.recordWidth, c.width), c.skip);
    }
}

TEST(MapSkipLevels, OnlyWholeDxtImagesAreCut)
{
    const std::string dxt5 = DxtDds(16, "DXT5");
    const std::vector<uint8_t> cut = SkipDdsTopLevels(dxt5.data(), UINT(dxt5.size()), 1);
    // Dropping the top level of a 16 x 16 DXT5 image removes its 16 * 16 = 256 bytes. The 128-byte
    // header stays, with the edge rewritten to 8 and the level count reduced from 5 to 4.
    ASSERT_EQ(cut.size(), dxt5.size() - 16 * 16);
    uint32_t width = 0, mips = 0;
    std::memcpy(&width, cut.data() + 16, 4);
    std::memcpy(&mips, cut.data() + 28, 4);
    EXPECT_EQ(width, 8u);
    EXPECT_EQ(mips, 4u);
    EXPECT_EQ(cut[128], 2); // the second level now leads

    const std::string dxt1 = DxtDds(16, "DXT1");
    // Two levels go at half a byte a pixel: 128 bytes for the 16 x 16 level and 32 for the 8 x 8
    // one.
    EXPECT_EQ(SkipDdsTopLevels(dxt1.data(), UINT(dxt1.size()), 2).size(),
              dxt1.size() - 16 * 16 / 2 - 8 * 8 / 2);

    // Inputs that can't be cut. The answer is an empty vector, which tells the caller to go on
    // with the original bytes. The third case has 200 bytes of pixels where the top level alone
    // takes 256.
    const struct {
        const char* what;
        std::string bytes;
    } unchanged[] = {
        {"header cut short", dxt5.substr(0, 100)},
        {"header only", dxt5.substr(0, 128)},
        {"levels missing from the data", dxt5.substr(0, 128 + 200)},
        {"no DXT",
         [&] {
             std::string other = dxt5;
             // Changes the format code but keeps the size and the level data, so the code alone
             // has to cause the refusal.
             std::memcpy(other.data() + 84, "ATI2", 4);
             return other;
         }()},
        {"one level",
         [&] {
             std::string other = dxt5;
             // The data still holds all five levels, but the header admits to one, and the header
             // decides.
             PutDword(other, 28, 1);
             return other;
         }()},
    };
    for (const auto& c : unchanged) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(SkipDdsTopLevels(c.bytes.data(), UINT(c.bytes.size()), 3).empty());
    }
}

TEST_F(MapLoadingTest, HalvedDxtTextureLosesItsTopLevelBeforeDecoding)
{
    // The record says 1024 and the modifier halves it to 512, a ratio of 2, so one level is
    // skipped. The file's 512 x 512 level then has the wanted size and can be used without
    // scaling.
    HalvingSizeModifier modifier;
    SetTextureSizeModifier(&modifier);
    AddImage("bark.dds", DxtDds(1024, "DXT5"));
    DiffuseMap map;
    Load(map, Record({"bark.dds"}, 1024, 1024));
    ASSERT_EQ(map.GetFrameCount(), 1u);
    IDirect3DTexture9* texture = map.GetFirstTexture();
    const D3DSURFACE_DESC top = TopLevel(texture);
    EXPECT_EQ(top.Width, 512u);
    EXPECT_EQ(top.Format, D3DFMT_DXT5);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    EXPECT_EQ(FirstPixel(texture), 0x02020202u);               // the file's second level, not a scaled first
    // DXT5 takes one byte a pixel, so a single 512 x 512 level is 262144 bytes. A second
    // registration would double the total.
    EXPECT_EQ(manager->GetLoadedTextureMemory(), 512u * 512u); // counted and registered once
    EXPECT_EQ(CResourceManager::GetInstance()->GetTotalTextureBytes(), 512u * 512u);

    // A TGA has no levels to skip, so this image reaches the halved size of 32 by being scaled.
    AddImage("leaf.tga", SolidTga(64, 64, 0xFF808080));
    DiffuseMap scaled;
    Load(scaled, Record({"leaf.tga"}, 64, 64));
    ASSERT_EQ(scaled.GetFrameCount(), 1u);
    EXPECT_EQ(TopLevel(scaled.GetFirstTexture()).Width, 32u);
}

// A device that takes textures up to a given edge.
template <UINT MaxEdge> class MapLoadingMaxEdgeTest : public MapLoadingTest {
protected:
    // Lowers the texture size limit in the reference device's caps, so a larger texture is refused
    // by the device itself.
    void ConfigureDevice(Platform::ReferenceDeviceConfig& config) override
    {
        config.adapters[0].caps.MaxTextureWidth = config.adapters[0].caps.MaxTextureHeight = MaxEdge;
    }
    void SetUp() override
    {
        // The base set-up creates the fixture's state first. The 4 x 4 image is tiny on purpose:
        // the record's size decides how large the texture becomes.
        MapLoadingTest::SetUp();
        previousFilter = SetMapTextureFilter(D3DX_FILTER_POINT); // large scaled textures load quickly
        AddImage("sky.tga", SolidTga(4, 4, 0xFF102030));
    }
    void TearDown() override
    {
        // Puts back the filter found at set-up, because the setting is shared and would otherwise
        // carry over into later tests.
        SetMapTextureFilter(previousFilter);
        MapLoadingTest::TearDown();
    }
    DWORD previousFilter = 0;
};
using MapLoading2048DeviceTest = MapLoadingMaxEdgeTest<2048>;
using MapLoading512DeviceTest = MapLoadingMaxEdgeTest<512>;

TEST_F(MapLoading2048DeviceTest, TextureRefusedAt4096IsRetriedAt2048)
{
    DiffuseMap map;
    // The 4 x 4 image is to be scaled up to 4096, twice what the device takes. The first try is
    // logged as an error, and the second at half the size fits the limit exactly.
    Load(map, Record({"sky.tga"}, 4096, 4096));
    ASSERT_EQ(map.GetFrameCount(), 1u);
    EXPECT_EQ(TopLevel(map.GetFirstTexture()).Width, 2048u);
    EXPECT_NE(NewLogText().find("Error loading texture sky.tga: "), std::string::npos);
    EXPECT_NE(NewLogText().find("Trying to load half sized texture: SUCCEEDED\n"), std::string::npos);
}

TEST_F(MapLoading512DeviceTest, RefusedTextureBelow2048IsNotRetried)
{
    DiffuseMap map;
    // Half of 1024 would fit this device's limit of 512, so the load fails because no retry is
    // made at this size, and the map is left without a frame.
    Load(map, Record({"sky.tga"}, 1024, 1024));
    EXPECT_EQ(map.GetFrameCount(), 0u);
    EXPECT_NE(NewLogText().find("Error loading texture sky.tga: "), std::string::npos);
    EXPECT_EQ(NewLogText().find("half sized"), std::string::npos);
}

TEST_F(MapLoadingTest, FormatChoicesOnAThirtyTwoBitDisplay)
{
    EXPECT_EQ(ChooseAlphaMapFormat(device), D3DFMT_A8R8G8B8);
    EXPECT_EQ(ChooseDiffuseAlphaMapFormat(device), D3DFMT_A8R8G8B8);
    EXPECT_EQ(ChooseOpaqueMapFormat(device), D3DFMT_X8R8G8B8);
    EXPECT_EQ(ChooseLightMapFormat(device), D3DFMT_A8R8G8B8);
    // A depth-stencil format serves as the negative case: the query has to be able to say no on
    // this device.
    EXPECT_FALSE(IsTextureFormatSupported(device, D3DFMT_D24S8, true));
}

TEST(MapFormatMasks, MasksOfTheHandledFormats)
{
    EXPECT_EQ(GetFormatMasks(D3DFMT_A8R8G8B8).alpha.mask, 0xFF000000u);
    // Green has six bits above the five of blue: 0x3F shifted left by 5 is 0x7E0. The format has
    // no alpha, which shows as an empty mask.
    EXPECT_EQ(GetFormatMasks(D3DFMT_R5G6B5).green.mask, 0x7E0u);
    EXPECT_EQ(GetFormatMasks(D3DFMT_R5G6B5).alpha.mask, 0u);
    // The four alpha bits are the top ones of a 16-bit pixel, so they start at bit 12.
    EXPECT_EQ(GetFormatMasks(D3DFMT_A4R4G4B4).alpha.shift, 12u);
    EXPECT_EQ(GetFormatMasks(D3DFMT_A8R3G3B2).blue.mask, 0x3u);
    EXPECT_EQ(GetFormatMasks(D3DFMT_A8).bitsPerPixel, 8u);
    // A compressed format has no bits of its own for each pixel, so it comes back with a size of
    // 0, which callers can test.
    EXPECT_EQ(GetFormatMasks(D3DFMT_DXT5).bitsPerPixel, 0u);
}

TEST_F(MapLoadingTest, ThresholdAlphaCutsAtFive)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    // Alphas of 0, 4, 5 and 200 lie on both sides of the threshold, with 4 and 5 right at its
    // edge.
    const uint32_t pixels[4] = {0x00112233, 0x04112233, 0x05112233, 0xC8112233};
    auto write = [&] {
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        // The texture is one row of four pixels, so a single copy of 16 bytes covers it and the
        // row pitch plays no part.
        std::memcpy(locked.pBits, pixels, sizeof pixels);
        texture->UnlockRect(0);
    };
    auto read = [&] {
        std::vector<uint32_t> result(4);
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
        std::memcpy(result.data(), locked.pBits, sizeof pixels);
        texture->UnlockRect(0);
        return result;
    };
    write();
    // With false the call has to leave the pixels as they were. With true, alphas below 5 become 0
    // and the rest 0xFF, while the colour 112233 stays.
    ThresholdAlpha(texture, false);
    EXPECT_EQ(read(), (std::vector<uint32_t>{pixels, pixels + 4}));
    ThresholdAlpha(texture, true);
    EXPECT_EQ(read(), (std::vector<uint32_t>{0x00112233, 0x00112233, 0xFF112233, 0xFF112233}));
    texture->Release();

    // Reuses the pointer for a compressed texture. The call takes its error path for this format,
    // which shows as a message in the log.
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    ThresholdAlpha(texture, true);
    EXPECT_NE(NewLogText().find("Error in src/Effects/MapAlpha.cpp, line 482\n"), std::string::npos);
    texture->Release();
}

TEST_F(MapLoadingTest, CombineDiffuseAlphaKeepsTheDestinationAlpha)
{
    // Makes a one-row texture filled with one pixel value. R5G6B5 takes the low two bytes of the
    // value, the 32-bit formats take all four.
    auto make = [&](UINT width, D3DFORMAT format, uint32_t pixel) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(width, 1, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        const UINT bytes = format == D3DFMT_R5G6B5 ? 2 : 4;
        for (UINT x = 0; x < width; ++x)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + x * bytes, &pixel, bytes);
        texture->UnlockRect(0);
        return texture;
    };
    IDirect3DTexture9* destination = make(2, D3DFMT_A8R8G8B8, 0x80000000);
    IDirect3DTexture9* sameLayout = make(2, D3DFMT_X8R8G8B8, 0xFF123456);
    // Colour comes from the source and alpha from the destination: 0x80 with 123456 gives
    // 0x80123456. The source's 0xFF in the top byte must not get through.
    CombineDiffuseAlpha("d", "a", destination, sameLayout);
    EXPECT_EQ(FirstPixel(destination), 0x80123456u);

    IDirect3DTexture9* rescaled = make(2, D3DFMT_R5G6B5, 0xF81F); // full red and blue
    CombineDiffuseAlpha("d", "a", destination, rescaled);
    // Five-bit red and blue of 31 have to widen to the full 0xFF. A plain shift by three bits
    // would give 0xF8.
    EXPECT_EQ(FirstPixel(destination), 0x80FF00FFu);

    // A width of 4 against 2: the call logs both names and leaves the destination with the colours
    // of the previous step.
    IDirect3DTexture9* wider = make(4, D3DFMT_X8R8G8B8, 0);
    CombineDiffuseAlpha("leaf.tga", "leaf_a.tga", destination, wider);
    const std::string log = NewLogText();
    EXPECT_NE(log.find("Error: Diffuse and alpha surfaces has not equal size!\n"), std::string::npos);
    EXPECT_NE(log.find("\tAlpha: leaf_a.tga\n"), std::string::npos);
    EXPECT_NE(log.find("\tDiffuse: leaf.tga\n"), std::string::npos);
    EXPECT_EQ(FirstPixel(destination), 0x80FF00FFu);
    for (IDirect3DTexture9* texture : {destination, sameLayout, rescaled, wider})
        texture->Release();
}

TEST_F(MapLoadingTest, SevenEnvironmentImagesGiveAFrameAndACube)
{
    // Each image has a colour of its own, so a face filled from the wrong image is noticed. The
    // names after the first follow the order of the cube faces: positive then negative for x, y
    // and z.
    const uint32_t colours[7] = {0xFF000001, 0xFF000010, 0xFF000100, 0xFF001000,
                                 0xFF010000, 0xFF100000, 0xFF111111};
    const char* names[7] = {"sky.tga", "px.tga", "nx.tga", "py.tga", "ny.tga", "pz.tga", "nz.tga"};
    for (int i = 0; i < 7; ++i)
        AddImage(names[i], SolidTga(4, 4, colours[i]));
    ScenePack::TextureMap record =
        Record({names[0], names[1], names[2], names[3], names[4], names[5], names[6]}, 4, 4);
    EnvironmentMap map;
    Load(map, record);
    // With seven images the first becomes the flat frame and the other six the faces, so face f
    // has to show colour f + 1.
    ASSERT_EQ(map.GetFrameCount(), 1u);
    EXPECT_EQ(FirstPixel(map.GetFirstTexture()) & 0xFFFFFF, colours[0] & 0xFFFFFF);
    IDirect3DCubeTexture9* cube = map.GetCubeTexture();
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(map.IsCubeComplete());
    // Once there is a cube, GetTexture gives the cube and not the flat frame, which stays
    // reachable through GetFirstTexture.
    EXPECT_EQ(map.GetTexture(), cube);
    for (int face = 0; face < 6; ++face) {
        // Each face surface comes with its own reference, so it is released inside the loop.
        IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(face), 0, &surface), D3D_OK);
        EXPECT_EQ(FirstPixel(surface) & 0xFFFFFF, colours[face + 1] & 0xFFFFFF) << "face " << face;
        surface->Release();
    }
    // The shared cube is filed under the first image's name, although that image is not one of its
    // faces.
    EXPECT_EQ(FindCubeTexture("sky.tga"), cube);

    EnvironmentMap again; // the same first image: the cube is shared
    Load(again, record);
    EXPECT_EQ(again.GetCubeTexture(), cube);
    EXPECT_EQ(again.GetFrameCount(), 1u);
}

TEST_F(MapLoadingTest, SixEnvironmentImagesFillTheCubeFromTheFirst)
{
    const char* names[6] = {"px.tga", "nx.tga", "py.tga", "ny.tga", "pz.tga", "nz.tga"};
    // Colours run from 1 to 6 in face order, so the positive x face must read 1.
    for (int i = 0; i < 6; ++i)
        AddImage(names[i], SolidTga(4, 4, 0xFF000000u | uint32_t(i + 1)));
    EnvironmentMap map;
    Load(map, Record({names[0], names[1], names[2], names[3], names[4], names[5]}, 4, 4));
    ASSERT_NE(map.GetCubeTexture(), nullptr);
    // Without a separate flat image the first one serves twice, as the frame and as the positive x
    // face.
    ASSERT_EQ(map.GetFrameCount(), 1u);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(map.GetCubeTexture()->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_X, 0, &surface), D3D_OK);
    EXPECT_EQ(FirstPixel(surface) & 0xFFFFFF, 1u);
    surface->Release();
}

TEST_F(MapLoadingTest, AlphaPartnerTakesTheDiffuseColours)
{
    AddImage("leaf.tga", SolidTga(4, 4, 0xFF336699));
    AddImage("leaf_a.tga", SolidTga(4, 4, 0x80000000));
    AddImage("big_a.tga", SolidTga(8, 8, 0x80000000));
    DiffuseMap diffuse;
    // The diffuse map is loaded first, because the combined map takes its colours from the
    // partner's finished texture.
    Load(diffuse, Record({"leaf.tga"}));

    DiffuseAlphaMap combined;
    combined.LoadWithPartnerFromCache(MapRecordFromScene(Record({"leaf_a.tga"})), ScenePackImages(images),
                                      *cache, &diffuse);
    // The partner's name serves as the prefix. This keeps the combined texture apart from a plain
    // load of leaf_a.tga in the cache.
    EXPECT_EQ(combined.GetName(), "leaf.tgaleaf_a.tga");
    ASSERT_EQ(combined.GetFrameCount(), 1u);
    // Alpha 0x80 comes from the alpha image and 336699 from the partner. The partner's own texture
    // must come out unchanged, since other maps may share it.
    EXPECT_EQ(FirstPixel(combined.GetFirstTexture()), 0x80336699u);
    EXPECT_EQ(FirstPixel(diffuse.GetFirstTexture()), 0xFF336699u);

    // An 8 x 8 alpha image against a 4 x 4 partner. The message gives the combined texture's size
    // first, and the part about mipmap levels is left out because just the sizes are at fault.
    DiffuseAlphaMap mismatched;
    mismatched.LoadWithPartnerFromCache(MapRecordFromScene(Record({"big_a.tga"})), ScenePackImages(images),
                                        *cache, &diffuse);
    const std::string log = NewLogText();
    EXPECT_NE(log.find("Can't combine two textures: 'leaf.tgabig_a.tga' and 'leaf.tga'. "),
              std::string::npos);
    EXPECT_NE(log.find("There are have different sizes: (8, 8) and (4, 4)."), std::string::npos);
    EXPECT_EQ(log.find("different mipmap levels"), std::string::npos);

    DiffuseAlphaMap cached; // the combined texture is in the cache already: nothing is copied again
    cached.LoadWithPartnerFromCache(MapRecordFromScene(Record({"leaf_a.tga"})), ScenePackImages(images),
                                    *cache, &diffuse);
    EXPECT_FALSE(cached.WasLoadedHere());
    EXPECT_EQ(cached.GetFirstTexture(), combined.GetFirstTexture());
}

TEST_F(MapLoadingTest, DdsCubeFileBecomesTheEnvironmentCube)
{
    // A 4 x 4 A8R8G8B8 cube map; face f is filled with the value f + 1.
    std::string dds(128, '\0');
    std::memcpy(dds.data(), "DDS ", 4);
    PutDword(dds, 4, 124);
    PutDword(dds, 8, 0x1 | 0x2 | 0x4 | 0x1000);
    PutDword(dds, 12, 4);
    PutDword(dds, 16, 4);
    PutDword(dds, 76, 32);
    PutDword(dds, 80, 0x40 | 0x1); // RGB with alpha
    // Describes the pixel layout: 32 bits, then the masks for red, green, blue and alpha. They
    // have to match the byte order in which the pixel values are appended below.
    PutDword(dds, 88, 32);
    PutDword(dds, 92, 0xFF0000);
    PutDword(dds, 96, 0xFF00);
    PutDword(dds, 100, 0xFF);
    PutDword(dds, 104, 0xFF000000);
    PutDword(dds, 108, 0x1000 | 0x8);
    // Marks the file as a cube map with all six faces present. Without it the reader would take
    // the data for a flat 4 x 4 image.
    PutDword(dds, 112, 0x200 | 0xFC00);
    // Faces follow one another in cube face order, each with a single level of 16 pixels, or 64
    // bytes, so 384 bytes come after the header.
    for (uint32_t face = 0; face < 6; ++face) {
        const uint32_t value = face + 1;
        for (int pixel = 0; pixel < 16; ++pixel)
            dds.append(reinterpret_cast<const char*>(&value), 4);
    }
    AddImage("sky.dds", dds);

    EnvironmentMap map;
    Load(map, Record({"sky.dds"}));
    // A cube file gives no flat frame, unlike a list of six or seven images, so the frame count is
    // 0 although the map has a texture.
    EXPECT_EQ(map.GetFrameCount(), 0u);
    IDirect3DCubeTexture9* cube = map.GetCubeTexture();
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(map.GetTexture(), cube);
    EXPECT_EQ(FindCubeTexture("sky.dds"), cube);
    IDirect3DSurface9* surface = nullptr;
    // Negative z is the last face, number 5, so it holds the value 6. Reading the last one also
    // shows that the faces before it were taken at the right size.
    ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &surface), D3D_OK);
    EXPECT_EQ(FirstPixel(surface), 6u);
    surface->Release();
}

// Runs on a 16-bit desktop with several texture formats switched off, so the format choices have
// to go past their first candidates.
class MapLoading16BitDisplayTest : public MapLoadingTest {
protected:
    void ConfigureDevice(Platform::ReferenceDeviceConfig& config) override
    {
        config.adapters[0].desktopMode.Format = D3DFMT_R5G6B5;
        config.adapters[0].formats[D3DFMT_A4R4G4B4].texture = false;
        config.adapters[0].formats[D3DFMT_X8R8G8B8].texture = false;
        config.adapters[0].formats[D3DFMT_A8R3G3B2].texture = false;
    }
};

TEST_F(MapLoading16BitDisplayTest, FormatChoicesWalkTheSixteenBitLists)
{
    // Makes sure the 16-bit mode really is active; otherwise the checks below would be testing the
    // 32-bit choices.
    D3DDISPLAYMODE mode{};
    device->GetDisplayMode(0, &mode);
    ASSERT_EQ(mode.Format, D3DFMT_R5G6B5);
    // This device has neither A4R4G4B4 nor A8R3G3B2 textures, nor X8R8G8B8 ones.
    EXPECT_EQ(ChooseAlphaMapFormat(device), D3DFMT_A8R8G8B8);
    // The device does support A8R8G8B8, as the alpha choice above shows, yet it is not a candidate
    // here. The result can therefore be D3DFMT_UNKNOWN, and a caller has to expect that.
    EXPECT_EQ(ChooseDiffuseAlphaMapFormat(device), D3DFMT_UNKNOWN);
    // With X8R8G8B8 switched off, the opaque choice is the format of the display itself.
    EXPECT_EQ(ChooseOpaqueMapFormat(device), D3DFMT_R5G6B5);
    EXPECT_EQ(ChooseLightMapFormat(device), D3DFMT_A8R8G8B8);
}
