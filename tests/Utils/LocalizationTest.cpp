// The text table: the shipped "Languages.xml", lookups, code pages, log messages and
// the translation of window texts.
#include "Engine/Utils/Localization/Localization.h"
#include "Engine/Utils/Localization/LocalizationConversions.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Files/Resources.h"
#include "Platform/Windows/WindowText.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <string>
#include <tinyxml.h>
#include <vector>

namespace {

// Both paths start from the test data folder, so the suite does not depend on the working
// directory.
const std::string kLanguagesXml = (TestSupport::DataFolder() / "../../resources/Languages.xml").string();
const std::string kSettingsData = (TestSupport::DataFolder() / "settings/").string();
// A resource id that yields no table, so that the file alone decides whether a load succeeds.
constexpr int kNoResource = 4242;

// What the program log received since the object was made.
class LogWatch {
public:
    // The program log is shared by the whole process, so the text is cut at the length it had
    // before. The log must not shrink meanwhile, as substr throws when the start lies beyond the
    // end.
    std::string NewText() const { return GetProgramLog().GetText().substr(m_Start); }

private:
    // Taken at construction, so the watch has to be created before the call whose messages it
    // should see.
    size_t m_Start = GetProgramLog().GetText().size();
};

// The message a text without a Var logs, without its time stamp.
std::string CantTranslate(const std::string& text)
{
    // A time stamp precedes this in the log, so tests compare it with EndsWith.
    return "Can't translate string \"" + text + "\"\n";
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size test must come first: with a shorter text the subtraction would wrap around and
    // compare would throw.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Googletest builds a new fixture for each test, so a language or block chosen in one test does
// not carry over to the next through this table.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override { table.Init(kLanguagesXml, kNoResource); }

    std::string Translated(const std::string& text)
    {
        std::string out;
        // A missing translation marks the test as failed but lets it go on, and the caller gets
        // what Translate left in out.
        EXPECT_TRUE(table.Translate(text, out)) << text;
        return out;
    }

    CLocalization table;
};

// Init leaves a language and a block selected, so a lookup works without SetLanguage or
// SetTextBlock.
TEST_F(LocalizationTest, InitSelectsEnglishAndTheFirstBlock)
{
    EXPECT_EQ(table.GetLanguageTag(), "en");
    EXPECT_EQ(table.GetLanguageName(), "English");
    EXPECT_EQ(table.GetCodepage(), 1252u);
    EXPECT_EQ(table.GetTextBlockTag(), "Screensaver Settings Dialog");
    EXPECT_EQ(Translated("Cancel"), "Cancel");
}

TEST_F(LocalizationTest, TheShippedLanguagesComeInTheirOrder)
{
    struct Language {
        const char* tag;
        uint32_t codepage;
        const char* name; // UTF-8
    };
    for (const Language& language : {Language{"ru", 1251, "Русский"}, Language{"en", 1252, "English"},
                                     Language{"de", 1252, "Deutsch"}, Language{"fr", 1252, "Français"}}) {
        ASSERT_TRUE(table.SetLanguage(language.tag));
        EXPECT_EQ(table.GetCodepage(), language.codepage) << language.tag;
        // Language names stay in UTF-8 whatever the language's code page is. The Russian name is
        // compared as UTF-8 although its texts come out in 1251.
        EXPECT_EQ(table.GetLanguageName(), language.name) << language.tag;
    }
}

// Every Var of the shipped document: an ASCII tag (the program's texts are English;
// some hold line breaks), one String per language in the order ru, en, de, fr, the
// English one equal to the tag, and a translation that the language's code page can
// show (no "?" made up for a missing character). Each block ends with the empty Var.
TEST_F(LocalizationTest, TheShippedDocumentIsComplete)
{
    // The test parses the file a second time by itself, then looks up each tag it finds through
    // the table, so the table is measured against the raw document.
    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile(kLanguagesXml.c_str())) << document.ErrorDesc();
    const TiXmlElement* root = document.FirstChildElement("Root");
    ASSERT_NE(root, nullptr);
    std::vector<std::string> blocks;
    for (const TiXmlElement* block = root->FirstChildElement("TextBlock"); block;
         block = block->NextSiblingElement("TextBlock")) {
        blocks.push_back(block->Attribute("Tag"));
        // Selected before the inner loop because the lookups there go to the current block.
        ASSERT_TRUE(table.SetTextBlock(blocks.back()));
        // Ends up as the block's closing Var. It stays null for a block without any, which the
        // assertion after the loop catches.
        const TiXmlElement* last = nullptr;
        for (const TiXmlElement* var = block->FirstChildElement("Var"); var;
             var = var->NextSiblingElement("Var")) {
            last = var;
            const std::string tag = var->Attribute("Tag");
            // Line breaks are the one control character allowed. A non-ASCII byte fails whether
            // char is signed (negative, below 0x20) or unsigned (above 0x7E).
            for (char c : tag)
                EXPECT_TRUE((c >= 0x20 && c < 0x7F) || c == '\n') << tag;
            std::vector<std::string> languages;
            for (const TiXmlElement* string = var->FirstChildElement("String"); string;
                 string = string->NextSiblingElement("String"))
                languages.push_back(string->Attribute("Lang"));
            EXPECT_EQ(languages, (std::vector<std::string>{"ru", "en", "de", "fr"})) << tag;
            for (const char* language : {"ru", "en", "de", "fr"}) {
                table.SetLanguage(language);
                const std::string translation = Translated(tag);
                // The conversion writes "?" for a character the code page lacks. A shipped
                // translation with a genuine question mark would therefore fail here too.
                EXPECT_EQ(translation.find('?'), std::string::npos) << language << ": " << tag;
                // An empty translation is right for the empty Var and wrong for the others.
                EXPECT_EQ(translation.empty(), tag.empty()) << language << ": " << tag;
            }
            // Back to English, where the translation has to equal the tag.
            table.SetLanguage("en");
            EXPECT_EQ(Translated(tag), tag);
        }
        ASSERT_NE(last, nullptr);
        EXPECT_STREQ(last->Attribute("Tag"), "") << blocks.back() << " ends with the empty Var";
    }
    EXPECT_EQ(blocks, (std::vector<std::string>{"Screensaver Settings Dialog", "Screensaver"}));
}

