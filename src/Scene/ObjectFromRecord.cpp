// Building a node from its scene-pack record.
#include "Engine/Scene/Object.h"

#include "Scene.pb.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float kThirtiethMs = 33.333332f;
// About 39 hours of thirtieths: more ticks than any animation of a pack has. Key lists
// that would need more get no table; their keys are found by searching their times.
constexpr int64_t kMaxTicks = int64_t{1} << 22;

// Ticks between two keys, rounded half away from zero; saturated for garbage times.
int32_t TicksBetween(int64_t difference, float grid)
{
    const float ticks = std::round(static_cast<float>(difference) / grid);
    return static_cast<int32_t>(std::clamp(ticks, -2147483648.0f, 2147483520.0f));
}

// Copies at most the 16 values of a matrix record; missing values keep the identity's.
D3DXMATRIX ReadMatrix(const ScenePack::Matrix& record)
{
    D3DXMATRIX matrix;
    D3DXMatrixIdentity(&matrix);
    const int count = std::min(record.values_size(), 16);
    for (int i = 0; i < count; ++i)
        matrix.m[i / 4][i % 4] = record.values(i);
    return matrix;
}

} // namespace

Object::Object(const ScenePack::ObjectProperties& record) : Object(record.name())
{
    m_bUprightBillboard = true;
    m_ParentName = record.parentname();
    if (m_Name.compare(0, 3, "bb3") == 0) {
        m_bBillboard = true;
        m_bCameraUpBillboard = true;
    }
    m_AnimTimeStart = record.animtimestart();
    m_AnimTimeEnd = record.animtimeend();

    const int frameCount = record.matrixframe_size();
    m_KeyMatrices->resize(frameCount);
    m_KeyTimes->assign(frameCount, 0.0f);
    for (int i = 0; i < frameCount; ++i)
        (*m_KeyMatrices)[i] = ReadMatrix(record.matrixframe(i).matrix());
    if (frameCount > 0)
        m_LocalMatrix = (*m_KeyMatrices)[0];
    if (frameCount >= 2)
        BuildKeyTicks(record);

    if (record.has_metadata())
        SetMetadataText(record.metadata());
}

// Re-quantises the key times onto a grid of ticks so that a key is found in constant time:
// tick t belongs to the key whose tick is the largest not above t.
void Object::BuildKeyTicks(const ScenePack::ObjectProperties& record)
{
    const int n = record.matrixframe_size();
    auto frameTime = [&record](int i) { return record.matrixframe(i).time(); };

    int64_t smallest = INT_MAX;
    for (int i = 1; i < n; ++i)
        smallest = std::min<int64_t>(smallest, int64_t{frameTime(i)} - frameTime(i - 1));
    // Keys that do not ascend lie outside the format; a grid of 1 ms keeps the steps finite.
    const float grid =
        std::llabs(smallest - 33) <= 1 ? kThirtiethMs : static_cast<float>(std::max<int64_t>(smallest, 1));

    std::vector<int32_t> steps(n, 0);
    int64_t tickCount = 1;
    for (int i = 1; i < n; ++i) {
        steps[i] = TicksBetween(int64_t{frameTime(i)} - frameTime(i - 1), grid);
        tickCount += steps[i];
    }
    if (smallest == 33)
        m_fTickLength = grid;
    else if (tickCount > 1)
        m_fTickLength =
            static_cast<float>(static_cast<uint32_t>(m_AnimTimeEnd)) / static_cast<float>(tickCount - 1);
    else
        m_fTickLength = 0.0f;

    m_TickTable.assign(1, 0);
    int64_t tableSize = 1;
    for (int i = 1; i < n; ++i)
        tableSize += std::max(steps[i], 1);
    if (tableSize > kMaxTicks) {
        int64_t tick = 0;
        for (int i = 1; i < n; ++i) {
            tick += std::max(steps[i], 1);
            (*m_KeyTimes)[i] =
                static_cast<float>(std::lround(m_fTickLength * static_cast<float>(tick))) * 0.001f;
        }
        return;
    }
    // Built by appending, so keys that round onto one tick cannot write past the table.
    float running = m_fTickLength;
    for (int i = 1; i < n; ++i) {
        for (int64_t k = 0; k < int64_t{steps[i]} - 1; ++k) {
            m_TickTable.push_back(i - 1);
            running += m_fTickLength;
        }
        m_TickTable.push_back(i);
        (*m_KeyTimes)[i] = static_cast<float>(std::lround(running)) * 0.001f;
        running += m_fTickLength;
    }
}
