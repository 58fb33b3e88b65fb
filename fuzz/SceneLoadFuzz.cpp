// libFuzzer target: scene loading. Every input is a scene pack that Scene::Load parses
// and builds into a fresh scene (materials, lights, geometry objects with their meshes,
// cameras, parent links); the octree is built over it, one frame is drawn and the scene
// destroyed.
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "FuzzDevice.h"
#include "FuzzInputStorage.h"
#include "Platform/D3D9.h"
#include "Platform/Files/ResourceTable.h"

#include <google/protobuf/stubs/logging.h>

#include <cstdint>
#include <cstring>
#include <string>

// The target embeds no resources.
constinit const Platform::ResourceTable Platform::g_ResourceTable{nullptr, 0u};

using FuzzSupport::device;

namespace {

constexpr const char* kPackName = "fuzz.sss";

FuzzSupport::InputStorage input{kPackName};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    google::protobuf::SetLogHandler(nullptr);
    SetDebugTimerMode();
    FuzzSupport::CreateDevice();
    Storage::GetMainStorage()->AddStorage(&input, true);
    return 0;
}

// Every mesh of the tree skins (bones looked up by their fuzzed names and slots) and
// answers a ray through its triangle octree.
static void SkinAndPick(Object* object)
{
    if (object->IsGeometry()) {
        auto* geometry = static_cast<GeomObject*>(object);
        geometry->SetSkinning(true);
        geometry->BuildTriangleOctrees();
        D3DXVECTOR3 hit;
        geometry->IntersectRay(&hit, D3DXVECTOR3(0.5f, 0.25f, 100.0f), D3DXVECTOR3(0.0f, 0.0f, -1.0f));
    }
    for (Object* child : object->GetChildren())
        SkinAndPick(child);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    input.Set(bytes, size);
    Scene scene(device);
    scene.Load(kPackName, nullptr);
    scene.GetRoot()->SetStatic(true);
    scene.BuildOctree();
    SkinAndPick(scene.GetRoot());
    if (device != nullptr)
        device->BeginScene();
    scene.UpdateAndRender();
    if (device != nullptr)
        device->EndScene();
    return 0;
}
