// CRandomPicker: a random choice that varies what the scene shows without repeating
// itself. It draws among the items drawn least often so far, never the item it drew
// last unless nothing else is left; indices in the excluded list are not drawn either.
// Main thread only.
#pragma once

#include "Platform/Win32/Random.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

template <typename T> class CRandomPicker {
public:
    // Appends the item with a use count of 0; no item counts as drawn last any more.
    void Add(const T& item)
    {
        m_Items.push_back(item);
        m_UseCounts.push_back(0);
        m_nCurrentIndex = -1;
        // Room for what a draw collects, so that drawing never allocates.
        m_LeastUsed.reserve(m_Items.size());
        m_ExcludedIndices.reserve(kExclusionRoom);
    }

    // The indices a draw chooses among: the least-used items that are neither excluded
    // nor drawn last; only the item drawn last when nothing else is left; empty when
    // every item is excluded and none was drawn last.
    std::vector<int32_t> GetLeastUsedIndices()
    {
        std::vector<int32_t> indices;
        CollectLeastUsed(indices);
        return indices;
    }

    // Draws a new current item and counts one use of it.
    void PickNext()
    {
        Draw();
        if (m_nCurrentIndex >= 0 && static_cast<size_t>(m_nCurrentIndex) < m_UseCounts.size())
            ++m_UseCounts[static_cast<size_t>(m_nCurrentIndex)];
    }

    // PickNext, then the drawn item; a value-initialised item (null for pointers) when
    // there is none. That default is shared: callers never change it.
    T& PickNextItem()
    {
        PickNext();
        if (m_nCurrentIndex >= 0 && static_cast<size_t>(m_nCurrentIndex) < m_Items.size())
            return m_Items[static_cast<size_t>(m_nCurrentIndex)];
        static T noItem{};
        return noItem;
    }

    // Draws a new current index without counting a use; with no items the current index
    // stays as it is.
    int32_t ChooseIndex()
    {
        Draw();
        return m_nCurrentIndex;
    }

    // Every use count back to 0; items, current index and excluded list stay.
    void ResetCounts() { std::fill(m_UseCounts.begin(), m_UseCounts.end(), 0); }

    std::vector<T>& GetItems() { return m_Items; }
    const std::vector<T>& GetItems() const { return m_Items; }
    const std::vector<int32_t>& GetUseCounts() const { return m_UseCounts; }
    int32_t GetCurrentIndex() const { return m_nCurrentIndex; }
    std::vector<int32_t>& GetExcludedIndices() { return m_ExcludedIndices; }

private:
    // The index drawn last while a draw collects, and the tour's one exclusion.
    static constexpr size_t kExclusionRoom = 2;

    void CollectLeastUsed(std::vector<int32_t>& indices)
    {
        // The item drawn last counts as excluded while the list is collected.
        m_ExcludedIndices.push_back(m_nCurrentIndex);
        indices.clear();
        int32_t least = INT_MAX;
        for (size_t i = 0; i < m_UseCounts.size(); ++i) {
            const auto index = static_cast<int32_t>(i);
            if (std::find(m_ExcludedIndices.begin(), m_ExcludedIndices.end(), index) !=
                m_ExcludedIndices.end())
                continue;
            if (m_UseCounts[i] < least) {
                least = m_UseCounts[i];
                indices.assign(1, index);
            } else if (m_UseCounts[i] == least) {
                indices.push_back(index);
            }
        }
        if (indices.empty() && m_nCurrentIndex >= 0)
            indices.assign(1, m_nCurrentIndex);
        m_ExcludedIndices.pop_back();
    }

    // A draw reuses the picker's own list, so drawing allocates nothing once it has grown.
    void Draw()
    {
        if (m_Items.empty())
            return;
        CollectLeastUsed(m_LeastUsed);
        if (m_LeastUsed.empty())
            m_nCurrentIndex = static_cast<int32_t>(static_cast<size_t>(crt::rand()) % m_Items.size());
        else
            m_nCurrentIndex = m_LeastUsed[static_cast<size_t>(crt::rand()) % m_LeastUsed.size()];
    }

    std::vector<T> m_Items;
    std::vector<int32_t> m_UseCounts;
    int32_t m_nCurrentIndex = -1;
    std::vector<int32_t> m_ExcludedIndices;
    std::vector<int32_t> m_LeastUsed;
};
