// The values of a leaf, in order, each at a fixed address for the life of the leaf.
//
// Renderers keep pointers into these values and read them every frame, so no value
// ever moves: redefining, inserting and removing copy values from slot to slot, and a
// slot freed at the end stays allocated (unused) until the leaf goes.
#pragma once

#include "Engine/Utils/TuningControl/Value.h"

#include <cstddef>
#include <deque>
#include <vector>

namespace Tuning {

class CValueList {
public:
    using iterator = std::deque<CValue>::iterator;
    using const_iterator = std::deque<CValue>::const_iterator;

    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    CValue& operator[](size_t index) { return m_slots[index]; }
    const CValue& operator[](size_t index) const { return m_slots[index]; }
    CValue& front() { return m_slots.front(); }
    const CValue& front() const { return m_slots.front(); }
    iterator begin() { return m_slots.begin(); }
    iterator end() { return m_slots.begin() + static_cast<std::ptrdiff_t>(m_count); }
    const_iterator begin() const { return m_slots.begin(); }
    const_iterator end() const { return m_slots.begin() + static_cast<std::ptrdiff_t>(m_count); }

    // One value per float, in order, each freshly defined (saved and current value alike).
    void Assign(const std::vector<float>& values, const CLeafInfo* info);
    // value goes to position index (0 to size()); later values move up one slot.
    void InsertAt(size_t index, const CValue& value);
    // Later values move down one slot.
    void RemoveAt(size_t index);
    void SetInfo(const CLeafInfo* info);

private:
    void Append(const CValue& value);

    std::deque<CValue> m_slots;
    size_t m_count = 0;
};

} // namespace Tuning
