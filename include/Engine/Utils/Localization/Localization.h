// The process-wide text table: the program's English texts and their translations
// from "Languages.xml", grouped in text blocks (one per program part), given out in
// the selected language's code page.
#pragma once

#include "Platform/Types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

class CLocalization {
public:
    // The resource ids of "Languages.xml" (RT_RCDATA) in the two programs.
    static constexpr int kRendererResourceId = 111;
    static constexpr int kSettingsResourceId = 11;

    // The one instance of the process; it holds no table until Init runs.
    static CLocalization& GetInstance();

    CLocalization();
    ~CLocalization();
    CLocalization(const CLocalization&) = delete;
    CLocalization& operator=(const CLocalization&) = delete;

    // Empties the table, loads it (Load) and selects "en". The first text block becomes
    // current.
    void Init(const std::string& path, int resourceId);
    // Reads the document from the file at path when it exists and parses, else from the
    // program's RT_RCDATA resource resourceId, and adds its languages and text blocks,
    // making the first of each current. False when neither gives a readable document
    // with languages: the table then stays as it was and nothing is current.
    bool Load(const std::string& path, int resourceId);

    // False, and the current choice unchanged, when no element has the tag.
    bool SetLanguage(const std::string& tag);
    bool SetTextBlock(const std::string& tag);

    // Of the current language; empty (0) when there is none.
    std::string GetLanguageTag() const;
    std::string GetLanguageName() const;
    uint32_t GetCodepage() const;
    // The tag of the current text block; empty when there is none.
    std::string GetTextBlockTag() const;

    // out = the translation of text (a text in the ANSI code page) in the current
    // language and block, in the language's code page; true when there is one. A text
    // the block does not know is logged and false; out is then text.
    bool Translate(const std::string& text, std::string& out) const;
    // Translates the window's own text and the texts of its direct children.
    void TranslateWindow(HWND window) const;

    // The translation of the Var whose tag is tag (no conversion of the tag): UTF-16
    // text, or "translate me!" when there is none.
    std::wstring GetText(const std::string& tag) const;
    // The same in the current language's code page; empty for an empty translation.
    std::string GetTextInCodepage(const std::string& tag) const;

private:
    const TiXmlElement* CurrentLanguage() const;
    const TiXmlElement* CurrentBlock() const;
    void TranslateWindowText(HWND window) const;

    std::vector<std::unique_ptr<TiXmlDocument>> m_Documents;
    std::vector<const TiXmlElement*> m_Languages;
    std::vector<const TiXmlElement*> m_TextBlocks;
    std::optional<size_t> m_CurrentLanguage;
    std::optional<size_t> m_CurrentBlock;
};

// The translation of text by the process-wide table, or text itself when it has none.
std::string TranslateText(const std::string& text);
