// The active modal dialog: a scope makes a dialog active and gives the place back to the one
// before it; a destroyed dialog is never handed out; the panes' message boxes are active while
// they run, the other boxes leave the active dialog alone.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

#include "ActiveModalScope.h"
#include "GeneratedSkin.h"
#include "MsgBoxDlg.h"
#include "ShowMsgBox.h"

namespace {

// The message box that shows, or null.
CMsgBoxDlg* ShownBox() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* box = dynamic_cast<CMsgBoxDlg*>(window);
    if (box && box->isVisible()) return box;
  }
  return nullptr;
}

}  // namespace

TEST(ActiveModalScope, NestedScopesHandTheirPlaceBack) {
  QWidget main;
  QWidget outer;
  QWidget inner;
  ASSERT_EQ(ActiveModalDialog(), nullptr);
  EXPECT_EQ(NoticeParent(&main), &main);
  {
    const ActiveModalScope first(&outer);
    EXPECT_EQ(ActiveModalDialog(), &outer);
    {
      const ActiveModalScope second(&inner);
      EXPECT_EQ(ActiveModalDialog(), &inner);
      EXPECT_EQ(NoticeParent(&main), &inner);
    }
    EXPECT_EQ(ActiveModalDialog(), &outer);
    EXPECT_EQ(NoticeParent(&main), &outer);
    ClearActiveModalDialog();
    EXPECT_EQ(NoticeParent(&main), &main);
  }
  EXPECT_EQ(ActiveModalDialog(), nullptr);
}

TEST(ActiveModalScope, ADestroyedDialogIsNeverHandedOut) {
  QWidget main;
  auto outer = std::make_unique<QWidget>();
  auto inner = std::make_unique<QWidget>();
  {
    const ActiveModalScope first(outer.get());
    {
      const ActiveModalScope second(inner.get());
      inner.reset();
      EXPECT_EQ(ActiveModalDialog(), nullptr);
      EXPECT_EQ(NoticeParent(&main), &main);
      outer.reset();  // the place to give back is gone as well
    }
    EXPECT_EQ(ActiveModalDialog(), nullptr);
    EXPECT_EQ(NoticeParent(&main), &main);
  }
  EXPECT_EQ(ActiveModalDialog(), nullptr);
}

TEST(ActiveModalScope, TheActiveBoxIsActiveWhileItRunsAndAPlainBoxIsNot) {
  GeneratedSkin skin;
  QWidget opener;
  const ActiveModalScope openerScope(&opener);
  struct Case {
    const char* name;
    std::function<int()> show;
    bool active;
  };
  const Case cases[] = {
      {"the panes' box",
       [] { return ShowActiveMsgBox(nullptr, QStringLiteral("删除吗？"), 3, {}, 1, 1); }, true},
      {"a plain box", [] { return ShowMsgBox(nullptr, QStringLiteral("已保存。")); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool shown = false;
    QTimer::singleShot(0, [&] {
      CMsgBoxDlg* box = ShownBox();
      ASSERT_NE(box, nullptr);
      shown = true;
      EXPECT_EQ(ActiveModalDialog(), c.active ? static_cast<QWidget*>(box) : &opener);
      box->EndDialog(2);
    });
    EXPECT_EQ(c.show(), 2);
    EXPECT_TRUE(shown);
    EXPECT_EQ(ActiveModalDialog(), &opener);
  }
}
