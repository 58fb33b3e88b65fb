// ContactSensorCallback: asks the collision world whether a body touches anything. The
// first contact reported clears the free flag; the body's own collision exceptions count.
#pragma once

#include "BulletCollision/CollisionDispatch/btCollisionWorld.h"

class btRigidBody;

struct ContactSensorCallback : public btCollisionWorld::ContactResultCallback {
    explicit ContactSensorCallback(btRigidBody& tested);

    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int part0,
                             int index0, const btCollisionObjectWrapper* wrapper1, int part1,
                             int index1) override;

    btRigidBody& body;
    bool free = true;
};
