// Controls hold their values without a window, push them on creation, copy user changes back,
// and fire the user's handlers only for user actions (or an explicit Click()).
#include <gtest/gtest.h>

#include <windowsx.h>
#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/HotKeyManager.h"
#include "platform/Seams.h"

namespace {

// A form with a fixed client size that destroys its window when the test ends.
struct TestForm : TForm {
    TestForm() : TForm("TestForm") { SetClientSize(400, 300); }
    ~TestForm() override { DestroyHandle(); }
};

// Packs client coordinates into the LPARAM that mouse messages carry.
LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

}  // namespace

// Every value is set while no window exists, and Handle() is still null then. HandleNeeded creates
// the form and its child windows and must push each stored value into them.
TEST(Controls, ValuesHeldWithoutWindowArePushedOnCreation) {
    TestForm form;
    TCheckBox check(&form, "Check");
    TacNumberEdit number(&form, "Number");
    THotKey hotKey(&form, "HotKey");
    TEdit edit(&form, "Edit");
    TMemo memo(&form, "Memo");
    TRadioGroup radio(&form, "Radio");
    TComboBox combo(&form, "Combo");
    radio.SetBounds(0, 100, 150, 100);
    check.SetChecked(true);
    number.SetValue(480);
    hotKey.SetHotKey(32855);  // Alt+W
    edit.SetText("Longhorn");
    memo.SetLines(TStringList{"Book A", "Book B"});
    radio.SetItems(TStringList{"Center of Screen", "Bottom Right", "Top Right", "Custom"});
    radio.SetItemIndex(1);
    combo.SetItems(TStringList{"one", "two"});
    combo.SetItemIndex(1);
    ASSERT_EQ(nullptr, check.Handle());

    form.HandleNeeded();
    ASSERT_NE(nullptr, check.Handle());
    EXPECT_EQ(BST_CHECKED, SendMessageA(check.Handle(), BM_GETCHECK, 0, 0));
    char text[64] = {};
    GetWindowTextA(number.Handle(), text, sizeof(text));
    EXPECT_STREQ("480", text);
    // The hot-key control's word holds the key in its low byte and HOTKEYF modifier flags in its
    // high byte, as the next line checks.
    EXPECT_EQ(ShortCutToHotKeyValue(32855), SendMessageA(hotKey.Handle(), HKM_GETHOTKEY, 0, 0));
    EXPECT_EQ('W' | (HOTKEYF_ALT << 8), ShortCutToHotKeyValue(32855));
    GetWindowTextA(edit.Handle(), text, sizeof(text));
    EXPECT_STREQ("Longhorn", text);
    GetWindowTextA(memo.Handle(), text, sizeof(text));
    // The memo's window text is the lines joined by CRLF, with one after the last line too.
    EXPECT_STREQ("Book A\r\nBook B\r\n", text);
    EXPECT_EQ(1, SendMessageA(combo.Handle(), CB_GETCURSEL, 0, 0));

    // Values survive the window's destruction and come back with the next one.
    form.DestroyHandle();
    // After the windows are destroyed, the controls still report their values, and the next
    // HandleNeeded pushes them again.
    EXPECT_TRUE(check.Checked());
    EXPECT_EQ(480u, number.Value());
    EXPECT_EQ(1, radio.ItemIndex());
    form.HandleNeeded();
    EXPECT_EQ(BST_CHECKED, SendMessageA(check.Handle(), BM_GETCHECK, 0, 0));
}

