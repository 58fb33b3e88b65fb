/*
 * Translates texts and window captions using an XML document read from a file or, failing that,
 * from a resource of the program. Load collects pointers to the language and text block elements,
 * which stay valid because the parsed documents are kept in m_Documents. Two optional indexes
 * select the current language and block, and the lookups search the Var elements of that block for
 * a tag and then for a String in that language. Texts are UTF-8 in the document and are converted
 * to the language's codepage or to wide characters on the way out. A Load must succeed before
 * SetLanguage and SetTextBlock have anything to choose from.
 */
#include "Engine/Utils/Localization/Localization.h"

#include "Engine/Utils/Localization/LocalizationConversions.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Files/CrtFiles.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Files/Resources.h"
#include "Platform/Windows/WindowText.h"

#include <cstdlib>
#include <iterator>
#include <map>
#include <tinyxml.h>

namespace {

// A null element and a missing attribute both give an empty string, so the getters below need no
// check for a current language or block.
std::string AttributeOf(const TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? value : std::string();
}

// A missing attribute does not match, not even when the expected text is empty. The element itself
// must not be null.
bool HasAttribute(const TiXmlElement* element, const char* name, const std::string& expected)
{
    const char* value = element->Attribute(name);
    return value && expected == value;
}

// The index of the first element whose Tag is tag.
std::optional<size_t> FindByTag(const std::vector<const TiXmlElement*>& elements, const std::string& tag)
{
    for (size_t i = 0; i < elements.size(); ++i)
        if (HasAttribute(elements[i], "Tag", tag))
            return i;
    return std::nullopt;
}

// The Text of the String of a Var for the language; a later String of the same
// language replaces an earlier one. Nothing when the Var has none with a Text.
std::optional<std::string> TextForLanguage(const TiXmlElement* var, const std::string& language)
{
    std::map<std::string, const TiXmlElement*> byLanguage;
    for (const TiXmlElement* string = var->FirstChildElement("String"); string;
         string = string->NextSiblingElement("String"))
        byLanguage[AttributeOf(string, "Lang")] = string;
    auto found = byLanguage.find(language);
    if (found == byLanguage.end())
        return std::nullopt;
    const char* text = found->second->Attribute("Text");
    if (!text)
        return std::nullopt;
    return std::string(text);
}

// An empty file still counts as read; it is the parser that rejects it, and Load then turns to the
// resource.
bool ReadFileBytes(const std::string& path, std::string& bytes)
{
    if (path.empty() || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    std::ifstream stream = crt::OpenIfstream(path, std::ios::in | std::ios::binary);
    if (!stream.is_open())
        return false;
    bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return !stream.bad();
}

bool ReadResourceBytes(int resourceId, std::string& bytes)
{
    HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(static_cast<WORD>(resourceId)), RT_RCDATA);
    if (!resource)
        return false;
    const DWORD size = SizeofResource(nullptr, resource);
    const void* data = LockResource(LoadResource(nullptr, resource));
    if (size == 0 || !data)
        return false;
    // The copy gives the bytes a terminating null, which resource data need not have and the
    // parser relies on.
    bytes.assign(static_cast<const char*>(data), size);
    return true;
}

// Parses bytes (encoding taken from the byte-order mark and declaration) into document.
bool ParseDocument(TiXmlDocument& document, const std::string& bytes)
{
    try {
        document.Parse(bytes.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    } catch (...) {
        return false;
    }
    return !document.Error();
}

} // namespace

CLocalization& CLocalization::GetInstance()
{
    static CLocalization instance;
    return instance;
}

CLocalization::CLocalization() = default;

CLocalization::~CLocalization() = default;

// The element lists point into the documents, so they are emptied before the documents are
// destroyed. Load makes the first language current, and "en" replaces it only if the document has
// that tag.
void CLocalization::Init(const std::string& path, int resourceId)
{
    m_Languages.clear();
    m_TextBlocks.clear();
    m_Documents.clear();
    m_CurrentLanguage.reset();
    m_CurrentBlock.reset();
    Load(path, resourceId);
    SetLanguage("en");
}

// Adds to what is already loaded. Both selections are dropped at the start, so after a failure
// there is no current language or block, although the elements of earlier documents remain.
bool CLocalization::Load(const std::string& path, int resourceId)
{
    auto document = std::make_unique<TiXmlDocument>("Languages.xml");
    m_CurrentLanguage.reset();
    m_CurrentBlock.reset();

    std::string bytes;
    // The file counts only if it can be both read and parsed; a damaged file leads to the resource
    // just as a missing one does.
    const bool fromFile = ReadFileBytes(path, bytes) && ParseDocument(*document, bytes);
    if (!fromFile) {
        // A fresh document is used because the failed parse may have left nodes and an error state
        // in the first one.
        document = std::make_unique<TiXmlDocument>("Languages.xml");
        if (!ReadResourceBytes(resourceId, bytes) || !ParseDocument(*document, bytes))
            return false;
    }

    const TiXmlElement* root = document->FirstChildElement("Root");
    const TiXmlElement* languages = root ? root->FirstChildElement("Languages") : nullptr;
    const TiXmlElement* language = languages ? languages->FirstChildElement("Language") : nullptr;
    if (!language)
        return false;

    // Taken before the new languages are appended, so it is the index of the first of them: with 2
    // languages already listed, it is 2.
    m_CurrentLanguage = m_Languages.size();
    for (; language; language = language->NextSiblingElement("Language"))
        m_Languages.push_back(language);
    const size_t firstBlock = m_TextBlocks.size();
    for (const TiXmlElement* block = root->FirstChildElement("TextBlock"); block;
         block = block->NextSiblingElement("TextBlock"))
        m_TextBlocks.push_back(block);
    // A document without text blocks leaves no current block, even when earlier documents supplied
    // some.
    if (m_TextBlocks.size() > firstBlock)
        m_CurrentBlock = firstBlock;
    // Moving the unique_ptr leaves the document at its address, so the element pointers collected
    // above still hold.
    m_Documents.push_back(std::move(document));
    return true;
}

// Searches the languages of all loaded documents, and the first match wins: if two documents both
// define "en", the one loaded earlier is chosen. An unknown tag leaves the current language
// unchanged.
bool CLocalization::SetLanguage(const std::string& tag)
{
    const std::optional<size_t> found = FindByTag(m_Languages, tag);
    if (!found)
        return false;
    m_CurrentLanguage = found;
    return true;
}

bool CLocalization::SetTextBlock(const std::string& tag)
{
    const std::optional<size_t> found = FindByTag(m_TextBlocks, tag);
    if (!found)
        return false;
    m_CurrentBlock = found;
    return true;
}

const TiXmlElement* CLocalization::CurrentLanguage() const
{
    return m_CurrentLanguage ? m_Languages[*m_CurrentLanguage] : nullptr;
}

const TiXmlElement* CLocalization::CurrentBlock() const
{
    return m_CurrentBlock ? m_TextBlocks[*m_CurrentBlock] : nullptr;
}

std::string CLocalization::GetLanguageTag() const
{
    return AttributeOf(CurrentLanguage(), "Tag");
}

std::string CLocalization::GetLanguageName() const
{
    return AttributeOf(CurrentLanguage(), "Name");
}

// Reads leading decimal digits and ignores what follows them, so "1252" gives 1252. Without any
// digits, or without a current language, the result is 0.
uint32_t CLocalization::GetCodepage() const
{
    const std::string text = AttributeOf(CurrentLanguage(), "Codepage");
    char* end = nullptr;
    const unsigned long codepage = std::strtoul(text.c_str(), &end, 10);
    return end == text.c_str() ? 0 : static_cast<uint32_t>(codepage);
}

std::string CLocalization::GetTextBlockTag() const
{
    return AttributeOf(CurrentBlock(), "Tag");
}

// The source text itself is the key. The result starts as a copy of it, so a caller that ignores a
// false return still has the untranslated text.
bool CLocalization::Translate(const std::string& text, std::string& out) const
{
    out = text;
    const TiXmlElement* block = CurrentBlock();
    if (!CurrentLanguage() || !block)
        return false;
    // Tags in the document are UTF-8, while the incoming text is in the ANSI codepage, so it is
    // converted before comparing.
    const std::string key = AnsiToUtf8(text);
    for (const TiXmlElement* var = block->FirstChildElement("Var"); var;
         var = var->NextSiblingElement("Var")) {
        if (!HasAttribute(var, "Tag", key))
            continue;
        const std::optional<std::string> translation = TextForLanguage(var, GetLanguageTag());
        // The first Var with the tag decides: when it has no text for the language, later ones are
        // not tried and nothing is logged.
        if (!translation)
            return false;
        out = Utf8ToCodepage(*translation, GetCodepage());
        return true;
    }
    LogPrintf("Can't translate string \"%s\"\n", text.c_str());
    return false;
}

void CLocalization::TranslateWindowText(HWND window) const
{
    // The buffer is sized from the text, so a text of any length is read whole.
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    // GetWindowTextA returns the length without the terminator, so this trims the extra place:
    // "Hello" gets a buffer of 6 and ends at 5.
    text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    std::string translation;
    if (Translate(text, translation))
        SetWindowTextA(window, translation.c_str());
}

// Covers the window and its direct children, walking the siblings from the topmost down. Children
// of those children are not visited.
void CLocalization::TranslateWindow(HWND window) const
{
    TranslateWindowText(window);
    for (HWND child = GetTopWindow(window); child; child = GetWindow(child, GW_HWNDNEXT))
        TranslateWindowText(child);
}

// Differs from Translate in three ways: the tag is compared as given, the first String of the
// language wins instead of the last, and a Var without a match lets the search go on to the next
// one with the same tag. A String without a Text attribute gives an empty result.
std::wstring CLocalization::GetText(const std::string& tag) const
{
    const TiXmlElement* block = CurrentBlock();
    const std::string language = GetLanguageTag();
    if (block && CurrentLanguage()) {
        for (const TiXmlElement* var = block->FirstChildElement("Var"); var;
             var = var->NextSiblingElement("Var")) {
            if (!HasAttribute(var, "Tag", tag))
                continue;
            for (const TiXmlElement* string = var->FirstChildElement("String"); string;
                 string = string->NextSiblingElement("String"))
                if (HasAttribute(string, "Lang", language))
                    return Utf8ToWide(AttributeOf(string, "Text"));
        }
    }
    // Reached when there is no current language or block, or when no String matched; the
    // placeholder makes the gap visible on screen.
    return L"translate me!";
}

// The placeholder passes through the conversion too, so a missing tag does not give an empty
// string.
std::string CLocalization::GetTextInCodepage(const std::string& tag) const
{
    return WideToCodepage(GetText(tag), GetCodepage());
}

// Uses the shared instance, so the result depends on its current language and block. A text
// without a translation comes back unchanged.
std::string TranslateText(const std::string& text)
{
    std::string translation;
    if (CLocalization::GetInstance().Translate(text, translation))
        return translation;
    return text;
}
