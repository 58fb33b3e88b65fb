// The camera graph: a collision world of the obstacle objects, never stepped, in which a
// cylinder from the end of one camera's ride to the start of another's tells whether the
// flight between them is free.
#include "App/CameraControl.h"

#include "App/CameraTrack.h"
#include "App/ContactSensorCallback.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"

#include "BulletCollision/BroadphaseCollision/btDbvtBroadphase.h"
#include "BulletCollision/CollisionDispatch/btCollisionDispatcher.h"
#include "BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h"
#include "BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h"
#include "BulletCollision/CollisionShapes/btCompoundShape.h"
#include "BulletCollision/CollisionShapes/btCylinderShape.h"
#include "BulletCollision/CollisionShapes/btTriangleMesh.h"
#include "BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h"
#include "BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h"
#include "BulletDynamics/Dynamics/btRigidBody.h"
#include "LinearMath/btDefaultMotionState.h"

#include <algorithm>
#include <cmath>

namespace {

// The debug drawer's mode: wire frames.
constexpr int kDebugDrawWireframe = 1;
// Shorter flights and directions closer to the X axis than this are treated as such.
constexpr float kTiny = 1e-6f;
constexpr int kTriangleCorners = 3;

btVector3 ToBullet(const D3DXVECTOR3& v)
{
    return {v.x, v.y, v.z};
}

// Bullet multiplies column vectors: a row-vector world matrix's 3x3 enters transposed, its
// fourth row is the origin. That places also rotated obstacles where they are drawn.
btTransform ObstacleTransform(const D3DXMATRIX& world)
{
    const btMatrix3x3 basis(world._11, world._21, world._31, world._12, world._22, world._32, world._13,
                            world._23, world._33);
    return btTransform(basis, btVector3(world._41, world._42, world._43));
}

// The basis that turns the tunnel's X axis onto the flight direction: the rows of the
// row-vector rotation about dir x X by acos(dir.x). Along X no turn is needed.
btMatrix3x3 TunnelBasis(const D3DXVECTOR3& direction)
{
    const D3DXVECTOR3 xAxis(1.0f, 0.0f, 0.0f);
    D3DXVECTOR3 axis;
    D3DXVec3Cross(&axis, &direction, &xAxis);
    if (D3DXVec3Length(&axis) < kTiny)
        return btMatrix3x3::getIdentity();
    D3DXMATRIX turn;
    D3DXMatrixRotationAxis(&turn, &axis, std::acos(std::clamp(direction.x, -1.0f, 1.0f)));
    return btMatrix3x3(turn._11, turn._12, turn._13, turn._21, turn._22, turn._23, turn._31, turn._32,
                       turn._33);
}

} // namespace

void CameraControl::CreateCollisionWorld()
{
    if (m_pWorld != nullptr)
        return;
    btDefaultCollisionConstructionInfo info;
    info.m_persistentManifoldPool = nullptr;
    info.m_collisionAlgorithmPool = nullptr;
    info.m_customCollisionAlgorithmMaxElementSize = 0;
    info.m_useEpaPenetrationAlgorithm = 1;
    m_pBroadphase = std::make_unique<btDbvtBroadphase>();
    m_pConfiguration = std::make_unique<btDefaultCollisionConfiguration>(info);
    m_pDispatcher = std::make_unique<btCollisionDispatcher>(m_pConfiguration.get());
    m_pSolver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_pWorld = std::make_unique<btDiscreteDynamicsWorld>(m_pDispatcher.get(), m_pBroadphase.get(),
                                                         m_pSolver.get(), m_pConfiguration.get());
    m_pWorld->setGravity(btVector3(0, 0, 0));
    m_pWorld->setDebugDrawer(&m_DebugDraw);
    m_DebugDraw.setDebugMode(kDebugDrawWireframe);
}

void CameraControl::AddObstacle(GeomObject* object)
{
    if (m_pWorld == nullptr || object == nullptr)
        return;
    for (int mesh = 0; mesh < object->GetMeshCount(); ++mesh)
        AddObstacleMesh(*object, mesh);
}

