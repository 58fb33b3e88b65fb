// The on-screen message list: delays, fades, the drop shadow and removal.
#include "Engine/D3DApplication/MessageList.h"
#include "Engine/Graphics/CachedText.h"
#include "Engine/Utils/Timers/Timer.h"

#include <gtest/gtest.h>

namespace {

void ExpectColor(const D3DXCOLOR& actual, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(actual.r, r);
    EXPECT_FLOAT_EQ(actual.g, g);
    EXPECT_FLOAT_EQ(actual.b, b);
    EXPECT_FLOAT_EQ(actual.a, a);
}

// Time stands still until a test sets m_Time, so each fade can be checked at an exact moment.
class SteppedTimer : public CTimer {
public:
    double GetTime() override { return m_Time; }
    double m_Time = 0.0;
};

class MessageListTest : public ::testing::Test {
protected:
    // Draws at that time and returns the alpha of the first message, or -1 when
    // nothing was added to the text list.
    int DrawAt(double time)
    {
        // The text list is cleared for every draw, so it holds the texts of this draw alone.
        // m_Count is the number of messages kept, including those that are waiting and not drawn.
        m_Parent.m_Time = time;
        m_Text.Clear();
        m_Count = m_List.Draw(m_Text);
        return m_Text.GetTexts().empty() ? -1 : m_List.GetFirstAlpha();
    }

    // Declared before the list, which takes its address on construction and starts at its time 0.
    SteppedTimer m_Parent;
    CMessageList m_List{&m_Parent};
    CachedText m_Text;
    int m_Count = 0;
};

TEST_F(MessageListTest, ADelayedMessageWaitsFadesInStaysFadesOutAndIsRemovedAfterItsDuration)
{
    // The delay is 1 s and the duration 3 s, counted from the end of the delay, so the message
    // ends at 4.0. At 1.125 half of the fade is done: 0.125 / 0.25 * 255 = 127.5, cut to 127. The
    // times before the end are exact in binary, so no rounding blurs the limits.
    m_List.Add("Help", 100.0f, 50.0f, D3DXCOLOR(0.2f, 0.4f, 0.6f, 1.0f), 1.5f, 1.0f, 3.0f);
    struct Case {
        double time;
        int alpha; // -1: not drawn
    };
    const Case cases[] = {
        {0.5, -1},    {1.0, -1},    // not yet started
        {1.125, 127}, {1.25, 255},  // fading in over 0.25 s
        {2.5, 255},   {3.875, 127}, // full, then fading out over the last 0.25 s
        {4.0, -1},                  // t = duration: kept, not drawn
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DrawAt(c.time), c.alpha) << "at " << c.time;
        EXPECT_EQ(m_Count, 1) << "at " << c.time;
    }
    EXPECT_EQ(DrawAt(4.01), -1);
    EXPECT_EQ(m_Count, 0) << "the first draw after the end removes it";
}

TEST_F(MessageListTest, EachMessageIsDrawnAsABlackShadowThenItsColourMovedByTheShadowOffset)
{
    m_List.Add("Key", 100.0f, 50.0f, D3DXCOLOR(0.2f, 0.4f, 0.6f, 0.5f), 1.5f, 0.0f, 3.0f);
    DrawAt(1.0);
    const auto& texts = m_Text.GetTexts();
    ASSERT_EQ(texts.size(), 2u);
    ExpectColor(texts[0].color, 0.0f, 0.0f, 0.0f, 0.5f);
    // The pixel grid puts texts at half positions: 100 becomes 100.5, and 99.2 becomes 99.5. The
    // shadow comes first in the list so that the coloured text is drawn over it.
    EXPECT_FLOAT_EQ(texts[0].x, 100.5f);
    EXPECT_FLOAT_EQ(texts[0].y, 50.5f);
    ExpectColor(texts[1].color, 0.2f, 0.4f, 0.6f, 0.5f);
    EXPECT_FLOAT_EQ(texts[1].x, 99.5f) << "100 - 0.8, placed on the pixel grid";
    EXPECT_FLOAT_EQ(texts[1].y, 49.5f);
    EXPECT_FLOAT_EQ(texts[1].scale, 1.5f);
    EXPECT_EQ(m_List.GetFirstAlpha(), 127);
}

TEST_F(MessageListTest, ExpiredMessagesLeaveTheOthersInTheirOrder)
{
    m_List.Add("first", 0, 0, D3DXCOLOR(1, 1, 1, 1), 1, 0.0f, 1.0f);
    m_List.Add("second", 0, 0, D3DXCOLOR(1, 1, 1, 1), 1, 0.0f, 5.0f);
    m_List.Add("third", 0, 0, D3DXCOLOR(1, 1, 1, 1), 1, 0.5f, 5.0f);
    // The first message ended at 1.0, while the others run until 5.0 and 5.5.
    DrawAt(2.0);
    ASSERT_EQ(m_Count, 2);
    EXPECT_EQ(m_List.GetMessages()[0].text, "second");
    EXPECT_EQ(m_List.GetMessages()[1].text, "third");
    // Each message adds two texts, shadow and then colour, so the coloured ones are at 1 and 3.
    EXPECT_EQ(m_Text.GetTexts()[1].text, "second");
    EXPECT_EQ(m_Text.GetTexts()[3].text, "third");
}

} // namespace
