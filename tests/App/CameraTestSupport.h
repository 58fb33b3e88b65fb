// Cameras and obstacle boxes for the camera tour's tests: cameras built from pack records
// (their keys, track times and a 60 degree projection), boxes as geometry objects of one
// mesh, and the tour driven on the debug frame timer.
#pragma once

#include "App/CameraControl.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
// The mesh fixture names the reference count without including it.
#include "Engine/Utils/RefCounter.h"
#include "Scene/MeshTestSupport.h"

#include "Scene.pb.h"

#include <memory>
#include <string>
#include <vector>

namespace CameraTest {

struct ObjectDeleter {
    void operator()(Object* object) const { delete object; }
};
using CameraPtr = std::unique_ptr<Camera, ObjectDeleter>;

struct Key {
    int32_t timeMs = 0;
    D3DXMATRIX matrix;
};

inline D3DXMATRIX At(float x, float y, float z)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}

// A pose turned about the scene's z axis by `degrees`, then placed.
inline D3DXMATRIX TurnedAt(float degrees, float x, float y, float z)
{
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, D3DXToRadian(degrees));
    return turn * At(x, y, z);
}

inline void AddMatrix(ScenePack::Matrix* out, const D3DXMATRIX& m)
{
    for (int v = 0; v < 16; ++v)
        out->add_values(m.m[v / 4][v % 4]);
}

// The track runs from the first key's time to the last key's.
inline CameraPtr MakeCamera(const std::string& name, const std::vector<Key>& keys)
{
    ScenePack::Camera record;
    ScenePack::ObjectProperties& object = *record.mutable_object();
    object.set_name(name);
    if (keys.size() >= 2) {
        object.set_animtimestart(keys.front().timeMs);
        object.set_animtimeend(keys.back().timeMs);
    }
    for (const Key& key : keys) {
        ScenePack::MatrixFrame* frame = object.add_matrixframe();
        frame->set_time(key.timeMs);
        AddMatrix(frame->mutable_matrix(), key.matrix);
    }
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, D3DXToRadian(60.0f), 4.0f / 3.0f, 1.0f, 4000.0f);
    AddMatrix(record.mutable_projectionmatrix(), projection);
    return CameraPtr(new Camera(record));
}

// A box of the half extents about the centre of its own space, placed by `placement`.
inline ScenePack::GeomObject BoxRecord(const std::string& name, const D3DXVECTOR3& half,
                                       const D3DXMATRIX& placement)
{
    std::vector<MeshTest::Vertex112> vertices;
    for (int corner = 0; corner < 8; ++corner)
        vertices.push_back(
            {{corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y, corner & 4 ? half.z : -half.z},
             {0, 0, 1},
             {0, 0}});
    ScenePack::GeomObject record;
    record.mutable_object()->set_name(name);
    AddMatrix(record.mutable_object()->add_matrixframe()->mutable_matrix(), placement);
    *record.add_meshframe()->add_mesh() =
        MeshTest::Record112(vertices, {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                       2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
    return record;
}

// The tour's parameters as the tests set them before registering.
inline void SetTuning(TuningControl& tuning, const std::string& suffix, float value)
{
    *tuning.GetValue("Camera.Control." + suffix, value) = value;
}

// Sets a registered parameter and runs its handlers, as an edit does.
inline void ChangeTuning(TuningControl& tuning, const std::string& suffix, float value)
{
    const std::string name = "Camera.Control." + suffix;
    *tuning.GetValuePtr(name) = value;
    tuning.CallHandlers(name);
}

} // namespace CameraTest
