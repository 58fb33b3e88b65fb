/*
 * Draws a chain of control points at random and evaluates it as a curve over time. Three lists
 * grow and shrink together: points, tangents and the cumulative length up to each point, so entry
 * i + 1 minus entry i is the length of segment i. Area and boxes must be set before the first
 * evaluation, because an evaluation builds only while there are no points. A time becomes a
 * distance through the speed, the distance picks a segment, and the remainder picks the place on
 * it.
 */
#include "App/FlightPath.h"

#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Win32/Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The start lies just inside the rim, so that building does not end at once.
constexpr float kRimInset = 0.01f;
// rand() x this x 2 is an angle of the full circle.
constexpr float kRandToHalfTurn = 9.587673e-5f;
constexpr int kTriesPerPoint = 10;
// Box tests sample the segment at tenths, lengths at hundredths.
constexpr float kBoxTestStep = 0.1f;
constexpr float kLengthStep = 0.01f;
constexpr float kDebugDrawStep = 0.01f;
// The direction is taken towards the point this much later, the bank towards this one.
constexpr float kDirectionLookAhead = 0.1f;
constexpr float kBankLookAhead = 0.3f;
constexpr float kBankGain = 3.0f;
constexpr float kNoHorizontal = 1e-6f;
// Compared with a squared length, so it stands for a distance of 1e-6.
constexpr float kNoDirection = 1e-12f;
const D3DXVECTOR3 kUp{0.0f, 0.0f, 1.0f};

float Random01()
{
    return static_cast<float>(crt::rand()) / static_cast<float>(crt::RAND_MAX_VALUE);
}

float RandomSign()
{
    return (crt::rand() & 1) != 0 ? 1.0f : -1.0f;
}

D3DXVECTOR3 Normalized(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 out;
    D3DXVec3Normalize(&out, &v);
    return out;
}

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = b - a;
    return D3DXVec3Length(&d);
}

bool StrictlyInside(const D3DXVECTOR3& p, const FlightPath::Box& box)
{
    return p.x > box.minimum.x && p.x < box.maximum.x && p.y > box.minimum.y && p.y < box.maximum.y &&
           p.z > box.minimum.z && p.z < box.maximum.z;
}

// The sum of the distances between samples at hundredths (floating-point steps, as the
// lengths have always been measured).
float SegmentLength(const D3DXVECTOR3& p, const D3DXVECTOR3& t, const D3DXVECTOR3& q, const D3DXVECTOR3& u)
{
    float length = 0.0f;
    D3DXVECTOR3 previous = p;
    // Only samples below 1 count, and s gathers rounding on the way. Another step or an integer
    // counter would shift the lengths, and with them the flight times.
    for (float s = kLengthStep; s < 1.0f; s += kLengthStep) {
        const D3DXVECTOR3 sample = HermitePoint(p, t, q, u, s);
        length += Distance(previous, sample);
        previous = sample;
    }
    return length;
}

} // namespace

D3DXVECTOR3 HermitePoint(const D3DXVECTOR3& p, const D3DXVECTOR3& t, const D3DXVECTOR3& q,
                         const D3DXVECTOR3& u, float s)
{
    D3DXVECTOR3 out;
    D3DXVec3Hermite(&out, &p, &t, &q, &u, s);
    return out;
}

FlightPath::FlightPath(float speed, float tangentLength, float stepLength)
    : m_fSpeed(speed), m_fTangentLength(tangentLength), m_fStepLength(stepLength)
{
}

void FlightPath::Reset(float speed, float tangentLength, float stepLength)
{
    // The assignment below replaces every member and would drop the lists' memory too. They wait
    // in locals meanwhile; clear() empties them but keeps their capacity.
    std::vector<D3DXVECTOR3> points = std::move(m_Points);
    std::vector<D3DXVECTOR3> tangents = std::move(m_Tangents);
    std::vector<float> lengths = std::move(m_Lengths);
    std::vector<Box> boxes = std::move(m_Boxes);
    *this = FlightPath(speed, tangentLength, stepLength);
    points.clear();
    tangents.clear();
    lengths.clear();
    boxes.clear();
    m_Points = std::move(points);
    m_Tangents = std::move(tangents);
    m_Lengths = std::move(lengths);
    m_Boxes = std::move(boxes);
}

