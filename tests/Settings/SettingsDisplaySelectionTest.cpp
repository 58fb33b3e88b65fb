// The display selection of the settings dialog: the monitor list with its
// multi-monitor items, the mode list per monitor with the desktop box, the aspect
// ratio with the widescreen box; and selections that name nothing listed.
#include "SettingsDialogTestSupport.h"

namespace {

using namespace SettingsTest;

constexpr D3DFORMAT kTrueColor = D3DFMT_X8R8G8B8;

class SettingsDisplaySelectionTest : public SettingsDialogFixture {
protected:
    // The adapters go in first and the dialog is made anew afterwards, so that no dialog keeps
    // anything from the adapters of an earlier case. Entries may still be stored after this call,
    // as the tests do, because they take effect when the dialog runs.
    void Use(const Platform::ReferenceDeviceConfig& config)
    {
        Platform::SetReferenceDeviceConfig(config);
        m_Dialog = std::make_unique<CSettingsDlg>();
    }

    // The item of the mode list that reads so; -1 when none does.
    static LRESULT ModeItem(HWND dialog, const std::string& text)
    {
        const std::vector<ComboItem> items = ItemsOf(dialog, Controls::kVideoModeCombo);
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].text == text)
                return static_cast<LRESULT>(i);
        }
        // Callers have to check for -1 before they select: CB_SETCURSEL takes it as a request to
        // clear the selection, and the test would go on without a mode.
        return -1;
    }
};

TEST_F(SettingsDisplaySelectionTest, WidescreenBoxFollowsTheStoredAspectRatio)
{
    struct Case {
        const char* aspect;
        UINT width;
        UINT height;
        bool enabled;
        LRESULT selectedItem;
    };
    // Value 4 is Autodetect, where the desktop decides: 1280 x 1024 is 1.25 and enables the box,
    // while 1920 x 1200 (1.6) and 1920 x 1080 (1.78) disable it. The other values ignore the
    // desktop: 0 and 1 enable the box even on 1920 x 1080, and 2, 3 and 5 disable it even on 1280
    // x 1024. Value 6 belongs to no item, so the list falls back to item 0 and the box stays off.
    const Case cases[] = {
        {"2: 4", 1280, 1024, true, 5},  {"2: 4", 1920, 1200, false, 5}, {"2: 4", 1920, 1080, false, 5},
        {"2: 0", 1920, 1080, true, 0},  {"2: 1", 1920, 1080, true, 1},  {"2: 2", 1280, 1024, false, 2},
        {"2: 3", 1280, 1024, false, 3}, {"2: 5", 1280, 1024, false, 4}, {"2: 6", 1280, 1024, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.aspect) + " on " + std::to_string(c.width) + " x " +
                     std::to_string(c.height));
        Use(AdaptersWithDesktops({{c.width, c.height}}));
        Store("MonitorAspectRatio", c.aspect);
        Look([&](HWND dialog) {
            EXPECT_EQ(Enabled(dialog, Controls::kWidescreenEmulation), c.enabled);
            EXPECT_EQ(SelectedItem(dialog, Controls::kAspectRatioCombo), c.selectedItem);
        });
    }
}

TEST_F(SettingsDisplaySelectionTest, AspectRatioItemsInOrderWithTheirValues)
{
    Use(Adapters(1));
    Look([&](HWND dialog) {
        // The number beside each text is the item's data, which is what gets stored, and it
        // differs from the position at the end of the list: 21:9 is item 4 with value 5,
        // Autodetect is item 5 with value 4.
        const std::vector<ComboItem> expected = {
            {"5:4 (most LCDs 17-19\")", 0},      {"4:3 (CRT, most LCDs 15, 20-21\")", 1},
            {"16:9 (widescreen LCDs)", 2},       {"16:10 (most widescreen LCDs)", 3},
            {"21:9 (ultra widescreen LCDs)", 5}, {"Autodetect", 4}};
        EXPECT_EQ(ItemsOf(dialog, Controls::kAspectRatioCombo), expected);
    });
}

