/*
 * Turns the camera's direction into a fog colour and density. Tuning handlers fill the points and
 * bands; each getter then runs EvaluateForCamera, which derives heading and pitch and passes them
 * to Evaluate. That finds the two points around the heading, mixes them, and lays a band over the
 * mix when the pitch is steep. The result is stored, so it stays available while no camera is set.
 * Neighbours are taken in list order, so the points must be stored in the order of their headings
 * round the circle.
 */
#include "Nature/FogController.h"

#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeometryMath.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Nature/DegToRad.h"

#include <algorithm>
#include <cmath>

namespace {

// Into [0, 2 pi] after a remainder: one turn added below 0, one taken off above 2 pi.
float Wrap(float angle)
{
    if (angle < 0.0f)
        return angle + FogController::kTwoPi;
    if (angle > FogController::kTwoPi)
        return angle - FogController::kTwoPi;
    return angle;
}

float WrapRemainder(float angle)
{
    return Wrap(std::fmod(angle, FogController::kTwoPi));
}

// How far y lies past x going round once.
float Span(float x, float y)
{
    const float from = WrapRemainder(x);
    float to = WrapRemainder(y);
    // From 6.0 to 0.5 the way leads through zero: 0.5 + 6.283 - 6.0 gives about 0.783.
    if (from > to)
        to += FogController::kTwoPi;
    return to - from;
}

// Tests the heading as it is and one turn on, because a sector across zero ends above 2 pi. From
// 5.5 to 0.7 the end becomes 6.98; heading 5.9 fits directly and heading 0.2 fits as 6.48. Both
// ends count as inside.
bool SectorContains(float from, float to, float heading)
{
    if (from > to)
        to += FogController::kTwoPi;
    const float turned = heading + FogController::kTwoPi;
    return (from <= heading && heading <= to) || (from <= turned && turned <= to);
}

// How far into a band the pitch lies, 0 to 1.
float BandShare(float past, float minimum, float maximum)
{
    // Callers come here only with a pitch beyond the minimum, so no lower limit is needed. Between
    // 0.4 and 0.6, a pitch of 0.5 gives 0.5. Equal limits divide by zero to infinity, which is cut
    // to 1, so the band takes over at once.
    return std::min(1.0f, (past - minimum) / (maximum - minimum));
}

D3DXCOLOR Opaque(float r, float g, float b)
{
    return {r, g, b, 1.0f};
}

} // namespace

// Moves the angles only; colours and densities stay with their points. Point 3 lands three eighths
// of a turn past the start. The start is also stored, because SetPoint adds it to later changes.
void FogController::SetStartAngle(float radians)
{
    m_fStartAngle = radians;
    float addend = 0.0f;
    for (TFogPoint& point : m_Points) {
        point.angle = WrapRemainder(radians + addend);
        addend += kQuarterPi;
    }
}

void FogController::SetPoint(size_t index, float radians, const D3DXCOLOR& color, float density)
{
    if (index >= m_Points.size())
        return;
    m_Points[index] = {WrapRemainder(radians + m_fStartAngle), color, density};
}

void FogController::AddPoint(float radians, const D3DXCOLOR& color, float density)
{
    // Taken as an absolute heading, without the start angle that SetPoint adds.
    m_Points.push_back({WrapRemainder(radians), color, density});
}

void FogController::SetHighBand(float minimum, float maximum, const D3DXCOLOR& color)
{
    m_fHighBandMinimum = minimum;
    m_fHighBandMaximum = maximum;
    m_HighBandColor = color;
}

void FogController::SetLowBand(float minimum, float maximum, const D3DXCOLOR& color)
{
    m_fLowBandMinimum = minimum;
    m_fLowBandMaximum = maximum;
    m_LowBandColor = color;
}

// Needs a camera to be set; EvaluateForCamera checks that first. Heading runs opposite to yaw, so
// a yaw of 0.5 gives a heading of about 5.783.
void FogController::GetHeadingPitch(float& heading, float& pitch) const
{
    float yaw = 0.0f;
    DirectionToYawPitch(m_pCamera->GetDirection(), &yaw, &pitch);
    heading = WrapRemainder(-yaw);
}

bool FogController::FindSector(float heading, size_t& from, size_t& to) const
{
    const size_t count = m_Points.size();
    if (count < 2)
        return false;
    for (size_t k = 1; k < count; ++k) {
        if (SectorContains(m_Points[k - 1].angle, m_Points[k].angle, heading)) {
            from = k - 1;
            to = k;
            return true;
        }
    }
    // No earlier pair held the heading, so it lies between the last point and the first, which
    // closes the circle.
    from = count - 1;
    to = 0;
    return true;
}

