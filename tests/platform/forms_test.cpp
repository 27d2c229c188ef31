// Forms: size constraints, anchors, show/close protocol, modal loop, timers, exceptions.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>
#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/Seams.h"
#include "platform/Timer.h"

namespace {

// Fixed layout shared by most tests: a 408 by 154 client area, a minimum size of 410 by 90, and
// three controls with different anchor sets, so one resize moves, stretches or leaves each control
// in its own way.
struct QuoteForm : TForm {
    TButton ok{this, "ButtonOK"};
    TLabel info{this, "LabelQuoteInfo"};
    TButton big{this, "Big"};
    QuoteForm() : TForm("QuoteForm") {
        SetClientSize(408, 154);
        // Minimum width and height of the whole window. Any smaller setting is raised to these
        // values, with or without a window.
        SetConstraints(410, 90);
        ok.SetBounds(339, 126, 65, 25);
        ok.SetAnchors(akRight | akBottom);
        info.SetBounds(4, 137, 191, 16);
        info.SetAnchors(akLeft | akRight | akBottom);
        big.SetBounds(8, 4, 395, 100);
        big.SetAnchors(akLeft | akTop | akRight | akBottom);
    }
    // The window goes away here, while the control members still exist; they are destroyed only
    // after this body has run.
    ~QuoteForm() override { DestroyHandle(); }
};

// Calls ResetSeams on scope exit, so seams replaced in a test are put back even when an ASSERT
// returns early.
class SeamGuard {
public:
    ~SeamGuard() { ResetSeams(); }
};

}  // namespace

