// Texture maps without loading: frames and frame clock, animation transforms, the
// environment map's generated coordinates.
#include "Engine/Effects/AlphaMap.h"
#include "Engine/Effects/DiffuseAlphaMap.h"
#include "Engine/Effects/DiffuseMap.h"
#include "Engine/Effects/EnvironmentMap.h"
#include "Engine/Effects/LightMap.h"
#include "Engine/Effects/ProjectionMap.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "support/GraphicsTestDevice.h"

#include <cmath>
#include <numbers>

namespace {

// The fixture drives the maps' clock by hand: in debug timer mode each Update() of the global
// timer adds half a second, so a test knows the exact time at which it reads a map. Tests fill a
// map through AddFrames, step with NextFrame and recognise the frame on show by comparing texture
// pointers with the list kept here. No pixels are written, because the maps are judged by pointer,
// matrix and flags.
class MapTest : public GraphicsTest::DeviceLayerTest {
protected:
    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        SetDebugTimerMode();
        GetGlobalTimer()->SetSpeed(0.5f); // every frame of the debug timer lasts half a second
    }

    void TearDown() override
    {
        // Drops the reference CreateTexture handed to the fixture, before the base class tears
        // down in its turn. The maps are locals of the test bodies and are gone by now.
        for (IDirect3DTexture9* texture : textures)
            texture->Release();
        DeviceLayerTest::TearDown();
    }

    IDirect3DTexture9* MakeTexture()
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                  D3D_OK);
        textures.push_back(texture);
        return texture;
    }

    void AddFrames(Map& map, int count)
    {
        for (int i = 0; i < count; ++i)
            map.AddTexture(MakeTexture());
    }

    // The result is a position in the fixture's list, which equals the map's frame number only
    // while the test has filled a single map. If nothing matches, as with a map that shows no
    // texture, it is -1.
    int FrameShown(Map& map)
    {
        IDirect3DBaseTexture9* shown = map.GetTexture();
        for (size_t i = 0; i < textures.size(); ++i)
            if (shown == textures[i])
                return int(i);
        return -1;
    }

    static void NextFrame() { GetGlobalTimer()->Update(); }

    std::vector<IDirect3DTexture9*> textures;
};

// (u, v) through the texture matrix as two-component coordinates use it.
D3DXVECTOR2 TransformUv(const D3DXMATRIX& m, float u, float v)
{
    // Direct3D extends a two-component coordinate to (u, v, 1), so the translation is read from
    // the third row and not the fourth: with _31 = 0.25, (0, 0) lands at u = 0.25.
    return {u * m._11 + v * m._21 + m._31, u * m._12 + v * m._22 + m._32};
}

} // namespace