void FlightPath::SetArea(const D3DXVECTOR3& centre, float radius, float height)
{
    m_Centre = centre;
    m_fRadius = radius;
    m_fHeight = height;
}

void FlightPath::AddBox(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum)
{
    m_Boxes.push_back({minimum, maximum});
}

// --- building --------------------------------------------------------------------------------

void FlightPath::Generate()
{
    int restarts = 0;
    // Counts all dead ends of one attempt, not just consecutive ones: the first drops one point,
    // the second two, the third three, even if points were added in between.
    int failures = 0;
    Start();
    while (!LeftTheArea()) {
        bool startOver = m_Points.size() > kMaxControlPoints;
        if (!startOver) {
            if (AddControlPoint())
                continue;
            // Repeated dead ends backtrack further and further.
            ++failures;
            RemoveLast(static_cast<size_t>(failures));
            startOver = m_Points.empty();
        }
        if (!startOver)
            continue;
        // A band or boxes that leave no room would restart for ever.
        if (++restarts >= kMaxRestarts) {
            // The count includes the first attempt's failure, so the fiftieth failed attempt ends
            // here.
            MakeStraightExit();
            return;
        }
        Start();
        failures = 0;
    }
}

void FlightPath::Start()
{
    m_Points.clear();
    m_Tangents.clear();
    m_Lengths.clear();
    const float angle = static_cast<float>(crt::rand()) * kRandToHalfTurn * 2.0f;
    const float heightOffset = m_fHeight * Random01() - m_fHeight / 2.0f;
    const float inside = m_fRadius - kRimInset;
    const D3DXVECTOR3 start =
        m_Centre + D3DXVECTOR3(inside * std::cos(angle), inside * std::sin(angle), heightOffset);
    // Pointing inwards, height difference included.
    m_Start = start;
    m_Points.push_back(start);
    m_Tangents.push_back(Normalized(m_Centre - start) * m_fTangentLength);
    m_Lengths.push_back(0.0f);
}

D3DXVECTOR3 FlightPath::NextCandidate(const D3DXVECTOR3& point, const D3DXVECTOR3& tangent) const
{
    // Products of uniform values keep most turns small.
    float yaw = Random01() * Random01() * Random01() * kPi / 2.0f;
    yaw *= RandomSign();
    // In size, yaw reaches 90 degrees but averages about 11, an eighth of that; pitch reaches 45
    // and averages about 3, a sixteenth.
    float pitch = Random01() * Random01() * Random01() * Random01() * kPi / 4.0f;
    pitch *= RandomSign();
    const D3DXVECTOR3 axis(tangent.y, -tangent.x, 0.0f);
    D3DXMATRIX rotation;
    D3DXMatrixRotationZ(&rotation, yaw);
    // A vertical tangent has no axis to climb about: it only turns.
    if (D3DXVec3Length(&axis) > kNoHorizontal) {
        D3DXMATRIX climb;
        D3DXMatrixRotationAxis(&climb, &axis, pitch);
        // With row vectors the left factor applies first. The climb has to precede the turn,
        // because its axis is square to the tangent only before the yaw.
        rotation = climb * rotation;
    }
    D3DXVECTOR3 step;
    D3DXVec3TransformNormal(&step, &tangent, &rotation);
    return point + Normalized(step) * m_fStepLength;
}

bool FlightPath::EntersBox(const D3DXVECTOR3& p, const D3DXVECTOR3& t, const D3DXVECTOR3& q,
                           const D3DXVECTOR3& u) const
{
    for (float s = 0.0f; s <= 1.0f; s += kBoxTestStep) {
        const D3DXVECTOR3 sample = HermitePoint(p, t, q, u, s);
        for (const Box& box : m_Boxes)
            if (StrictlyInside(sample, box))
                return true;
    }
    return false;
}

