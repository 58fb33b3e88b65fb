// libFuzzer target: the leaves list. Every input is the text of a sectioned object list
// that LeavesController::LoadList reads over a fresh copy of the leaves fixture scene
// (built beside the target by fuzz/run_leaveslist.sh). Whatever the text holds, every
// section kept lists geometry objects only and is not empty, each object becomes one
// Leaves at most, and each Leaves found again by its name is the first one of that name.
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "FuzzDevice.h"
#include "FuzzInputStorage.h"
#include "Nature/Leaves.h"
#include "Nature/LeavesController.h"
#include "Platform/Files/ResourceTable.h"

#include <google/protobuf/stubs/logging.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

// The target embeds no resources.
constinit const Platform::ResourceTable Platform::g_ResourceTable{nullptr, 0u};

using FuzzSupport::device;

namespace {

constexpr const char* kListName = "LeavesFuzz.txt";
// Built by the run script into the target's folder, its working folder.
constexpr const char* kPackName = "leaves.sss";

FuzzSupport::InputStorage input{kListName};
// The pack, from the working folder.
Storage::CDiskStorage packs;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckController(const LeavesController& controller)
{
    for (const LeavesController::Section& section : controller.GetSections()) {
        Require(!section.objects.empty());
        for (GeomObject* object : section.objects)
            Require(object != nullptr && object->GetType() == Object::kTypeGeomObject);
    }
    std::set<const GeomObject*> objects;
    for (int i = 0; i < controller.GetLeavesCount(); ++i) {
        const Leaves* leaves = controller.GetLeaves(i);
        Require(leaves->GetObject()->GetMeshCount() > 0);
        Require(objects.insert(leaves->GetObject()).second);
        Require(controller.FindLeaves(leaves->GetName()) == leaves);
    }
    Require(controller.GetLeaves(controller.GetLeavesCount()) == nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    google::protobuf::SetLogHandler(nullptr);
    SetDebugTimerMode();
    FuzzSupport::CreateDevice();
    Storage::GetMainStorage()->AddStorage(&input, true);
    Storage::GetMainStorage()->AddStorage(&packs, false);
    Scene probe(device);
    probe.Load(kPackName, nullptr);
    if (probe.GetGeomObject("Branch01") == nullptr)
        std::abort(); // the run script builds the pack first
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    input.Set(bytes, size);
    Scene scene(device);
    scene.Load(kPackName, nullptr);
    LeavesController controller(&scene, nullptr, "Leaves", kListName);
    CheckController(controller);
    controller.SetFog(TFogRecord{});
    controller.Render();
    return 0;
}
