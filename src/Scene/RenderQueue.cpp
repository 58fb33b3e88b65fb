/*
 * Keeps a flat list of parts and draws them in sorted order: each frame refreshes every part's
 * sort keys, sorts the list in place, then renders it. The sorted list stays as the start of the
 * next sort. The pointers are borrowed, so a part must leave the queue before it is destroyed.
 */
#include "Engine/Scene/RenderQueue.h"

#include "Engine/Scene/RenderQueueObject.h"
#include "Engine/Scene/RenderQueueObjectPart.h"

#include <algorithm>

void RenderQueue::Add(RenderQueueObject& object)
{
    for (int i = 0; i < object.GetPartCount(); ++i)
        m_Parts.push_back(object.GetPart(i));
}

void RenderQueue::Remove(RenderQueueObject& object)
{
    for (int i = 0; i < object.GetPartCount(); ++i) {
        // Only the first match goes, so a part added twice stays queued once.
        const auto found = std::find(m_Parts.begin(), m_Parts.end(), object.GetPart(i));
        if (found != m_Parts.end())
            m_Parts.erase(found);
    }
}

void RenderQueue::AddPart(RenderQueueObjectPart* part)
{
    m_Parts.push_back(part);
}

bool RenderQueue::CompareParts(const RenderQueueObjectPart* a, const RenderQueueObjectPart* b)
{
    return RenderQueueObjectPart::SortsBefore(a, b);
}

void RenderQueue::Render()
{
    for (RenderQueueObjectPart* part : m_Parts)
        part->UpdateSortKeys();
    // Insertion sort from last frame's order: nearly sorted input costs one pass, nothing
    // is allocated, and a NaN distance (which orders nothing) cannot lead it astray.
    for (size_t i = 1; i < m_Parts.size(); ++i) {
        RenderQueueObjectPart* part = m_Parts[i];
        size_t j = i;
        // With A, C, B in the list and B sorting before C, C shifts to slot 2, A stops the loop
        // and B lands in slot 1.
        for (; j > 0 && CompareParts(part, m_Parts[j - 1]); --j)
            m_Parts[j] = m_Parts[j - 1];
        m_Parts[j] = part;
    }
    for (RenderQueueObjectPart* part : m_Parts)
        part->Render();
}

bool CompareKeyPairs(const RenderQueueKeyPair& a, const RenderQueueKeyPair& b)
{
    if (a.first != b.first)
        return a.first < b.first;
    return a.second < b.second;
}

bool CompareFloatsDescending(float a, float b)
{
    return a > b;
}
