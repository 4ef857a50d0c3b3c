// The main window's routing of friend-verification events: each event as the friend routines
// hand it (by its type) to one action, and each action carried out by the subsystem that does
// it.

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

#include "CallRecorder.h"
#include "FriendFollowUps.h"
#include "FriendMainWindowCalls.h"
#include "FriendVerifyDispatch.h"
#include "KivDlg.h"
#include "MainWindowStandIns.h"

namespace {

constexpr std::uint32_t kContact = 1002;

// The events the friend routines hand to the main window.
class HandedEvents : public FriendMainWindowCalls {
 public:
  HandedEvents() { Register(this); }
  ~HandedEvents() override { Register(nullptr); }
  void OnFriendVerifyMessage(const FriendVerifyEvent& event) override { events.push_back(event); }
  std::vector<FriendVerifyEvent> events;
};

// The event the routines make of a stored or received event of the type.
FriendVerifyEvent EventOfType(std::uint32_t type, bool store) {
  HandedEvents handed;
  ShowFriendLimitMessage(kContact, type, 7, 1700000000, store, QStringLiteral("附加 \"x\""));
  EXPECT_EQ(handed.events.size(), 1u);
  return handed.events.empty() ? FriendVerifyEvent{} : handed.events[0];
}

const char* Name(FriendVerifyAction action) {
  static constexpr const char* kNames[] = {"ask verification", "confirm deletion", "store",
                                           "tray pop-up",      "modeless dialog",  "message box",
                                           "modal dialog"};
  return kNames[static_cast<int>(action)];
}

}  // namespace

TEST(FriendVerifyDispatchTest, EachTypeTakesItsRoute) {
  using A = FriendVerifyAction;
  struct Row {
    std::vector<std::uint32_t> types;
    bool store;  // what the caller asks
    A action;
  };
  const Row rows[] = {
      // Results of the user's own actions pop up over the main window and are not kept.
      {{11, 12, 14, 22, 23, 24}, true, A::TrayPopup},
      {{11, 12, 14, 22, 23, 24}, false, A::TrayPopup},
      // Results from the other side and incoming requests are kept in the records...
      {{13, 15, 16, 20, 21, 28, 31, 41, 30}, true, A::Store},
      // ... and shown when the caller does not keep them.
      {{13, 15, 16, 20, 21, 28, 31, 41}, false, A::TrayPopup},
      {{30}, false, A::ModelessDialog},
      // The friend-limit failures are notices with their texts, kept or not.
      {{25, 26, 27}, true, A::MessageBox},
      {{25, 26, 27}, false, A::MessageBox},
      // Events the routines leave as they are show the type modally.
      {{17, 18, 19, 29, 32, 40}, true, A::ModalDialog},
      // The dialog's own requests.
      {{10}, true, A::AskVerification},
      {{51}, true, A::ConfirmDeletion},
  };
  for (const Row& row : rows) {
    for (std::uint32_t type : row.types) {
      SCOPED_TRACE(testing::Message() << "type " << type << (row.store ? " stored" : ""));
      EXPECT_STREQ(Name(RouteFriendVerifyEvent(EventOfType(type, row.store))), Name(row.action));
    }
  }
}

TEST(FriendVerifyDispatchTest, EachRouteReachesTheSubsystemThatCarriesItOut) {
  MainWindowStandIns standIns;
  CKivDlg window;
  struct Notice {
    QWidget* parent;
    QString text;
  };
  std::vector<Notice> notices;
  const FriendVerifyDispatch dispatch([&window] { return &window; },
                                      [&](QWidget* parent, const QString& text) {
                                        notices.push_back({parent, text});
                                      });
  struct Case {
    std::uint32_t type;
    bool store;
    QStringList lines;
  };
  const QString dialog =
      QStringLiteral("the contact panes will open the friend dialog %1 for 1002 in style %2");
  const Case cases[] = {
      {10, true, {dialog.arg(10).arg(2)}},
      {51, true, {dialog.arg(51).arg(1)}},
      {22, true, {dialog.arg(22).arg(0)}},
      {30, false, {dialog.arg(30).arg(2)}},
      {19, true, {dialog.arg(19).arg(1)}},
      {30,
       true,
       {QStringLiteral("the group windows will file friend verification 30 of contact 1002"),
        QStringLiteral("the incoming events will show friend verification 30 of contact 1002")}},
      {26, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CallRecorder::Clear();
    dispatch.Dispatch(EventOfType(c.type, c.store));
    EXPECT_EQ(CallRecorder::Lines(), c.lines);
  }
  // The notice shows the event's text over the window the dispatch was given.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].parent, &window);
  EXPECT_EQ(notices[0].text, QStringLiteral("操作失败，对方好友数量已达上限。"));
  EXPECT_EQ(dispatch.NoticeParent(), &window);
  // Without a window to show them over, the notices have no parent.
  EXPECT_EQ(FriendVerifyDispatch({}).NoticeParent(), nullptr);
}