bool FlightPath::AddControlPoint()
{
    // The candidates are all drawn from the same last point. False means a dead end and leaves the
    // path unchanged; Generate then backtracks.
    const D3DXVECTOR3 point = m_Points.back();
    const D3DXVECTOR3 tangent = m_Tangents.back();
    for (int attempt = 0; attempt < kTriesPerPoint; ++attempt) {
        const D3DXVECTOR3 next = NextCandidate(point, tangent);
        // The heading turns by twice the chord's angle, as along a circular arc. A unit tangent
        // (1, 0, 0) with chord (0.8, 0.6, 0) has the dot product 0.8 and gives 1.6 x chord -
        // tangent = (0.28, 0.96, 0).
        const D3DXVECTOR3 chord = Normalized(next - point);
        // The mirror image of the tangent about the chord.
        const D3DXVECTOR3 mirrored = chord * (2.0f * D3DXVec3Dot(&chord, &tangent)) - tangent;
        const D3DXVECTOR3 nextTangent = Normalized(mirrored) * m_fTangentLength;
        if (std::fabs(next.z - m_Centre.z) > m_fHeight / 2.0f)
            continue;
        if (!m_Boxes.empty() && EntersBox(point, tangent, next, nextTangent))
            continue;
        Append(next, nextTangent);
        return true;
    }
    return false;
}

void FlightPath::Append(const D3DXVECTOR3& point, const D3DXVECTOR3& tangent)
{
    // Measured before the push, while back() is still the segment's start. At least one point must
    // therefore exist.
    const float segment = SegmentLength(m_Points.back(), m_Tangents.back(), point, tangent);
    m_Points.push_back(point);
    m_Tangents.push_back(tangent);
    m_Lengths.push_back(m_Lengths.back() + segment);
}

void FlightPath::RemoveLast(size_t count)
{
    // A count beyond the size empties the path. The lengths that stay remain right, as each
    // depends only on the points up to its own.
    const size_t removed = std::min(count, m_Points.size());
    m_Points.resize(m_Points.size() - removed);
    m_Tangents.resize(m_Tangents.size() - removed);
    m_Lengths.resize(m_Lengths.size() - removed);
}

bool FlightPath::LeftTheArea() const
{
    if (m_Points.empty())
        return false;
    const D3DXVECTOR3& last = m_Points.back();
    // Only the horizontal distance counts, and a point exactly on the rim is still inside.
    return std::hypot(last.x - m_Centre.x, last.y - m_Centre.y) > m_fRadius;
}

void FlightPath::MakeStraightExit()
{
    // Backtracking may have emptied the point list, so the start comes from its own copy.
    const D3DXVECTOR3 start = m_Start;
    float dx = m_Centre.x - start.x;
    float dy = m_Centre.y - start.y;
    const float across = std::hypot(dx, dy);
    if (across > kNoHorizontal) {
        dx /= across;
        dy /= across;
    } else {
        dx = 1.0f;
        dy = 0.0f;
    }
    // The rim point opposite the start, just beyond the radius, at the start's height.
    const float beyond = m_fRadius + kRimInset;
    const D3DXVECTOR3 exit(m_Centre.x + dx * beyond, m_Centre.y + dy * beyond, start.z);
    const D3DXVECTOR3 tangent = Normalized(exit - start) * m_fTangentLength;
    // Both tangents lie along the line, which keeps the curve straight. With a radius of 100 it
    // runs from 99.99 on one side to 100.01 on the other, without a box test.
    SetControlPoints({start, exit}, {tangent, tangent});
    m_bStraightExit = true;
    LogPrintf("Warning: flight path gave up after %d restarts; straight exit.\n", kMaxRestarts);
}