TEST_F(MapTest, KindsHaveTheirIdsAndDefaults)
{
    DiffuseMap diffuse;
    DiffuseAlphaMap diffuseAlpha;
    AlphaMap alpha;
    LightMap light;
    EnvironmentMap environment;
    ProjectionMap projection;
    EXPECT_EQ(diffuse.GetMapId(), 0);
    EXPECT_EQ(diffuseAlpha.GetMapId(), 7);
    EXPECT_EQ(alpha.GetMapId(), 5);
    EXPECT_EQ(light.GetMapId(), 6);
    EXPECT_EQ(environment.GetMapId(), 4);
    EXPECT_EQ(projection.GetMapId(), 9);
    EXPECT_EQ(diffuse.GetValue(), 255);
    EXPECT_EQ(diffuse.GetName(), "Unloaded");
    EXPECT_EQ(diffuse.GetAddressU(), DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(diffuse.GetAddressV(), DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(projection.GetProjectionWidth(), 1024.0f);
    EXPECT_EQ(projection.GetProjectionHeight(), 768.0f);
    EXPECT_EQ(diffuse.GetTexture(), nullptr);
    EXPECT_EQ(diffuse.GetTransformFlags(), DWORD(D3DTTFF_DISABLE));
}

TEST_F(MapTest, ThreeFramesAtTwoPerSecondPlayInTurn)
{
    DiffuseMap map;
    AddFrames(map, 3);
    map.SetFrameRate(2.0f);
    std::vector<int> shown;
    // NextFrame runs in the loop's increment, so the first reading is taken at time zero. At two
    // frames per second each half-second step moves on by one frame, and the fourth reading wraps
    // from frame 2 to 0.
    for (int step = 0; step < 7; ++step, NextFrame())
        shown.push_back(FrameShown(map));
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
}

TEST_F(MapTest, ChangeFrameRateKeepsTheFrameShown)
{
    DiffuseMap map;
    AddFrames(map, 3);
    map.SetFrameRate(2.0f);
    NextFrame(); // frame 1
    ASSERT_EQ(FrameShown(map), 1);
    map.ChangeFrameRate(4.0f);
    EXPECT_EQ(FrameShown(map), 1);
    // Half a second at 4 frames per second is 2 frames: from 1 to 3, which wraps to 0 in a list of
    // three.
    NextFrame(); // two frames on at the new rate
    EXPECT_EQ(FrameShown(map), 0);
    map.SetFrameRate(4.0f); // a plain set starts over
    EXPECT_EQ(FrameShown(map), 0);
}

TEST_F(MapTest, FrameDelayShowsTheFirstFrameUntilTheClockReachesZero)
{
    // The expected lists follow a clock that starts at minus the delay and shows frame 0 for
    // negative times. With delay 1 at one frame per second the readings fall at -1, -0.5, 0, 0.5,
    // 1 and so on, so frame 1 first shows at the fifth reading; with delay 2.5 it is the eighth.
    const struct {
        float delay;
        std::vector<int> expected; // one entry per half second
    } cases[] = {
        {1.0f, {0, 0, 0, 0, 1, 1, 2, 2, 0}},
        // Far enough below zero that a wrapped negative index would pick another frame.
        {2.5f, {0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        DiffuseMap map;
        // The fixture's list keeps growing across the cases, so the second map's frames start at
        // index 3. Subtracting this start turns list positions back into frame numbers.
        const int first = int(textures.size());
        AddFrames(map, 3);
        map.SetFrameRate(1.0f);
        map.SetFrameDelay(c.delay);
        std::vector<int> shown;
        for (size_t step = 0; step < c.expected.size(); ++step, NextFrame())
            shown.push_back(FrameShown(map) - first);
        EXPECT_EQ(shown, c.expected);
    }
}

TEST_F(MapTest, FixedFrameAndChangeTracking)
{
    DiffuseMap map;
    AddFrames(map, 3);
    // Asking NeedsUpdate also clears the change, which is why the second call of each pair must
    // answer false.
    EXPECT_TRUE(map.NeedsUpdate()); // changed by the frames
    EXPECT_FALSE(map.NeedsUpdate());
    map.SetAddressModes(D3DTADDRESS_CLAMP, D3DTADDRESS_MIRROR);
    EXPECT_TRUE(map.NeedsUpdate());
    EXPECT_FALSE(map.NeedsUpdate());

    map.SetFixedFrame(1);
    // Nothing is set inside this loop, yet with the fixed frame chosen NeedsUpdate has to answer
    // true on each round, unlike the pairs above.
    for (int i = 0; i < 3; ++i, NextFrame()) {
        EXPECT_EQ(FrameShown(map), 1);
        EXPECT_TRUE(map.NeedsUpdate());
    }
    map.SetFixedFrame(5); // outside the list: nothing to bind
    EXPECT_EQ(map.GetTexture(), nullptr);
    map.SetFixedFrame(Map::kNoFixedFrame);
    EXPECT_EQ(FrameShown(map), 0);
}

TEST_F(MapTest, HalfTurnPerSecondAboutTheCentre)
{
    DiffuseMap map;
    AddFrames(map, 1);
    MapAnimation animation;
    animation.rotationSpeed = std::numbers::pi_v<float>;
    animation.centerU = animation.centerV = 0.5f;
    map.SetAnimation(animation, 0.0f);
    EXPECT_EQ(map.GetTransformFlags(), DWORD(D3DTTFF_COUNT2));
    NextFrame();
    NextFrame(); // one second
    // Stepping the timer does not recompute the matrix; UpdateTransform has to run before it is
    // read. After one second the angle is pi, which carries (0, 0) through the centre to (1, 1)
    // and leaves (0.5, 0.5) where it is.
    map.UpdateTransform();
    const D3DXMATRIX& m = *map.GetTextureMatrix();
    const D3DXVECTOR2 corner = TransformUv(m, 0.0f, 0.0f);
    EXPECT_NEAR(corner.x, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-5f);
    const D3DXVECTOR2 centre = TransformUv(m, 0.5f, 0.5f);
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
}

TEST_F(MapTest, ScrollAndScaleCombineWithTheBaseValues)
{
    DiffuseMap map;
    AddFrames(map, 1);
    map.SetScrollOffset(0.25f, 0.0f);
    map.SetScale(2.0f, 1.0f);
    MapAnimation animation;
    animation.scrollSpeedV = 0.5f;
    animation.scaleU = 3.0f;
    map.SetAnimation(animation * 2.0f, 0.0f); // speeds doubled, scale kept
    EXPECT_EQ(map.GetAnimation().scrollSpeedV, 1.0f);
    EXPECT_EQ(map.GetAnimation().scaleU, 3.0f);
    NextFrame(); // half a second
    map.UpdateTransform();
    // The base offset gives u = 0.25, and the doubled scroll speed of 1 per second over half a
    // second gives v = 0.5. The two U scales multiply, 2 x 3 = 6, which is the distance between
    // the images of u = 0 and u = 1.
    const D3DXVECTOR2 origin = TransformUv(*map.GetTextureMatrix(), 0.0f, 0.0f);
    EXPECT_NEAR(origin.x, 0.25f, 1e-6f);
    EXPECT_NEAR(origin.y, 0.5f, 1e-6f);
    const D3DXVECTOR2 unitU = TransformUv(*map.GetTextureMatrix(), 1.0f, 0.0f);
    EXPECT_NEAR(unitU.x - origin.x, 6.0f, 1e-5f);
}

TEST_F(MapTest, MapWithoutAnimationKeepsIdentity)
{
    DiffuseMap map;
    AddFrames(map, 1);
    map.UpdateTransform();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // A comparison of bytes: even a negative zero in place of a zero would fail it.
    EXPECT_EQ(std::memcmp(map.GetTextureMatrix(), &identity, sizeof identity), 0);
    EXPECT_EQ(map.GetTransformFlags(), DWORD(D3DTTFF_DISABLE));
}

TEST_F(MapTest, EnvironmentMapWithoutCubeIsASphereMap)
{
    EnvironmentMap map;
    AddFrames(map, 1);
    EXPECT_EQ(map.GetTexture(), textures[0]);
    EXPECT_EQ(map.GetTexCoordIndex(), D3DTSS_TCI_CAMERASPACENORMAL);
    EXPECT_EQ(map.GetTransformFlags(), DWORD(D3DTTFF_COUNT2));
    map.UpdateTransform();
    // The matrix turns a camera-space normal into a texture position: u = 0.5x + 0.5 and v = -0.5y
    // + 0.5, so a normal pointing straight up, y = 1, reads the top edge at v = 0. Generated
    // coordinates have three components, which puts the translation in the fourth row here.
    const D3DXMATRIX& m = *map.GetTextureMatrix();
    EXPECT_EQ(m._11, 0.5f);
    EXPECT_EQ(m._22, -0.5f);
    EXPECT_EQ(m._33, 1.0f);
    EXPECT_EQ(m._41, 0.5f);
    EXPECT_EQ(m._42, 0.5f);
    EXPECT_EQ(m._44, 1.0f);
}

TEST_F(MapTest, EnvironmentMapWithCubeUsesReflectionVectors)
{
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    {
        EnvironmentMap map;
        AddFrames(map, 1);
        map.SetCubeTexture(cube);
        EXPECT_TRUE(map.IsCubeComplete());
        EXPECT_EQ(map.GetTexture(), cube);
        EXPECT_EQ(map.GetTexCoordIndex(), D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
        EXPECT_EQ(map.GetTransformFlags(), DWORD(D3DTTFF_COUNT3));
        EnvironmentMap copy = map; // shares the cube with a reference of its own
        EXPECT_EQ(copy.GetCubeTexture(), cube);
        // Four references: the creator's, one for each of the two maps, and the one this call
        // adds. Once the scope has destroyed both maps, the creator's Release below must bring the
        // count to zero.
        EXPECT_EQ(cube->AddRef(), 4u);
        cube->Release();
    }
    EXPECT_EQ(cube->Release(), 0u);
}

TEST_F(MapTest, ProjectionMapWithoutProjectorKeepsTheBaseMatrix)
{
    // The projector belongs to the class and not to one map, so it is cleared explicitly before
    // the map is used.
    ProjectionMap::SetProjector(nullptr);
    ProjectionMap map;
    AddFrames(map, 1);
    MapAnimation animation;
    animation.scrollSpeedU = 1.0f;
    map.SetAnimation(animation, 0.0f);
    NextFrame();
    map.UpdateTransform();
    const D3DXVECTOR2 origin = TransformUv(*map.GetTextureMatrix(), 0.0f, 0.0f);
    // One unit per second over half a second: the scroll animation still applies without a
    // projector, and the scale stays 1.
    EXPECT_NEAR(origin.x, 0.5f, 1e-6f);
    EXPECT_EQ(map.GetTextureMatrix()->_11, 1.0f);
}