TEST_F(SettingsDisplaySelectionTest, ChangingToAutodetectFollowsTheDesktopAndStoresOnlyWhenChosen)
{
    // A position in the list, not the stored value; choosing this item stores 4.
    constexpr LRESULT kAutodetectItem = 5;
    for (const auto& [width, height, expected] :
         {std::tuple{1600u, 1200u, true}, std::tuple{1680u, 1050u, false}}) {
        // A plain variable for the lambda, since not every compiler accepts the capture of a
        // structured binding.
        const bool enabled = expected;
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        Use(AdaptersWithDesktops({{width, height}}));
        // 16:9 starts with the box disabled. On 1600 x 1200 (1.33) the change to Autodetect must
        // switch it on, and on 1680 x 1050 (1.6) it must stay off.
        Store("MonitorAspectRatio", "2: 2");
        RunDialog({Script::Run([&](HWND dialog) {
            // CBN_SELCHANGE also comes while the user is still moving through the open list. It
            // may update the box but must not touch the setting, which changes only with
            // CBN_SELENDOK.
            SelectAndNotify(dialog, Controls::kAspectRatioCombo, kAutodetectItem, CBN_SELCHANGE);
            EXPECT_EQ(Enabled(dialog, Controls::kWidescreenEmulation), enabled);
            EXPECT_EQ(Setting("MonitorAspectRatio"), 2) << "until CBN_SELENDOK";
            Notify(dialog, Controls::kAspectRatioCombo, CBN_SELENDOK);
            EXPECT_EQ(Setting("MonitorAspectRatio"), 4);
        })});
    }
}

TEST_F(SettingsDisplaySelectionTest, WidescreenBoxWritesItsState)
{
    Use(Adapters(1));
    // 4:3 keeps the widescreen box enabled, so that it takes the two clicks. The first must set
    // the mode and the second clear it, both in the dialog's own settings before anything is
    // saved.
    Store("MonitorAspectRatio", "2: 1");
    RunDialog({Script::Click(Controls::kWidescreenEmulation),
               Script::Run([&](HWND) { EXPECT_EQ(Setting("WidescreenMode"), 1); }),
               Script::Click(Controls::kWidescreenEmulation),
               Script::Run([&](HWND) { EXPECT_EQ(Setting("WidescreenMode"), 0); })});
}

TEST_F(SettingsDisplaySelectionTest, OneMonitorOffersNoChoice)
{
    Use(Adapters(1));
    Look([&](HWND dialog) {
        EXPECT_FALSE(Enabled(dialog, Controls::kMonitorCombo));
        EXPECT_FALSE(Enabled(dialog, Controls::kShowBlankScreens));
        // Stops the lambda before the index below would reach into an empty list. The disabled
        // list still has to show its one monitor.
        ASSERT_EQ(ItemsOf(dialog, Controls::kMonitorCombo).size(), 1u);
        EXPECT_EQ(ItemsOf(dialog, Controls::kMonitorCombo)[0].data, 0);
        EXPECT_EQ(SelectedItem(dialog, Controls::kMonitorCombo), 0);
    });
}

TEST_F(SettingsDisplaySelectionTest, SeparateAdaptersGiveOnlyPlainItems)
{
    Use(Adapters(2));
    // Multi-monitor mode is switched on in the store, yet adapters that form no group cannot offer
    // it, so no item beyond the two monitors may appear.
    Store("EnableMultiMonitorMode", "2: 1");
    Look([&](HWND dialog) {
        const std::vector<ComboItem> items = ItemsOf(dialog, Controls::kMonitorCombo);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].data, 0);
        EXPECT_EQ(items[1].data, 1);
        EXPECT_TRUE(Enabled(dialog, Controls::kMonitorCombo));
        EXPECT_TRUE(Enabled(dialog, Controls::kShowBlankScreens));
    });
}

