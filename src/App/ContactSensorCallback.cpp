/*
 * Reduces a contact query to one flag: needsCollision picks the candidates by filter bits and by
 * the body's own veto, and a contact reported for one of them clears the flag, which nothing here
 * sets again.
 */
#include "App/ContactSensorCallback.h"

#include "BulletDynamics/Dynamics/btRigidBody.h"

ContactSensorCallback::ContactSensorCallback(btRigidBody& tested) : body(tested)
{
    // The query meets all groups, whatever filter the body itself was added with.
    m_collisionFilterGroup = btBroadphaseProxy::DefaultFilter;
    m_collisionFilterMask = btBroadphaseProxy::AllFilter;
}

bool ContactSensorCallback::needsCollision(btBroadphaseProxy* proxy) const
{
    if ((proxy->m_collisionFilterGroup & m_collisionFilterMask) == 0 ||
        (proxy->m_collisionFilterMask & m_collisionFilterGroup) == 0)
        return false;
    return body.checkCollideWithOverride(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

btScalar ContactSensorCallback::addSingleResult(btManifoldPoint& /*point*/,
                                                const btCollisionObjectWrapper* /*wrapper0*/, int /*part0*/,
                                                int /*index0*/, const btCollisionObjectWrapper* /*wrapper1*/,
                                                int /*part1*/, int /*index1*/)
{
    free = false;
    return 0;
}
