// libFuzzer target of the scene model's record-driven parts: a node built from a fuzzed
// key list, started (plainly or blended), reversed, given keys and callbacks and stepped
// at fuzzed times; a mesh built from a fuzzed record (any vertex format, counts and byte
// lengths that need not agree, any indices, any owner name) in a scene with smoothed
// normals or without a scene, then morphed between two fuzzed frames, converted into a
// fuzzed format and length, culled, cloned and switched to another usage; a geometry
// object built from fuzzed mesh frames, copied, cloned, animated and drawn.
#include "Engine/Effects/Material.h"
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/RenderQueueObjectPart.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SoftwareMesh.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "FuzzDevice.h"
#include "Platform/D3D9.h"
#include "Platform/Files/ResourceTable.h"

#include "Scene.pb.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <google/protobuf/stubs/logging.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The target embeds no resources.
constinit const Platform::ResourceTable Platform::g_ResourceTable{nullptr, 0u};

using FuzzSupport::device;

namespace {

// A GeomObject pointer converts to Object, so this one deleter serves the smart pointers of both
// types below.
struct ObjectDeleter {
    void operator()(Object* object) const { delete object; }
};

// Formats the packs use, and a few odd ones; any other value comes raw.
constexpr uint32_t kFormats[] = {0x002, 0x012, 0x112, 0x152,  0x212, 0x312, 0x131C, 0x100E,
                                 0x006, 0x00C, 0x004, 0x4002, 0x100, 0xF12, 0x1FFF};

// Half the draws come from the table and half are any 32 bits. Once the input has run out,
// ConsumeBool gives false and the integer is 0, so exhausted input ends in format 0.
uint32_t PickFormat(FuzzedDataProvider& data)
{
    if (data.ConsumeBool())
        return data.PickValueInArray(kFormats);
    return data.ConsumeIntegral<uint32_t>();
}

// Counts and byte strings are drawn independently, so a record can claim far more than it carries.
// With format 0x002, a bare position of 12 bytes, 4096 bytes hold 341 vertices while the count may
// say 70000. The counts also reach below zero and past 65535, the last value of a 16-bit index.
ScenePack::Mesh MeshRecord(FuzzedDataProvider& data)
{
    ScenePack::Mesh record;
    record.set_materialname(data.ConsumeBool() ? "Lit" : "Unknown");
    // The record field is signed: a raw format of 0x80000000 or more is stored as a negative
    // number with the same bits.
    record.set_vertexformat(static_cast<int32_t>(PickFormat(data)));
    record.set_numvertices(data.ConsumeIntegralInRange<int32_t>(-2, 70000));
    record.set_vertices(data.ConsumeRandomLengthString(4096));
    record.set_numindices(data.ConsumeIntegralInRange<int32_t>(-2, 70000));
    record.set_indices(data.ConsumeRandomLengthString(1024));
    // Two bones share one name here, and their index can be any value, negative included.
    for (int bones = data.ConsumeIntegralInRange(0, 2); bones > 0; --bones) {
        ScenePack::Bone* bone = record.add_bone();
        bone->set_name("Bone");
        bone->set_index(data.ConsumeIntegral<int32_t>());
    }
    return record;
}

// Runs a node and a copy of it, attached as its child, through keys, callbacks and time steps.
// Nothing is checked on the way; the calls only have to get through.
void FuzzKeyAnimation(FuzzedDataProvider& data)
{
    ScenePack::ObjectProperties record;
    record.set_name("Node");
    record.set_animtimeend(data.ConsumeIntegral<int32_t>());
    const int frames = data.ConsumeIntegralInRange(0, 40);
    int32_t time = 0;
    for (int i = 0; i < frames; ++i) {
        ScenePack::MatrixFrame* frame = record.add_matrixframe();
        // Half the keys follow the previous one by 0 to 200, the others land anywhere, so times
        // may repeat, run backwards or be negative. The sum is made in 64 bits and capped:
        // 2147483600 + 200 would overflow an int32_t, and becomes 2147483647 instead.
        time = data.ConsumeBool() ? static_cast<int32_t>(std::min<int64_t>(
                                        int64_t{time} + data.ConsumeIntegralInRange(0, 200), INT32_MAX))
                                  : data.ConsumeIntegral<int32_t>();
        frame->set_time(time);
        // A matrix may get fewer than 16 values, or none at all.
        for (int v = data.ConsumeIntegralInRange(0, 16); v > 0; --v)
            frame->mutable_matrix()->add_values(data.ConsumeFloatingPoint<float>());
    }
    // The clock is shared by the whole process and still holds the time the previous input set, so
    // it is put back before the node is built.
    CTimer* clock = GetGlobalTimer();
    clock->SetTime(0.0f);
    std::unique_ptr<Object, ObjectDeleter> node(new Object(record));
    // Declared after the node, so on return the copy is destroyed first, while its parent still
    // exists.
    std::unique_ptr<Object, ObjectDeleter> copy(new Object(*node, "Copy"));
    node->AddChild(copy.get());

    int fired = 0;
    for (int keys = data.ConsumeIntegralInRange(0, 3); keys > 0; --keys) {
        D3DXMATRIX matrix;
        D3DXMatrixTranslation(&matrix, data.ConsumeFloatingPoint<float>(), 0.0f, 0.0f);
        node->AddAnimationKey(data.ConsumeIntegral<uint32_t>(), matrix);
    }
    // On its third call the callback clears the callbacks of the object that is calling it, so the
    // list changes from inside a call. Calls one and two leave it alone.
    node->AddAnimationCallback(data.ConsumeFloatingPoint<float>(), [&fired](void*, Object* self, float) {
        if (++fired % 3 == 0)
            self->ClearAnimationCallbacks();
    });
    if (data.ConsumeBool())
        node->SetAnimationReversed(true);

    // Each value is drawn in a statement of its own, which fixes its place in the input; C++ sets
    // no order for draws made inside one argument list.
    const uint32_t start = data.ConsumeIntegral<uint32_t>();
    const uint32_t end = data.ConsumeIntegral<uint32_t>();
    const float offset = data.ConsumeFloatingPoint<float>();
    const float speed = data.ConsumeFloatingPoint<float>();
    const int32_t repeat = data.ConsumeIntegralInRange<int32_t>(-1, 4);
    const bool back = data.ConsumeBool();
    if (data.ConsumeBool())
        node->StartAnimationBlended(start, end, offset, speed, data.ConsumeFloatingPoint<float>(), repeat,
                                    true, back);
    else
        node->StartAnimation(start, end, offset, speed, repeat, true, back);

    D3DXMATRIX parent;
    D3DXMatrixIdentity(&parent);
    // The time is set afresh at each step to any finite float, so it may jump backwards or below
    // zero.
    for (int step = data.ConsumeIntegralInRange(0, 24); step > 0; --step) {
        clock->SetTime(data.ConsumeFloatingPoint<float>());
        // Values 3 to 5 change nothing, so about half the steps are plain updates between the
        // changes.
        switch (data.ConsumeIntegralInRange(0, 5)) {
        case 0:
            copy->ClearAnimation();
            break;
        case 1:
            copy->DetachAnimationKeys();
            break;
        case 2:
            node->SetAnimationReversed(data.ConsumeBool());
            break;
        default:
            break;
        }
        // The node goes first because the copy is placed by the world matrix this update leaves.
        // The key lookup below deliberately reaches outside the list: at most 43 keys were given,
        // and indices run from -1 to 50.
        node->UpdateTransform(parent);
        copy->UpdateTransform(node->GetWorldMatrix());
        (void)node->GetAnimationTimeMs();
        (void)node->GetAnimationProgress();
        (void)node->GetAnimationKey(data.ConsumeIntegralInRange(-1, 50));
    }
    node->StopAnimation(true, data.ConsumeBool());
}

void FuzzMesh(FuzzedDataProvider& data)
{
    auto scene = std::make_unique<Scene>(device);
    // MeshRecord names either this material or "Unknown", so lookups both succeed and fail.
    scene->SetMaterial("Lit", std::make_shared<Material>());
    if (data.ConsumeBool())
        scene->AddNamePattern(data.ConsumeBool() ? ".*" : data.ConsumeRandomLengthString(16));
    std::unique_ptr<GeomObject, ObjectDeleter> owner(new GeomObject(data.ConsumeRandomLengthString(24)));
    const ScenePack::Mesh record = MeshRecord(data);
    Scene* meshScene = data.ConsumeBool() ? scene.get() : nullptr;
    Mesh* mesh =
        new Mesh(record, meshScene, owner.get(), data.ConsumeIntegral<uint8_t>(), data.ConsumeBool());
    // This reference, like those on the two morph sources and the clone, is given back by a
    // Release in the teardown below.
    mesh->AddRef();

    // Both morph sources are drawn on their own, so their formats and counts may differ from each
    // other and from the mesh.
    SoftwareMesh* from = new SoftwareMesh(MeshRecord(data));
    from->AddRef();
    SoftwareMesh* to = new SoftwareMesh(MeshRecord(data));
    to->AddRef();
    mesh->Morph(*from, *to, data.ConsumeFloatingPoint<float>());

    // The length has no relation to what the mesh holds, and may be 0, where data() can be null.
    // The vertex and index copies must both respect the length they are passed.
    std::vector<uint8_t> out(data.ConsumeIntegralInRange<size_t>(0, 8192));
    mesh->GetVertices(out.data(), static_cast<UINT>(out.size()), data.ConsumeBool() ? 0 : PickFormat(data));
    mesh->GetIndices(out.data(), static_cast<UINT>(out.size()));
    (void)mesh->IsInFrustum(true);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    (void)mesh->GetBoundingBoxMax(identity);
    mesh->UploadVertices(data.ConsumeIntegral<uint8_t>());
    mesh->SetVertexBufferUsage(data.ConsumeBool() ? D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY : 0);
    // The clone is taken after the usage switch and morphed with the sources swapped.
    Mesh* clone = mesh->CloneWithOwnVertices();
    clone->AddRef();
    clone->Morph(*to, *from, 0.5f);
    (void)clone->GetVertexBuffer();

    // The mesh was given plain pointers to its owner and scene, so it is released before them. The
    // explicit resets matter: left to the end of scope, both would outlive the buffer managers
    // destroyed below.
    clone->Release();
    to->Release();
    from->Release();
    mesh->Release();
    owner.reset();
    scene.reset();
    // Ranges that were never uploaded are only reclaimed with their manager.
    CVertexBufferManager::DestroyInstance();
    CIndexBufferManager::DestroyInstance();
}

// A geometry object from a record of fuzzed mesh frames: built, copied, cloned, its mesh
// animation started and stepped at fuzzed times, and drawn.
void FuzzGeomObject(FuzzedDataProvider& data)
{
    auto scene = std::make_unique<Scene>(device);
    scene->SetMaterial("Lit", std::make_shared<Material>());
    ScenePack::GeomObject record;
    record.mutable_object()->set_name(data.ConsumeRandomLengthString(16));
    for (int frames = data.ConsumeIntegralInRange(0, 4); frames > 0; --frames) {
        ScenePack::MeshFrame* frame = record.add_meshframe();
        // Frame times are neither sorted nor distinct.
        frame->set_time(data.ConsumeIntegral<int32_t>());
        for (int meshes = data.ConsumeIntegralInRange(0, 3); meshes > 0; --meshes)
            *frame->add_mesh() = MeshRecord(data);
    }
    CTimer* clock = GetGlobalTimer();
    clock->SetTime(0.0f);
    std::unique_ptr<GeomObject, ObjectDeleter> object(
        new GeomObject(record, data.ConsumeBool() ? scene.get() : nullptr));
    // The clone is given the scene even when the original was built without one.
    std::unique_ptr<GeomObject, ObjectDeleter> copy(new GeomObject(*object, "Copy", data.ConsumeBool()));
    std::unique_ptr<GeomObject, ObjectDeleter> clone(
        object->Clone("_c", scene.get(), nullptr, data.ConsumeBool(), data.ConsumeBool(), false, true));
    int fired = 0;
    object->AddMeshAnimationCallback(
        data.ConsumeFloatingPoint<float>(), [&fired](void*, GeomObject*, float) { ++fired; }, nullptr);
    object->StartMeshAnimation(data.ConsumeIntegral<uint32_t>(), data.ConsumeIntegral<uint32_t>(),
                               data.ConsumeIntegral<uint32_t>(), data.ConsumeFloatingPoint<float>(),
                               data.ConsumeIntegralInRange<int32_t>(-1, 3), data.ConsumeBool());
    for (int step = data.ConsumeIntegralInRange(0, 12); step > 0; --step) {
        clock->SetTime(data.ConsumeFloatingPoint<float>());
        object->UpdateAnimation();
        int frame = 0;
        float fraction = 0.0f;
        object->GetMeshAnimation().GetFrame(&frame, &fraction, nullptr);
    }
    (void)object->GetBoundingBoxMax(true);
    object->SetLightRangeTest(data.ConsumeBool());
    for (int i = 0; i < object->GetMeshCount(); ++i) {
        object->GetMesh(i)->SetCulling(false);
        object->DrawMesh(device, i, 0);
        if (RenderQueueObjectPart* part = object->GetPart(i))
            part->UpdateSortKeys();
    }
    // These resets put every object, then the scene, ahead of the buffer managers. Without them
    // the smart pointers would run at the closing brace, after the managers had gone.
    clone.reset();
    copy.reset();
    object.reset();
    scene.reset();
    CVertexBufferManager::DestroyInstance();
    CIndexBufferManager::DestroyInstance();
}

} // namespace

// Runs once before the first input, so the device is shared by all of them. The null handler
// silences protobuf's log output.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    google::protobuf::SetLogHandler(nullptr);
    SetDebugTimerMode();
    FuzzSupport::CreateDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    // Integers are taken from the end of the input, so its last byte picks the part: 7 gives 7 % 3
    // = 1, the mesh. An empty input gives 0, the key animation.
    switch (data.ConsumeIntegralInRange(0, 2)) {
    case 0:
        FuzzKeyAnimation(data);
        break;
    case 1:
        FuzzMesh(data);
        break;
    default:
        FuzzGeomObject(data);
        break;
    }
    return 0;
}