void CameraControl::AddObstacleMesh(GeomObject& object, int meshIndex)
{
    const Mesh& mesh = *object.GetMesh(meshIndex);
    const size_t vertexCount = mesh.GetVertexCount();
    std::vector<D3DXVECTOR3> positions(vertexCount);
    mesh.GetVertices(positions.data(), static_cast<UINT>(vertexCount * sizeof(D3DXVECTOR3)), D3DFVF_XYZ);
    auto data = std::make_unique<btTriangleMesh>(false, true);
    const std::vector<uint16_t>& indices = mesh.GetIndexData();
    for (size_t i = 0; i + kTriangleCorners <= indices.size(); i += kTriangleCorners) {
        // A triangle naming a vertex the mesh lacks is left out, not read past the end.
        if (std::max({indices[i], indices[i + 1], indices[i + 2]}) >= vertexCount)
            continue;
        data->addTriangle(ToBullet(positions[indices[i]]), ToBullet(positions[indices[i + 1]]),
                          ToBullet(positions[indices[i + 2]]), false);
    }
    // Bullet cannot build a hierarchy over no triangles.
    if (data->getNumTriangles() == 0)
        return;
    auto shape = std::make_unique<btBvhTriangleMeshShape>(data.get(), true, true);
    shape->buildOptimizedBvh();
    auto motionState = std::make_unique<btDefaultMotionState>(ObstacleTransform(object.GetWorldMatrix()));
    auto body = std::make_unique<btRigidBody>(0.0f, motionState.get(), shape.get(), btVector3(0, 0, 0));
    m_pWorld->addRigidBody(body.get());
    m_ObstacleMeshes.push_back(std::move(data));
    m_ObstacleShapes.push_back(std::move(shape));
    m_ObstacleMotionStates.push_back(std::move(motionState));
    m_ObstacleBodies.push_back(std::move(body));
}

void CameraControl::AdoptObstacle(std::unique_ptr<GeomObject> object)
{
    m_AdoptedObstacles.push_back(std::move(object));
}

void CameraControl::RebuildCameraGraph()
{
    if (m_pWorld == nullptr || m_InputCameras.empty())
        return;
    BuildCameraRecords();
    for (CameraRecord& record : m_Cameras)
        AddSuccessors(record);
    for (CameraRecord& record : m_FreeCameras.GetItems())
        AddSuccessors(record);
}

void CameraControl::AddSuccessors(CameraRecord& record)
{
    const D3DXVECTOR3 from =
        CameraTrack::KeyPosition(*record.camera, CameraTrack::LastKeyIndex(*record.camera));
    for (CameraRecord& other : m_Cameras) {
        if (other.camera == record.camera || (other.group == record.group && record.group != 0))
            continue;
        if (IsTunnelFree(from, CameraTrack::KeyPosition(*other.camera, 0), m_fTunnelRadius))
            record.successors.Add(&other);
    }
}

bool CameraControl::IsTunnelFree(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float radius) const
{
    D3DXVECTOR3 way = to - from;
    const float length = D3DXVec3Length(&way);
    if (length > m_fNextCameraRadius)
        return false;
    if (m_pWorld == nullptr)
        return true;
    const D3DXVECTOR3 direction = length > kTiny ? way / length : D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    const float halfLength = std::max(length / 2.0f, kTiny);
    btCylinderShapeX cylinder(btVector3(halfLength, radius, radius));
    btCompoundShape tunnel(true);
    tunnel.addChildShape(btTransform(TunnelBasis(direction), ToBullet(direction * halfLength)), &cylinder);
    btVector3 inertia(0, 0, 0);
    tunnel.calculateLocalInertia(0.0f, inertia);
    btDefaultMotionState motionState;
    btRigidBody body(0.0f, &motionState, &tunnel, btVector3(0, 0, 0));
    body.setWorldTransform(btTransform(btMatrix3x3::getIdentity(), ToBullet(from)));
    ContactSensorCallback callback(body);
    m_pWorld->contactTest(&body, callback);
    return callback.free;
}

void CameraControl::ReleaseCollisionWorld()
{
    m_pWorld.reset();
    m_ObstacleMeshes.clear();
    m_ObstacleShapes.clear();
    m_ObstacleMotionStates.clear();
    m_ObstacleBodies.clear();
    m_pSolver.reset();
    m_pDispatcher.reset();
    m_pBroadphase.reset();
    m_pConfiguration.reset();
    m_AdoptedObstacles.clear();
}
