// Shared set-up of the material parameter tests: a reference device, a technique built
// by hand whose pass uses the names a test lists, and readers of the stored values.
#pragma once

#include "Engine/Effects/MaterialParameters.h"
#include "Engine/Effects/NormalizationCubeMap.h"
#include "Engine/Effects/Technique.h"
#include "support/GraphicsTestDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MaterialParametersTest {

inline void ExpectVectorNear(const D3DXVECTOR4& actual, const D3DXVECTOR4& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

inline void ExpectVectorEq(const D3DXVECTOR4& actual, const D3DXVECTOR4& expected)
{
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
    EXPECT_EQ(actual.w, expected.w);
}

class ParametersTest : public GraphicsTest::DeviceLayerTest {
protected:
    void TearDown() override
    {
        ResetNormalizationCubeMap();
        DeviceLayerTest::TearDown();
    }

    // Pass 0 of the technique uses every name.
    void Use(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            technique.AddVariableReference(name, 0, "", "", "", "");
    }
    // A float4-array variable of that capacity, as the loader makes for an array constant.
    EffectVariable& UseArray(const std::string& name, unsigned capacity)
    {
        Use({name});
        EffectVariable& variable = Variable(name);
        variable.SetCapacity(capacity);
        variable.SetVectorArray(nullptr, 0);
        return variable;
    }
    EffectVariable& Variable(const std::string& name) { return *technique.GetVariable(name); }
    const D3DXVECTOR4& Vector(const std::string& name) { return *Variable(name).GetVector(); }

    void BindAndUpdate(int lightIndex = 0, const MaterialParameterInputs& inputs = {})
    {
        parameters.Bind(technique);
        parameters.Update(lightIndex, inputs);
    }

    Technique technique;
    MaterialParameters parameters;
};

} // namespace MaterialParametersTest
