/*
 * Runs dialogs and checks how a modal run starts, ends and treats the windows around it. Since
 * DoModal blocks, messages are mostly posted beforehand, and the modal loop then delivers them in
 * order: one runs a callback inside the run, another ends it with a chosen code. The callbacks
 * note what they saw in local variables, which are checked after DoModal has returned. These start
 * at a value other than the expected one, so a callback that never ran is noticed.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include <functional>
#include <thread>
#include <vector>

#include "Dialog.h"
#include "TestSupport.h"

namespace {

constexpr UINT kEnd = WM_USER + 10;
constexpr UINT kRun = WM_USER + 11;
constexpr UINT kNumbered = WM_USER + 12;

class CCountingWnd : public CWnd {
 public:
  std::vector<WPARAM> numbers;

 protected:
  LRESULT OnNumbered(WPARAM wParam, LPARAM) {
    numbers.push_back(wParam);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingWnd, CWnd)
ON_MESSAGE(kNumbered, OnNumbered)
END_MESSAGE_MAP()

// A dialog driven by the test: kEnd ends it with wParam, kRun runs `whileModal`, and a timer
// started in OnInitDialog ends it with the code it was given.
class CTestDialog : public CDialog {
 public:
  using CDialog::CDialog;

  std::function<void()> onInit;
  // Must be set before kRun is delivered: OnRun calls it unchecked, and an empty std::function
  // throws. onInit may stay empty.
  std::function<void()> whileModal;
  // Zero means no timer; another value starts one and is also the dialog's result.
  UINT_PTR timerEndsWith = 0;
  int initCalls = 0;

 protected:
  bool OnInitDialog() override {
    ++initCalls;
    if (timerEndsWith) SetTimer(1, 20);
    if (onInit) onInit();
    return true;
  }
  void OnTimer(UINT_PTR id) override {
    // Stopped first, or the timer would go on firing.
    KillTimer(id);
    EndDialog(static_cast<INT_PTR>(timerEndsWith));
  }
  LRESULT OnEnd(WPARAM wParam, LPARAM) {
    EndDialog(static_cast<INT_PTR>(wParam));
    return 0;
  }
  LRESULT OnRun(WPARAM, LPARAM) {
    whileModal();
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
ON_MESSAGE(kEnd, OnEnd)
ON_MESSAGE(kRun, OnRun)
END_MESSAGE_MAP()

TEST(DialogTest, EndDialogFromAPostedMessageEndsTheModalRun) {
  CTestDialog dialog;
  bool visibleWhileModal = false;
  bool runningWhileModal = false;
  dialog.whileModal = [&] {
    visibleWhileModal = dialog.isVisible();
    runningWhileModal = dialog.IsModalRunning();
  };
  ASSERT_TRUE(dialog.PostMessage(kRun));
  ASSERT_TRUE(dialog.PostMessage(kEnd, 42));
  EXPECT_EQ(dialog.DoModal(), 42);
  EXPECT_EQ(dialog.initCalls, 1);
  EXPECT_TRUE(visibleWhileModal);
  EXPECT_TRUE(runningWhileModal);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(dialog.IsModalRunning());

  // A dialog object runs again.
  ASSERT_TRUE(dialog.PostMessage(kEnd, IDYES));
  EXPECT_EQ(dialog.DoModal(), IDYES);
}

TEST(DialogTest, EndDialogFromATimerEndsTheModalRun) {
  CTestDialog dialog;
  dialog.timerEndsWith = 7;
  EXPECT_EQ(dialog.DoModal(), 7);
}

TEST(DialogTest, EndDialogDuringInitReturnsWithoutShowing) {
  CTestDialog dialog;
  bool shown = false;
  dialog.onInit = [&] { dialog.EndDialog(IDNO); };
  dialog.whileModal = [&] { shown = true; };
  // The run ends before a loop of its own could deliver this, so the message stays queued. The
  // flag shown records its delivery, not that the window was visible.
  dialog.PostMessage(kRun);
  EXPECT_EQ(dialog.DoModal(), IDNO);
  EXPECT_FALSE(dialog.isVisible());
  QCoreApplication::processEvents();  // the queued kRun runs outside the modal run
  EXPECT_TRUE(shown);
}

// A dialog ended while a dialog opened inside its run is still running leaves the screen at
// once; its own run returns, with its code, once the inner one has ended.
TEST(DialogTest, EndedOuterDialogHidesWhileAnInnerRunGoesOn) {
  CTestDialog outer, inner;
  bool outerVisibleInside = true;
  bool outerRunningInside = false;
  INT_PTR innerResult = 0;
  outer.whileModal = [&] {
    inner.PostMessage(kRun);
    innerResult = inner.DoModal();
  };
  inner.whileModal = [&] {
    // Two DoModal calls are on the stack here. The outer dialog is hidden at once but counts as
    // running until the inner one gets kEnd, returns IDYES and lets the outer run finish with
    // IDNO.
    outer.EndDialog(IDNO);
    outerVisibleInside = outer.isVisible();
    outerRunningInside = outer.IsModalRunning();
    inner.PostMessage(kEnd, IDYES);
  };
  outer.PostMessage(kRun);
  EXPECT_EQ(outer.DoModal(), IDNO);
  EXPECT_EQ(innerResult, IDYES);
  EXPECT_FALSE(outerVisibleInside);
  EXPECT_TRUE(outerRunningInside);
}

TEST(DialogTest, PostsToOtherWindowsAreDeliveredWhileModal) {
  CCountingWnd other;
  CTestDialog dialog;
  const HWND otherHandle = other.GetSafeHwnd();
  const HWND dialogHandle = dialog.GetSafeHwnd();
  // The worker uses handles and touches neither object. It posts kEnd last, so the five numbers,
  // queued earlier for another window, must be handled before DoModal returns.
  std::thread worker([=] {
    for (WPARAM i = 0; i < 5; ++i)
      PostMessage(otherHandle, kNumbered, i);
    PostMessage(dialogHandle, kEnd, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  worker.join();
  // No event loop ran since DoModal returned: the modal loop delivered them.
  EXPECT_EQ(other.numbers, (std::vector<WPARAM>{0, 1, 2, 3, 4}));
}

TEST(DialogTest, ModalRunDisablesTheParentWindowUntilItEnds) {
  CCountingWnd owner;
  CWnd child(&owner);
  owner.show();
  // The dialog's parent is the inner child, but it is the owner window around it that must be
  // disabled.
  CTestDialog dialog(&child);
  bool ownerEnabled = true;
  bool dialogEnabled = false;
  dialog.whileModal = [&] {
    ownerEnabled = owner.isEnabled();
    dialogEnabled = dialog.isEnabled();
  };
  dialog.PostMessage(kRun);
  dialog.PostMessage(kEnd, IDOK);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(dialogEnabled);
  EXPECT_TRUE(owner.isEnabled());

  // An owner that was disabled before stays disabled.
  owner.setEnabled(false);
  // The run has to restore the earlier state instead of simply enabling the owner.
  dialog.PostMessage(kEnd, IDOK);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_FALSE(owner.isEnabled());
}

TEST(DialogTest, NestedDoModalOfARunningDialogFails) {
  CTestDialog dialog;
  INT_PTR nested = 0;
  // The refused call returns -1 without a loop of its own; a nested loop would take the queued
  // kEnd and return IDOK.
  dialog.whileModal = [&] { nested = dialog.DoModal(); };
  dialog.PostMessage(kRun);
  dialog.PostMessage(kEnd, IDOK);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(nested, -1);
}

TEST(DialogTest, KeysAndCloseEndTheModalRun) {
  struct Case {
    int key;  // 0: the window is closed
    INT_PTR expected;
  };
  // Return and Enter are separate Qt keys, the second on the keypad. No kEnd is posted here, so a
  // key that did not end the run would leave the test hanging.
  const Case cases[] = {
      {Qt::Key_Escape, IDCANCEL}, {Qt::Key_Return, IDOK}, {Qt::Key_Enter, IDOK}, {0, IDCANCEL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    CTestDialog dialog;
    dialog.whileModal = [&] {
      if (c.key) {
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &press);
      } else {
        dialog.close();
      }
    };
    dialog.PostMessage(kRun);
    EXPECT_EQ(dialog.DoModal(), c.expected);
  }
}

TEST(DialogTest, ModelessDialogShowsAndEndDialogHidesIt) {
  CTestDialog dialog;
  // Create runs OnInitDialog and shows the window but starts no modal run, so EndDialog has only
  // to hide it.
  EXPECT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.initCalls, 1);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.IsModalRunning());
  dialog.EndDialog(IDOK);
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
