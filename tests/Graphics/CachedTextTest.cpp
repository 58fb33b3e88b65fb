/*
 * Tests the text list that turns strings into textured quads and draws them with one indexed call.
 * The fixture's font has an A of advance 20, a V of advance 19 and a kerning of -2 between them,
 * so "AV" is 37 wide; most expected numbers follow from that. AddText stores strings, Build lays
 * out their quads, and Draw builds when needed, grows the buffers and issues the call. Once built,
 * a list takes in new texts only after Clear. Layout is checked on the vertices in memory, drawing
 * through the device's call log.
 */
#include "AllocationCounter.h"
#include "BinaryFontTestImage.h"
#include "support/GraphicsTestDevice.h"

#include "Engine/Graphics/BinaryFont.h"
#include "Engine/Graphics/CachedText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace FontImages;
using GraphicsTest::CallArgs;
using Platform::D3D9Call;

const D3DXCOLOR kWhite(1.0f, 1.0f, 1.0f, 1.0f);

class CachedTextTest : public GraphicsTest::DeviceLayerTest {
protected:
    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        const auto image = MakeFontImage(AvFontLayout());
        ASSERT_TRUE(font.Load(image.data(), image.size()));
        text = std::make_unique<CachedText>();
        text->SetFont(&font);
    }
    void TearDown() override
    {
        text.reset(); // its ranges go before the buffer managers
        DeviceLayerTest::TearDown();
    }

    // The left edges of the quads of the last build.
    std::vector<float> QuadLefts() const
    {
        std::vector<float> lefts;
        // A quad has four vertices in a row, and its first one lies on the left edge.
        for (int32_t quad = 0; quad < text->GetQuadCount(); ++quad)
            lefts.push_back(text->GetVertices()[4 * quad].x);
        return lefts;
    }

    // The text refers to the font by pointer, so the font is declared first and outlives it.
    BinaryFont font;
    std::unique_ptr<CachedText> text;
};

TEST_F(CachedTextTest, MeasuresWithAdvancesKerningAndScale)
{
    EXPECT_EQ(text->MeasureText("AV", 1.0f), 37.0f);
    EXPECT_EQ(text->MeasureText("AV", 2.0f), 74.0f);
    // The byte 1 has no glyph and adds no width, but it separates the pair when measuring, so the
    // kerning is lost: 20 + 19 = 39.
    EXPECT_EQ(text->MeasureText("A\x01V", 1.0f), 39.0f) << "the pair needs the next byte";
    EXPECT_EQ(text->MeasureText("", 1.0f), 0.0f);
    EXPECT_EQ(text->MeasureText("\x01\x02\n", 1.0f), 0.0f);
}

