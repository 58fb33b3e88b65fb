// The meta-effect operations of Effect and the composition without material values.
#include "Engine/Effects/MetaEffect.h"

#include "EffectLoader.h"
#include "Engine/Effects/Effect.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <regex>

// Returns false for text without blocks and then keeps name, techniques and conditions, but the
// stored meta text has already been replaced by then.
bool Effect::SetMetaText(const char* text, size_t length)
{
    m_MetaText.SetText(text, length);
    m_MetaText.Parse();
    if (!m_MetaText.HasBlocks())
        return false;
    // Old contents go first, so that the blocks read below do not mix with those of the previous
    // text.
    m_Name.clear();
    m_Techniques.clear();
    m_Conditions.clear();
    m_bMeta = true;
    ReadMetaBlock("Name");
    ReadMetaBlock("Condition");
    return true;
}

void Effect::ReadMetaBlock(const std::string& blockName)
{
    const std::string& source = m_MetaText.GetSourceText();
    // The lazy group stops at the first closing tag. In this regex grammar the dot does not match
    // a line break, so a block must open and close on one line to be found.
    const std::regex block("(<" + blockName + ">)(.*?)(</" + blockName + ">)");
    std::smatch match;
    if (!std::regex_search(source, match, block))
        return;
    // The whole match is passed on, with its opening and closing tags.
    const std::string text = match[0].str();
    EffectLoader loader;
    if (blockName == "Name")
        loader.ReadNameText(text, *this);
    else if (blockName == "Condition")
        loader.ReadConditionText(text, *this);
    else
        LogPrintf("Error: unknown block name '%s' in meta effect \n", blockName.c_str());
    std::smatch second;
    // The search resumes right behind the first block. A second Condition block is only logged and
    // not read; a second Name block is passed over without a message.
    if (std::regex_search(match[0].second, source.cend(), second, block,
                          std::regex_constants::match_prev_avail) &&
        blockName == "Condition")
        LogPrintf("Error: second %s block in meta effect \n", blockName.c_str());
}

void Effect::LoadFromMetaText()
{
    // Emptied before loading, so that a reload replaces the earlier techniques instead of adding
    // to them.
    m_Conditions.clear();
    m_Techniques.clear();
    const std::string& text = m_MetaText.GetComposedText();
    EffectLoader loader;
    loader.Load(text.c_str(), text.size(), *this);
    if (!loader.GetMessages().empty()) {
        LogPrintf("Messages on load meta effect %s:\n", m_Name.c_str());
        for (const std::string& message : loader.GetMessages())
            LogPrintf("%s\n", message.c_str());
    }
    // Set even when the loader left messages, so the same text is not loaded again until ClearMade
    // is called.
    m_bMade = true;
}

// Does nothing for null or for an effect that is not meta. Null variables count as an empty set.
void MakeMetaEffectWithoutStaticVariables(Effect* effect, const MetaVariableSet* variables)
{
    if (effect == nullptr || !effect->IsMeta())
        return;
    CLuaMetaText& metaText = effect->GetMetaText();
    if (!metaText.IsUpToDate()) {
        // The flag must be cleared when the text is out of date; otherwise the freshly composed
        // text would not be loaded below.
        effect->ClearMade();
        const MetaVariableSet empty;
        std::set<std::string> newNames;
        std::string composed;
        metaText.Update(variables != nullptr ? *variables : empty, newNames, composed);
        if (!newNames.empty())
            LogPrintf("Error in MakeMetaEffectWithoutStaticVariables - pNewAccessedVariables exist \n");
    }
    // Loads after a recomposition, and also when the text is current but has not been loaded yet.
    if (!effect->IsMade())
        effect->LoadFromMetaText();
}