// SetChecked from code never fires OnClick. A BM_CLICK and a Click() each fire it once and toggle
// the box.
TEST(Controls, SettingFromCodeFiresNoClickButUserClickDoes) {
    TestForm form;
    TCheckBox check(&form, "Check");
    TButton button(&form, "Button");
    check.SetBounds(10, 10, 100, 20);
    button.SetBounds(10, 40, 80, 25);
    int checkClicks = 0, buttonClicks = 0;
    check.OnClick = [&](TComponent* sender) {
        EXPECT_EQ(&check, sender);
        ++checkClicks;
    };
    button.OnClick = [&](TComponent*) { ++buttonClicks; };
    form.HandleNeeded();

    check.SetChecked(true);
    check.SetChecked(false);
    EXPECT_EQ(0, checkClicks);

    // A real click as the user makes it (BM_CLICK sends the mouse messages).
    SendMessageA(check.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(1, checkClicks);
    EXPECT_TRUE(check.Checked());

    check.Click();  // as a mouse click would: toggles and fires
    EXPECT_EQ(2, checkClicks);
    EXPECT_FALSE(check.Checked());

    SendMessageA(button.Handle(), BM_CLICK, 0, 0);
    // A BM_CLICK and a Click() count as two separate button clicks.
    button.Click();
    EXPECT_EQ(2, buttonClicks);

    // Without a window too.
    form.DestroyHandle();
    // Click() also works without a window: it toggles the held value and fires the handler.
    check.Click();
    EXPECT_EQ(3, checkClicks);
    EXPECT_TRUE(check.Checked());
}

// SetValue clamps to the maximum, so 12 with a maximum of 9 gives 9. AcceptsText takes only
// decimal digits within range, refusing "4294967296", one past the 32-bit unsigned range, and "10"
// above the maximum of 9.
TEST(Controls, NumberEditClampsAndRefusesNonDigits) {
    TestForm form;
    TacNumberEdit monitor(&form, "Monitor");
    monitor.SetBounds(0, 0, 60, 20);
    monitor.SetMaxValue(9);
    monitor.SetValue(12);
    EXPECT_EQ(9u, monitor.Value());

    TacNumberEdit minutes(&form, "Minutes");
    minutes.SetBounds(0, 30, 100, 20);
    // The largest 32-bit unsigned value comes back unchanged.
    minutes.SetValue(4294967295u);
    EXPECT_EQ(4294967295u, minutes.Value());
    EXPECT_TRUE(minutes.AcceptsText("60"));
    EXPECT_FALSE(minutes.AcceptsText("6a"));
    EXPECT_FALSE(minutes.AcceptsText("-1"));
    EXPECT_FALSE(minutes.AcceptsText("4294967296"));
    EXPECT_FALSE(monitor.AcceptsText("10"));

    form.HandleNeeded();
    minutes.SetValue(6);
    // Puts the caret after the single digit so a typed character is appended. 'x' is refused and
    // leaves 6, while '0' turns "6" into 60.
    SendMessageA(minutes.Handle(), EM_SETSEL, 1, 1);
    SendMessageA(minutes.Handle(), WM_CHAR, 'x', 0);
    EXPECT_EQ(6u, minutes.Value());
    SendMessageA(minutes.Handle(), WM_CHAR, '0', 0);
    EXPECT_EQ(60u, minutes.Value());
    // A typed digit that would pass the maximum is refused.
    monitor.SetValue(1);
    // With the caret after "1", typing '5' would make 15, above the maximum of 9, so it is
    // refused.
    SendMessageA(monitor.Handle(), EM_SETSEL, 1, 1);
    SendMessageA(monitor.Handle(), WM_CHAR, '5', 0);
    EXPECT_EQ(1u, monitor.Value());
    // Pasted-in text that is no number goes back to the value.
    SetWindowTextA(minutes.Handle(), "abc");
    EXPECT_EQ(60u, minutes.Value());
    char text[32] = {};
    GetWindowTextA(minutes.Handle(), text, sizeof(text));
    EXPECT_STREQ("60", text);
}

// Text set from code fires no OnChange. Text changed in the window fires it once and is copied
// into Text(). The memo's lines are rebuilt from its window text, so inserting "x\r\ny" gives two
// lines.
TEST(Controls, UserEditsAreCopiedBack) {
    TestForm form;
    TEdit edit(&form, "Edit");
    TMemo memo(&form, "Memo");
    THotKey hotKey(&form, "HotKey");
    TRadioGroup radio(&form, "Radio");
    radio.SetBounds(0, 100, 150, 100);
    radio.SetItems(TStringList{"a", "b", "c"});
    int changes = 0;
    edit.OnChange = [&](TComponent*) { ++changes; };
    form.HandleNeeded();
    edit.SetText("code");
    EXPECT_EQ(0, changes);
    SetWindowTextA(edit.Handle(), "typed");
    EXPECT_EQ("typed", edit.Text());
    EXPECT_EQ(1, changes);
    SendMessageA(memo.Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("x\r\ny"));
    ASSERT_EQ(2, memo.Lines().Count());
    EXPECT_EQ("y", memo.Lines()[1]);

    // Radio buttons are the group box's children: click the third.
    HWND third = GetWindow(GetWindow(GetWindow(radio.Handle(), GW_CHILD), GW_HWNDNEXT), GW_HWNDNEXT);
    ASSERT_NE(nullptr, third);
    int clicks = 0;
    radio.OnClick = [&](TComponent*) { ++clicks; };
    // A user click sets ItemIndex to 2 and fires OnClick once. SetItemIndex from code moves the
    // check without firing it.
    SendMessageA(third, BM_CLICK, 0, 0);
    EXPECT_EQ(2, radio.ItemIndex());
    EXPECT_EQ(1, clicks);
    radio.SetItemIndex(0);
    EXPECT_EQ(1, clicks);
    EXPECT_EQ(BST_UNCHECKED, SendMessageA(third, BM_GETCHECK, 0, 0));
}

// Each row pairs a shortcut with its hot-key control word and the MOD_ flags used by
// RegisterHotKey. Conversions are checked both ways, the virtual key is the shortcut's low byte,
// and the empty shortcut maps to zero everywhere.
TEST(Controls, HotKeyWordConversions) {
    struct Case { TShortCut shortCut; WORD control; UINT mods; };
    const Case cases[] = {
        {32855, static_cast<WORD>('W' | (HOTKEYF_ALT << 8)), MOD_ALT},
        {49239, static_cast<WORD>('W' | ((HOTKEYF_ALT | HOTKEYF_CONTROL) << 8)), MOD_ALT | MOD_CONTROL},
        {static_cast<TShortCut>(scShift | VK_F5), static_cast<WORD>(VK_F5 | (HOTKEYF_SHIFT << 8)), MOD_SHIFT},
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.control, ShortCutToHotKeyValue(c.shortCut));
        EXPECT_EQ(c.shortCut, HotKeyValueToShortCut(c.control));
        EXPECT_EQ(c.mods, HotKeyShortcutToModifiers(c.shortCut));
        EXPECT_EQ(c.shortCut & 0xFFu, HotKeyShortcutToVirtualKey(c.shortCut));
    }
}

