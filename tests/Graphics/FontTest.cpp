/*
 * Writes a small font description and an 8 by 8 image to a temporary folder, loads them into a
 * font and checks the parsed metrics, the text widths and the draw calls that text produces. The
 * fixture gives each test its own folder and a new font, which has to be loaded before it measures
 * or draws. Drawing is judged from the logged device calls, so the log starts after loading. The
 * last test uses no fixture and clears the shared device manager and hooks itself.
 */
#include "BinaryFontTestImage.h"
#include "support/GraphicsTestDevice.h"

#include "Engine/Graphics/Font.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using GraphicsTest::CallArgs;
using Platform::D3D9Call;

constexpr const char* kDescription =
    "info face=\"Test\" size=32\n"
    "common lineHeight=40 base=30 scaleW=128 scaleH=64 pages=1\n"
    "chars count=2\n"
    "char id=65 x=64 y=32 width=16 height=20 xoffset=1 yoffset=9 xadvance=15 page=0\n"
    "char id=86 x=0 y=0 width=12 height=20 xoffset=0 yoffset=7 xadvance=13 page=0\n"
    "char id=300 x=0 y=0 width=12 height=20 xoffset=0 yoffset=7 xadvance=99 page=0\n"
    "char id=66 x=0 y=0 width=12\n";

class FontTest : public GraphicsTest::DeviceLayerTest {
protected:
    void TearDown() override
    {
        // The font was loaded with the fixture's device, and as a member it would otherwise live
        // on until after the base class's TearDown.
        font.reset();
        DeviceLayerTest::TearDown();
    }

    // Writes name.tga and name.fnt into the folder and returns the name.
    std::string WriteFontFiles(const char* description, bool withTexture = true)
    {
        const std::string name = dir / "TestFont";
        if (withTexture) {
            const auto tga = FontImages::MakeTga(8, 8);
            // The stream is a temporary and closes at the end of the statement, so the file is
            // complete before a font opens it.
            std::ofstream(name + ".tga", std::ios::binary)
                .write(reinterpret_cast<const char*>(tga.data()), static_cast<std::streamsize>(tga.size()));
        }
        if (description != nullptr)
            std::ofstream(name + ".fnt") << description;
        return name;
    }

    TestSupport::TempDir dir;
    std::unique_ptr<Font> font = std::make_unique<Font>();
};

TEST_F(FontTest, ParsesCommonAndCharLines)
{
    ASSERT_EQ(font->InitFromFile(device, WriteFontFiles(kDescription).c_str()), 0);
    EXPECT_EQ(font->GetLineHeight(), 40u);
    EXPECT_EQ(font->GetBase(), 24u);
    EXPECT_EQ(font->GetHeight(), 24.0f);
    EXPECT_EQ(font->GetTextureWidth(), 128u);
    // The cell of 'A' in fractions of the texture: 64/128 and 32/64 give 0.5, 16/128 gives 0.125
    // and 20/64 gives 0.3125.
    const Font::TGlyph& a = font->GetGlyph('A');
    EXPECT_EQ(a.u, 0.5f);
    EXPECT_EQ(a.v, 0.5f);
    EXPECT_EQ(a.du, 0.125f);
    EXPECT_EQ(a.dv, 0.3125f);
    EXPECT_EQ(a.xOffset, 1.0f);
    EXPECT_EQ(a.yOffset, 2.0f);
    EXPECT_EQ(a.advance, 15.0f);
    EXPECT_EQ(font->GetGlyph('V').advance, 13.0f);
    EXPECT_EQ(font->GetGlyph('B').advance, 0.0f) << "an incomplete char line is skipped";
    // 300 & 0xFF is 44; a parser that cut the id down to a byte would store the advance of 99
    // there.
    EXPECT_EQ(font->GetGlyph(300 & 0xFF).advance, 0.0f) << "ids above 255 are skipped";
    EXPECT_GT(manager->GetLoadedTextureMemory(), 0u);
}

TEST_F(FontTest, WidthsScaleWithTheHeight)
{
    ASSERT_EQ(font->InitFromFile(device, WriteFontFiles(kDescription).c_str()), 0);
    // The advances add up to 15 + 13 = 28; a height of 48 against the loaded 24 doubles that to
    // 56.
    EXPECT_EQ(font->GetTextWidth("AV"), 28u);
    font->SetHeight(48.0f);
    EXPECT_EQ(font->GetScale(), 2.0f);
    EXPECT_EQ(font->GetTextWidth("AV"), 56u);
}

TEST_F(FontTest, InitStopsAtTheFirstFailure)
{
    EXPECT_EQ(font->InitFromFile(device, WriteFontFiles(nullptr).c_str()), E_FAIL) << "no description";
    Font noTexture;
    EXPECT_TRUE(FAILED(noTexture.InitFromFile(device, (dir / "Missing").c_str())));
    Font noResources;
    EXPECT_TRUE(FAILED(noResources.InitFromResource(device, 60001, 60002)));
}

TEST_F(FontTest, DrawTextDrawsAtMostTheCharactersItsRangeHolds)
{
    ASSERT_EQ(font->InitFromFile(device, WriteFontFiles(kDescription).c_str()), 0);
    StartCallLog();
    font->DrawText(10, 20, "AV");
    ASSERT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 1u);
    EXPECT_EQ(CallArgs(D3D9Call::DrawIndexedPrimitive).back()[5], 4u);

    font->DrawText(0, 0, std::string(250, 'A').c_str());
    // The 250 characters are cut to 200: 200 x 4 = 800 vertices and 200 x 2 = 400 triangles. The
    // log still holds the first draw, so back() picks the latest.
    EXPECT_EQ(CallArgs(D3D9Call::DrawIndexedPrimitive).back()[3], 800u);
    EXPECT_EQ(CallArgs(D3D9Call::DrawIndexedPrimitive).back()[5], 400u);
    EXPECT_EQ(manager->GetOpenSaveLevels(), 0u);
}

TEST_F(FontTest, ABackgroundColourDrawsARectangleFirst)
{
    ASSERT_EQ(font->InitFromFile(device, WriteFontFiles(kDescription).c_str()), 0);
    font->SetBackgroundColor(0x80FF0000);
    StartCallLog();
    font->DrawText(10, 20, "AV");
    const auto fvfs = CallArgs(D3D9Call::SetFVF);
    ASSERT_EQ(fvfs.size(), 2u);
    EXPECT_EQ(fvfs[0][0], Font::kRectVertexFvf);
    EXPECT_EQ(fvfs[1][0], Font::kVertexFvf);
    EXPECT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 2u);
}

TEST(FontDrawRectTest, DrawsNothingWithoutADevice)
{
    // With the manager destroyed first, a null instance afterwards shows that DrawRect did not
    // create one.
    CDeviceManager::DestroyInstance();
    Platform::GetD3D9TestHooks().Reset();
    Platform::GetD3D9TestHooks().EnableCallLog();
    Font::DrawRect(nullptr, 0, 0, 10, 10, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(CDeviceManager::GetExistingInstance(), nullptr);
    EXPECT_TRUE(Platform::GetD3D9TestHooks().CallLog().empty());
    Platform::GetD3D9TestHooks().Reset();
}

} // namespace
