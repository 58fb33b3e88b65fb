// The tour's tuning parameters: each read first (its default counts only when the tuning
// file lacks it), then bound to a handler that runs at once and on every change.
#include "App/CameraControl.h"

#include "Engine/Utils/TuningControl/TuningControl.h"

#include <cmath>
#include <regex>

namespace {

// A radius change smaller than this is no change: the graph is not rebuilt for it.
constexpr float kRadiusChange = 1.1920929e-7f;

// These values reach the tour only through Declare and then the handlers. The matching members of
// CameraControl stay at their initial 0 until a handler has run.
struct Defaults {
    static constexpr float kFadeTime = 2.0f;
    static constexpr float kMinNoiseLevel = 0.3f;
    static constexpr float kTimeMin = 3.0f;
    static constexpr float kTimeMax = 6.0f;
    static constexpr float kRotationStrength[3] = {0.2f, 0.2f, 0.0f};
    static constexpr float kRotationFrequency = 0.4f;
    static constexpr float kTranslationStrength[3] = {200.0f, 200.0f, 200.0f};
    static constexpr float kTranslationFrequency = 0.4f;
    static constexpr float kMoveSpeed = 100.0f;
    static constexpr float kTunnelRadius = 20.0f;
    static constexpr float kNextCameraRadius = 3000.0f;
    static constexpr float kMaxAngleSpeed = 0.3f;
    static constexpr float kBlackTime = 3.0f;
    static constexpr float kFreeCameraTime = 100.0f;
    static constexpr float kFreeCameraMoveSpeed = 10.0f;
};

// "Tour" and "Tour." both give "Tour.", so parameter names can be appended directly. An empty
// prefix gives ".", and the names then begin with a dot.
std::string WithDot(const std::string& prefix)
{
    return !prefix.empty() && prefix.back() == '.' ? prefix : prefix + ".";
}

// The prefix as a pattern that matches it literally.
std::string LiteralPattern(const std::string& text)
{
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    // In the replacement, $& stands for the matched character and the backslash before it is
    // copied as it is, so "Tour." becomes "Tour\.".
    return std::regex_replace(text, special, R"(\$&)");
}

// Reads the parameters of one group before its handler binds them.
void Declare(TuningControl& tuning, const std::string& name, float defaultValue)
{
    tuning.GetValue(name, defaultValue);
}

} // namespace

void CameraControl::RegisterTuning(TuningControl& tuning, const std::string& prefix)
{
    // Must come before the two members are overwritten: they are what ForgetTuning needs to find
    // the handlers of an earlier registration, which would otherwise stay bound.
    ForgetTuning();
    m_pTuning = &tuning;
    m_TuningPrefix = WithDot(prefix);
    RegisterNoiseTuning(tuning, m_TuningPrefix);
    RegisterMoveTuning(tuning, m_TuningPrefix);
    RegisterFreeCameraTuning(tuning, m_TuningPrefix);
}

void CameraControl::RegisterNoiseTuning(TuningControl& tuning, const std::string& p)
{
    Declare(tuning, p + "Noise.FadeTime", Defaults::kFadeTime);
    Declare(tuning, p + "Noise.MinNoiseLevel", Defaults::kMinNoiseLevel);
    tuning.AddHandler2(p + "Noise.FadeTime", p + "Noise.MinNoiseLevel",
                       [this](float fadeTime, float minLevel) {
                           // ApplyNoiseFade reads this as the length of the fade at each end of a
                           // ride or move; at 0 or less the noise stays at full strength.
                           m_fFadeTime = fadeTime;
                           // The level between the two fades. With 0.3 the noise runs from 1 at
                           // the ends down to 0.3 + 0.7 * 0 = 0.3 in the middle.
                           m_fMinNoiseLevel = minLevel;
                       });
    Declare(tuning, p + "Noise.TimeMin", Defaults::kTimeMin);
    Declare(tuning, p + "Noise.TimeMax", Defaults::kTimeMax);
    tuning.AddHandler2(p + "Noise.TimeMin", p + "Noise.TimeMax", [this](float minWait, float maxWait) {
        m_fMinWait = minWait;
        m_fMaxWait = maxWait;
    });

    const std::string rotation = p + "Noise.RotationModifier.";
    Declare(tuning, rotation + "Strength.x", Defaults::kRotationStrength[0]);
    Declare(tuning, rotation + "Strength.y", Defaults::kRotationStrength[1]);
    Declare(tuning, rotation + "Strength.z", Defaults::kRotationStrength[2]);
    Declare(tuning, rotation + "Frequency", Defaults::kRotationFrequency);
    tuning.AddHandler4(rotation + "Strength.x", rotation + "Strength.y", rotation + "Strength.z",
                       rotation + "Frequency", [this](float x, float y, float z, float frequency) {
                           // Only stored here: SetNoiseLevel multiplies it by the fade level to
                           // get the amplitude. The frequency does not depend on the fade, so it
                           // goes straight to the modifier.
                           m_RotationStrength = D3DXVECTOR3(x, y, z);
                           m_fRotationFrequency = frequency;
                           m_RotationNoise.SetSpeed(frequency);
                       });

    const std::string translation = p + "Noise.TranslationModifier.";
    Declare(tuning, translation + "Strength.x", Defaults::kTranslationStrength[0]);
    Declare(tuning, translation + "Strength.y", Defaults::kTranslationStrength[1]);
    Declare(tuning, translation + "Strength.z", Defaults::kTranslationStrength[2]);
    Declare(tuning, translation + "Frequency", Defaults::kTranslationFrequency);
    tuning.AddHandler4(translation + "Strength.x", translation + "Strength.y", translation + "Strength.z",
                       translation + "Frequency", [this](float x, float y, float z, float frequency) {
                           // Scaled by the fade level like the rotation strength: 200 at level 0.3
                           // gives an amplitude of 60.
                           m_TranslationStrength = D3DXVECTOR3(x, y, z);
                           m_fTranslationFrequency = frequency;
                           m_TranslationNoise.SetSpeed(frequency);
                       });
}

