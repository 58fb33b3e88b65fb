/*
 * Turns a text with embedded Lua blocks into a plain one by running each block and putting its
 * printed output in its place. Parse cuts the source into plain pieces and blocks and records
 * their order; Update runs the blocks against one Lua state and joins everything in that order.
 * New text or delimiters just clear m_bUpToDate, so Parse has to run again before Update can see
 * them. While the blocks run, their settings and output pass through the context from
 * LuaRun::GetContext.
 */
#include "Engine/Effects/MetaEffectText.h"

#include "Engine/Effects/LuaState.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "LuaStateFunctions.h"

#include <regex>

void CLuaMetaText::SetText(const char* text, size_t length)
{
    m_SourceText.assign(text != nullptr ? text : "", text != nullptr ? length : 0);
    m_bUpToDate = false;
}

void CLuaMetaText::SetDelimiters(const std::string& start, const std::string& end)
{
    m_StartDelimiter = start;
    m_EndDelimiter = end;
    m_bUpToDate = false;
}

void CLuaMetaText::Parse()
{
    m_PlainPieces.clear();
    m_Blocks.clear();
    m_Order.clear();
    // The lazy middle group ends a block at the nearest end delimiter, and [\s\S] lets it span
    // lines. Delimiters are inserted as regex source, so special characters must arrive escaped,
    // and a capturing group inside the start delimiter would move the code out of match[2].
    const std::regex block("(" + m_StartDelimiter + ")([\\s\\S]*?)(" + m_EndDelimiter + ")");
    auto position = m_SourceText.cbegin();
    auto flags = std::regex_constants::match_default;
    std::smatch match;
    while (std::regex_search(position, m_SourceText.cend(), match, block, flags)) {
        if (match[0].first != position) {
            m_PlainPieces.emplace_back(position, match[0].first);
            m_Order.push_back({false, m_PlainPieces.size() - 1});
        }
        m_Blocks.emplace_back(match[2].str(), std::string());
        m_Order.push_back({true, m_Blocks.size() - 1});
        position = match[0].second;
        flags = std::regex_constants::match_prev_avail | std::regex_constants::match_not_bol;
    }
    if (position != m_SourceText.cend()) {
        m_PlainPieces.emplace_back(position, m_SourceText.cend());
        m_Order.push_back({false, m_PlainPieces.size() - 1});
    }
}

void CLuaMetaText::RunBlock(size_t index)
{
    LuaRun::Context& context = LuaRun::GetContext();
    context.printBuffer.clear();
    context.blockIndex = static_cast<int32_t>(index);
    const std::string& code = m_Blocks[index].first;
    lua_State* state = m_pLuaState != nullptr ? m_pLuaState->GetState() : nullptr;
    if (state != nullptr) {
        // Restoring the old top drops both the values a block returned and the message of a failed
        // one.
        const int top = lua_gettop(state);
        if (LoadLuaText(state, code) != 0 || lua_pcall(state, 0, LUA_MULTRET, 0) != 0) {
            const char* message = lua_tostring(state, -1);
            LogPrintf("Error CLuaMetaText::Update in block:\n");
            LogPrintf("%s", code.c_str());
            LogPrintf("\n");
            LogPrintf("Error message: %s\n", message != nullptr ? message : "");
        }
        lua_settop(state, top);
    }
    // A block that fails midway still contributes what it had printed before the error.
    m_Blocks[index].second = LuaRun::ToCRLF(context.printBuffer);
}

void CLuaMetaText::Update(const MetaVariableSet& variables, std::set<std::string>& newNames,
                          std::string& composed)
{
    if (HasBlocks() && m_pLuaState != nullptr)
        m_pLuaState->Reset();
    LuaRun::Context& context = LuaRun::GetContext();
    context.loadedModules.clear();
    context.newNames.clear();
    context.variables = &variables;
    for (size_t i = 0; i < m_Blocks.size(); ++i)
        RunBlock(i);
    // The set belongs to the caller, so the shared context must not keep pointing at it after this
    // call.
    context.variables = nullptr;

    m_ComposedText.clear();
    for (const OrderEntry& entry : m_Order)
        m_ComposedText += entry.isBlock ? m_Blocks[entry.index].second : m_PlainPieces[entry.index];
    m_bUpToDate = true;
    newNames = context.newNames;
    composed = m_ComposedText;
}