void FlightPath::SetControlPoints(const std::vector<D3DXVECTOR3>& points,
                                  const std::vector<D3DXVECTOR3>& tangents)
{
    m_Points.clear();
    m_Tangents.clear();
    m_Lengths.clear();
    // Rejected input leaves the path empty, so the next evaluation builds a random one.
    if (points.empty() || points.size() != tangents.size())
        return;
    m_Points.push_back(points.front());
    m_Tangents.push_back(tangents.front());
    m_Lengths.push_back(0.0f);
    for (size_t i = 1; i < points.size(); ++i)
        Append(points[i], tangents[i]);
    // The remembered range belonged to the old lengths. Shrunk to time 0, it lets any later time
    // go through the search.
    m_fSegmentStart = m_fSegmentEnd = 0.0f;
    m_nSegment = 0;
}

void FlightPath::BuildIfEmpty()
{
    if (m_Points.empty())
        Generate();
}

// --- evaluation ---------------------------------------------------------------------------

int FlightPath::FindSegment(float t, float distance)
{
    if (t >= m_fSegmentStart && t <= m_fSegmentEnd)
        return m_nSegment;
    // The entries at or before the distance, the last one left out.
    const auto searched = m_Lengths.end() - 1;
    // For lengths 0, 10, 25, 40 a distance of 12 passes two of the three searched entries, giving
    // segment 1. A distance of 99 passes all three and gives segment 2, so the entry at index + 1
    // exists. A negative distance is raised to segment 0.
    const auto count = std::upper_bound(m_Lengths.begin(), searched, distance) - m_Lengths.begin();
    m_nSegment = std::max(static_cast<int>(count) - 1, 0);
    m_fSegmentStart = m_Lengths[m_nSegment] / m_fSpeed;
    m_fSegmentEnd = m_Lengths[m_nSegment + 1] / m_fSpeed;
    return m_nSegment;
}

D3DXVECTOR3 FlightPath::GetPosition(float t, bool markFinished)
{
    BuildIfEmpty();
    if (m_Points.size() < 2)
        return m_Points.empty() ? m_Centre : m_Points.front();
    const float distance = m_fSpeed * t;
    const int index = FindSegment(t, distance);
    const float total = m_Lengths.back();
    // Nothing but Reset takes the mark back, and arriving exactly at the end does not set it.
    if (distance > total && markFinished)
        m_bFinished = true;
    const float from = m_Lengths[index];
    const float span = m_Lengths[index + 1] - from;
    // The share of the segment's length serves as the curve parameter: from 10 to 25, a distance
    // of 16 gives 6 / 15 = 0.4. A segment without length gives 0 instead of a division by zero.
    const float s = span > 0.0f ? std::clamp((std::min(distance, total) - from) / span, 0.0f, 1.0f) : 0.0f;
    return HermitePoint(m_Points[index], m_Tangents[index], m_Points[index + 1], m_Tangents[index + 1], s);
}

void FlightPath::GetPositionAndDirection(float t, bool markFinished, D3DXVECTOR3* position,
                                         D3DXVECTOR3* direction)
{
    const D3DXVECTOR3 here = GetPosition(t, markFinished);
    // This look-ahead must not mark the path finished, or it would count as finished a tenth of a
    // second early.
    const D3DXVECTOR3 ahead = GetPosition(t + kDirectionLookAhead, false) - here;
    if (D3DXVec3Dot(&ahead, &ahead) > kNoDirection)
        m_LastDirection = Normalized(ahead);
    *position = here;
    *direction = m_LastDirection;
}

void FlightPath::UpdateBank(const D3DXVECTOR3& direction, float t)
{
    D3DXVECTOR3 unused;
    D3DXVECTOR3 later;
    GetPositionAndDirection(t + kBankLookAhead, false, &unused, &later);
    // GetPositionAndDirection keeps the direction of this frame, not the look-ahead's.
    m_LastDirection = direction;
    const float horizontal = std::hypot(later.x, later.y);
    // A look-ahead straight up or down tells nothing about the turn: the bank stays.
    if (horizontal < kNoHorizontal)
        return;
    const float own = std::hypot(direction.x, direction.y);
    // Positive for a turn to the right, seen from above: heading (0, 1) with (1, 0) later gives 1.
    const float turn = direction.y * later.x - direction.x * later.y;
    float angle = 0.0f;
    if (own >= kNoHorizontal) {
        const float cosine = (direction.x * later.x + direction.y * later.y) / (own * horizontal);
        angle = cosine <= 1.0f ? std::acos(std::max(cosine, -1.0f)) : 0.0f;
    }
    // A turn of 10 degrees banks by 30; from 20 degrees on the limit of 60 holds.
    const float bank = std::min(kBankGain * angle, kMaxBank);
    m_fBank = turn < 0.0f ? -bank : bank;
}

