// Fonts, string lists, menus, monitors and the seams.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/Monitors.h"
#include "platform/Seams.h"

TEST(Fonts, SizeAndHeightConvertAtScreenResolution) {
    TFont f;
    f.SetSize(14);
    // At 96 pixels per inch, -MulDiv(14, 96, 72) is -18.67, rounded to -19. Going back, 19 * 72 /
    // 96 = 14.25 gives 14, and 11 * 72 / 96 = 8.25 gives 8.
    EXPECT_EQ(-MulDiv(14, ScreenPixelsPerInch(), 72), f.Height());
    // The exact numbers hold only at 96 pixels per inch, so they are checked only there.
    if (ScreenPixelsPerInch() == 96) {
        EXPECT_EQ(-19, f.Height());
        f.SetHeight(-19);
        EXPECT_EQ(14, f.Size());
        f.SetHeight(-11);
        EXPECT_EQ(8, f.Size());
    }
    EXPECT_NE(nullptr, f.Handle());
    // clWindowText is not read as RGB: ColorToRGB resolves it to the current system window text
    // colour, while clRed converts directly to RGB(255, 0, 0).
    EXPECT_EQ(-2147483640, clWindowText);
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), ColorToRGB(clWindowText));
    EXPECT_EQ(RGB(255, 0, 0), ColorToRGB(clRed));
}

TEST(Fonts, StyleAndPitchNames) {
    // Styles print as a bracketed, comma-separated list in the fixed order bold, italic,
    // underline, strike-out; no styles print as "[]".
    EXPECT_EQ("[fsBold]", FontStylesText(fsBold));
    EXPECT_EQ("[]", FontStylesText(0));
    EXPECT_EQ("[fsBold,fsItalic,fsUnderline,fsStrikeOut]",
              FontStylesText(fsBold | fsItalic | fsUnderline | fsStrikeOut));
    TFontStyles s = 0;
    // Parsing accepts any order and spaces after commas. It fails on an unknown name or on text
    // without brackets.
    EXPECT_TRUE(FontStylesFromText("[fsItalic, fsBold]", s));
    EXPECT_EQ(fsBold | fsItalic, s);
    EXPECT_TRUE(FontStylesFromText("[]", s));
    EXPECT_EQ(0u, s);
    EXPECT_FALSE(FontStylesFromText("[fsHeavy]", s));
    EXPECT_FALSE(FontStylesFromText("fsBold", s));
    // p starts as fpFixed, so a successful parse visibly changes it.
    TFontPitch p = fpFixed;
    EXPECT_TRUE(FontPitchFromName("fpVariable", p));
    EXPECT_EQ(fpVariable, p);
    EXPECT_FALSE(FontPitchFromName("fpWide", p));
    EXPECT_STREQ("fpDefault", FontPitchName(fpDefault));
    // A copied font is equal and makes its own GDI font.
    TFont a;
    a.SetName("Arial");
    a.SetStyle(fsBold);
    // The copy compares equal but owns a separate GDI font handle.
    TFont b = a;
    EXPECT_EQ(a, b);
    EXPECT_NE(a.Handle(), b.Handle());
}

