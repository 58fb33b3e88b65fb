// The cache of one family of device states (render, texture-stage or sampler states)
// with its save levels.
//
// Level 0 is the base level; PushStates opens levels 1 to 10. Every level keeps one
// changed flag per slot and an undo list of {slot, value before the first change at
// this level}, so a slot is recorded at most once per level and popping replays only
// what the level recorded. Everything is sized at compile time: changing, pushing and
// popping never allocate.
#pragma once

#include "Platform/Types.h"

#include <array>
#include <cstdint>

template <uint32_t SlotCount> class CStateCacheFamily {
public:
    static constexpr uint32_t kLevelCount = 11;
    static constexpr uint32_t kMaxOpenLevels = kLevelCount - 1;

    DWORD Get(uint32_t slot) const { return m_Cache[slot]; }
    // Sets the cached value without recording it (the values a fresh device holds).
    void Seed(uint32_t slot, DWORD value) { m_Cache[slot] = value; }

    // Caches the value; false when the slot holds it already, so the device needs no
    // call. The first change of a slot at the current level records its old value.
    bool Change(uint32_t slot, DWORD value)
    {
        DWORD& cached = m_Cache[slot];
        if (cached == value)
            return false;
        Level& level = m_Levels[m_Current];
        if (!level.changed[slot]) {
            level.changed[slot] = 1;
            level.undo[level.undoCount++] = UndoEntry{slot, cached};
        }
        cached = value;
        return true;
    }

    uint32_t GetOpenLevels() const { return m_Current; }
    bool CanPush() const { return m_Current < kMaxOpenLevels; }
    bool CanPop() const { return m_Current > 0; }

    // Callers check CanPush first.
    void Push()
    {
        Level& level = m_Levels[++m_Current];
        level.changed.fill(0);
        level.undoCount = 0;
    }

    // Callers check CanPop first. Gives every recorded slot whose old value differs
    // from the cache back to restore(slot, value) in recorded order and caches it;
    // restoring records nothing.
    template <typename Restore> void Pop(Restore&& restore)
    {
        const Level& level = m_Levels[m_Current];
        for (uint32_t i = 0; i < level.undoCount; ++i) {
            const UndoEntry& entry = level.undo[i];
            if (m_Cache[entry.slot] != entry.oldValue) {
                restore(entry.slot, entry.oldValue);
                m_Cache[entry.slot] = entry.oldValue;
            }
        }
        --m_Current;
    }

private:
    struct UndoEntry {
        uint32_t slot;
        DWORD oldValue;
    };
    struct Level {
        std::array<uint8_t, SlotCount> changed{};
        // One entry more than there are slots, as the device layer has always kept.
        std::array<UndoEntry, SlotCount + 1> undo{};
        uint32_t undoCount = 0;
    };

    std::array<DWORD, SlotCount> m_Cache{};
    std::array<Level, kLevelCount> m_Levels{};
    uint32_t m_Current = 0;
};