// The check box in the group's caption enables or disables every control inside the group, and a
// new group starts checked.
TEST(Controls, CheckGroupBoxDisablesItsControls) {
    TestForm form;
    TacCheckGroupBox group(&form, "Sound");
    group.SetCaption("Play sound on pop-up");
    group.SetBounds(6, 6, 380, 47);
    TEdit file(&group, "File");
    file.SetBounds(8, 18, 200, 20);
    TButton browse(&group, "Browse");
    browse.SetBounds(212, 18, 22, 22);
    EXPECT_TRUE(group.Checked());
    int clicks = 0;
    group.OnClick = [&](TComponent*) { ++clicks; };

    group.SetChecked(false);  // from the settings file: no click
    EXPECT_EQ(0, clicks);
    // Unchecking from code disables the children at once, before any window exists, and the state
    // holds once the windows are created.
    EXPECT_FALSE(file.Enabled());
    EXPECT_FALSE(browse.Enabled());
    form.HandleNeeded();
    EXPECT_FALSE(IsWindowEnabled(file.Handle()));

    // Finds the caption check box among the group's child windows by its text, since the edit and
    // button are children too.
    HWND check = GetWindow(group.Handle(), GW_CHILD);
    char caption[64] = {};
    while (check) {
        GetWindowTextA(check, caption, sizeof(caption));
        if (std::string(caption) == "Play sound on pop-up") break;
        check = GetWindow(check, GW_HWNDNEXT);
    }
    ASSERT_NE(nullptr, check);
    SendMessageA(check, BM_CLICK, 0, 0);
    EXPECT_EQ(1, clicks);
    EXPECT_TRUE(group.Checked());
    EXPECT_TRUE(file.Enabled());
    EXPECT_TRUE(IsWindowEnabled(browse.Handle()));
}

