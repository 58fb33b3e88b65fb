/*
 * Checks the value holder behind effect constants: which setter decides its kind, how arrays are
 * cut to a capacity, what a copy carries over and how each kind is printed. The tests write
 * through the setters and read back through the typed getters, which can be called whatever kind
 * the variable currently has. Capacity has to be set before an array is written, because a new
 * variable has room for none. Messages go to the program-wide log, so the fixture notes its length
 * first and looks at the text added since then.
 */
#include "Engine/Effects/EffectVariable.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The log is shared by the whole program and keeps growing. Each test remembers where it began and
// compares just the tail, so output from earlier tests can't satisfy or spoil a check.
class EffectVariableTest : public ::testing::Test {
protected:
    void SetUp() override { logStart = GetProgramLog().GetText().size(); }
    std::string NewLogText() const { return GetProgramLog().GetText().substr(logStart); }
    size_t logStart = 0;
};

TEST_F(EffectVariableTest, NewVariableHoldsCreationValues)
{
    // The typed getters return pointers to usable defaults even while the type is undefined: zero
    // for the number and the vector, identity for the matrix and a null texture.
    const EffectVariable variable("Diffuse", "BasicDiffuse");
    EXPECT_EQ(variable.GetType(), TVUndefined);
    EXPECT_EQ(*variable.GetDWORD(), 0u);
    const D3DXVECTOR4* vector = variable.GetVector();
    EXPECT_EQ(vector->x + vector->y + vector->z + vector->w, 0.0f);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(variable.GetMatrix()->m[row][column], row == column ? 1.0f : 0.0f);
    EXPECT_EQ(*variable.GetTexture(), nullptr);
    EXPECT_EQ(variable.GetCapacity(), 0u);
    EXPECT_EQ(variable.GetName(), "Diffuse");
    EXPECT_EQ(variable.GetEffectName(), "BasicDiffuse");
}

TEST_F(EffectVariableTest, FirstScalarWriteFixesTheKindAndOtherKindsAreIgnoredSilently)
{
    EffectVariable variable("V", "E");
    variable.SetDWORD(5);
    // A second write of the same kind replaces the value, so 7 is expected below. The vector and
    // matrix writes that follow are of other kinds and must leave both the type and their own
    // defaults alone.
    variable.SetDWORD(7);
    variable.SetVector(D3DXVECTOR4(1, 2, 3, 4));
    D3DMATRIX zero{};
    variable.SetMatrix(zero);
    EXPECT_EQ(variable.GetType(), TVDWORD);
    EXPECT_EQ(*variable.GetDWORD(), 7u);
    EXPECT_EQ(variable.GetVector()->x, 0.0f);
    EXPECT_EQ(variable.GetMatrix()->_11, 1.0f);
    EXPECT_EQ(NewLogText(), "");
}

