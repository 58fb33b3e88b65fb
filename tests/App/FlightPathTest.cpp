// Flight paths: where they start and end, evaluation by arc length, fading, banking, the
// straight exit of a band without room, and the dump.
#include "App/FlightPath.h"
#include "Engine/Utils/Log/Log.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Win32/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The centre is off the origin on each axis, so a path that ignored it would fail. With kHeight
// the band reaches from z = 20 to z = 40.
const D3DXVECTOR3 kCentre{10.0f, 20.0f, 30.0f};
constexpr float kRadius = 50.0f;
constexpr float kHeight = 20.0f;

// The area is an upright cylinder, so the distance from its axis leaves z out.
float Horizontal(const D3DXVECTOR3& p)
{
    return std::hypot(p.x - kCentre.x, p.y - kCentre.y);
}

// A tolerance of 0 asks for equal values, which the reset test uses to compare two paths.
void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Seeding right before generating makes the path depend on the seed alone, whatever was drawn
// earlier. The generator is shared, so the call also resets it for the code that follows.
FlightPath RandomPath(unsigned seed)
{
    crt::srand(seed);
    FlightPath path(10.0f, 5.0f, 5.0f);
    path.SetArea(kCentre, kRadius, kHeight);
    path.Generate();
    return path;
}

// A straight line of `length` along x at `speed`: tangents along the chord move the
// flyer evenly.
FlightPath StraightPath(float length, float speed)
{
    // Length 300 at speed 10 gives a flight of 30 s with x = 10 t, the numbers the tests below
    // count on.
    FlightPath path(speed, length, length);
    const D3DXVECTOR3 chord{length, 0.0f, 0.0f};
    path.SetControlPoints({{0, 0, 0}, chord}, {chord, chord});
    return path;
}

// Keeps what is written to it.
class TextLog : public CLog {
public:
    bool Write(const char* text) override
    {
        m_Text += text;
        return true;
    }
    std::string GetText() override { return m_Text; }

private:
    std::string m_Text;
};