// A row is toggled only by a click in the box area at its left; a click on the text just selects.
// OnClickCheck fires for user toggles, not for SetChecked.
TEST(Controls, CheckListBoxTogglesOnBoxClickOnly) {
    TestForm form;
    TCheckListBox list(&form, "Books");
    list.SetBounds(0, 0, 300, 200);
    list.AddItem("Alpha", true);
    list.AddItem("Beta", false);
    list.AddItem("Gamma", false);
    int clickChecks = 0, clicks = 0;
    list.OnClickCheck = [&](TComponent*) { ++clickChecks; };
    list.OnClick = [&](TComponent*) { ++clicks; };
    list.SetChecked(2, true);  // code: no event
    EXPECT_EQ(0, clickChecks);
    form.HandleNeeded();

    RECT row{};
    // The row rectangle gives a y inside row 1. x 5 lands on the box and x 100 on the text.
    SendMessageA(list.Handle(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    int y = (row.top + row.bottom) / 2;
    // On the text: selects, no toggle.
    SendMessageA(list.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, Point(100, y));
    SendMessageA(list.Handle(), WM_LBUTTONUP, 0, Point(100, y));
    EXPECT_EQ(1, list.ItemIndex());
    EXPECT_FALSE(list.Checked(1));
    EXPECT_EQ(0, clickChecks);
    // On the box: toggles and fires OnClickCheck.
    SendMessageA(list.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, Point(5, y));
    SendMessageA(list.Handle(), WM_LBUTTONUP, 0, Point(5, y));
    EXPECT_TRUE(list.Checked(1));
    EXPECT_EQ(1, clickChecks);
    // Space toggles the selected row.
    SendMessageA(list.Handle(), WM_CHAR, ' ', 0);
    EXPECT_FALSE(list.Checked(1));
    EXPECT_EQ(2, clickChecks);
    // A right click selects the row under the mouse.
    SendMessageA(list.Handle(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    // Row 0 keeps the check it was added with, and the right click raises OnClick at least once.
    SendMessageA(list.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, Point(100, (row.top + row.bottom) / 2));
    EXPECT_EQ(0, list.ItemIndex());
    EXPECT_TRUE(list.Checked(0));
    EXPECT_GE(clicks, 1);

    EXPECT_EQ((TStringList{"Alpha", "Beta", "Gamma"}), list.Items());
    // The grayed state does not count as checked.
    list.SetState(0, cbGrayed);
    EXPECT_FALSE(list.Checked(0));
}

// Pages are found by component name, not caption. The first page starts active. A page with its
// tab hidden cannot be activated and gets no tab, so the control shows two tabs with general at
// index 1.
TEST(Controls, PageControlActivePageByName) {
    TestForm form;
    TPageControl pages(&form, "PageControl");
    pages.SetBounds(0, 0, 399, 280);
    TTabSheet books(&pages, "TabSheetBooks");
    TTabSheet general(&pages, "TabSheetGeneralOptions");
    TTabSheet internal(&pages, "TabSheetInternal");
    books.SetCaption("Books");
    general.SetCaption("General Options");
    internal.SetTabVisible(false);
    EXPECT_EQ("TabSheetBooks", pages.ActivePageName());
    EXPECT_TRUE(pages.SetActivePageByName("TabSheetGeneralOptions"));
    EXPECT_FALSE(pages.SetActivePageByName("NoSuchPage"));
    EXPECT_FALSE(pages.SetActivePageByName("TabSheetInternal"));
    EXPECT_EQ(&general, pages.ActivePage());
    form.HandleNeeded();
    EXPECT_EQ(2, SendMessageA(pages.Handle(), TCM_GETITEMCOUNT, 0, 0));
    EXPECT_EQ(1, SendMessageA(pages.Handle(), TCM_GETCURSEL, 0, 0));
    EXPECT_TRUE(IsWindowVisible(general.Handle()) || !IsWindowVisible(form.Handle()));
    // Only the active sheet has WS_VISIBLE. The IsWindowVisible check above allows for the form
    // itself not being shown.
    EXPECT_FALSE(GetWindowLongA(books.Handle(), GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(GetWindowLongA(general.Handle(), GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(&general, form.FindComponent("TabSheetGeneralOptions"));
}

// With key preview on, the form's OnKeyPress sees each character before the control's handler and
// can swallow it by setting key to 0, as it does for 'x'.
TEST(Controls, KeyPreviewRunsFormHandlersFirst) {
    TestForm form;
    TButton ok(&form, "ButtonOK");
    TButton menu(&form, "ButtonMenu");
    ok.SetBounds(10, 10, 60, 25);
    menu.SetBounds(80, 10, 60, 25);
    form.SetKeyPreview(true);
    std::string formKeys, buttonKeys;
    form.OnKeyPress = [&](TComponent* sender, char& key) {
        EXPECT_EQ(&form, sender);
        formKeys += key;
        if (key == 'x') key = 0;  // swallowed
    };
    ok.OnKeyPress = [&](TComponent*, char& key) { buttonKeys += key; };
    form.HandleNeeded();
    for (char c : {'m', 'x', '\r', '\t'}) SendMessageA(ok.Handle(), WM_CHAR, static_cast<unsigned char>(c), 0);
    EXPECT_EQ("mx\r", formKeys);  // Tab is a dialog key, no character
    EXPECT_EQ("m\r", buttonKeys);
}

// Each control with a non-empty hint gets one tool in a single tooltip window kept as a property
// of the form. A hint set after creation adds a tool, and an empty hint removes it.
TEST(Controls, HintsBecomeTooltips) {
    TestForm form;
    TCheckBox onTheHour(&form, "CheckBoxOnTheHour");
    TCheckBox plain(&form, "Plain");
    onTheHour.SetHint("Insures the pop ups occur on the hour (useful for tracking time)");
    form.HandleNeeded();
    HWND tip = static_cast<HWND>(GetPropA(form.Handle(), "OrvaneTips"));
    ASSERT_NE(nullptr, tip);
    EXPECT_EQ(1, SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0));
    plain.SetHint("Another");
    EXPECT_EQ(2, SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0));
    plain.SetHint("");
    EXPECT_EQ(1, SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0));
}

// The form is shown without activation so focus can be set. Tab passes over the label, which has
// no tab stop, and the group box, and lands on the check box inside the group.
TEST(Controls, TabMovesTheFocusToTheNextTabStop) {
    TestForm form;
    TButton first(&form, "First");
    TLabel label(&form, "Label");  // no tab stop
    TGroupBox group(&form, "Group");
    TCheckBox inside(&group, "Inside");
    first.SetBounds(10, 10, 60, 25);
    label.SetBounds(10, 40, 60, 13);
    group.SetBounds(10, 60, 200, 60);
    inside.SetBounds(8, 20, 100, 17);
    form.ShowNoActivate();
    first.SetFocus();
    ASSERT_TRUE(first.Focused()) << "the button took no focus";
    SendMessageA(first.Handle(), WM_KEYDOWN, VK_TAB, 0);
    EXPECT_TRUE(inside.Focused());
}