void FogController::Evaluate(float heading, float pitch)
{
    D3DXCOLOR color{0.0f, 0.0f, 0.0f, 0.0f};
    float density = 0.0f;
    // The first point's value serves when there is no second to mix with. Without points the
    // horizon stays at zero.
    if (!m_Points.empty()) {
        color = m_Points.front().color;
        density = m_Points.front().density;
    }
    size_t from = 0;
    size_t to = 0;
    if (FindSector(heading, from, to)) {
        const TFogPoint& a = m_Points[from];
        const TFogPoint& b = m_Points[to];
        // The heading's share of the way from a to b: with points at 0 and 0.785, heading 0.196
        // gives 0.25, a quarter of b and three quarters of a.
        const float t = Span(a.angle, heading) / Span(a.angle, b.angle);
        color = a.color * (1.0f - t) + b.color * t;
        density = (1.0f - t) * a.density + t * b.density;
    }

    float share = 0.0f;
    D3DXCOLOR bandColor{0.0f, 0.0f, 0.0f, 0.0f};
    float bandDensity = 0.0f;
    // Band limits are positive for both directions, so the high band compares against the negated
    // pitch. Between the two minimums the share stays 0 and the horizon's value passes unchanged.
    if (pitch < -m_fHighBandMinimum) {
        share = BandShare(-pitch, m_fHighBandMinimum, m_fHighBandMaximum);
        bandColor = m_HighBandColor;
        bandDensity = m_fHighBandDensity;
    } else if (pitch > m_fLowBandMinimum) {
        share = BandShare(pitch, m_fLowBandMinimum, m_fLowBandMaximum);
        bandColor = m_LowBandColor;
        bandDensity = m_fLowBandDensity;
    }
    m_ResultColor = bandColor * share + color * (1.0f - share);
    m_fResultDensity = share * bandDensity + (1.0f - share) * density;
}

// The camera is the application's; before it sets one the last value stands.
void FogController::EvaluateForCamera()
{
    // Returning early leaves the stored result alone, which the getters then hand out.
    if (m_pCamera == nullptr)
        return;
    float heading = 0.0f;
    float pitch = 0.0f;
    GetHeadingPitch(heading, pitch);
    Evaluate(heading, pitch);
}

void FogController::GetColor(D3DXCOLOR& color)
{
    EvaluateForCamera();
    color = m_ResultColor;
}

float FogController::GetDensity()
{
    EvaluateForCamera();
    return m_fResultDensity;
}

void FogController::RegisterPoint(TuningControl& tuning, const std::string& prefix, size_t index)
{
    // Index 3 gives 135 degrees and names such as "Points.135.R". The angle handed to SetPoint is
    // relative; the start angle is added there each time the handler runs.
    const unsigned degrees = static_cast<unsigned>(index) * kDegreesBetweenPoints;
    const std::string name = prefix + ".Points." + std::to_string(degrees) + ".";
    const float radians = DegToRad(static_cast<float>(degrees));
    tuning.AddHandler4(name + "R", name + "G", name + "B", name + "Density",
                       [this, index, radians](float r, float g, float b, float density) {
                           SetPoint(index, radians, Opaque(r, g, b), density);
                       });
}

void FogController::RegisterTuning(TuningControl& tuning, const std::string& prefix)
{
    // The points must exist before any handler is added: handlers run at once, and SetPoint
    // ignores an index beyond the list.
    m_Points.resize(kPointCount);
    // Registered before the points, so their first values already use the tuned start angle. The
    // handlers capture this, so the controller must stay alive and in place for as long as they
    // can be called.
    tuning.AddHandler(prefix + ".StartAngle", [this](float degrees) { SetStartAngle(DegToRad(degrees)); });
    for (size_t index = 0; index < kPointCount; ++index)
        RegisterPoint(tuning, prefix, index);

    // Angles are given as positive degrees for both bands; Evaluate decides which way is up.
    const std::string high = prefix + ".HorizHiAngle.";
    tuning.AddHandler5(high + "MinAngle", high + "MaxAngle", high + "Color.R", high + "Color.G",
                       high + "Color.B", [this](float minimum, float maximum, float r, float g, float b) {
                           SetHighBand(DegToRad(minimum), DegToRad(maximum), Opaque(r, g, b));
                       });
    tuning.AddHandler(high + "Density", [this](float density) { SetHighBandDensity(density); });

    const std::string low = prefix + ".HorizLowAngle.";
    tuning.AddHandler5(low + "MinAngle", low + "MaxAngle", low + "Color.R", low + "Color.G", low + "Color.B",
                       [this](float minimum, float maximum, float r, float g, float b) {
                           SetLowBand(DegToRad(minimum), DegToRad(maximum), Opaque(r, g, b));
                       });
    tuning.AddHandler(low + "Density", [this](float density) { SetLowBandDensity(density); });
}
