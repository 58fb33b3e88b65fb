/*
 * Checks the shared object display in its start state and the list of objects it keeps. An object
 * enters the list when it is constructed and leaves it when it is destroyed, both through its base
 * class. The list is shared by the whole process, so the second test measures against the size it
 * found instead of expecting an empty list.
 */
#include "Engine/Graphics/ObjectInformation.h"
#include "Engine/Graphics/ObjectInformationDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class TestObject : public CObjectInformation {
public:
    std::string GetName() override { return "test"; }
    int GetVertexCount() override { return 0; }
    int GetFaceCount() override { return 0; }
    D3DXVECTOR3 GetPosition() override { return D3DXVECTOR3(0.0f, 0.0f, 0.0f); }
    bool HitTest(int, int, float*) override { return false; }
    bool IsVisible() override { return true; }
};

// Compares addresses, so it counts the entries for this very object.
size_t Occurrences(const CObjectInformation* object)
{
    const auto& objects = BinaryFont::GetInstance()->GetObjects();
    return static_cast<size_t>(std::count(objects.begin(), objects.end(), object));
}

TEST(ObjectInformationTest, TheDisplayIsOneObjectInItsStartState)
{
    CObjectInformationDisplay* display = BinaryFont::GetInstance();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(BinaryFont::GetInstance(), display);
    EXPECT_EQ(display->GetPickCamera(), nullptr);
    EXPECT_EQ(display->GetSelectedObject(), nullptr);
    EXPECT_EQ(display->GetSelectedIndex(), -1);
    EXPECT_EQ(display->GetLastPickX(), 0);
    EXPECT_EQ(display->GetLastPickY(), 0);
    EXPECT_EQ(display->GetText().GetFont(), display) << "the text draws with the display's own font";
    // Reloading must not leave the text with another font object: it still points at the display.
    display->ReloadDebugFont();
    EXPECT_EQ(display->GetText().GetFont(), display);
}

TEST(ObjectInformationTest, ObjectsRegisterWhileTheyExist)
{
    const size_t before = BinaryFont::GetInstance()->GetObjects().size();
    {
        TestObject first;
        TestObject second;
        EXPECT_TRUE(first.m_bPickable);
        ASSERT_EQ(BinaryFont::GetInstance()->GetObjects().size(), before + 2);
        EXPECT_EQ(BinaryFont::GetInstance()->GetObjects()[before], &first) << "in registration order";
        EXPECT_EQ(BinaryFont::GetInstance()->GetObjects()[before + 1], &second);

        // Unregistering erases the first occurrence only.
        BinaryFont::GetInstance()->RegisterObjectInformation(&first);
        // From index before on, the list is now first, second, first. Removing the front entry
        // leaves second, first; the two destructors then take out one entry each, which brings the
        // size back to before.
        EXPECT_EQ(Occurrences(&first), 2u);
        BinaryFont::GetInstance()->UnregisterObjectInformation(&first);
        EXPECT_EQ(Occurrences(&first), 1u);
        EXPECT_EQ(BinaryFont::GetInstance()->GetObjects()[before], &second);
    }
    EXPECT_EQ(BinaryFont::GetInstance()->GetObjects().size(), before);
}

} // namespace