TEST_F(EffectVariableTest, ArraySettersAlwaysSetTheirKind)
{
    EffectVariable variable("V", "E");
    D3DMATRIX matrix{};
    // Fixes the kind as a matrix first. A scalar setter would now be ignored, but the array setter
    // below still has to switch the kind to a vector array.
    variable.SetMatrix(matrix);
    variable.SetCapacity(4);
    const D3DXVECTOR4 vectors[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    variable.SetVectorArray(vectors, 2);
    EXPECT_EQ(variable.GetType(), TVVectorArray);
    ASSERT_EQ(variable.GetVectorArrayCount(), 2u);
    EXPECT_EQ(variable.GetVectorArray()[1], vectors[1]);
}

TEST_F(EffectVariableTest, ArrayLongerThanTheCapacityIsCutAfterAMessage)
{
    const D3DMATRIX matrices[10] = {};
    EffectVariable variable("Bones", "Skin");
    variable.SetCapacity(8);
    // Ten matrices against a capacity of 8: the first 8 are kept and the message names both
    // numbers, then the effect and the variable.
    variable.SetMatrixArray(matrices, 10);
    EXPECT_EQ(variable.GetMatrixArrayCount(), 8u);
    EXPECT_NE(NewLogText().find("Error: constant float4x4 matrix array too big (10 > 8) [Skin: Bones]\n"),
              std::string::npos);

    // No SetCapacity here, so the capacity is still 0 and the whole array of three is dropped,
    // with the same kind of message.
    EffectVariable empty("Rows", "Skin");
    const D3DXVECTOR4 rows[3] = {};
    empty.SetVectorArray(rows, 3);
    EXPECT_EQ(empty.GetVectorArrayCount(), 0u);
    EXPECT_NE(NewLogText().find("Error: constant float4 vector array too big (3 > 0) [Skin: Rows]\n"),
              std::string::npos);
}

// The writer's array may be a temporary or a scratch buffer that is reused or freed
// before the pass reads the variable: the variable keeps the values, not the address.
TEST_F(EffectVariableTest, ArraySettersKeepTheValuesPastTheWritersArray)
{
    EffectVariable vectors("Rows", "Skin");
    vectors.SetCapacity(4);
    EffectVariable matrices("Bones", "Skin");
    matrices.SetCapacity(2);
    {
        const std::vector<D3DXVECTOR4> rows = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
        vectors.SetVectorArray(rows.data(), static_cast<unsigned>(rows.size()));
        std::vector<D3DMATRIX> bones(3, D3DMATRIX{});
        // Marks the second of three matrices. With a capacity of 2 it is the last one kept, so
        // finding 42 later shows that the cut array was copied up to its end.
        bones[1].m[3][0] = 42.0f;
        matrices.SetMatrixArray(bones.data(), static_cast<unsigned>(bones.size()));
    }
    ASSERT_EQ(vectors.GetVectorArrayCount(), 3u);
    EXPECT_EQ(vectors.GetVectorArray()[0], D3DXVECTOR4(1, 2, 3, 4));
    EXPECT_EQ(vectors.GetVectorArray()[2], D3DXVECTOR4(9, 10, 11, 12));
    ASSERT_EQ(matrices.GetMatrixArrayCount(), 2u) << "cut to the capacity";
    EXPECT_EQ(matrices.GetMatrixArray()[1].m[3][0], 42.0f);

    // A copy holds its own values too (a pass's local constant outlives the loader's).
    EffectVariable copy("", "");
    {
        // The source dies at the end of this block. If the assignment shared its array, the reads
        // from copy below would touch freed memory.
        EffectVariable source("Rows", "Skin");
        source.SetCapacity(4);
        const D3DXVECTOR4 row(-1, -2, -3, -4);
        source.SetVectorArray(&row, 1);
        copy = source;
    }
    ASSERT_EQ(copy.GetVectorArrayCount(), 1u);
    EXPECT_EQ(copy.GetVectorArray()[0], D3DXVECTOR4(-1, -2, -3, -4));

    // Resetting without an array leaves nothing to read.
    vectors.SetVectorArray(nullptr, 0);
    EXPECT_EQ(vectors.GetVectorArrayCount(), 0u);
    // An empty array still counts as a write of its kind: the count drops to 0 but the type stays
    // a vector array.
    EXPECT_EQ(vectors.GetType(), TVVectorArray);
}

TEST_F(EffectVariableTest, CopyTakesNamesAndArrayPointers)
{
    EffectVariable source("", "");
    source.SetVector(D3DXVECTOR4(0, 0, 1, 0));
    // Starts with a name of its own so the test can see it being replaced: assignment takes over
    // the source's empty name along with its type and value.
    EffectVariable local("LocalPixelShaderConstant", "");
    local = source;
    EXPECT_EQ(local.GetName(), "");
    EXPECT_EQ(local.GetType(), TVVector);
    EXPECT_EQ(local.GetVector()->z, 1.0f);
}

TEST_F(EffectVariableTest, PrintWritesEachKindInItsForm)
{
    EffectVariable undefined("U", "");
    undefined.Print();
    EffectVariable number("N", "");
    // Stored as an unsigned number, 0xFFFFFFFD, but expected in the log as -3, so Print has to
    // treat the value as signed.
    number.SetDWORD(static_cast<DWORD>(-3));
    number.Print();
    EffectVariable vector("V", "");
    vector.SetVector(D3DXVECTOR4(1, 2, 3, 4));
    vector.Print();
    EffectVariable matrix("M", "");
    // Borrows the identity matrix that a new variable holds. The temporary lives until the end of
    // the full statement, long enough for SetMatrix to read through the pointer.
    matrix.SetMatrix(*EffectVariable("I", "").GetMatrix());
    matrix.Print();
    const std::string log = NewLogText();
    EXPECT_NE(log.find("TVUndefined:?;"), std::string::npos);
    EXPECT_NE(log.find("TVDWORD:-3"), std::string::npos);
    EXPECT_NE(log.find("TVVector:(1.000000, 2.000000, 3.000000, 4.000000)"), std::string::npos);
    // Checks the first and last rows of the identity. Rows are separated by line breaks and later
    // ones are indented to stand under the first number.
    EXPECT_NE(log.find("TVMatrix:(1.000000, 0.000000, 0.000000, 0.000000\n"), std::string::npos);
    EXPECT_NE(log.find("          0.000000, 0.000000, 0.000000, 1.000000)"), std::string::npos);
}

} // namespace
