// The error table, the composed message texts and the process-wide error callback.
#include "D3DAppTestSupport.h"

#include "Engine/D3DApplication/SupportAddresses.h"
#include "Engine/Utils/Localization/Localization.h"
#include "support/TestData.h"

#include <string>

namespace {

using D3DAppTest::EndsWith;
using D3DAppTest::LogWatch;

// Checks how an error code becomes the text a user reads, and how a reported error reaches the log
// and the callback. A code is looked up in the table, its text is localized only when its flag
// says so, and a translated exit sentence is appended. Small application classes override Localize
// to make that step visible or to send it to the shipped language table. That table and the error
// callback are shared by the whole process, so the tests that change them set them back at the
// end.
const std::string kLanguagesXml = (TestSupport::DataFolder() / ".." / ".." / "resources" / "Languages.xml").string();
constexpr int kNoResource = 4242;

TEST(D3DAppErrorsTest, EveryCodeHasItsTextAndTranslationFlag)
{
    // The addresses come from the program's constants, so the expected texts follow when an
    // address changes.
    const std::string help = kHelpPageAddress;
    const std::string mail = kSupportMailAddress;
    // E_FAIL, 0x82000002 and even the success code 0 expect this text, always untranslated.
    const std::string generic = "Generic application error. Enable\ndebug output for detailed information.";
    struct Case {
        HRESULT code;
        std::string text;
        // Decides whether ComposeErrorMsg passes the text through Localize or uses it as it
        // stands.
        bool translated;
    };
    const Case cases[] = {
        {E_OUTOFMEMORY, "Not enough memory.", true},
        {D3DAPPERR_NODIRECT3D,
         "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is "
         "correctly installed on your\nsystem",
         false},
        {D3DAPPERR_NOCOMPATIBLEDEVICES,
         "Could not find any compatible Direct3D devices.\nPlease refer to " + help, true},
        {D3DAPPERR_NOWINDOWABLEDEVICES,
         "This sample cannot run in a desktop\nwindow with the current display settings.\nPlease change your "
         "desktop settings to a\n16- or 32-bit display mode and re-run this\nsample.",
         false},
        {D3DAPPERR_NOHARDWAREDEVICE,
         "No hardware-accelerated Direct3D devices were found.\nPlease refer to " + help, true},
        {D3DAPPERR_HALNOTCOMPATIBLE,
         "This program requires functionality that is\nnot available on your Direct3D hardware\naccelerator.",
         false},
        {D3DAPPERR_NOWINDOWEDHAL, "Your Direct3D hardware accelerator cannot\nrender into a window.\n",
         false},
        {D3DAPPERR_NODESKTOPHAL,
         "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
         "settings.\n",
         false},
        {D3DAPPERR_NOHALTHISMODE,
         "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator "
         "with the current desktop display\nsettings.\n",
         false},
        {D3DAPPERR_NONZEROREFCOUNT,
         "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up).",
         false},
        {D3DAPPERR_MEDIANOTFOUND, "Could not load required media.", false},
        {D3DAPPERR_RESETFAILED, "Could not reset the Direct3D device.", false},
        {D3DAPPERR_WALLPAPERFAILED, "Could not initialize wallpaper mode. Please write us at " + mail, true},
        {D3DERR_OUTOFVIDEOMEMORY, "Not enough video memory for selected mode.", true},
        {E_FAIL, generic, false},
        {static_cast<HRESULT>(0x82000002u), generic, false},
        {0, generic, false},
    };
    for (const Case& c : cases) {
        const D3DAppErrorText error = GetD3DAppErrorText(c.code);
        // The code is printed in hexadecimal on failure, the form in which HRESULT values are
        // usually written.
        EXPECT_EQ(error.text, c.text) << std::hex << c.code;
        EXPECT_EQ(error.translated, c.translated) << std::hex << c.code;
    }
}

// Marks every text that passes through Localize.
class MarkingApp : public CD3DApplication {
public:
    // The brackets show which parts of a message went through Localize, with no language table
    // needed.
    std::string Localize(const std::string& text) override { return "<" + text + ">"; }
};

TEST(D3DAppErrorsTest, TheMessageEndsWithTheTranslatedExitSentence)
{
    auto app = std::make_unique<MarkingApp>();
    // This code's flag is false, so its own text stays without brackets while the exit sentence
    // has them.
    EXPECT_EQ(app->ComposeErrorMsg(D3DAPPERR_NOWINDOWABLEDEVICES),
              GetD3DAppErrorText(D3DAPPERR_NOWINDOWABLEDEVICES).text +
                  "\n\n<This screensaver will now exit.>");
    // Here the flag is true, and both parts are bracketed separately: they are two lookups, not
    // one joined text.
    EXPECT_EQ(app->ComposeErrorMsg(D3DERR_OUTOFVIDEOMEMORY),
              "<Not enough video memory for selected mode.>\n\n<This screensaver will now exit.>");
    EXPECT_EQ(app->ComposeErrorMsg(E_FAIL), "Generic application error. Enable\ndebug output for detailed "
                                            "information.\n\n<This screensaver will now exit.>");
}

// The messages ending in an address are translated as whole texts by the shipped table.
TEST(D3DAppErrorsTest, AddressMessagesAreTranslatedWithTheirAddress)
{
    class Translating : public CD3DApplication {
    public:
        std::string Localize(const std::string& text) override { return TranslateText(text); }
    };
    CLocalization& table = CLocalization::GetInstance();
    // The table must be loaded before a text block and a language can be chosen from it.
    table.Init(kLanguagesXml, kNoResource);
    ASSERT_TRUE(table.SetTextBlock("Screensaver"));
    auto app = std::make_unique<Translating>();
    struct Case {
        HRESULT code;
        const char* address;
    };
    for (const char* language : {"de", "fr", "ru"}) {
        ASSERT_TRUE(table.SetLanguage(language));
        std::string exitSentence;
        // The exit sentence is fetched once for each language, since it ends all three messages.
        ASSERT_TRUE(table.Translate("This screensaver will now exit.", exitSentence));
        for (const Case& c : {Case{D3DAPPERR_NOCOMPATIBLEDEVICES, kHelpPageAddress},
                              Case{D3DAPPERR_NOHARDWAREDEVICE, kHelpPageAddress},
                              Case{D3DAPPERR_WALLPAPERFAILED, kSupportMailAddress}}) {
            std::string message;
            // The English text is the lookup key, address included. Changing an address constant
            // or the wording without changing the language file makes this lookup fail.
            EXPECT_TRUE(table.Translate(GetD3DAppErrorText(c.code).text, message))
                << language << ": the table knows the message of " << std::hex << c.code;
            // The address has to come through the translation unchanged and stay at the end.
            EXPECT_TRUE(EndsWith(message, c.address)) << message;
            // For German, French and Russian alike, the composed message must be the two table
            // entries joined by an empty line.
            EXPECT_EQ(app->ComposeErrorMsg(c.code), message + "\n\n" + exitSentence);
        }
    }
    // The table is a singleton that outlives this test, so it is loaded afresh instead of being
    // left as the loop set it.
    table.Init(kLanguagesXml, kNoResource);
}

// The callback is a plain function without arguments, so it can only count in a global.
int g_CallbackCalls = 0;
void CountingCallback()
{
    ++g_CallbackCalls;
}

TEST(D3DAppErrorsTest, AReportedErrorIsLoggedThenTheCallbackRuns)
{
    // This holds only if earlier tests in the same process have cleared the callback after use.
    ASSERT_EQ(GetD3DAppErrorCallback(), nullptr) << "empty by default";
    LogWatch quiet;
    // With no callback set, reporting still writes the log line and returns to the caller.
    ReportD3DAppError("src/D3DApplication/Start.cpp", 12);
    // Only the end is compared, because the log puts a time stamp in front of the line.
    EXPECT_TRUE(EndsWith(quiet.NewText(), "Error in src/D3DApplication/Start.cpp, line 12\n"))
        << quiet.NewText();

    SetD3DAppErrorCallback(CountingCallback);
    EXPECT_EQ(GetD3DAppErrorCallback(), &CountingCallback);
    g_CallbackCalls = 0;
    ReportD3DAppError("file.cpp", 7);
    EXPECT_EQ(g_CallbackCalls, 1);
    SetD3DAppErrorCallback(nullptr);
    ReportD3DAppError("file.cpp", 8);
    EXPECT_EQ(g_CallbackCalls, 1);
}

} // namespace