TEST_F(SettingsDisplaySelectionTest, GroupedAdaptersAddMultiMonitorItems)
{
    Platform::ReferenceDeviceConfig config = Adapters(2);
    // Direct3D reports a group through its master adapter's caps. A count of 2 here turns the two
    // separate adapters into one group and brings in the multi-monitor items.
    config.adapters[0].caps.NumberOfAdaptersInGroup = 2;
    Use(config);
    Store("EnableMultiMonitorMode", "2: 1");
    Store("CurMonitor", "2: 1");
    RunDialog({Script::Run([&](HWND dialog) {
                   const std::vector<ComboItem> items = ItemsOf(dialog, Controls::kMonitorCombo);
                   ASSERT_EQ(items.size(), 4u);
                   EXPECT_EQ(items[2].text, "Multi-monitor: " + items[0].text + " master");
                   // Multi-monitor items carry 1000 plus the number of the master monitor and
                   // follow the plain items. With two monitors the data runs 0, 1, 1000, 1001, so
                   // the stored mode with monitor 1 selects item 3.
                   EXPECT_EQ(items[2].data, 1000);
                   EXPECT_EQ(items[3].data, 1001);
                   EXPECT_EQ(SelectedItem(dialog, Controls::kMonitorCombo), 3);
                   EXPECT_FALSE(Enabled(dialog, Controls::kShowBlankScreens));
               }),
               Script::Choose(Controls::kMonitorCombo, 0), Script::Run([&](HWND dialog) {
                   // A plain item writes two settings: it switches multi-monitor mode off and
                   // stores its own number as the monitor.
                   EXPECT_EQ(Setting("EnableMultiMonitorMode"), 0);
                   EXPECT_EQ(Setting("CurMonitor"), 0);
                   EXPECT_TRUE(Enabled(dialog, Controls::kShowBlankScreens));
               }),
               Script::Choose(Controls::kMonitorCombo, 2), Script::Run([&](HWND dialog) {
                   // Item 2 holds 1000, which is split again into mode 1 and monitor 1000 - 1000 =
                   // 0. The blank screen box goes off with it, as a group leaves no monitor to
                   // blank.
                   EXPECT_EQ(Setting("EnableMultiMonitorMode"), 1);
                   EXPECT_EQ(Setting("CurMonitor"), 0);
                   EXPECT_FALSE(Enabled(dialog, Controls::kShowBlankScreens));
               })});
}

TEST_F(SettingsDisplaySelectionTest, BlankScreensBoxWritesItsState)
{
    // Two adapters are needed here, because with one the box is disabled and would not take the
    // click.
    Use(Adapters(2));
    Store("ShowBlackScreens", "2: 1");
    RunDialog({Script::Run([&](HWND dialog) { EXPECT_TRUE(Checked(dialog, Controls::kShowBlankScreens)); }),
               Script::Click(Controls::kShowBlankScreens),
               Script::Run([&](HWND) { EXPECT_EQ(Setting("ShowBlackScreens"), 0); })});
}

