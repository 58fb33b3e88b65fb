// An effect text with Lua blocks: the plain pieces between the blocks, the blocks'
// code and what each printed in the last run, and the composed result.
#pragma once

#include "Engine/Effects/MetaVariableSet.h"

#include <cstddef>
#include <list>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CLuaState;

class CLuaMetaText {
public:
    void SetText(const char* text, size_t length);
    void SetDelimiters(const std::string& start, const std::string& end);
    void Parse();
    // Runs every block with the variable set; returns the names read that the set
    // lacks and the composed text.
    void Update(const MetaVariableSet& variables, std::set<std::string>& newNames, std::string& composed);

    bool HasBlocks() const { return !m_Blocks.empty(); }
    bool IsUpToDate() const { return m_bUpToDate; }
    void ClearComposedText()
    {
        m_ComposedText.clear();
        m_bUpToDate = false;
    }
    const std::string& GetComposedText() const { return m_ComposedText; }
    const std::string& GetSourceText() const { return m_SourceText; }
    void SetLuaState(CLuaState* state) { m_pLuaState = state; }
    CLuaState* GetLuaState() const { return m_pLuaState; }

private:
    struct OrderEntry {
        bool isBlock;
        size_t index;
    };
    void RunBlock(size_t index);

    bool m_bUpToDate = false;
    CLuaState* m_pLuaState = nullptr;
    std::string m_StartDelimiter = "<lua>";
    std::string m_EndDelimiter = "</lua>";
    std::string m_SourceText;
    std::string m_ComposedText;
    std::vector<std::string> m_PlainPieces;
    std::vector<std::pair<std::string, std::string>> m_Blocks;
    std::list<OrderEntry> m_Order;
};