D3DXMATRIX FlightPath::GetMatrix(float t)
{
    D3DXVECTOR3 position;
    D3DXVECTOR3 direction;
    GetPositionAndDirection(t, true, &position, &direction);
    D3DXVECTOR3 side;
    D3DXVec3Cross(&side, &direction, &kUp);
    // Straight up or down the side is undefined: the previous one stays.
    if (D3DXVec3Length(&side) > kNoHorizontal)
        m_LastSide = Normalized(side);
    side = m_LastSide;
    D3DXVECTOR3 up;
    D3DXVec3Cross(&up, &side, &direction);
    up = Normalized(up);
    UpdateBank(direction, t);

    D3DXMATRIX basis;
    D3DXMatrixIdentity(&basis);
    basis._11 = side.x, basis._12 = side.y, basis._13 = side.z;
    basis._21 = direction.x, basis._22 = direction.y, basis._23 = direction.z;
    basis._31 = up.x, basis._32 = up.y, basis._33 = up.z;
    D3DXMATRIX bank;
    // The local Y axis is the flight direction, so this is a roll; a positive angle tips Z towards
    // the side vector, into a right turn.
    D3DXMatrixRotationY(&bank, m_fBank);
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, position.x, position.y, position.z);
    // Row vectors: the roll acts in local space first, then the axes are turned to the flight,
    // then the result is moved into place.
    return bank * basis * translation;
}

float FlightPath::GetOpacity(float t, float fadeTime)
{
    BuildIfEmpty();
    const float total = GetLength() / m_fSpeed;
    // Without a fade the flyer shows whole until the end.
    if (fadeTime <= 0.0f)
        return t >= total ? 0.0f : 1.0f;
    // For a flight of 20 seconds with a fade of 4, second 1 gives 0.25 and second 18 gives (20 -
    // 18) / 4 = 0.5.
    if (t <= fadeTime)
        return t / fadeTime;
    if (t >= total)
        return 0.0f;
    if (t >= total - fadeTime)
        return (total - t) / fadeTime;
    return 1.0f;
}

// --- debugging -------------------------------------------------------------------------------

void FlightPath::DebugDraw(const D3DXCOLOR& colour)
{
    CDebugInfo* overlay = CDebugInfo::GetInstance();
    // Drawing does not build the path. Comparing i + 1 with the size avoids the wrap of size - 1
    // on an empty list.
    for (size_t i = 0; i + 1 < m_Points.size(); ++i) {
        D3DXVECTOR3 previous = m_Points[i];
        // The half step of slack lets the piece near 1 in despite rounding, and the clamp ends it
        // on the control point.
        for (float s = kDebugDrawStep; s < 1.0f + kDebugDrawStep / 2.0f; s += kDebugDrawStep) {
            const D3DXVECTOR3 next = HermitePoint(m_Points[i], m_Tangents[i], m_Points[i + 1],
                                                  m_Tangents[i + 1], std::min(s, 1.0f));
            overlay->DrawLine(previous, next, colour);
            previous = next;
        }
    }
}

void FlightPath::Dump(const char* prefix, CLog* log)
{
    LogPrintf(log, "%s%u control points, length %f\n", prefix, static_cast<unsigned>(m_Points.size()),
              static_cast<double>(GetLength()));
    for (const D3DXVECTOR3& point : m_Points)
        LogPrintf(log, "%s%f %f %f\n", prefix, static_cast<double>(point.x), static_cast<double>(point.y),
                  static_cast<double>(point.z));
}
