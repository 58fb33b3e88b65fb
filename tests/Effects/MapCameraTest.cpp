// Texture transforms that follow cameras: cube environment maps and projected maps; and
// maps loading through a scene's texture cache.
#include "Engine/Effects/DiffuseMap.h"
#include "Engine/Effects/EnvironmentMap.h"
#include "Engine/Effects/ProjectionMap.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/MaterialFromRecord.h"
#include "Engine/Scene/Scene.h"
#include "support/GraphicsTestDevice.h"

#include <memory>
#include <numbers>

namespace {

// A camera whose view is whatever the test sets; counts its view updates.
class FixedViewCamera : public Camera {
public:
    // Also sets the current view, so the camera is usable before its first update.
    FixedViewCamera(const char* name, const D3DXMATRIX& view) : Camera(name), m_Fixed(view) { m_View = view; }
    void UpdateView() override
    {
        // Lets a test prove that a map refreshed the camera itself and did not rely on an earlier
        // update.
        ++updates;
        m_View = m_Fixed;
    }
    int updates = 0;

private:
    D3DXMATRIX m_Fixed;
};

D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}

// Compares element by element with a small tolerance, because the expected matrices come from a
// separate chain of float inversions and products. A failure names the row and column.
void ExpectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(actual.m[row][column], expected.m[row][column], 1e-5f) << row << ", " << column;
}

class MapCameraTest : public GraphicsTest::DeviceLayerTest {
protected:
    // The current camera and the projector are static state shared by all maps, while the cameras
    // belong to the test bodies. Clearing the pointers keeps the next test from meeting a camera
    // that no longer exists.
    void TearDown() override
    {
        EnvironmentMap::SetCurrentCamera(nullptr);
        ProjectionMap::SetCurrentCamera(nullptr);
        ProjectionMap::SetProjector(nullptr);
        DeviceLayerTest::TearDown();
    }
};

} // namespace

TEST_F(MapCameraTest, ProjectionMapProjectsThroughTheProjector)
{
    D3DXMATRIX cameraView = Translation(0, 0, 5);
    D3DXMATRIX projectorView;
    D3DXMatrixRotationY(&projectorView, 0.3f);
    auto camera = std::make_unique<FixedViewCamera>("Camera", cameraView);
    auto projector = std::make_unique<FixedViewCamera>("Projector", projectorView);
    ProjectionMap::SetCurrentCamera(camera.get());
    ProjectionMap::SetProjector(projector.get());

    ProjectionMap map;
    map.SetProjectionSize(200.0f, 100.0f);
    // One transform update has to refresh each of the two cameras exactly once.
    map.UpdateTransform();
    EXPECT_EQ(camera->updates, 1);
    EXPECT_EQ(projector->updates, 1);

    D3DXMATRIX toTexture;
    D3DXMatrixIdentity(&toTexture);
    // Maps projector space to texture space. With a size of 200 by 100, x = -200 gives 0 and x =
    // 200 gives 0.5 + 0.5 = 1. The negative y scale turns the picture over, so y = 100 gives 0 and
    // y = -100 gives 1.
    toTexture._11 = 0.5f / 200.0f;
    toTexture._22 = -0.5f / 100.0f;
    toTexture._41 = 0.5f;
    toTexture._42 = 0.5f;
    D3DXMATRIX inverseCamera, expected;
    D3DXMatrixInverse(&inverseCamera, nullptr, &cameraView);
    // Vectors are rows here, so the product reads left to right: from camera space back to the
    // world, then into the projector's view, then to texture coordinates. Swapping factors would
    // give another matrix.
    D3DXMatrixMultiply(&expected, &inverseCamera, &projectorView);
    D3DXMatrixMultiply(&expected, &expected, &toTexture);
    ExpectMatrixNear(*map.GetTextureMatrix(), expected);

    ProjectionMap::SetProjector(nullptr); // without a projector the base matrix stays
    ProjectionMap plain;
    plain.UpdateTransform();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    ExpectMatrixNear(*plain.GetTextureMatrix(), identity);
}

TEST_F(MapCameraTest, CubeEnvironmentMapFollowsTheCameraRotationOnly)
{
    // The transform under test is the one for cube textures, so the map needs a real cube before
    // UpdateTransform is called.
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    D3DXMATRIX rotation, view;
    D3DXMatrixRotationZ(&rotation, 0.7f);
    const D3DXMATRIX translation = Translation(10, -4, 3);
    // Rotation first, then translation, which leaves the offset in the fourth row and the rotation
    // untouched in the upper 3 x 3 part. The expected matrix below is built from the rotation
    // alone, so any trace of (10, -4, 3) fails the test.
    D3DXMatrixMultiply(&view, &rotation, &translation);
    auto camera = std::make_unique<FixedViewCamera>("Camera", view);

    EnvironmentMap map;
    map.SetCubeTexture(cube);
    map.UpdateTransform(); // no camera yet: the base matrix
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    ExpectMatrixNear(*map.GetTextureMatrix(), identity);

    EnvironmentMap::SetCurrentCamera(camera.get());
    map.UpdateTransform();
    D3DXMATRIX inverseRotation, turn, flip, expected;
    D3DXMatrixInverse(&inverseRotation, nullptr, &rotation);
    // After the camera rotation is undone, the direction gets a quarter turn about X and then a
    // mirrored z axis. The order matters, since the mirror applies to the already turned axes.
    D3DXMatrixRotationX(&turn, -std::numbers::pi_v<float> / 2);
    D3DXMatrixScaling(&flip, 1, 1, -1);
    D3DXMatrixMultiply(&expected, &inverseRotation, &turn);
    D3DXMatrixMultiply(&expected, &expected, &flip);
    ExpectMatrixNear(*map.GetTextureMatrix(), expected);
    // Gives back the reference that CreateCubeTexture handed to the test.
    cube->Release();
}

TEST_F(MapCameraTest, LoadFromSceneSharesTexturesThroughTheScenesCache)
{
    // A hand-made TGA: an 18-byte header for an uncompressed 2 x 2 image with 32 bits a pixel,
    // followed by 2 * 2 * 4 = 16 bytes of pixels.
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = tga[14] = 2;
    tga[16] = 32;
    tga[17] = 0x28;
    tga.append(16, '\x7f');
    ScenePack::Scene pack;
    auto* image = pack.add_textureimage();
    image->set_name("moss.tga");
    image->set_data(tga);
    const ScenePackImageTable images = MakeScenePackImageTable(pack);
    ScenePack::TextureMap record;
    record.set_typename_("Diffuse");
    record.set_texcoordchannel(0);
    record.add_texture("moss.tga");

    Scene scene(device);
    DiffuseMap first, second;
    // The two maps go through different loading functions on purpose. Both have to end at the same
    // cache entry, and a null partner makes the second a plain load.
    LoadMapFromScene(first, record, images, &scene, "");
    LoadMapWithPartner(second, record, images, &scene, nullptr);
    ASSERT_EQ(first.GetFrameCount(), 1u);
    EXPECT_EQ(scene.GetTexture("moss.tga", DiffuseMap::kMapId), first.GetFirstTexture());
    EXPECT_EQ(second.GetFirstTexture(), first.GetFirstTexture());
    // Two loads, one texture: the second map found the first one's entry under the same name and
    // map id.
    EXPECT_EQ(scene.GetTextureCount(), 1u);
}