TEST_F(LocalizationTest, TranslationsComeInTheLanguagesCodePage)
{
    struct Case {
        const char* language;
        const char* block;
        const char* text;
        std::string expected; // bytes in the language's code page
    };
    // The literal "\xF6" "ffnen" is split because a hex escape takes in as many hex digits as
    // follow, and the two letters f would become part of it. New cases need the same split before
    // the letters a to f or a digit.
    const Case cases[] = {
        {"de", "Screensaver", "- Help", "- Hilfe"},
        {"de", "Screensaver", "- Open settings",
         "- Einstellungen \xF6"
         "ffnen"},
        {"fr", "Screensaver", "Restart", "Red\xE9marrer"},
        {"ru", "Screensaver", "- Help", "- \xD1\xEF\xF0\xE0\xE2\xEA\xE0"},
        {"ru", "Screensaver Settings Dialog", "Cancel", "\xCE\xF2\xEC\xE5\xED\xE0"},
        {"de", "Screensaver Settings Dialog", "Sounds volume: %.01i%%",
         "Lautst\xE4rke der Kl\xE4nge: %.01i%%"},
    };
    // Language and block are set anew for each case, so the order of the cases does not matter.
    for (const Case& c : cases) {
        ASSERT_TRUE(table.SetLanguage(c.language));
        ASSERT_TRUE(table.SetTextBlock(c.block));
        EXPECT_EQ(Translated(c.text), c.expected) << c.language << ": " << c.text;
    }
}

// The start-up messages that end in the maker's addresses are translated whole; each
// translation keeps the address of its English text.
TEST_F(LocalizationTest, TheAddressMessagesAreTranslatedWithTheirAddress)
{
    // Just the text before the address is kept here. The address itself is taken from whatever
    // follows in the document's tag.
    const std::string beginnings[] = {
        "Could not find any compatible Direct3D devices.\nPlease refer to ",
        "No hardware-accelerated Direct3D devices were found.\nPlease refer to ",
        "Could not initialize wallpaper mode. Please write us at ",
    };
    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile(kLanguagesXml.c_str())) << document.ErrorDesc();
    std::vector<std::string> tags;
    // Gathers the tags of both blocks, but the lookups below run in "Screensaver", so the messages
    // have to be in that block.
    for (const TiXmlElement* block = document.FirstChildElement("Root")->FirstChildElement("TextBlock");
         block; block = block->NextSiblingElement("TextBlock"))
        for (const TiXmlElement* var = block->FirstChildElement("Var"); var;
             var = var->NextSiblingElement("Var"))
            tags.push_back(var->Attribute("Tag"));
    ASSERT_TRUE(table.SetTextBlock("Screensaver"));
    for (const std::string& beginning : beginnings) {
        std::string tag;
        // rfind with position 0 can match at the very start alone, which makes it a prefix test.
        // If several tags share a beginning, the last one is used.
        for (const std::string& candidate : tags)
            if (candidate.rfind(beginning, 0) == 0)
                tag = candidate;
        ASSERT_FALSE(tag.empty()) << beginning;
        const std::string address = tag.substr(beginning.size());
        EXPECT_FALSE(address.empty()) << tag;
        for (const char* language : {"de", "fr", "ru"}) {
            ASSERT_TRUE(table.SetLanguage(language));
            const std::string translation = Translated(tag);
            // Translate hands back the source text when it finds nothing, so being different from
            // the tag shows a real translation.
            EXPECT_NE(translation, tag) << language;
            EXPECT_TRUE(EndsWith(translation, address)) << language << ": " << translation;
        }
    }
}

