// One entry of the render queue: it computes its own sort keys and draws itself.
//
// The queue sorts by group (ascending, signed), then distance (ascending). Groups in use:
// 100000 + n for opaque meshes (n numbers the shared vertex buffers), 200000 for
// transparent meshes and the leaves, drawn far first through negated distances.
#pragma once

#include <cstdint>

class RenderQueueObjectPart {
public:
    static constexpr int32_t kOpaqueGroupBase = 100000;
    static constexpr int32_t kTransparentGroup = 200000;

    virtual void Render() = 0;
    // Recomputes the distance for this frame, and the group where the part changes it.
    virtual void UpdateSortKeys() = 0;

    int32_t GetGroup() const { return m_Group; }
    float GetDistance() const { return m_fDistance; }
    // The queue's order: group first, then distance.
    static bool SortsBefore(const RenderQueueObjectPart* a, const RenderQueueObjectPart* b)
    {
        if (a->m_Group != b->m_Group)
            return a->m_Group < b->m_Group;
        return a->m_fDistance < b->m_fDistance;
    }

protected:
    // Not deleted through this interface.
    ~RenderQueueObjectPart() = default;

    int32_t m_Group = 0;
    float m_fDistance = 0.0f;
};
