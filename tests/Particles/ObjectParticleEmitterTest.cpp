// The emitter that follows a scene object's path.
#include "Particles/ObjectParticleEmitter.h"

#include "Engine/Scene/Object.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr float kTolerance = 1e-5f;

void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, const char* what = "")
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

class ObjectParticleEmitterTest : public ::testing::Test {
protected:
    ObjectParticleEmitterTest() : object(std::make_unique<Object>("Emitter")), emitter(&options)
    {
        options.moveSpeedFrom = options.moveSpeedTo = 3.0f;
        emitter.SetObject(object.get());
    }

    void MoveTo(float x, float y, float z) { D3DXMatrixTranslation(&object->GetWorldMatrix(), x, y, z); }

    // One step as the particle system takes it: movement, count, descriptions, position.
    std::vector<TParticleDesc> Step(float dt)
    {
        std::vector<TParticleDesc> descs;
        emitter.UpdateMovement();
        const int count = emitter.GetEmitCount(dt);
        for (int i = 0; i < count; ++i)
            descs.push_back(emitter.CreateParticleDesc(dt));
        emitter.ResetPosition();
        return descs;
    }

    TParticleOptions options;
    std::unique_ptr<Object> object;
    CObjectParticleEmitter emitter;
};

TEST_F(ObjectParticleEmitterTest, FirstStepYieldsTwoParticlesAlongTheMovementLine)
{
    MoveTo(1, 0, 0);
    const std::vector<TParticleDesc> descs = Step(0.25f);
    ASSERT_EQ(descs.size(), 2u);
    EXPECT_EQ(descs[0].timeOffset, 0.0f);
    EXPECT_EQ(descs[1].timeOffset, 1.0f);
    // The first at the current position, the second 1 / dt of the way from it towards
    // the last position and beyond.
    ExpectNear(descs[0].position, {1, 0, 0});
    ExpectNear(descs[1].position, {1 - 4, 0, 0});
    ExpectNear(emitter.GetLastPosition(), {1, 0, 0});
}

TEST_F(ObjectParticleEmitterTest, AfterTheFirstStepOneParticleEachTimeASecondHasGathered)
{
    std::vector<size_t> counts;
    for (int step = 0; step < 11; ++step)
        counts.push_back(Step(0.25f).size());
    // Accumulated time must pass the second, not reach it.
    EXPECT_EQ(counts, (std::vector<size_t>{2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    // A long step counts every second it starts: 3.5 s give four.
    EXPECT_EQ(Step(3.5f).size(), 4u);
}

TEST_F(ObjectParticleEmitterTest, AnEmitterThatHasNotMovedPlacesEveryParticleAtItsLastPosition)
{
    MoveTo(2, 3, 4);
    emitter.ResetPosition();
    const std::vector<TParticleDesc> descs = Step(0.5f);
    ASSERT_EQ(descs.size(), 2u);
    EXPECT_FALSE(emitter.HasMoved());
    for (const TParticleDesc& desc : descs)
        ExpectNear(desc.position, {2, 3, 4});
}

TEST_F(ObjectParticleEmitterTest, DirectionIsTheBaseDirectionTurnedByTheObjectWithoutItsTranslation)
{
    D3DXMATRIX turn;
    D3DXMatrixRotationX(&turn, 1.5707964f);
    turn._41 = 10.0f;
    turn._42 = 20.0f;
    object->GetWorldMatrix() = turn;
    emitter.SetDispersionRadius(0.0f);
    const TParticleDesc desc = emitter.CreateParticleDesc(0.1f);
    // (0, 0, 1) turned a quarter about x is (0, -1, 0); the speed range is 3 to 3.
    ExpectNear(desc.velocity, {0, -3, 0});
}

TEST_F(ObjectParticleEmitterTest, RangesGiveValuesWithinThem)
{
    options.startSizeFrom = 0.4f;
    options.startSizeTo = 2.4f;
    options.angleSpeedFrom = -5.0f;
    options.angleSpeedTo = 5.0f;
    options.moveSpeedFrom = 0.0f;
    options.moveSpeedTo = 14.0f;
    emitter.SetDispersionRadius(41.0f);
    for (int i = 0; i < 200; ++i) {
        const TParticleDesc desc = emitter.CreateParticleDesc(0.1f);
        EXPECT_GE(desc.size, 0.4f);
        EXPECT_LE(desc.size, 2.4f);
        EXPECT_GE(desc.angleSpeed, -5.0f);
        EXPECT_LE(desc.angleSpeed, 5.0f);
        EXPECT_LE(D3DXVec3Length(&desc.velocity), 14.0f + kTolerance);
    }
}

TEST_F(ObjectParticleEmitterTest, StopIsFinal)
{
    Step(0.1f);
    emitter.Stop();
    EXPECT_TRUE(emitter.IsStopped());
    MoveTo(5, 0, 0);
    EXPECT_EQ(emitter.GetEmitCount(5.0f), 0);
    emitter.ResetPosition();
    ExpectNear(emitter.GetLastPosition(), {0, 0, 0});
    emitter.SetObject(object.get());
    EXPECT_TRUE(emitter.IsStopped());
    EXPECT_EQ(emitter.GetEmitCount(5.0f), 0);
}

TEST(ObjectParticleEmitterWithoutObject, CountsAsStopped)
{
    TParticleOptions options;
    CObjectParticleEmitter emitter(&options);
    EXPECT_TRUE(emitter.IsStopped());
    emitter.UpdateMovement();
    EXPECT_EQ(emitter.GetEmitCount(2.0f), 0);
    emitter.ResetPosition();
    EXPECT_FALSE(emitter.HasMoved());
    // Asked all the same, it describes a particle at its last position along the base direction.
    options.moveSpeedFrom = options.moveSpeedTo = 2.0f;
    const TParticleDesc desc = emitter.CreateParticleDesc(0.1f);
    ExpectNear(desc.position, {0, 0, 0});
    ExpectNear(desc.velocity, {0, 0, 2});
}

} // namespace