// The minimum is checked in three places: the form's own size, the real window rectangle, and the
// minimum tracking size the window reports through WM_GETMINMAXINFO.
TEST(Forms, MinimumSizeIsKept) {
    QuoteForm form;
    form.SetWidth(200);
    EXPECT_EQ(410, form.Width());
    form.HandleNeeded();
    // Both sizes are below the minimum: 300 becomes 410 and 50 becomes 90.
    form.SetBounds(10, 10, 300, 50);
    EXPECT_EQ(410, form.Width());
    EXPECT_EQ(90, form.Height());
    RECT r;
    GetWindowRect(form.Handle(), &r);
    EXPECT_EQ(410, r.right - r.left);
    MINMAXINFO mmi{};
    SendMessageA(form.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    EXPECT_EQ(410, mmi.ptMinTrackSize.x);
    EXPECT_EQ(90, mmi.ptMinTrackSize.y);
}

TEST(Forms, AnchoredControlsFollowTheFormAtOnce) {
    // Runs once on stored bounds alone and once with real child windows, so anchoring must work in
    // both cases.
    for (bool withWindow : {false, true}) {
        SCOPED_TRACE(withWindow);
        QuoteForm form;
        if (withWindow) form.HandleNeeded();
        int w0 = form.Width(), h0 = form.Height();
        // Width grows by 100 and height by 50. big, anchored on all sides, goes from 395 by 100 to
        // 495 by 150 and keeps left 8. ok, anchored right and bottom, moves from 339,126 to
        // 439,176 and keeps width 65. info stretches from 191 to 291 and moves down from 137 to
        // 187.
        form.SetWidth(w0 + 100);
        form.SetHeight(h0 + 50);
        EXPECT_EQ(495, form.big.Width());
        EXPECT_EQ(150, form.big.Height());
        EXPECT_EQ(8, form.big.Left());
        EXPECT_EQ(439, form.ok.Left());
        EXPECT_EQ(176, form.ok.Top());
        EXPECT_EQ(65, form.ok.Width());
        EXPECT_EQ(291, form.info.Width());
        EXPECT_EQ(187, form.info.Top());
        if (withWindow) {
            RECT r;
            GetWindowRect(form.big.Handle(), &r);
            EXPECT_EQ(495, r.right - r.left);
            // The client area grows by the same amount: 408 + 100 = 508.
            EXPECT_EQ(508, form.ClientWidth());
        }
        // Back to the start: everything where it was.
        form.SetBounds(form.Left(), form.Top(), w0, h0);
        // Sizing back to w0 by h0 undoes the anchor offsets exactly.
        EXPECT_EQ(395, form.big.Width());
        EXPECT_EQ(339, form.ok.Left());
    }
}

// Controls on demand: the form's window alone first; all controls, in their order and
// with their values, once the form shows (even through plain ShowWindow) or once one
// of them is needed; OnCreate runs after them, once.
TEST(Forms, ControlsOnDemandComeAllAtOnceInTheirOrder) {
    // Adds one more level: the check box's parent is the group box, so its window needs the
    // group's window first.
    struct Nested : QuoteForm {
        TGroupBox group{this, "Group"};
        TCheckBox box{&group, "Box"};
    };
    // Trigger 0 asks for the innermost control, 1 shows the window through the system call, and 2
    // uses the form's own show.
    for (int trigger = 0; trigger < 3; ++trigger) {
        SCOPED_TRACE(trigger);
        Nested form;
        form.SetControlsOnDemand(true);
        // These are set while no control window exists; they must reach the windows once those are
        // made.
        form.ok.SetCaption("&OK");
        form.box.SetChecked(true);
        int created = 0;
        // Counts runs, and checks that the deepest control already has its window when OnCreate
        // fires.
        form.OnCreate = [&](TComponent*) {
            ++created;
            EXPECT_TRUE(form.box.HandleAllocated());
        };
        form.HandleNeeded();
        ASSERT_TRUE(form.HandleAllocated());
        EXPECT_FALSE(form.ok.HandleAllocated());
        // The form's window exists but has no child window yet.
        EXPECT_EQ(nullptr, GetWindow(form.Handle(), GW_CHILD));
        EXPECT_EQ(0, created);
        if (trigger == 0) form.box.HandleNeeded();  // the innermost one needed
        if (trigger == 1) ShowWindow(form.Handle(), SW_SHOWNA);
        if (trigger == 2) form.ShowNoActivate();
        ASSERT_TRUE(form.ok.HandleAllocated());
        EXPECT_EQ(1, created);
        std::vector<HWND> order;
        // Walks the form's child windows in z order, starting from the first child. The expected
        // order is the declaration order ok, info, big, group; the box is a child of the group,
        // not of the form.
        for (HWND h = GetWindow(form.Handle(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) order.push_back(h);
        EXPECT_EQ((std::vector<HWND>{form.ok.Handle(), form.info.Handle(), form.big.Handle(), form.group.Handle()}),
                  order);
        char text[16] = "";
        GetWindowTextA(form.ok.Handle(), text, sizeof text);
        EXPECT_STREQ("&OK", text);
        EXPECT_EQ(BST_CHECKED, SendMessageA(form.box.Handle(), BM_GETCHECK, 0, 0));
        // Hiding and showing again must not run OnCreate a second time.
        form.Hide();
        form.Show();
        EXPECT_EQ(1, created);
    }
}

TEST(Forms, CloseQueryCloseAndShowEvents) {
    QuoteForm form;
    int shows = 0, hides = 0, closes = 0;
    bool allow = false;
    form.OnShow = [&](TComponent*) { ++shows; };
    form.OnHide = [&](TComponent*) { ++hides; };
    // The answer comes from allow, so the first WM_CLOSE is refused and the second is accepted.
    form.OnCloseQuery = [&](TComponent*, bool& canClose) { canClose = allow; };
    form.OnClose = [&](TComponent*, TCloseAction&) { ++closes; };
    form.ShowNoActivate();
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(1, shows);
    SendMessageA(form.Handle(), WM_CLOSE, 0, 0);
    // After a refused close the form stays shown and OnClose never runs.
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(0, closes);
    allow = true;
    SendMessageA(form.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(1, closes);
    // An accepted close hides the form, both in its own state and as a real window, and fires
    // OnHide once.
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(IsWindowVisible(form.Handle()));
    EXPECT_EQ(1, hides);
    // No taskbar button: owned by the application's hidden tool window.
    EXPECT_EQ(Application.Handle(), GetWindow(form.Handle(), GW_OWNER));
    EXPECT_TRUE(GetWindowLongA(Application.Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
}

// A form that handles some messages itself and passes the rest on.
struct MappedForm : TForm {
    int userMessages = 0;
    int moves = 0;
    MappedForm() : TForm("Mapped") {}
    ~MappedForm() override { DestroyHandle(); }
    // Handles WM_USER and WM_MOVE itself and returns 0 without calling the base class. Every other
    // message goes to TForm::WndProc, so default handling goes on.
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_USER) {
            ++userMessages;
            return 0;
        }
        if (msg == WM_MOVE) {
            ++moves;
            return 0;
        }
        return TForm::WndProc(msg, wParam, lParam);
    }
};

TEST(Forms, MessageMapOverride) {
    MappedForm form;
    form.HandleNeeded();
    SendMessageA(form.Handle(), WM_USER, 98, 99);
    EXPECT_EQ(1, form.userMessages);
    form.SetLeft(form.Left() + 5);
    // The check is at least 1 rather than exactly 1, because more than one WM_MOVE may arrive for
    // a single move.
    EXPECT_GE(form.moves, 1);
}

TEST(Forms, ShowModalEndsOnCloseWithCancel) {
    QuoteForm form;
    int closes = 0;
    form.OnClose = [&](TComponent*, TCloseAction&) { ++closes; };
    // The message is posted rather than sent, so WM_CLOSE is handled only once the modal loop is
    // pumping messages.
    form.OnShow = [&](TComponent*) { PostMessageA(form.Handle(), WM_CLOSE, 0, 0); };
    // A close with no modal result set gives mrCancel.
    EXPECT_EQ(mrCancel, form.ShowModal());
    EXPECT_EQ(1, closes);
    EXPECT_FALSE(form.Visible());

    form.ok.SetModalResult(mrOk);
    // When the posted click is handled, the button's modal result becomes the form's result and
    // ends the loop.
    form.OnShow = [&](TComponent*) { PostMessageA(form.ok.Handle(), BM_CLICK, 0, 0); };
    EXPECT_EQ(mrOk, form.ShowModal());
    EXPECT_EQ(2, closes);

    // A result set before the loop waits for anything ends it at once.
    form.OnShow = [&](TComponent*) { form.SetModalResult(mrOk); };
    // OnClose still runs on this path, so closes reaches 3.
    EXPECT_EQ(mrOk, form.ShowModal());
    EXPECT_EQ(3, closes);

    // An exception out of the close handler leaves no window disabled behind.
    QuoteForm other;
    // A second shown form, used to check that it is enabled again after the modal loop ends with
    // an exception.
    other.ShowNoActivate();
    form.OnClose = [](TComponent*, TCloseAction&) { throw std::runtime_error("close failed"); };
    // The exception leaves ShowModal itself; afterwards the form is neither modal nor visible.
    EXPECT_THROW(form.ShowModal(), std::runtime_error);
    EXPECT_FALSE(form.Modal());
    EXPECT_FALSE(form.Visible());
    EXPECT_TRUE(IsWindowEnabled(other.Handle()));
}

TEST(Forms, ExceptionInHandlerIsShownNotPropagated) {
    SeamGuard guard;
    std::string shown;
    // Replaces the message box with a capture: the error text is recorded instead of shown, and
    // IDOK is returned as if the user confirmed.
    Seams().ShowMessageBox = [&](HWND, const std::string& text, const std::string&, UINT) {
        shown = text;
        return IDOK;
    };
    QuoteForm form;
    form.ok.OnClick = [](TComponent*) { throw std::runtime_error("Settings file not written"); };
    form.HandleNeeded();
    // The click is sent directly, so OnClick runs inside the button's window procedure; the
    // exception is caught there and shown.
    SendMessageA(form.ok.Handle(), BM_CLICK, 0, 0);
    // The shown text is the exception message with a period added.
    EXPECT_EQ("Settings file not written.", shown);

    // A click by access key runs in the message loop, before any window procedure: its
    // exception is shown the same way and the loop goes on.
    shown.clear();
    form.ok.SetCaption("&OK");
    form.ShowNoActivate();
    // A WM_SYSCHAR for the access key of "&OK". Bit 29 of lParam is the context code that means
    // Alt is held down.
    PostMessageA(form.ok.Handle(), WM_SYSCHAR, 'o', 1 << 29);
    Application.ProcessMessages();
    EXPECT_EQ("Settings file not written.", shown);
}

TEST(Forms, PlacementRoundTrip) {
    QuoteForm form;
    form.SetBounds(100, 120, 500, 200);
    WINDOWPLACEMENT wp = form.GetPlacement();
    // rcNormalPosition is relative to the work area, so a screen left of 100 reads as 100 -
    // area.Left.
    ScreenRect area = PrimaryWorkArea();
    EXPECT_EQ(100 - area.Left, wp.rcNormalPosition.left);
    EXPECT_EQ(500, wp.rcNormalPosition.right - wp.rcNormalPosition.left);
    form.HandleNeeded();
    // The target screen rectangle is at 50,60 with size 450 by 180, converted to work-area
    // coordinates the same way.
    wp.rcNormalPosition = RECT{50 - area.Left, 60 - area.Top, 50 - area.Left + 450, 60 - area.Top + 180};
    // With SW_HIDE the window stays hidden while the placement is applied.
    wp.showCmd = SW_HIDE;
    form.SetPlacement(wp);
    EXPECT_EQ(50, form.Left());
    EXPECT_EQ(60, form.Top());
    EXPECT_EQ(450, form.Width());
    WINDOWPLACEMENT back = form.GetPlacement();
    EXPECT_EQ(wp.rcNormalPosition.left, back.rcNormalPosition.left);
    EXPECT_EQ(wp.rcNormalPosition.bottom, back.rcNormalPosition.bottom);
}

TEST(Timers, RunOnlyWhileEnabledWithInterval) {
    QuoteForm form;
    TTimer timer(&form, "TimerAutoHide");
    timer.SetEnabled(false);
    timer.SetInterval(60000);
    // Running needs Enabled and a non-zero interval. A zero interval stops the timer but leaves
    // Enabled set.
    EXPECT_FALSE(timer.Running());
    form.HandleNeeded();
    EXPECT_FALSE(timer.Running());
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Running());
    timer.SetInterval(0);
    EXPECT_FALSE(timer.Running());
    EXPECT_TRUE(timer.Enabled());
    timer.SetInterval(50);
    int ticks = 0;
    timer.OnTimer = [&](TComponent*) { ++ticks; };
    // Waits up to 5000 ms for two ticks at the 50 ms interval.
    EXPECT_TRUE(Application.ProcessMessagesUntil([&] { return ticks >= 2; }, 5000));
    // A new window of the form takes the running timer along.
    form.DestroyHandle();
    form.HandleNeeded();
    ticks = 0;
    EXPECT_TRUE(Application.ProcessMessagesUntil([&] { return ticks >= 1; }, 5000));
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Running());
}

TEST(Timers, SettingTheIntervalRestartsTheCount) {
    QuoteForm form;
    form.HandleNeeded();
    TTimer timer(&form, "TimerAutoPopUp");
    DWORD fired = 0;
    timer.OnTimer = [&](TComponent*) {
        if (!fired) fired = GetTickCount();
    };
    // Room for stalls of a loaded machine: the second setting comes at least 500 ms
    // after the first and long before the first count could end.
    const DWORD interval = 2000;
    timer.SetInterval(interval);
    // Pumps messages for 500 ms with a condition that never holds, so timer messages are still
    // delivered during the wait.
    Application.ProcessMessagesUntil([] { return false; }, 500);
    ASSERT_EQ(0u, fired) << "the machine stalled for more than a second";
    timer.SetInterval(interval);  // same value: the count starts again
    // Worked case: the first setting is at t0 and the second at t0 + 500. With the restart the
    // timer fires near t0 + 2500, about 2000 ms after restarted. Without it, it would fire near t0
    // + 2000, only 1500 ms after. The check allows 200 ms of slack below 2000.
    const DWORD restarted = GetTickCount();
    ASSERT_TRUE(Application.ProcessMessagesUntil([&] { return fired != 0; }, 10000));
    // Without the restart it would have fired at most 1500 ms after the second setting.
    EXPECT_GE(fired - restarted, interval - 200);
}

TEST(Application, MinimizeFiresOnceAndRestoreClears) {
    int minimized = 0, restored = 0;
    // Application is one global object for all tests. Since these lambdas capture this test's
    // locals, they are cleared before the test ends.
    Application.OnMinimize = [&] { ++minimized; };
    Application.OnRestore = [&] { ++restored; };
    Application.Minimize();
    // A second Minimize while already minimized does not fire OnMinimize again.
    Application.Minimize();
    EXPECT_TRUE(Application.Minimized());
    EXPECT_EQ(1, minimized);
    Application.Restore();
    EXPECT_FALSE(Application.Minimized());
    EXPECT_EQ(1, restored);
    // Showing a form, in whatever way, restores the program.
    Application.Minimize();
    TForm form("Shown");
    form.HandleNeeded();
    // Showing through the system call, not a form method, still restores the application, so
    // restored reaches 2.
    ShowWindow(form.Handle(), SW_SHOWNOACTIVATE);
    EXPECT_FALSE(Application.Minimized());
    EXPECT_EQ(2, restored);
    Application.OnMinimize = nullptr;
    Application.OnRestore = nullptr;
    // The title becomes the window text of the application's hidden window.
    Application.SetTitle("Orvane");
    char title[32] = {};
    GetWindowTextA(Application.Handle(), title, sizeof(title));
    EXPECT_STREQ("Orvane", title);
}