TEST_F(CachedTextTest, LayoutAppliesKerningAcrossSkippedBytes)
{
    text->AddText("A\x01V", 0.0f, 0.0f, kWhite, 1.0f);
    text->Build();
    // Unlike measuring, layout still kerns A with V over the skipped byte: 0.5 + 20 - 2 = 18.5.
    EXPECT_EQ(QuadLefts(), (std::vector<float>{0.5f, 18.5f}));

    text->Clear();
    text->AddText("AV", 0.0f, 0.0f, kWhite, 2.0f);
    text->Build();
    // Scale applies to advance and kerning alike: 0.5 + 2 * (20 - 2) = 36.5.
    EXPECT_EQ(QuadLefts(), (std::vector<float>{0.5f, 36.5f}));
    const CachedText::TVertex* v = text->GetVertices();
    // Vertex 2 is the corner opposite vertex 0, so the differences are the cell of A, 18 by 16,
    // times two.
    EXPECT_EQ(v[2].x - v[0].x, 36.0f) << "the cell width scales";
    EXPECT_EQ(v[2].y - v[0].y, 32.0f);
    EXPECT_EQ(v[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(v[0].rhw, 1.0f);

    text->Clear();
    text->AddText("\x01\x02", 0.0f, 0.0f, kWhite, 1.0f);
    text->Build();
    EXPECT_EQ(text->GetQuadCount(), 0);
}

TEST_F(CachedTextTest, PositionsSnapToPixelCentres)
{
    EXPECT_EQ(text->AddText("AV", 10.7f, 20.2f, kWhite, 1.0f), 37);
    // Positions are rounded down and moved by half a pixel: 10.7 becomes 10.5 and 20.2 becomes
    // 20.5.
    EXPECT_EQ(text->GetTexts().back().x, 10.5f);
    EXPECT_EQ(text->GetTexts().back().y, 20.5f);
    EXPECT_EQ(text->GetTotalCharacters(), 2);
}

TEST_F(CachedTextTest, ARefilledListKeepsItsStorageAndHoldsOnlyTheNewTexts)
{
    const std::string longer(40, 'A');
    const std::string longest(80, 'V');
    const std::string shorter = "VA";
    const auto fill = [&](const std::string& first, const std::string& second) {
        text->Clear();
        text->AddText(first, 0.0f, 0.0f, kWhite, 1.0f);
        text->AddText(second, 0.0f, 50.0f, kWhite, 1.0f);
        text->Build();
    };
    // These fills grow both strings to 40 characters, so the counted refills below can reuse the
    // storage.
    fill(longer, longer);
    fill(shorter, longer);
    ASSERT_EQ(text->GetTexts().size(), 2u);
    EXPECT_EQ(text->GetTexts()[0].text, shorter) << "nothing of the longer text stays";
    EXPECT_EQ(text->GetTotalCharacters(), 42);
    EXPECT_EQ(text->GetQuadCount(), 42);

    uint64_t before = BenchSupport::AllocationCount();
    fill(longer, longer);
    fill(shorter, shorter);
    EXPECT_EQ(BenchSupport::AllocationCount() - before, 0u) << "texts within the kept capacity";
    before = BenchSupport::AllocationCount();
    // 80 characters do not fit the capacity kept from 40, so this fill has to allocate.
    fill(longest, shorter);
    EXPECT_GT(BenchSupport::AllocationCount() - before, 0u) << "a text outgrows its string";
    EXPECT_EQ(text->GetTexts()[0].text, longest);
}

TEST_F(CachedTextTest, AlignmentMovesTheTextByItsSize)
{
    text->AddTextAligned("AV", 100.0f, 50.0f, 1.0f, 0.0f, kWhite, 1.0f);
    // The alignment is the share of the size taken off the position: 100 - 1.0 * 37 = 63, snapped
    // to 63.5. The vertical share is 0, so y is only snapped.
    EXPECT_EQ(text->GetTexts().back().x, 63.5f) << "ends at x";
    EXPECT_EQ(text->GetTexts().back().y, 50.5f);
    text->AddTextAligned("AV", 100.0f, 50.0f, 0.5f, 1.0f, kWhite, 1.0f);
    // Half of 37 is 18.5, and 100 - 18.5 = 81.5 is already a pixel centre. Vertically the full
    // line height of 16 comes off: 50 - 16 = 34, snapped to 34.5.
    EXPECT_EQ(text->GetTexts().back().x, 81.5f) << "centred on x";
    EXPECT_EQ(text->GetTexts().back().y, 34.5f) << "above y";
}

TEST_F(CachedTextTest, DrawsOnceAndGrowsItsBuffersByTheHeadroom)
{
    StartCallLog();
    text->Draw();
    EXPECT_EQ(AllCalls(), 0u) << "an empty list draws nothing";

    text->AddText("AVAVA", 0.0f, 0.0f, kWhite, 1.0f);
    text->Draw();
    EXPECT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 1u);
    // A buffer that is too small grows to the need plus 1000: 5 + 1000 = 1005.
    EXPECT_EQ(text->GetCapacity(), 1005);
    const auto draw = CallArgs(D3D9Call::DrawIndexedPrimitive).back();
    EXPECT_EQ(draw[3], 20u) << "vertices";
    EXPECT_EQ(draw[5], 10u) << "triangles";
    // Every state save that Draw opened has been closed again.
    EXPECT_EQ(manager->GetOpenSaveLevels(), 0u);

    text->Clear();
    // One quad more than the capacity of 1005, the smallest text that forces growth, to 1006 +
    // 1000.
    text->AddText(std::string(1006, 'A').c_str(), 0.0f, 0.0f, kWhite, 1.0f);
    text->Draw();
    EXPECT_EQ(text->GetCapacity(), 2006);

    text->Clear();
    text->AddText("AV", 0.0f, 0.0f, kWhite, 1.0f);
    text->Draw();
    EXPECT_EQ(text->GetCapacity(), 2006) << "buffers never shrink";
}

TEST_F(CachedTextTest, TextsAddedAfterABuildWaitForTheNextClear)
{
    text->AddText("A", 0.0f, 0.0f, kWhite, 1.0f);
    text->Draw();
    text->AddText("V", 0.0f, 0.0f, kWhite, 1.0f);
    text->Draw();
    EXPECT_EQ(text->GetQuadCount(), 1);
}

TEST_F(CachedTextTest, IndicesDrawTwoTrianglesPerQuad)
{
    // Room for exactly the two quads drawn below, so Draw has no reason to grow the buffers.
    text->SetCapacity(2);
    std::vector<uint16_t> indices(12);
    ASSERT_EQ(text->GetCapacity(), 2);
    text->AddText("AV", 0.0f, 0.0f, kWhite, 1.0f);
    text->Build();
    // The index range is checked through the device after a draw.
    StartCallLog();
    text->Draw();
    IDirect3DIndexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->GetIndices(&buffer), D3D_OK);
    ASSERT_NE(buffer, nullptr);
    // The index range may start inside a shared buffer, so the lock offset comes from the draw's
    // start index, at two bytes an index. Twelve indices take 24 bytes.
    const UINT start = static_cast<UINT>(CallArgs(D3D9Call::DrawIndexedPrimitive).back()[4]);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(start * 2, 24, &data, D3DLOCK_READONLY), D3D_OK);
    std::memcpy(indices.data(), data, 24);
    buffer->Unlock();
    // GetIndices added a reference, which has to be given back.
    buffer->Release();
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
}

