// Fonts, string lists, menus, monitors and the seams.
#include <gtest/gtest.h>

#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/Monitors.h"
#include "platform/Seams.h"

TEST(Fonts, SizeAndHeightConvertAtScreenResolution) {
    TFont f;
    f.SetSize(14);
    EXPECT_EQ(-MulDiv(14, ScreenPixelsPerInch(), 72), f.Height());
    if (ScreenPixelsPerInch() == 96) {
        EXPECT_EQ(-19, f.Height());
        f.SetHeight(-19);
        EXPECT_EQ(14, f.Size());
        f.SetHeight(-11);
        EXPECT_EQ(8, f.Size());
    }
    EXPECT_NE(nullptr, f.Handle());
    EXPECT_EQ(-2147483640, clWindowText);
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), ColorToRGB(clWindowText));
    EXPECT_EQ(RGB(255, 0, 0), ColorToRGB(clRed));
}

TEST(Fonts, StyleAndPitchNames) {
    EXPECT_EQ("[fsBold]", FontStylesText(fsBold));
    EXPECT_EQ("[]", FontStylesText(0));
    EXPECT_EQ("[fsBold,fsItalic,fsUnderline,fsStrikeOut]",
              FontStylesText(fsBold | fsItalic | fsUnderline | fsStrikeOut));
    TFontStyles s = 0;
    EXPECT_TRUE(FontStylesFromText("[fsItalic, fsBold]", s));
    EXPECT_EQ(fsBold | fsItalic, s);
    EXPECT_TRUE(FontStylesFromText("[]", s));
    EXPECT_EQ(0u, s);
    EXPECT_FALSE(FontStylesFromText("[fsHeavy]", s));
    EXPECT_FALSE(FontStylesFromText("fsBold", s));
    TFontPitch p = fpFixed;
    EXPECT_TRUE(FontPitchFromName("fpVariable", p));
    EXPECT_EQ(fpVariable, p);
    EXPECT_FALSE(FontPitchFromName("fpWide", p));
    EXPECT_STREQ("fpDefault", FontPitchName(fpDefault));
    // A copied font is equal and makes its own GDI font.
    TFont a;
    a.SetName("Arial");
    a.SetStyle(fsBold);
    TFont b = a;
    EXPECT_EQ(a, b);
    EXPECT_NE(a.Handle(), b.Handle());
}

TEST(StringLists, TextRoundTrip) {
    TStringList l;
    l.SetText("a\r\nb\nc\rd\r\n");
    EXPECT_EQ(4, l.Count());
    EXPECT_EQ("a\r\nb\r\nc\r\nd\r\n", l.Text());
    l.SetText("");
    EXPECT_TRUE(l.Empty());
    EXPECT_EQ("", l.Text());
    l.SetText("\r\n");
    EXPECT_EQ(1, l.Count());
    l = TStringList{"Book$One", "Other"};
    EXPECT_EQ(1, l.IndexOf("OTHER"));
    EXPECT_EQ(-1, l.IndexOf("Oth"));
}

