// The scene's list of drawable parts, sorted once a frame and drawn in that order.
//
// The queue holds pointers only: every part belongs to the RenderQueueObject that handed
// it out, which keeps it alive while it is queued and removes it before it goes. Each
// frame starts its sort from the last frame's order, so the sort is cheap when little
// moved and allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class RenderQueueObject;
class RenderQueueObjectPart;

class RenderQueue {
public:
    // Appends every part; the part count is asked again after each part.
    void Add(RenderQueueObject& object);
    // Takes the first queued occurrence of each of the object's parts out; the others keep
    // their order and parts that are not queued are skipped.
    void Remove(RenderQueueObject& object);
    void AddPart(RenderQueueObjectPart* part);
    int GetCount() const { return static_cast<int>(m_Parts.size()); }
    // 0 <= index < GetCount ().
    RenderQueueObjectPart* GetPart(int index) const { return m_Parts[static_cast<size_t>(index)]; }
    // Sort keys of every part, the sort, then every part's drawing in the sorted order.
    void Render();
    // Group ascending (signed), then distance ascending.
    static bool CompareParts(const RenderQueueObjectPart* a, const RenderQueueObjectPart* b);

private:
    std::vector<RenderQueueObjectPart*> m_Parts;
};

// The ordering helpers for lists their callers sort themselves.
struct RenderQueueKeyPair {
    uint32_t first = 0;
    uint32_t second = 0;
};
// First key ascending, ties by the second key ascending.
bool CompareKeyPairs(const RenderQueueKeyPair& a, const RenderQueueKeyPair& b);
// Larger values first.
bool CompareFloatsDescending(float a, float b);
