// The keyboard of a form, typed for real: the control under the focus is asked about the
// very key it is given (WM_GETDLGCODE with the message) and keeps the keys it asks for.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/Forms.h"
#include "tests/support/FormKeys.h"

namespace {

// An edit that wants Tab, and of the other dialog keys Enter only: it answers for the
// key of the message it is asked about.
class KeyPickyEdit : public TEdit {
 public:
  using TEdit::TEdit;
  std::vector<WPARAM> keys;  // the key-downs that reached it

 protected:
  LRESULT ControlWndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_KEYDOWN) keys.push_back(wParam);
    LRESULT r = TEdit::ControlWndProc(msg, wParam, lParam);
    if (msg == WM_GETDLGCODE) {
      r |= DLGC_WANTTAB;
      const MSG* asked = reinterpret_cast<const MSG*>(lParam);
      if (asked && asked->message == WM_KEYDOWN && asked->wParam == VK_RETURN) r |= DLGC_WANTMESSAGE;
    }
    return r;
  }
};

struct KeysForm : TForm {
  KeysForm() : TForm("KeysForm") { SetClientSize(300, 120); }
  ~KeysForm() override { DestroyHandle(); }
};

bool Has(const std::vector<WPARAM>& keys, WPARAM key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

TEST(DialogKeys, AControlKeepsTheKeysItAsksForByKey) {
  KeysForm form;
  KeyPickyEdit picky(&form, "Picky");
  TEdit plain(&form, "Plain");
  TButton ok(&form, "Ok"), cancel(&form, "Cancel");
  picky.SetBounds(10, 10, 120, 21);
  plain.SetBounds(10, 40, 120, 21);
  ok.SetBounds(10, 80, 75, 25);
  cancel.SetBounds(100, 80, 75, 25);
  ok.SetDefault(true);
  cancel.SetCancel(true);
  int oks = 0, cancels = 0;
  ok.OnClick = [&](TComponent*) { ++oks; };
  cancel.OnClick = [&](TComponent*) { ++cancels; };
  form.Show();
  ASSERT_TRUE(formtest::FrontWithFocus(form.Handle(), picky.Handle()));

  ASSERT_TRUE(formtest::TypeKeys(VK_TAB));
  EXPECT_TRUE(picky.Focused()) << "it wants Tab";
  EXPECT_TRUE(Has(picky.keys, VK_TAB));
  ASSERT_TRUE(formtest::TypeKeys(VK_RETURN));
  EXPECT_TRUE(Has(picky.keys, VK_RETURN)) << "it wants Enter";
  EXPECT_EQ(oks, 0);
  ASSERT_TRUE(formtest::TypeKeys(VK_ESCAPE));
  EXPECT_FALSE(Has(picky.keys, VK_ESCAPE)) << "Esc stays the form's";
  EXPECT_EQ(cancels, 1);

  // A plain edit leaves all three to the form.
  ASSERT_TRUE(formtest::FrontWithFocus(form.Handle(), plain.Handle()));
  ASSERT_TRUE(formtest::TypeKeys(VK_RETURN));
  EXPECT_EQ(oks, 1);
  ASSERT_TRUE(formtest::TypeKeys(VK_TAB));
  EXPECT_TRUE(ok.Focused());
  form.Hide();
}