TEST(Menus, BuildSkipsHiddenItemsAndClickRunsTheHandler) {
    TForm form("MenuOwner");
    TPopupMenu menu(&form, "PopupMenuMore");
    TMenuItem timer(&menu, "EnableAutoPopUpTimer2");
    TMenuItem sep(&menu, "N7");
    TMenuItem search(&menu, "SearchItem");
    TMenuItem exportItem(&menu, "ExportItem");
    TMenuItem sub1(&exportItem, "Sub1");
    timer.SetCaption("Enable Auto PopUp &Timer");
    timer.SetAutoCheck(true);
    timer.SetChecked(true);
    sep.SetCaption("-");
    search.SetCaption("&Search..");
    search.SetVisible(false);
    exportItem.SetCaption("E&xport");
    sub1.SetCaption("&Multiline");
    int clicks = 0;
    timer.OnClick = [&](TComponent*) {
        ++clicks;
        EXPECT_FALSE(timer.Checked());  // toggled before the handler runs
    };
    HMENU h = menu.BuildMenu();
    EXPECT_EQ(3, GetMenuItemCount(h));
    EXPECT_EQ(MF_CHECKED, GetMenuState(h, 0, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_NE(nullptr, GetSubMenu(h, 2));
    EXPECT_EQ(&timer, menu.ItemForCommand(GetMenuItemID(h, 0)));
    EXPECT_EQ(&sub1, menu.ItemForCommand(GetMenuItemID(GetSubMenu(h, 2), 0)));
    DestroyMenu(h);
    timer.Click();
    EXPECT_EQ(1, clicks);
    EXPECT_EQ(&sub1, form.FindComponent("Sub1"));
}

TEST(Monitors, WorkAreasAreSane) {
    ScreenRect primary = SystemPrimaryWorkArea();
    EXPECT_GT(primary.Width(), 0);
    EXPECT_GT(primary.Height(), 0);
    std::vector<ScreenRect> all = SystemMonitorWorkAreas();
    ASSERT_FALSE(all.empty());
    bool found = false;
    for (const ScreenRect& r : all) found = found || r == primary;
    EXPECT_TRUE(found);
}

TEST(Seams, ReplaceableAndReset) {
    Seams().Now = [] { return static_cast<time_t>(86400 + 90 * 60); };
    Seams().Random = [] { return 7; };
    std::string opened;
    Seams().ShellOpen = [&](const std::string& t) { opened = t; };
    HWND front = reinterpret_cast<HWND>(0x1234);
    Seams().GetForeground = [&] { return front; };
    Seams().SetForeground = [&](HWND h) {
        front = h;
        return true;
    };
    Seams().PrimaryWorkArea = [] { return ScreenRect{0, 0, 1024, 738}; };
    Seams().MonitorWorkAreas = [] {
        return std::vector<ScreenRect>{{0, 0, 1024, 738}, {1024, 0, 2944, 1050}};
    };
    EXPECT_EQ(86400 + 5400, Seams().Now());
    SYSTEMTIME utc = UtcSystemTime(Seams().Now());
    EXPECT_EQ(1970, utc.wYear);
    EXPECT_EQ(2, utc.wDay);
    EXPECT_EQ(1, utc.wHour);
    EXPECT_EQ(30, utc.wMinute);
    EXPECT_EQ(7, Seams().Random());
    Seams().ShellOpen("https://example.invalid/");
    EXPECT_EQ("https://example.invalid/", opened);
    EXPECT_EQ(reinterpret_cast<HWND>(0x1234), Seams().GetForeground());
    EXPECT_EQ(1024, PrimaryWorkArea().Width());
    EXPECT_EQ(2u, MonitorWorkAreas().size());
    // The form library itself goes through the seams.
    TForm form("Centred");
    form.SetBounds(0, 0, 424, 138);
    form.SetPosition(poScreenCenter);
    form.HandleNeeded();
    EXPECT_EQ(300, form.Left());
    EXPECT_EQ(300, form.Top());
    // Moved, hidden and shown again: centred again while its Position says so.
    form.SetLeft(10);
    form.ShowNoActivate();
    EXPECT_EQ(300, form.Left());
    form.Hide();
    form.SetPosition(poDesigned);
    form.SetLeft(10);
    form.ShowNoActivate();
    EXPECT_EQ(10, form.Left());
    form.DestroyHandle();

    ResetSeams();
    EXPECT_LE(std::abs(static_cast<long long>(Seams().Now() - std::time(nullptr))), 5);
    EXPECT_EQ(SystemPrimaryWorkArea(), PrimaryWorkArea());
}

namespace {
void CALLBACK EndMenuTimer(HWND, UINT, UINT_PTR, DWORD) { EndMenu(); }
}  // namespace

TEST(Menus, PopupRunsTheChosenItemWithImagesFromAnyOwner) {
    TForm form("MenuOwner2");
    form.HandleNeeded();
    TImageList images(&form, "ImageListMenus", 16, 16);
    images.AddIcon(LoadIcon(nullptr, IDI_APPLICATION));
    TPopupMenu menu(&form, "PopupMenuTray");
    menu.SetImages(&images);
    TMenuItem hidden(&menu, "Hidden");
    TMenuItem restore(&menu, "RestoreItem");
    TMenuItem exitItem(&menu, "ExitItem");
    hidden.SetCaption("Hidden");
    hidden.SetVisible(false);
    restore.SetCaption("Gimme some wisdom!");
    restore.SetImageIndex(0);
    exitItem.SetCaption("&Exit");
    int restores = 0, exits = 0;
    restore.OnClick = [&](TComponent*) { ++restores; };
    exitItem.OnClick = [&](TComponent*) { ++exits; };
    // The menu's own loop reads these: down to the second visible item, then Enter.
    for (WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN}) PostMessageA(form.Handle(), WM_KEYDOWN, key, 0);
    UINT_PTR safety = SetTimer(nullptr, 0, 5000, EndMenuTimer);
    TMenuItem* chosen = menu.Popup(100, 100, form.Handle());
    KillTimer(nullptr, safety);
    EXPECT_EQ(&exitItem, chosen);
    EXPECT_EQ(1, exits);
    EXPECT_EQ(0, restores);
}
