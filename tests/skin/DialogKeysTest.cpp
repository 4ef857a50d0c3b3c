// The Escape and Enter keys of a small dialog: Escape runs the cancel action, either Enter key
// the default action; other keys, other messages and keys without an action pass on.

#include <gtest/gtest.h>

#include <string>

#include "DialogKeys.h"

namespace {

TEST(DialogKeysTest, EscapeAndEnterRunTheirActions) {
  struct Case {
    UINT message;
    int key;
    bool withEnter;
    bool taken;
    const char* ran;
  };
  const Case cases[] = {
      {WM_KEYDOWN, Qt::Key_Escape, true, true, "escape"},
      {WM_KEYDOWN, Qt::Key_Return, true, true, "enter"},
      {WM_KEYDOWN, Qt::Key_Enter, true, true, "enter"},
      // Enter without an action passes on; Escape still closes.
      {WM_KEYDOWN, Qt::Key_Return, false, false, ""},
      {WM_KEYDOWN, Qt::Key_Escape, false, true, "escape"},
      {WM_KEYDOWN, Qt::Key_Space, true, false, ""},
      {WM_SYSKEYDOWN, Qt::Key_Escape, true, false, ""},
      {WM_LBUTTONDOWN, 0, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.message) + "/" + std::to_string(c.key));
    std::string ran;
    InputMessage msg;
    msg.message = c.message;
    msg.key = c.key;
    DialogKeyActions actions{[&ran] { ran += "escape"; }, nullptr};
    if (c.withEnter) actions.enter = [&ran] { ran += "enter"; };
    EXPECT_EQ(TakeDialogKey(msg, actions), c.taken);
    EXPECT_EQ(ran, c.ran);
  }
}

}  // namespace
