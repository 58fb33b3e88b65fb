/*
 * Checks the text that describes vertex formats, material colours and a picked object. The first
 * two are plain functions compared with whole strings. The picking test goes through two shared
 * singletons: the display holds the selection and writes its lines to the debug console, which is
 * then searched. Both outlive the test, so it resets the picking before and after and looks only
 * at messages added since it began.
 */
#include "Engine/Scene/ObjectDescription.h"
#include "Engine/Graphics/BinaryFont.h"
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/ObjectInformationDisplay.h"
#include "Engine/Scene/GeomObject.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ObjectDescriptionTest, VertexFormats)
{
    // A texture coordinate set without a size flag counts two numbers, so plain TEX1 gives
    // TEXCOORD0(2). An empty format still gives the prefix.
    const struct {
        DWORD fvf;
        const char* text;
    } cases[] = {
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, "S: POSITION NORMAL TEXCOORD0(2) "},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, "S: POSITION_RHW COLOR0 COLOR1 "},
        {D3DFVF_XYZB3 | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(0) | D3DFVF_TEXCOORDSIZE1(1),
         "S: POSITION_B3 TEXCOORD0(3) TEXCOORD1(1) "},
        {D3DFVF_XYZW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE4(0), "S: POSITION_W TEXCOORD0(4) "},
        {0, "S: "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescribeVertexFormat(c.fvf), c.text) << c.fvf;
}

TEST(ObjectDescriptionTest, ColourLineShowsEachColourUnderItsLetter)
{
    D3DMATERIAL9 material{};
    material.Diffuse = {0.1f, 0.2f, 0.3f, 1.0f};
    material.Ambient = {0.5f, 0.5f, 0.5f, 0.5f};
    material.Specular = {1.0f, 0.0f, 0.0f, 0.25f};
    EXPECT_EQ(DescribeMaterialColours(material),
              "   material props: (D 0.10 0.20 0.30 1.00, A 0.50 0.50 0.50 0.50, S 1.00 0.00 0.00 0.25)");
}

TEST(ObjectDescriptionTest, PickedObjectIsDescribedWithItsNameAsText)
{
    CObjectInformationDisplay& display = *BinaryFont::GetInstance();
    display.ResetPicking();
    CDebugInfo& console = *CDebugInfo::GetInstance();
    const size_t before = console.GetMessages().size();
    {
        // The object lives only inside this block, so its destructor runs while it is still
        // selected. The name holds format specifiers, which must come out unchanged.
        GeomObject object("odd %s %n name");
        display.SetSelectedObject(&object);
        display.ShowSelectedObject();
        const std::vector<std::string>& messages = console.GetMessages();
        // Stops the test here if too few lines were written, before messages[before] is read.
        ASSERT_GE(messages.size(), before + 3);
        EXPECT_EQ(messages[before], "Object: odd %s %n name");
        EXPECT_NE(std::find(messages.begin() + before, messages.end(), "Visible: true"), messages.end());

        display.HandleClick(CObjectInformationDisplay::kCommandToggleVisibility, 0, 0);
        EXPECT_FALSE(object.IsVisible());
    }
    EXPECT_EQ(display.GetSelectedObject(), nullptr) << "a deleted object leaves no selection";
    // With nothing selected the call must simply return without touching the deleted object.
    display.ShowSelectedObject();
    display.ResetPicking();
}

} // namespace