TEST_F(LocalizationTest, TranslateTextUsesTheProcessWideTable)
{
    // TranslateText reads this shared instance and not the fixture's table, so language and block
    // have to be chosen here.
    CLocalization& instance = CLocalization::GetInstance();
    instance.Init(kLanguagesXml, kNoResource);
    ASSERT_TRUE(instance.SetLanguage("de"));
    ASSERT_TRUE(instance.SetTextBlock("Screensaver"));
    EXPECT_EQ(TranslateText("- Help"), "- Hilfe");

    LogWatch log;
    // An unknown text comes back unchanged, and the log names it.
    EXPECT_EQ(TranslateText("No such text"), "No such text");
    EXPECT_TRUE(EndsWith(log.NewText(), CantTranslate("No such text"))) << log.NewText();

    // A second watch, since the first would still report the message logged above.
    LogWatch quiet;
    EXPECT_EQ(TranslateText(""), "");
    EXPECT_EQ(quiet.NewText(), "") << "the empty text has its own Var";
    // The shared instance outlives the test, so a fresh Init undoes the choice of German.
    instance.Init(kLanguagesXml, kNoResource);
}

TEST_F(LocalizationTest, UnknownTagsKeepTheCurrentChoice)
{
    ASSERT_TRUE(table.SetLanguage("de"));
    ASSERT_TRUE(table.SetTextBlock("Screensaver"));
    // Both calls fail without touching the selection. The lookup at the end shows that the old
    // block and language still work together.
    EXPECT_FALSE(table.SetTextBlock("No block"));
    EXPECT_FALSE(table.SetLanguage("it"));
    EXPECT_EQ(table.GetTextBlockTag(), "Screensaver");
    EXPECT_EQ(table.GetLanguageTag(), "de");
    EXPECT_EQ(Translated("- Mute"), "- Stummschalten");
}

TEST_F(LocalizationTest, GetTextLooksUpTheTagItself)
{
    ASSERT_TRUE(table.SetLanguage("ru"));
    // GetText returns wide characters, and GetTextInCodepage the same word as bytes of code page
    // 1251, one per letter.
    EXPECT_EQ(table.GetText("Cancel"), L"\x041E\x0442\x043C\x0435\x043D\x0430");
    EXPECT_EQ(table.GetTextInCodepage("Cancel"), "\xCE\xF2\xEC\xE5\xED\xE0");
    // An unknown tag gives this fixed marker, whereas Translate gives the source text back.
    EXPECT_EQ(table.GetText("No such tag"), L"translate me!");
    EXPECT_EQ(table.GetTextInCodepage(""), "");
}

// The edge cases of the document format, from a small document of their own.
class LocalizationEdgesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table.Init(kSettingsData + "Edges.xml", kNoResource);
        // The expected texts below are German, so the tests that keep this choice depend on it.
        ASSERT_TRUE(table.SetLanguage("de"));
    }

    CLocalization table;
};

TEST_F(LocalizationEdgesTest, CharacterReferencesAreDecoded)
{
    std::string out;
    ASSERT_TRUE(table.Translate("Two lines", out));
    // The document's references arrive as real characters: a line break here, quotes and an
    // ampersand below.
    EXPECT_EQ(out, "Zwei\nZeilen");
    ASSERT_TRUE(table.Translate("Quoted", out));
    EXPECT_EQ(out, "\"Zitat\" & mehr");
    // The byte E9 is converted before the comparison, so source texts in the ANSI code page find
    // tags stored in the XML.
    ASSERT_TRUE(table.Translate("Caf\xE9", out)) << "the source text is converted from the ANSI code page";
    EXPECT_EQ(out, "Kaffee");
}