TEST(FlightPathTest, StartsJustInsideTheRimAndEndsAtTheFirstPointOutsideWithinTheBand)
{
    for (unsigned seed : {1u, 7u, 42u, 1234u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const FlightPath path = RandomPath(seed);
        const std::vector<D3DXVECTOR3>& points = path.GetControlPoints();
        ASSERT_GE(points.size(), 2u);
        EXPECT_FALSE(path.IsStraightExit());
        EXPECT_NEAR(Horizontal(points.front()), kRadius - 0.01f, 1e-3f);
        EXPECT_GT(Horizontal(points.back()), kRadius);
        // The condition leaves out the last point, which is the one that must lie beyond the rim.
        for (size_t i = 0; i + 1 < points.size(); ++i)
            EXPECT_LE(Horizontal(points[i]), kRadius) << "only the last point is outside, point " << i;
        for (const D3DXVECTOR3& point : points)
            EXPECT_LE(std::fabs(point.z - kCentre.z), kHeight / 2.0f + 1e-4f);
        // Each entry is the arc length from the start to that control point. The lengths must rise
        // strictly, or a distance flown could not be matched to a single segment.
        const std::vector<float>& lengths = path.GetLengths();
        ASSERT_EQ(lengths.size(), points.size());
        EXPECT_EQ(lengths.front(), 0.0f);
        for (size_t i = 1; i < lengths.size(); ++i)
            EXPECT_GT(lengths[i], lengths[i - 1]);
    }
}

TEST(FlightPathTest, PositionIsTheStartAtZeroAndTheLastPointPastTheEnd)
{
    FlightPath path = RandomPath(5);
    const std::vector<D3DXVECTOR3> points = path.GetControlPoints();
    // The path is measured in units and asked by time, so the flight ends at length / speed
    // seconds. Later times stay at the last point and do not run on beyond it.
    const float end = path.GetLength() / path.GetSpeed();
    ExpectNear(path.GetPosition(0.0f, true), points.front());
    EXPECT_FALSE(path.IsFinished());

    ExpectNear(path.GetPosition(end + 5.0f, false), points.back());
    EXPECT_FALSE(path.IsFinished()) << "only when asked to mark it";
    ExpectNear(path.GetPosition(end + 5.0f, true), points.back());
    EXPECT_TRUE(path.IsFinished());
}

TEST(FlightPathTest, ArcLengthLookupMovesAtTheSpeedAcrossSegmentsBothWays)
{
    FlightPath path(4.0f, 30.0f, 30.0f);
    path.SetControlPoints({{0, 0, 0}, {30, 0, 0}, {60, 0, 0}}, {{30, 0, 0}, {30, 0, 0}, {30, 0, 0}});
    // Forward, back into the first segment, and forward again: the cached segment must
    // never answer for a time outside it.
    for (float t : {1.0f, 5.0f, 8.0f, 2.0f, 14.0f, 7.4f}) {
        // At 4 units a second the 30 unit segments meet at 7.5 s. So 8 s (x = 32) lies in the
        // second segment, 2 s (x = 8) back in the first, and 7.4 s (x = 29.6) just before the
        // joint after a lookup in the second.
        const D3DXVECTOR3 p = path.GetPosition(t, false);
        EXPECT_NEAR(p.x, 4.0f * t, 0.01f) << "t " << t;
    }
}

TEST(FlightPathTest, OpacityFadesInAndOutOverTheFadeTime)
{
    FlightPath path = StraightPath(300.0f, 10.0f);
    ASSERT_NEAR(path.GetLength() / path.GetSpeed(), 30.0f, 1e-3f);
    // The flight lasts 30 s and the fade 7 s. At 3.5 s the opacity is 3.5 / 7 = 0.5; at 26.5 s the
    // same 3.5 s are left, so it is 0.5 again. From 7 s to 23 s both ends are at least a fade away
    // and the flyer shows whole.
    const struct {
        float t, opacity;
    } cases[] = {{0.0f, 0.0f},  {3.5f, 0.5f},  {7.0f, 1.0f},  {15.0f, 1.0f},
                 {23.0f, 1.0f}, {26.5f, 0.5f}, {30.0f, 0.0f}, {31.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(path.GetOpacity(c.t, 7.0f), c.opacity, 1e-3f) << "t " << c.t;
    // Without a fade the flyer shows whole until the end.
    for (float fade : {0.0f, -1.0f}) {
        EXPECT_EQ(path.GetOpacity(0.0f, fade), 1.0f);
        EXPECT_EQ(path.GetOpacity(29.9f, fade), 1.0f);
        EXPECT_EQ(path.GetOpacity(30.0f, fade), 0.0f);
    }
}

TEST(FlightPathTest, MatrixFacesAlongTheFlightWithoutBankWhenStraight)
{
    FlightPath path = StraightPath(300.0f, 10.0f);
    const D3DXMATRIX m = path.GetMatrix(10.0f);
    EXPECT_EQ(path.GetBank(), 0.0f);
    // Rows: side, forward, up, position.
    ExpectNear({m._21, m._22, m._23}, {1, 0, 0});
    ExpectNear({m._31, m._32, m._33}, {0, 0, 1});
    // The side vector is forward x up: (1, 0, 0) x (0, 0, 1) = (0, -1, 0).
    ExpectNear({m._11, m._12, m._13}, {0, -1, 0});
    ExpectNear({m._41, m._42, m._43}, {100, 0, 0}, 1e-2f);
}

TEST(FlightPathTest, BankLeansIntoTurnsUpToSixtyDegreesAndStaysForAVerticalLookAhead)
{
    // A gentle turn, a sharp one, then straight up along the z axis.
    FlightPath path(10.0f, 1.0f, 1.0f);
    // With speed 10, 3 s is 30 units into the first, slightly curved segment of about 100. The
    // second bends sharply from along x to along y, the third climbs, and the last is a straight
    // line up.
    path.SetControlPoints({{-100, -40, 0}, {0, -30, 0}, {0, 0, 0}, {0, 0, 100}, {0, 0, 200}},
                          {{100, 0, 0}, {100, 20, 0}, {0, 100, 0}, {0, 0, 100}, {0, 0, 100}});
    path.GetMatrix(3.0f);
    const float gentle = std::fabs(path.GetBank());
    EXPECT_GT(gentle, 0.0f);
    EXPECT_LT(gentle, FlightPath::kMaxBank);

    // The length at a control point divided by the speed is the time the flyer passes it, here the
    // start of the sharp turn.
    const float sharpStart = path.GetLengths()[1] / path.GetSpeed();
    float largest = 0.0f;
    float largestAt = 0.0f;
    for (float t = sharpStart; t < sharpStart + 3.0f; t += 0.1f) {
        path.GetMatrix(t);
        if (std::fabs(path.GetBank()) > largest)
            largest = std::fabs(path.GetBank()), largestAt = t;
        EXPECT_LE(std::fabs(path.GetBank()), FlightPath::kMaxBank);
    }
    EXPECT_FLOAT_EQ(largest, FlightPath::kMaxBank) << "the sharp turn reaches the limit";

    // The look-ahead points straight up: the bank of the last frame stays.
    path.GetMatrix(largestAt);
    const float before = path.GetBank();
    const float vertical = path.GetLengths()[3] / path.GetSpeed();
    path.GetMatrix(vertical - 0.2f);
    EXPECT_EQ(path.GetBank(), before);
    // Straight up the side vector is the one before.
    const D3DXMATRIX up = path.GetMatrix(vertical + 2.0f);
    for (float value : {up._11, up._12, up._13, up._31, up._32, up._33})
        EXPECT_TRUE(std::isfinite(value));
    EXPECT_NEAR(up._23, 1.0f, 1e-5f) << "facing up";
}

// The paths mirror each other in y and are asked at the same time, so the banks must match in size
// and differ in sign.
TEST(FlightPathTest, TurningTheOtherWayBanksTheOtherWay)
{
    FlightPath left(10.0f, 1.0f, 1.0f);
    left.SetControlPoints({{0, 0, 0}, {100, 10, 0}}, {{100, 0, 0}, {100, 20, 0}});
    FlightPath right(10.0f, 1.0f, 1.0f);
    right.SetControlPoints({{0, 0, 0}, {100, -10, 0}}, {{100, 0, 0}, {100, -20, 0}});
    left.GetMatrix(3.0f);
    right.GetMatrix(3.0f);
    EXPECT_FLOAT_EQ(left.GetBank(), -right.GetBank());
}

TEST(FlightPathTest, BandThinnerThanAnyStepEndsWithTheStraightExitLoggedOnce)
{
    // The program log is shared, so only the text added from here on is searched.
    const size_t logStart = GetProgramLog().GetText().size();
    crt::srand(3);
    FlightPath path(10.0f, 5.0f, 5.0f);
    path.SetArea(kCentre, kRadius, 0.0f);
    path.Generate();
    EXPECT_TRUE(path.IsStraightExit());
    const std::vector<D3DXVECTOR3>& points = path.GetControlPoints();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(Horizontal(points[0]), kRadius - 0.01f, 1e-3f);
    EXPECT_GT(Horizontal(points[1]), kRadius);
    // Adding both offsets from the centre cancels opposite directions and leaves the difference of
    // the distances: 49.99 on the start's side against 50.01 on the other gives 0.02.
    const D3DXVECTOR3 sum = points[0] + points[1] - kCentre * 2.0f;
    EXPECT_NEAR(std::hypot(sum.x, sum.y), 0.02f, 1e-3f) << "on opposite sides";
    EXPECT_EQ(points[1].z, points[0].z);
    // Asking the finished path for a pose and an opacity must not generate it again, which would
    // log the warning a second time.
    path.GetMatrix(1.0f);
    path.GetOpacity(100.0f, 7.0f);
    const std::string log = GetProgramLog().GetText().substr(logStart);
    const std::string warning = "Warning: flight path gave up after 50 restarts; straight exit.\n";
    ASSERT_NE(log.find(warning), std::string::npos);
    EXPECT_EQ(log.find(warning, log.find(warning) + 1), std::string::npos);

    // A box that walls in the whole area gives the same end.
    FlightPath walled(10.0f, 5.0f, 5.0f);
    walled.SetArea(kCentre, kRadius, kHeight);
    // The box reaches 100 units each way from the centre, beyond the radius of 50 and the half
    // height of 10, so no point of the area is outside it.
    walled.AddBox(kCentre - D3DXVECTOR3(100, 100, 100), kCentre + D3DXVECTOR3(100, 100, 100));
    walled.Generate();
    EXPECT_TRUE(walled.IsStraightExit());
}

TEST(FlightPathTest, ResetPathFliesAsANewOneOfItsValues)
{
    // A used path: walled in (straight exit), flown to its end, banked.
    crt::srand(3);
    FlightPath used(4.0f, 2.0f, 2.0f);
    used.SetArea(kCentre, kRadius, kHeight);
    used.AddBox(kCentre - D3DXVECTOR3(100, 100, 100), kCentre + D3DXVECTOR3(100, 100, 100));
    // Generate is not called here: the path is made on the first query. At speed 4, 1000 s is 4000
    // units, far past the exit, and GetMatrix marks the path finished without being asked to.
    used.GetMatrix(1000.0f);
    ASSERT_TRUE(used.IsFinished());

    used.Reset(10.0f, 5.0f, 5.0f);
    EXPECT_FALSE(used.IsFinished());
    EXPECT_TRUE(used.GetControlPoints().empty());
    used.SetArea(kCentre, kRadius, kHeight);
    // Seeded like RandomPath(11) and right before Generate, so both paths draw the same numbers
    // and any difference must come from what the reset left behind.
    crt::srand(11);
    used.Generate();
    const FlightPath fresh = RandomPath(11);
    EXPECT_FALSE(used.IsStraightExit()) << "the boxes went with the reset";
    EXPECT_EQ(used.GetSpeed(), fresh.GetSpeed());
    ASSERT_EQ(used.GetControlPoints().size(), fresh.GetControlPoints().size());
    for (size_t i = 0; i < fresh.GetControlPoints().size(); ++i) {
        ExpectNear(used.GetControlPoints()[i], fresh.GetControlPoints()[i], 0.0f);
        ExpectNear(used.GetTangents()[i], fresh.GetTangents()[i], 0.0f);
    }
    // The positions are asked of copies, so neither path's own state changes between the times
    // compared.
    for (const float t : {0.0f, 0.5f, 3.0f})
        ExpectNear(FlightPath(used).GetPosition(t, false), FlightPath(fresh).GetPosition(t, false), 0.0f);
}

TEST(FlightPathTest, DumpWritesTheCountLengthAndEveryPoint)
{
    FlightPath path = StraightPath(300.0f, 10.0f);
    TextLog log;
    path.Dump("path: ", &log);
    std::istringstream lines(log.GetText());
    std::vector<std::string> texts;
    for (std::string line; std::getline(lines, line);)
        texts.push_back(line.substr(line.find(" - ") + 3)); // after the time stamp
    char expected[64];
    // The length goes through the same %f as in the dump, so the test does not depend on how its
    // last digits round.
    std::snprintf(expected, sizeof expected, "path: 2 control points, length %f", path.GetLength());
    // One heading line and one line for each of the two control points.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], expected);
    EXPECT_EQ(texts[1], "path: 0.000000 0.000000 0.000000");
    EXPECT_EQ(texts[2], "path: 300.000000 0.000000 0.000000");
}

} // namespace