void CameraControl::RegisterMoveTuning(TuningControl& tuning, const std::string& p)
{
    Declare(tuning, p + "MoveSpeed", Defaults::kMoveSpeed);
    // PrepareMove divides the distance by this speed, so 500 units at 100 take 5. A move under way
    // keeps the time it was given.
    tuning.AddHandler(p + "MoveSpeed", [this](float speed) { m_fMoveSpeed = speed; });

    // A new radius changes which flights are free: the graph is rebuilt and the tour
    // starts again (nothing happens while there is no collision world yet).
    const auto rebuildOnChange = [this](float& stored) {
        // The reference is bound to the member itself, m_fTunnelRadius or m_fNextCameraRadius, not
        // to a copy. The handler must therefore not outlive the tour.
        return [this, &stored](float radius) {
            // Compared with the last accepted radius, so small steps add up until they count. The
            // members start at 0, which lets the first call with a default such as 20 through.
            if (std::fabs(radius - stored) <= kRadiusChange)
                return;
            // Stored before the rebuild, because AddSuccessors and IsTunnelFree read the radii
            // from the members.
            stored = radius;
            RebuildCameraGraph();
        };
    };
    Declare(tuning, p + "CameraTunnelRadius", Defaults::kTunnelRadius);
    tuning.AddHandler(p + "CameraTunnelRadius", rebuildOnChange(m_fTunnelRadius));
    Declare(tuning, p + "NextCameraRadius", Defaults::kNextCameraRadius);
    // If the world and cameras exist before the first registration, the tunnel radius has already
    // triggered a rebuild with a next-camera radius of 0. This second rebuild replaces that
    // result.
    tuning.AddHandler(p + "NextCameraRadius", rebuildOnChange(m_fNextCameraRadius));

    Declare(tuning, p + "MaxAngleSpeed", Defaults::kMaxAngleSpeed);
    // In radians. PrepareMove takes the longer of the turning time and the travel time: a quarter
    // turn at 0.3 needs about 1.57 / 0.3 = 5.2, even over a short distance.
    tuning.AddHandler(p + "MaxAngleSpeed", [this](float speed) { m_fMaxAngleSpeed = speed; });
}

void CameraControl::RegisterFreeCameraTuning(TuningControl& tuning, const std::string& p)
{
    Declare(tuning, p + "BlackTime", Defaults::kBlackTime);
    Declare(tuning, p + "FreeCameraTime", Defaults::kFreeCameraTime);
    Declare(tuning, p + "FreeCameraMoveSpeed", Defaults::kFreeCameraMoveSpeed);
    // Used twice per free visit: as the time of the move that fades to black, and as the time of
    // the fade back in when the ride begins.
    tuning.AddHandler(p + "BlackTime", [this](float seconds) { m_fBlackTime = seconds; });
    tuning.AddHandler(p + "FreeCameraTime", [this](float seconds) {
        m_fFreeCameraTime = seconds;
        // Changing the parameter also restarts the running countdown. ChooseNextCamera takes a
        // free camera only once this timer is below 0; EndFreeVisit sets it again from the stored
        // value.
        m_FreeCameraTimer.SetTime(seconds);
    });
    tuning.AddHandler(p + "FreeCameraMoveSpeed", [this](float speed) { m_fFreeCameraMoveSpeed = speed; });
}

void CameraControl::ForgetTuning()
{
    if (m_pTuning == nullptr)
        return;
    // The prefix is escaped so that its dot matches only a dot: "Tour." covers "Tour.MoveSpeed"
    // but not "TourXMoveSpeed". The prefix may be cleared only after this call.
    m_pTuning->RemoveHandlers(LiteralPattern(m_TuningPrefix) + ".*");
    m_pTuning = nullptr;
    m_TuningPrefix.clear();
}