TEST_F(LocalizationEdgesTest, TheFirstMatchingVarDecides)
{
    std::string out;
    ASSERT_TRUE(table.Translate("Repeated language", out));
    EXPECT_EQ(out, "zweite") << "a later String of the same language replaces an earlier one";

    LogWatch log;
    // Translate stops at the first Var with the tag even if it lacks the language. It returns
    // false and puts the source text in out.
    EXPECT_FALSE(table.Translate("Twice", out)) << "the first Var has no German String";
    EXPECT_EQ(out, "Twice");
    EXPECT_FALSE(table.Translate("English only", out));
    EXPECT_FALSE(table.Translate("No text", out));
    EXPECT_EQ(out, "No text");
    EXPECT_EQ(log.NewText(), "") << "a Var without the language is no unknown text";

    EXPECT_EQ(table.GetText("Twice"), L"zweite Var") << "GetText goes on to the next Var with the tag";
}

TEST_F(LocalizationEdgesTest, TextsOfAnyLengthAreConvertedWhole)
{
    // "Long " and "Lang " both have five characters, so source and translation are 3005 long.
    // GetText counts wide characters, one for each letter, although the translated letter takes
    // two bytes in UTF-8.
    const std::string source = "Long " + std::string(3000, 'x');
    std::string out;
    ASSERT_TRUE(table.Translate(source, out));
    EXPECT_EQ(out, "Lang " + std::string(3000, '\xE4'));
    EXPECT_EQ(table.GetText(source).size(), 3005u);
}

TEST_F(LocalizationEdgesTest, ALanguageWithoutACodePageNumberReadsZero)
{
    ASSERT_TRUE(table.SetLanguage("xx"));
    EXPECT_EQ(table.GetCodepage(), 0u);
}

TEST(LocalizationLoadTest, ADocumentThatCannotBeReadLeavesTheTableEmpty)
{
    // The paths fail at different points, yet each must have the same result: Load returns false
    // and no language is selected.
    for (const std::string& path : {std::string(), kSettingsData + "Missing.xml",
                                    kSettingsData + "Broken.xml", kSettingsData + "NoLanguages.xml"}) {
        CLocalization table;
        EXPECT_FALSE(table.Load(path, kNoResource)) << path;
        table.Init(path, kNoResource);
        EXPECT_EQ(table.GetLanguageTag(), "") << path;
        LogWatch log;
        // Even without a table the source text lands in out, so a caller has something to show.
        std::string out;
        EXPECT_FALSE(table.Translate("Cancel", out)) << path;
        EXPECT_EQ(out, "Cancel");
        EXPECT_EQ(log.NewText(), "") << "no table, no message";
    }
}

TEST(LocalizationLoadTest, LoadAddsTheDocumentsBlocks)
{
    CLocalization table;
    table.Init(kLanguagesXml, kNoResource);
    // Load adds to the table. The blocks of the first document stay selectable, but the current
    // language and block move to the new document.
    ASSERT_TRUE(table.Load(kSettingsData + "Edges.xml", kNoResource));
    EXPECT_EQ(table.GetLanguageTag(), "en") << "the first language of the added document";
    EXPECT_EQ(table.GetTextBlockTag(), "Edges");
    EXPECT_TRUE(table.SetTextBlock("Screensaver"));
    // A failed load clears the current selection but not the contents, so both can be selected
    // again below.
    EXPECT_FALSE(table.Load(kSettingsData + "Broken.xml", kNoResource));
    EXPECT_EQ(table.GetLanguageTag(), "") << "a failed load leaves nothing current";
    EXPECT_TRUE(table.SetLanguage("de"));
    EXPECT_TRUE(table.SetTextBlock("Screensaver"));
}

// The programs read the table from their own resource. The suite embeds the shipped
// document as RT_RCDATA 11 when its manifest lists it.
TEST(LocalizationLoadTest, TheTableComesFromTheResourceWhenNoFileParses)
{
    if (!FindResourceA(nullptr, MAKEINTRESOURCEA(CLocalization::kSettingsResourceId), RT_RCDATA))
        GTEST_SKIP() << "the suite's resources hold no RT_RCDATA 11";
    // Neither an empty path nor a file that does not parse stops Init: it takes the resource
    // instead.
    for (const std::string& path : {std::string(), kSettingsData + "Broken.xml"}) {
        CLocalization table;
        table.Init(path, CLocalization::kSettingsResourceId);
        EXPECT_EQ(table.GetTextBlockTag(), "Screensaver Settings Dialog") << path;
        ASSERT_TRUE(table.SetLanguage("fr"));
        std::string out;
        EXPECT_TRUE(table.Translate("Cancel", out));
        EXPECT_EQ(out, "Annuler");
    }
}

