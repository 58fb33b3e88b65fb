// The matrix noise modifiers: rotation about the object's own axes, translation along the
// scene axes, and the static objects they make dynamic.
#include "Engine/Scene/NoiseRotation.h"
#include "Engine/Scene/NoiseTranslation.h"
#include "Engine/Scene/Object.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct ObjectDeleter {
    void operator()(Object* object) const { delete object; }
};

void ExpectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-5f) << r << ", " << c;
}

// Every axis enabled, then each held at a fixed value: low = high.
template <typename T> void Hold(T& noise, const D3DXVECTOR3& value)
{
    // This call must come before the range. With a range alone, an axis whose ends are both 0
    // would stay disabled and give half the factor, so (0, 0.5, 0) would not hold x and z at 0.
    noise.SetAmplitude(1.0f);
    noise.SetRange(value, value);
}

class NoiseModifiersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDebugTimerMode();
        GetGlobalTimer()->SetTime(0.0f);
        D3DXMATRIX turn;
        D3DXMatrixRotationZ(&turn, 1.0f);
        D3DXMATRIX place;
        D3DXMatrixTranslation(&place, 10, 20, 30);
        // With row vectors the left matrix acts first: the object is turned in place and then
        // moved to (10, 20, 30). The result is written straight into the world matrix, so the
        // modifiers are tested without a transform step.
        start = turn * place;
        object->GetWorldMatrix() = start;
    }

    std::unique_ptr<Object, ObjectDeleter> object{new Object("Bug")};
    D3DXMATRIX start;
};

TEST_F(NoiseModifiersTest, RotationTurnsAboutTheObjectsOwnAxisOnly)
{
    CNoiseRotation rotation;
    Hold(rotation, D3DXVECTOR3(0, 0.5f, 0));
    EXPECT_EQ(rotation.GetName(), "NoiseRotation");
    rotation.Apply(object.get());
    D3DXMATRIX ry;
    D3DXMatrixRotationY(&ry, 0.5f);
    // The noise rotation stands on the left, so it acts before the object's own turn and
    // placement. On the right it would swing the object about the scene's origin and change _41.
    ExpectMatrixNear(object->GetWorldMatrix(), ry * start);
    EXPECT_NEAR(object->GetWorldMatrix()._41, 10, 1e-5f) << "about its origin";
}

TEST_F(NoiseModifiersTest, TranslationShiftsAlongTheSceneAxesAndCopiesCarryTheState)
{
    CNoiseTranslation translation;
    Hold(translation, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(translation.GetName(), "NoiseTranslation");
    CNoiseTranslation copy(translation);
    translation.Apply(object.get());
    D3DXMATRIX shift;
    D3DXMatrixTranslation(&shift, 1, 2, 3);
    // Here the shift stands on the right, after the turn, so it follows the scene axes and not the
    // turned ones.
    ExpectMatrixNear(object->GetWorldMatrix(), start * shift);
    EXPECT_EQ(copy.Sample(), D3DXVECTOR3(1, 2, 3));
}

TEST_F(NoiseModifiersTest, StaticObjectBecomesDynamic)
{
    object->SetStatic(true);
    // No axis is enabled, so the shift is zero; applying the modifier still clears the static
    // flag.
    CNoiseTranslation translation;
    translation.Apply(object.get());
    EXPECT_FALSE(object->IsStatic());
}

} // namespace