TEST(StringLists, TextRoundTrip) {
    TStringList l;
    // CR LF, a bare LF and a bare CR each end a line, giving 4 lines. Text writes every line back
    // with CR LF, including the last.
    l.SetText("a\r\nb\nc\rd\r\n");
    EXPECT_EQ(4, l.Count());
    EXPECT_EQ("a\r\nb\r\nc\r\nd\r\n", l.Text());
    l.SetText("");
    EXPECT_TRUE(l.Empty());
    EXPECT_EQ("", l.Text());
    // A lone line break counts as one empty line, not zero lines.
    l.SetText("\r\n");
    EXPECT_EQ(1, l.Count());
    l = TStringList{"Book$One", "Other"};
    // IndexOf compares whole strings without regard to case: "OTHER" finds index 1, while a prefix
    // finds nothing.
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
    // AutoCheck makes a click toggle Checked; the item starts checked.
    timer.SetAutoCheck(true);
    timer.SetChecked(true);
    // The caption "-" makes the item a separator.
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
    // BuildMenu returns a new HMENU that the caller destroys. The hidden search item is left out,
    // so 3 items are shown: timer, separator, export, with the export submenu at position 2.
    HMENU h = menu.BuildMenu();
    EXPECT_EQ(3, GetMenuItemCount(h));
    EXPECT_EQ(MF_CHECKED, GetMenuState(h, 0, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_NE(nullptr, GetSubMenu(h, 2));
    // ItemForCommand maps a built command id back to its item, and does so for submenu items too.
    EXPECT_EQ(&timer, menu.ItemForCommand(GetMenuItemID(h, 0)));
    EXPECT_EQ(&sub1, menu.ItemForCommand(GetMenuItemID(GetSubMenu(h, 2), 0)));
    DestroyMenu(h);
    timer.Click();
    EXPECT_EQ(1, clicks);
    // FindComponent on the form finds an item two levels down, under the export item, which is
    // under the menu.
    EXPECT_EQ(&sub1, form.FindComponent("Sub1"));
}

TEST(Monitors, WorkAreasAreSane) {
    // Checks only that the system answers agree: the primary area has a size and is one of the
    // listed monitor areas.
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
    // 86400 + 90 * 60 seconds is one day and 90 minutes after the Unix epoch, so the UTC time is 2
    // January 1970, 01:30.
    Seams().Now = [] { return static_cast<time_t>(86400 + 90 * 60); };
    Seams().Random = [] { return 7; };
    std::string opened;
    Seams().ShellOpen = [&](const std::string& t) { opened = t; };
    // This handle is only compared, never used as a window.
    HWND front = reinterpret_cast<HWND>(0x1234);
    Seams().GetForeground = [&] { return front; };
    Seams().SetForeground = [&](HWND h) {
        front = h;
        return true;
    };
    // The primary work area is 1024 by 738; the form library uses it below for centring.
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
    // When the window is created, poScreenCenter centres the 424 by 138 form in the seam's area:
    // (1024 - 424) / 2 = 300 and (738 - 138) / 2 = 300.
    form.SetPosition(poScreenCenter);
    form.HandleNeeded();
    EXPECT_EQ(300, form.Left());
    EXPECT_EQ(300, form.Top());
    // Moved, hidden and shown again: centred again while its Position says so.
    form.SetLeft(10);
    form.ShowNoActivate();
    // Showing again centres the form again, undoing the move to 10.
    EXPECT_EQ(300, form.Left());
    form.Hide();
    // With poDesigned, the form keeps the position set by hand when it is shown.
    form.SetPosition(poDesigned);
    form.SetLeft(10);
    form.ShowNoActivate();
    EXPECT_EQ(10, form.Left());
    form.DestroyHandle();

    // Puts back the system implementations: Now is checked against real time within 5 seconds, and
    // the work area against the system call.
    ResetSeams();
    EXPECT_LE(std::abs(static_cast<long long>(Seams().Now() - std::time(nullptr))), 5);
    EXPECT_EQ(SystemPrimaryWorkArea(), PrimaryWorkArea());
}

namespace {
// Ends whatever menu is open. It serves as a safety timer, so a Popup whose keys never arrive
// still returns.
void CALLBACK EndMenuTimer(HWND, UINT, UINT_PTR, DWORD) { EndMenu(); }
}  // namespace

TEST(Menus, PopupRunsTheChosenItemWithImagesFromAnyOwner) {
    TForm form("MenuOwner2");
    form.HandleNeeded();
    // The image list is owned by the form, not the menu; the menu reaches it only through
    // SetImages.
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
    // A thread timer with no window. If the menu is still open after 5000 ms, it ends the menu.
    UINT_PTR safety = SetTimer(nullptr, 0, 5000, EndMenuTimer);
    // Popup returns the chosen item after that item's OnClick has run.
    TMenuItem* chosen = menu.Popup(100, 100, form.Handle());
    KillTimer(nullptr, safety);
    EXPECT_EQ(&exitItem, chosen);
    EXPECT_EQ(1, exits);
    EXPECT_EQ(0, restores);
}

namespace {

// Captions of the menu as built for the screen ("-" for a separator).
std::vector<std::string> BuiltCaptions(TPopupMenu& menu) {
    // Each call builds a fresh menu and destroys it before returning, so captions are copied into
    // strings first.
    HMENU h = menu.BuildMenu();
    std::vector<std::string> out;
    for (int i = 0; i < GetMenuItemCount(h); ++i) {
        char text[64] = "";
        MENUITEMINFOA mii{};
        mii.cbSize = sizeof mii;
        // MIIM_FTYPE tells separators apart; MIIM_STRING fills text up to 64 chars including the
        // terminator.
        mii.fMask = MIIM_FTYPE | MIIM_STRING;
        mii.dwTypeData = text;
        mii.cch = sizeof text;
        GetMenuItemInfoA(h, static_cast<UINT>(i), TRUE, &mii);
        out.push_back((mii.fType & MFT_SEPARATOR) ? "-" : text);
    }
    DestroyMenu(h);
    return out;
}

}  // namespace

// A separator shows only between two shown items: hidden items leave no two side by
// side, and none opens or ends a menu or submenu.
TEST(Menus, HiddenItemsLeaveNoDoubleOrDanglingSeparators) {
    TForm form("MenuOwner3");
    TPopupMenu menu(&form, "Menu");
    std::vector<std::unique_ptr<TMenuItem>> items;
    // Expected: the leading separator drops, the pair around the first hidden item merges into
    // one, the double separator before Sub merges, and the trailing one before the last hidden
    // item drops, giving A - B - Sub.
    for (const char* caption : {"-", "hidden", "A", "-", "hidden", "-", "B", "-", "-", "Sub", "-", "hidden"}) {
        items.push_back(std::make_unique<TMenuItem>(&menu, "Item" + std::to_string(items.size())));
        items.back()->SetCaption(caption);
        items.back()->SetVisible(std::string(caption) != "hidden");
    }
    // items[9] is "Sub"; giving it children below makes it a submenu.
    TMenuItem* sub = items[9].get();
    // The same rules apply inside the submenu, which becomes S1 - S2.
    for (const char* caption : {"-", "S1", "-", "-", "S2", "-"}) {
        items.push_back(std::make_unique<TMenuItem>(sub, "Item" + std::to_string(items.size())));
        items.back()->SetCaption(caption);
    }
    EXPECT_EQ(BuiltCaptions(menu), (std::vector<std::string>{"A", "-", "B", "-", "Sub"}));
    HMENU built = menu.BuildMenu();
    // Sub sits at position 4 of the five shown items.
    HMENU subMenu = GetSubMenu(built, 4);
    ASSERT_NE(nullptr, subMenu);
    EXPECT_EQ(3, GetMenuItemCount(subMenu));
    EXPECT_TRUE(GetMenuState(subMenu, 1, MF_BYPOSITION) & MF_SEPARATOR);
    DestroyMenu(built);
}

namespace {

// The open menu's pixels, taken while it is on screen.
std::vector<std::vector<COLORREF>> g_menuPixels;

// Runs every 20 ms until the popup menu window exists and is visible. It then stops its own timer,
// copies the menu's client area into a memory bitmap, reads every pixel into g_menuPixels row by
// row, and ends the menu so Popup returns.
void CALLBACK CaptureOpenMenu(HWND, UINT, UINT_PTR id, DWORD) {
    // "#32768" is the system window class of popup menus.
    HWND menu = FindWindowA("#32768", nullptr);
    if (!menu || !IsWindowVisible(menu)) return;
    KillTimer(nullptr, id);
    // Paints any pending parts first, so the copy shows the drawn items.
    UpdateWindow(menu);
    RECT rc;
    GetClientRect(menu, &rc);
    HDC dc = GetDC(menu);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(mem, 0, 0, rc.right, rc.bottom, dc, 0, 0, SRCCOPY);
    // The buffer has rc.bottom rows of rc.right pixels each, indexed as [y][x].
    g_menuPixels.assign(static_cast<size_t>(rc.bottom), std::vector<COLORREF>(static_cast<size_t>(rc.right)));
    for (int y = 0; y < rc.bottom; ++y)
        for (int x = 0; x < rc.right; ++x) g_menuPixels[static_cast<size_t>(y)][static_cast<size_t>(x)] = GetPixel(mem, x, y);
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(menu, dc);
    EndMenu();
}

}  // namespace

// A menu picture (here a solid black square) is shown whole, with a gap before the caption.
TEST(Menus, PicturesKeepAGapBeforeTheCaption) {
    TForm form("MenuOwner4");
    form.HandleNeeded();
    TImageList images(&form, "Images", 16, 16);
    // 16 * 16 one-bit pixels take 32 bytes. An AND mask of all zero bits makes every icon pixel
    // opaque, so the colour bitmap shows whole.
    const std::vector<BYTE> zeros(16 * 16 / 8, 0);
    // TRUE makes this an icon rather than a cursor; the hotspot values are then not used.
    ICONINFO info{TRUE, 0, 0, CreateBitmap(16, 16, 1, 1, zeros.data()), nullptr};
    HDC screen = GetDC(nullptr);
    info.hbmColor = CreateCompatibleBitmap(screen, 16, 16);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, info.hbmColor);
    RECT all{0, 0, 16, 16};
    // The colour bitmap is filled black, giving a solid 16 by 16 square.
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    HICON square = CreateIconIndirect(&info);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    // AddIcon returns the new image's index, which is 0 for the first image.
    ASSERT_EQ(0, images.AddIcon(square));
    DestroyIcon(square);
    TPopupMenu menu(&form, "Menu");
    menu.SetImages(&images);
    TMenuItem item(&menu, "Item");
    item.SetCaption("MMMM");
    item.SetImageIndex(0);

    g_menuPixels.clear();
    // The capture timer fires every 20 ms; the safety timer ends the menu after 5 s if no capture
    // happens.
    UINT_PTR capture = SetTimer(nullptr, 0, 20, CaptureOpenMenu);
    UINT_PTR safety = SetTimer(nullptr, 0, 5000, EndMenuTimer);
    menu.Popup(100, 100, form.Handle());
    KillTimer(nullptr, capture);
    KillTimer(nullptr, safety);
    ASSERT_FALSE(g_menuPixels.empty());

    // The square: the first run of black in a row.
    const COLORREF black = RGB(0, 0, 0);
    // row, left and run keep their start values unless a black run of at least 8 pixels is found;
    // the outer loop stops as soon as row is set.
    int row = -1, left = -1, run = 0;
    for (size_t y = 0; y < g_menuPixels.size() && row < 0; ++y) {
        const auto& line = g_menuPixels[y];
        for (size_t x = 0; x < line.size(); ++x) {
            // Only each row's first black run is examined; a row whose first run is shorter than 8
            // pixels is passed over.
            if (line[x] != black) continue;
            size_t end = x;
            while (end < line.size() && line[end] == black) ++end;
            if (end - x >= 8) {
                row = static_cast<int>(y);
                left = static_cast<int>(x);
                run = static_cast<int>(end - x);
            }
            break;
        }
    }
    ASSERT_GE(row, 0) << "no picture seen";
    // A run of 16 means the picture is neither clipped nor scaled down.
    EXPECT_EQ(16, run);  // whole
    // The caption: the first column right of the square with anything drawn in the item's
    // rows (the background taken near the menu's right edge).
    const auto& line = g_menuPixels[static_cast<size_t>(row)];
    // The background is sampled 5 pixels in from the right edge, on the square's first row.
    const COLORREF back = line[line.size() - 5];
    int caption = -1;
    // Scans columns from the square's right edge, over the square's 16 rows, for the first pixel
    // that differs from the background.
    for (int x = left + 16; x < static_cast<int>(g_menuPixels[0].size()) && caption < 0; ++x)
        for (int y = row; y < row + 16 && y < static_cast<int>(g_menuPixels.size()); ++y)
            if (g_menuPixels[static_cast<size_t>(y)][static_cast<size_t>(x)] != back) {
                caption = x;
                break;
            }
    ASSERT_GT(caption, 0) << "no caption seen";
    // At least 4 pixels must lie between the end of the square at left + 16 and the caption.
    EXPECT_GE(caption - (left + 16), 4);
}