TEST(LocalizationConversionsTest, ConversionsFollowTheCodePages)
{
    // E9 is é in code page 1252, and its UTF-8 form is the two bytes C3 A9.
    EXPECT_EQ(AnsiToUtf8("Caf\xE9"), "Caf\xC3\xA9");
    EXPECT_EQ(AnsiToUtf8(""), "");
    EXPECT_EQ(Utf8ToCodepage("Caf\xC3\xA9", 1252), "Caf\xE9");
    // D0 AF is the Cyrillic letter U+042F, which is DF in code page 1251 and does not exist in
    // 1252.
    EXPECT_EQ(Utf8ToCodepage("\xD0\xAF", 1251), "\xDF");
    EXPECT_EQ(Utf8ToCodepage("\xD0\xAF", 1252), "?") << "a character the code page lacks";
    EXPECT_EQ(Utf8ToCodepage(std::string(10000, 'a'), 1252), std::string(10000, 'a'));
}

class TranslateWindowTest : public LocalizationTest {
protected:
    // Destroying a window destroys its children as well, so the tests need not clean up the ones
    // they add.
    void TearDown() override { DestroyWindow(dialog); }

    std::string TextOf(HWND window)
    {
        // The reported length leaves out the terminator, but GetWindowTextA writes one, hence the
        // extra character. The resize then cuts the string to the count actually copied.
        std::string text(GetWindowTextLengthA(window) + 1, '\0');
        text.resize(GetWindowTextA(window, text.data(), static_cast<int>(text.size())));
        return text;
    }

    // Created with the fixture object, so it exists before SetUp runs and before a test adds
    // children to it.
    HWND dialog = Platform::CreateTextWindow(nullptr, "Playlist");
};

TEST_F(TranslateWindowTest, TheWindowAndItsDirectChildrenAreTranslated)
{
    const HWND add = Platform::CreateTextWindow(dialog, "Add...");
    const HWND number = Platform::CreateTextWindow(dialog, "1280 x 1024");
    const HWND cancel = Platform::CreateTextWindow(dialog, "Cancel");
    // A child of the button and thus a grandchild of the dialog, to show that the translation does
    // not descend further.
    const HWND inner = Platform::CreateTextWindow(add, "Remove");
    ASSERT_TRUE(table.SetLanguage("de"));

    LogWatch log;
    table.TranslateWindow(dialog);
    EXPECT_EQ(TextOf(dialog), "Wiedergabeliste");
    EXPECT_EQ(TextOf(add), "Hinzuf\xFCgen...");
    EXPECT_EQ(TextOf(number), "1280 x 1024");
    EXPECT_EQ(TextOf(cancel), "Abbrechen");
    EXPECT_EQ(TextOf(inner), "Remove") << "only direct children";
    // A text without a Var keeps its window text and is logged. As this message ends the log, the
    // Cancel button after it logged nothing.
    EXPECT_TRUE(EndsWith(log.NewText(), CantTranslate("1280 x 1024"))) << log.NewText();
}

TEST_F(TranslateWindowTest, LongTextsAreLeftWholeOrTranslatedWhole)
{
    // No Var matches this text. It must come back at its full 20000 characters, which would show
    // if it had been written back from a shorter buffer.
    const std::string longText(20000, 'w');
    const HWND edit = Platform::CreateTextWindow(dialog, longText.c_str());
    table.TranslateWindow(dialog);
    EXPECT_EQ(TextOf(edit), longText);

    CLocalization edges;
    edges.Init(kSettingsData + "Edges.xml", kNoResource);
    ASSERT_TRUE(edges.SetLanguage("de"));
    // The translation is longer than a typical fixed buffer as well, and has to reach the window
    // whole.
    const HWND label = Platform::CreateTextWindow(dialog, ("Long " + std::string(3000, 'x')).c_str());
    edges.TranslateWindow(dialog);
    EXPECT_EQ(TextOf(label), "Lang " + std::string(3000, '\xE4'));
}

} // namespace