TEST_F(SettingsDisplaySelectionTest, ModeItemsReadWidthByHeightAndChoicesWriteThePerMonitorNames)
{
    Platform::ReferenceDeviceConfig config = AdaptersWithDesktops({{1920, 1200}, {1280, 1024}, {1920, 1200}});
    Use(config);
    Store("UseDesktopRes", "2: 0");
    // Monitor 0 uses the plain names, while a later monitor adds its number to them.
    const struct {
        int monitor;
        const char* widthName;
        const char* heightName;
    } cases[] = {{0, "ModeWidth", "ModeHeight"}, {2, "ModeWidth2", "ModeHeight2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.monitor);
        Store("CurMonitor", "2: " + std::to_string(c.monitor));
        m_Dialog = std::make_unique<CSettingsDlg>();
        RunDialog({Script::Run([&](HWND dialog) {
                       const std::vector<ComboItem> items = ItemsOf(dialog, Controls::kVideoModeCombo);
                       ASSERT_FALSE(items.empty());
                       // Monitors 0 and 2 have the same desktop size, so one expected text serves
                       // both rounds.
                       EXPECT_EQ(items[0].text, "1920 x 1200");
                       for (size_t i = 0; i < items.size(); ++i)
                           EXPECT_EQ(items[i].data, static_cast<LRESULT>(i));
                       const LRESULT item = ModeItem(dialog, "1280 x 720");
                       ASSERT_GE(item, 0);
                       // The choice reaches only the dialog's settings. The click on OK after this
                       // step writes them out, which is why the checks below read the store.
                       SelectAndNotify(dialog, Controls::kVideoModeCombo, item, CBN_SELENDOK);
                   }),
                   Script::Click(IDOK)});
        EXPECT_EQ(Stored(c.widthName), "2: 1280");
        EXPECT_EQ(Stored(c.heightName), "2: 720");
        // The adapter record has to follow the choice as well: its current mode must be the index
        // that a search for 1280 x 720 finds, or the record and the store would disagree.
        EXPECT_EQ(m_Dialog->m_Adapters[c.monitor].Devices[0].CurrentMode,
                  m_Dialog->FindModeIndex(c.monitor, 1280, 720, kTrueColor));
        // Both rounds share one store. A width left from monitor 0 would otherwise be there for
        // monitor 2, which falls back to the plain names while it has no entries of its own.
        ClearProductKey();
    }
}

TEST_F(SettingsDisplaySelectionTest, MonitorWithoutItsOwnEntriesShowsThePlainEntriesMode)
{
    Use(AdaptersWithDesktops({{1920, 1200}, {1280, 1024}, {1920, 1200}}));
    // Nothing is stored under ModeWidth2 or ModeHeight2, so monitor 2 has to take its mode from
    // the plain names below.
    Store("CurMonitor", "2: 2");
    Store("UseDesktopRes", "2: 0");
    Store("ModeWidth", "2: 1024");
    Store("ModeHeight", "2: 768");
    Store("ModeFormat", "2: 22");
    Look([&](HWND dialog) {
        EXPECT_EQ(SelectedText(dialog, Controls::kVideoModeCombo), "1024 x 768");
        EXPECT_FALSE(Checked(dialog, Controls::kUseDesktopSettings));
        EXPECT_TRUE(Enabled(dialog, Controls::kVideoModeCombo));
    });
}

TEST_F(SettingsDisplaySelectionTest, DesktopBoxShowsTheDesktopModeAndLeavesTheModeEntries)
{
    Use(AdaptersWithDesktops({{1920, 1200}}));
    Store("UseDesktopRes", "2: 0");
    Store("ModeWidth", "2: 1024");
    Store("ModeHeight", "2: 768");
    Store("ModeFormat", "2: 22");
    // The box only covers the chosen mode. Ticking it shows the desktop's 1920 x 1200 in a
    // disabled list, and clearing it must bring back 1024 x 768, which works only if the mode
    // entries were left alone in between.
    RunDialog({Script::Click(Controls::kUseDesktopSettings), Script::Run([&](HWND dialog) {
                   EXPECT_FALSE(Enabled(dialog, Controls::kVideoModeCombo));
                   EXPECT_EQ(SelectedText(dialog, Controls::kVideoModeCombo), "1920 x 1200");
                   EXPECT_EQ(Setting("UseDesktopRes"), 1);
               }),
               Script::Click(Controls::kUseDesktopSettings), Script::Run([&](HWND dialog) {
                   EXPECT_TRUE(Enabled(dialog, Controls::kVideoModeCombo));
                   EXPECT_EQ(SelectedText(dialog, Controls::kVideoModeCombo), "1024 x 768");
                   EXPECT_EQ(Setting("UseDesktopRes"), 0);
                   EXPECT_EQ(Setting("ModeWidth"), 1024);
                   EXPECT_EQ(Setting("ModeHeight"), 768);
               })});
}

TEST_F(SettingsDisplaySelectionTest, DesktopModeIsAskedOfTheRecordsOwnAdapter)
{
    // Adapter 0 offers no mode and leaves no record: record 0 is adapter 1.
    Platform::ReferenceDeviceConfig config = AdaptersWithDesktops({{1280, 720}, {1920, 1080}});
    config.adapters[0].modes.clear();
    Use(config);
    Store("UseDesktopRes", "2: 1");
    Look([&](HWND dialog) {
        // Guards the look at record 0 below. Two adapters are configured, but the one without
        // modes must not be counted.
        ASSERT_EQ(m_Dialog->m_AdapterCount, 1u);
        EXPECT_EQ(m_Dialog->m_Adapters[0].AdapterOrdinal, 1u);
        // A record's index and its adapter's number differ here, 0 against 1. Asking for the
        // desktop by index would give adapter 0's 1280 x 720.
        EXPECT_EQ(SelectedText(dialog, Controls::kVideoModeCombo), "1920 x 1080");
    });
}

TEST_F(SettingsDisplaySelectionTest, NoAdapterLeavesBothListsEmptyAndGammaOff)
{
    // A default configuration has no adapter at all.
    Platform::ReferenceDeviceConfig config;
    Use(config);
    // Names no existing monitor. The check after the run expects it unchanged, so opening and
    // using the dialog must not replace it with a valid number.
    Store("CurMonitor", "2: 12");
    Store("MonitorAspectRatio", "2: 4");
    Store("UseDesktopRes", "2: 1");
    RunDialog({Script::Run([&](HWND dialog) {
                   EXPECT_TRUE(ItemsOf(dialog, Controls::kMonitorCombo).empty());
                   EXPECT_TRUE(ItemsOf(dialog, Controls::kVideoModeCombo).empty());
                   EXPECT_FALSE(Enabled(dialog, Controls::kGammaSlider));
                   EXPECT_FALSE(Enabled(dialog, Controls::kGammaLabel));
                   EXPECT_FALSE(Enabled(dialog, Controls::kWidescreenEmulation)) << "no desktop to measure";
                   EXPECT_FALSE(Enabled(dialog, Controls::kShowBlankScreens));
               }),
               Script::Click(Controls::kUseDesktopSettings), Script::Run([&](HWND dialog) {
                   // Sent by hand, since a user cannot choose from an empty list. The handlers
                   // must cope with a notification that has no selection behind it.
                   Notify(dialog, Controls::kVideoModeCombo, CBN_SELENDOK);
                   Notify(dialog, Controls::kMonitorCombo, CBN_SELENDOK);
                   SelectAndNotify(dialog, Controls::kAspectRatioCombo, 5, CBN_SELCHANGE);
                   EXPECT_FALSE(Enabled(dialog, Controls::kWidescreenEmulation));
               })});
    EXPECT_EQ(Setting("CurMonitor"), 12);
}

TEST_F(SettingsDisplaySelectionTest, SelectionsThatNameNothingListedChangeNothing)
{
    Use(Adapters(2));
    Store("CurMonitor", "2: 1");
    Store("EnableMultiMonitorMode", "2: 0");
    Store("MonitorAspectRatio", "2: 3");
    RunDialog({Script::Run([&](HWND dialog) {
        // No selection: CB_ERR is no item's data.
        SelectAndNotify(dialog, Controls::kMonitorCombo, -1, CBN_SELENDOK);
        SelectAndNotify(dialog, Controls::kVideoModeCombo, -1, CBN_SELENDOK);
        SelectAndNotify(dialog, Controls::kAspectRatioCombo, -1, CBN_SELENDOK);
        // Data that names no monitor, mode or ratio.
        for (const int control :
             {Controls::kMonitorCombo, Controls::kVideoModeCombo, Controls::kAspectRatioCombo}) {
            // The item exists and is selected, but its data fits nothing: 57 is neither monitor 0
            // or 1 nor one of the ratios 0 to 5. A handler has to check the data, not just the
            // selection.
            SendDlgItemMessageA(dialog, control, CB_SETITEMDATA, 0, 57);
            SelectAndNotify(dialog, control, 0, CBN_SELENDOK);
        }
        // This lies in the multi-monitor range and comes out as monitor 1005 - 1000 = 5, which two
        // adapters do not have. Neither the mode nor the monitor may change.
        SendDlgItemMessageA(dialog, Controls::kMonitorCombo, CB_SETITEMDATA, 0, 1005);
        SelectAndNotify(dialog, Controls::kMonitorCombo, 0, CBN_SELENDOK);
        EXPECT_EQ(Setting("CurMonitor"), 1);
        EXPECT_EQ(Setting("EnableMultiMonitorMode"), 0);
        EXPECT_EQ(Setting("MonitorAspectRatio"), 3);
        // Monitor 1 is current, so a mode accepted by mistake would have been written under this
        // name.
        EXPECT_FALSE(m_Dialog->m_Settings.Has("ModeWidth1", NodeValue::KIND_INT));
    })});
}

} // namespace