TEST_F(CachedTextTest, ClippingDropsGlyphsAcrossTheEdgeUnlessInsideTheInnerRectangle)
{
    // Quads at x 0.5, 20.5, 40.5, 60.5 (each 18 wide); the clip edge at 30 cuts the second.
    text->SetClipRect(0, 0, 30, 100);
    text->AddText("AAAA", 0.0f, 0.0f, kWhite, 1.0f);
    text->Build();
    EXPECT_EQ(QuadLefts(), (std::vector<float>{0.5f})) << "across the edge and beyond are dropped";

    text->SetInnerClipRect(0, 0, 60, 100);
    text->Clear();
    text->AddText("AAAA", 0.0f, 0.0f, kWhite, 1.0f);
    text->Build();
    // The second quad spans 20.5 to 38.5, which crosses the clip edge at 30 but lies within the
    // inner edge at 60. The third, from 40.5 to 58.5, also fits the inner rectangle but lies
    // wholly outside the clip edge, so it is still dropped.
    EXPECT_EQ(QuadLefts(), (std::vector<float>{0.5f, 20.5f})) << "the inner rectangle keeps the crossing one";

    EXPECT_EQ(text->GetClipCode({-1.0f, 120.0f}), 8 | 1);
    EXPECT_EQ(text->GetClipCode({31.0f, -1.0f}), 4 | 2);
    // Each side a point lies beyond sets its own bit. A point exactly on the edges counts as
    // inside.
    EXPECT_EQ(text->GetClipCode({30.0f, 100.0f}), 0);
}

TEST_F(CachedTextTest, AListDrawsAtMostTheQuadsSixteenBitIndicesReach)
{
    text->AddText(std::string(CachedText::kMaxQuads + 10, 'A').c_str(), 0.0f, 0.0f, kWhite, 0.001f);
    StartCallLog();
    text->Draw();
    EXPECT_EQ(text->GetCapacity(), CachedText::kMaxQuads);
    EXPECT_EQ(text->GetQuadCount(), CachedText::kMaxQuads);
    const auto draw = CallArgs(D3D9Call::DrawIndexedPrimitive).back();
    // Sixteen-bit indices reach 65536 vertices, which at four a quad allows 16384 quads and twice
    // as many triangles.
    EXPECT_EQ(draw[3], 65536u);
    EXPECT_EQ(draw[5], 32768u);

    text->Clear();
    // More text than before, but the need is capped at the limit the buffers already have.
    text->AddText(std::string(CachedText::kMaxQuads + 20, 'A').c_str(), 0.0f, 0.0f, kWhite, 0.001f);
    text->Draw();
    EXPECT_EQ(text->GetCapacity(), CachedText::kMaxQuads) << "a full list is not re-allocated";
}

TEST_F(CachedTextTest, DrawSetsTheTextStatesAndRestoresTheCallers)
{
    // The caller's value, set before the draw; the last check expects the device to hold it again
    // afterwards.
    manager->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    text->DisableLinearFiltering();
    text->AddText("AV", 0.0f, 0.0f, kWhite, 1.0f);
    StartCallLog();
    text->Draw();
    const auto fvf = CallArgs(D3D9Call::SetFVF);
    ASSERT_FALSE(fvf.empty());
    EXPECT_EQ(fvf.back()[0], 0x144u);
    // The whole log is searched because restoring the caller's states may set the filter again
    // after the draw.
    bool pointFilter = false;
    for (const auto& args : CallArgs(D3D9Call::SetSamplerState))
        pointFilter = pointFilter || (args[1] == D3DSAMP_MIPFILTER && args[2] == D3DTEXF_POINT);
    EXPECT_TRUE(pointFilter);
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
}

} // namespace
