// The tab strip of a conversation window's right panel alone over a plain window, with the
// pages it joins: nothing is touched before the window's views are made; the tabs of the pages
// the panel holds show, at the panel's left end, and only the chosen one is checked, with its
// close mark; a tab click shows its page and hides the others (the participants of a group
// window, the user card of the others, the file lists); a collapsed panel shows no page; and
// the wheel goes to the list under the cursor.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>

#include <map>
#include <memory>
#include <set>

#include "ChatConversation.h"
#include "ChatElementIds.h"
#include "ChatFileCards.h"
#include "ChatFilePage.h"
#include "ChatFileResults.h"
#include "ChatGroupTransfers.h"
#include "ChatHistoryTab.h"
#include "ChatQuickReplyPage.h"
#include "ChatRemoteAssist.h"
#include "ChatRightTabs.h"
#include "ChatTabStrip.h"
#include "ChatVoiceCall.h"
#include "ExControl.h"
#include "FileControl.h"
#include "KnownPeople.h"
#include "RichEditCtrlEx.h"
#include "SkinTestSupport.h"
#include "TransferTree.h"
#include "Wnd.h"

namespace {

using namespace ChatElement;
namespace Tabs = ChatTabStrip;

constexpr int kElementIds[] = {kTabParticipants, kTabFiles,      kTabHistory,    kTabVoice,
                               kTabRemote,       kTabQuickReply, kCloseFilesTab, kCloseHistoryTab,
                               kCloseVoiceTab,   kExpandBar,     kHistory};
constexpr int kRightLen = 250;

// Counts the wheel events a widget receives.
class WheelCounter : public QObject {
 public:
  explicit WheelCounter(QWidget& widget) { widget.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Wheel) ++wheels;
    return false;
  }
  int wheels = 0;
};

// The strip with its pages over a plain 700 x 500 window, the panel expanded.
struct Panel {
  explicit Panel(ChatKind kind) : chat(kind, kAlice) {
    window.resize(700, 500);
    view.setGeometry(5, 95, 420, 260);
    input.setGeometry(5, 390, 420, 100);
    for (QWidget* page : {&members, &card})
      page->setGeometry(440, 125, 250, 360);
    for (int id : kElementIds) {
      auto element = std::make_unique<CExControl>();
      element->m_nID = id;
      element->m_bVisible = false;
      elements[id] = std::move(element);
    }
    placed.empty = false;
    placed.sidePane = placed.userCard = QRect(440, 125, 250, 360);
    placed.fileList = QRect(440, 125, 250, 170);
    placed.transferTree = QRect(440, 300, 250, 185);
    chat.State().rightPanelShown = true;
    filePage.Make(&input);
  }
  CExControl& Element(int id) { return *elements.at(id); }
  // The tabs shown, by their numbers.
  std::set<int> ShownTabs() {
    std::set<int> shown;
    for (int tab = Tabs::kFirst; tab <= Tabs::kQuickReplies; ++tab)
      if (Element(Tabs::TabElement(tab)).m_bVisible) shown.insert(tab);
    return shown;
  }
  std::set<int> CheckedTabs() {
    std::set<int> checked;
    for (int tab = Tabs::kFirst; tab <= Tabs::kQuickReplies; ++tab)
      if (Element(Tabs::TabElement(tab)).m_bSelected) checked.insert(tab);
    return checked;
  }

  KnownPeople people;
  CWnd window;
  CRichEditCtrlEx view{&window};
  CRichEditCtrlEx input{&window};
  QWidget members{&window};
  QWidget card{&window};
  std::map<int, std::unique_ptr<CExControl>> elements;
  ChatLayout::Result placed;
  bool viewsMade = true;
  int relayouts = 0;
  int rightLen = kRightLen;
  int rememberedRight = kRightLen;
  ChatConversation chat;
  ChatHistoryTab historyTab{chat};
  ChatFileResults results{chat};
  ChatGroupTransfers transfers{window, chat, results, [] {}};
  ChatFileCards cards{
      window, chat,
      ChatFileCards::WindowCalls{[](const QString&) {}, [](const QString&) { return false; }, [] {},
                                 [] {}, [] {}, [] { return true; }}};
  // The page lays the window out again through the strip, as the window does.
  ChatFilePage filePage{window, chat, cards, transfers,
                        ChatFilePage::WindowCalls{[this] { return tabs.Tab(); },
                                                  [this](int tab) { tabs.SetTab(tab); },
                                                  [this] { tabs.Update(); }, [] {}}};
  ChatVoiceCall voice{window, chat, ChatVoiceCall::WindowCalls{}};
  ChatRemoteAssist assist{window, chat, ChatRemoteAssist::WindowCalls{}};
  ChatQuickReplyPage quickReplies;
  ChatRightTabs tabs{
      window,
      chat,
      historyTab,
      filePage,
      voice,
      assist,
      quickReplies,
      rightLen,
      rememberedRight,
      ChatRightTabs::WindowCalls{
          [this](int id) -> CExControl* {
            const auto found = elements.find(id);
            return found == elements.end() ? nullptr : found->second.get();
          },
          [this]() -> const ChatLayout::Result& { return placed; },
          [this]() -> QWidget* { return viewsMade ? &view : nullptr; },
          [this]() -> QWidget* { return viewsMade ? &input : nullptr; },
          [this]() -> QWidget* {
            return viewsMade && ChatSizes::IsGroupKind(chat.Kind()) ? &members : nullptr;
          },
          [this]() -> QWidget* {
            return viewsMade && !ChatSizes::IsGroupKind(chat.Kind()) ? &card : nullptr;
          },
          [this] { ++relayouts; }}};
};

TEST(ChatRightTabsPartTest, NothingIsTouchedBeforeTheViewsAreMade) {
  Panel panel(ChatKind::MultiPerson);
  panel.window.show();
  panel.viewsMade = false;
  panel.filePage.Show();
  panel.tabs.Update();
  panel.tabs.OnTabClick(Tabs::kFirst);
  EXPECT_TRUE(panel.ShownTabs().empty());
  EXPECT_TRUE(panel.CheckedTabs().empty());
  EXPECT_TRUE(panel.members.isVisible());
  EXPECT_FALSE(panel.filePage.FileList()->isVisible());
  const QPoint over = panel.input.mapToGlobal(panel.input.rect().center());
  QWheelEvent wheel(QPointF(), over, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  EXPECT_FALSE(panel.tabs.RouteWheel(wheel));
}

TEST(ChatRightTabsPartTest, TheTabsOfThePagesHeldShowAndOnlyTheChosenOneIsChecked) {
  struct Case {
    const char* what;
    ChatKind kind;
    bool files;
    bool panelShown;
    int chosen;  // after the files came; 0: the files tab stays chosen
    std::set<int> shown;
    int checked;
  };
  const Case cases[] = {
      // clang-format off
      {"one-to-one, no page",       ChatKind::OneToOne,    false, true,  0,
       {}, Tabs::kFirst},
      {"one-to-one with files",     ChatKind::OneToOne,    true,  true,  0,
       {Tabs::kFirst, Tabs::kFiles}, Tabs::kFiles},
      {"visitor, no page",          ChatKind::Visitor,     false, true,  0,
       {Tabs::kFirst, Tabs::kQuickReplies}, Tabs::kFirst},
      {"visitor with files",        ChatKind::Visitor,     true,  true,  0,
       {Tabs::kFirst, Tabs::kQuickReplies, Tabs::kFiles}, Tabs::kFiles},
      {"multi-person with files",   ChatKind::MultiPerson, true,  true,  0,
       {Tabs::kFirst, Tabs::kFiles}, Tabs::kFiles},
      {"files held, first chosen",  ChatKind::MultiPerson, true,  true,  Tabs::kFirst,
       {Tabs::kFirst, Tabs::kFiles}, Tabs::kFirst},
      {"collapsed with files",      ChatKind::MultiPerson, true,  false, 0,
       {}, Tabs::kFiles},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Panel panel(c.kind);
    panel.window.show();
    panel.chat.State().rightPanelShown = c.panelShown;
    if (c.files) panel.filePage.Show();  // the files tab is chosen and marked
    if (c.chosen != 0) panel.tabs.SetTab(c.chosen);
    panel.tabs.Update();
    EXPECT_EQ(panel.ShownTabs(), c.shown);
    EXPECT_EQ(panel.CheckedTabs(), std::set<int>{c.checked});
    // The close mark of the files tab shows with its chosen tab, inside it.
    CExControl& mark = panel.Element(kCloseFilesTab);
    const bool markShown = c.shown.contains(Tabs::kFiles) && c.checked == Tabs::kFiles;
    EXPECT_EQ(mark.m_bVisible, markShown);
    if (markShown) {
      EXPECT_TRUE(panel.Element(kTabFiles).ClientRect().contains(mark.ClientRect()));
    }
    // The first tab stands at the panel's left end, the others after it.
    if (!c.shown.empty()) {
      const QRect first = panel.Element(kTabParticipants).ClientRect();
      EXPECT_EQ(first.left(), panel.window.width() - kRightLen - 4);
      for (int tab : c.shown) {
        if (tab != Tabs::kFirst) {
          EXPECT_GT(panel.Element(Tabs::TabElement(tab)).ClientRect().left(), first.left());
        }
      }
    }
  }
}

TEST(ChatRightTabsPartTest, AClickShowsItsTabsPageAndACollapsedPanelShowsNone) {
  // A group window: its participants on the first tab, the file lists on the files tab.
  Panel group(ChatKind::MultiPerson);
  group.window.show();
  group.filePage.Show();
  group.tabs.OnTabClick(Tabs::kFirst);
  EXPECT_EQ(group.tabs.Tab(), Tabs::kFirst);
  EXPECT_TRUE(group.members.isVisible());
  EXPECT_FALSE(group.filePage.FileList()->isVisible());
  EXPECT_FALSE(group.filePage.TransferTree()->isVisible());
  group.tabs.OnTabClick(Tabs::kFiles);
  EXPECT_EQ(group.CheckedTabs(), std::set<int>{Tabs::kFiles});
  EXPECT_FALSE(group.members.isVisible());
  EXPECT_TRUE(group.filePage.FileList()->isVisible());
  EXPECT_EQ(group.filePage.TransferTree()->geometry(), group.placed.transferTree);
  group.chat.State().rightPanelShown = false;
  group.tabs.Update();
  EXPECT_FALSE(group.filePage.FileList()->isVisible());
  EXPECT_FALSE(group.members.isVisible());

  // A one-to-one window: the user card, under the first tab's caption, while it has a place.
  Panel single(ChatKind::OneToOne);
  single.window.show();
  single.tabs.Update();
  EXPECT_TRUE(single.card.isVisible());
  EXPECT_EQ(single.Element(kTabParticipants).GetText(), QStringLiteral("参与人"));
  single.chat.State().rightPanelShown = false;
  single.tabs.Update();
  EXPECT_FALSE(single.card.isVisible());
  single.chat.State().rightPanelShown = true;
  single.placed.userCard = QRect();
  single.tabs.Update();
  EXPECT_FALSE(single.card.isVisible());
  // A visitor's first tab is his card.
  Panel visitor(ChatKind::Visitor);
  visitor.window.show();
  visitor.tabs.Update();
  EXPECT_TRUE(visitor.card.isVisible());
  EXPECT_EQ(visitor.Element(kTabParticipants).GetText(), QStringLiteral("用户资料"));
  visitor.tabs.OnTabClick(Tabs::kQuickReplies);
  EXPECT_EQ(visitor.CheckedTabs(), std::set<int>{Tabs::kQuickReplies});
  EXPECT_FALSE(visitor.card.isVisible());
}

TEST(ChatRightTabsPartTest, TheWheelGoesToTheListUnderTheCursor) {
  Panel panel(ChatKind::MultiPerson);
  ShowActive(&panel.window);
  panel.tabs.Update();
  WheelCounter view(*panel.view.viewport());
  WheelCounter input(*panel.input.viewport());
  WheelCounter members(panel.members);
  const auto wheelAt = [&](QWidget& widget, QPoint at) {
    const QPoint global = widget.mapToGlobal(at);
    QWheelEvent wheel(QPointF(), global, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    return panel.tabs.RouteWheel(wheel);
  };
  EXPECT_TRUE(wheelAt(panel.input, panel.input.rect().center()));
  EXPECT_EQ(input.wheels, 1);
  EXPECT_TRUE(wheelAt(panel.view, panel.view.rect().center()));
  EXPECT_EQ(view.wheels, 1);
  EXPECT_TRUE(wheelAt(panel.members, panel.members.rect().center()));
  EXPECT_EQ(members.wheels, 1);
  // Between the views, or over the empty file list of the files tab: no list takes it.
  EXPECT_FALSE(wheelAt(panel.window, QPoint(432, 300)));
  panel.filePage.Show();
  ASSERT_TRUE(panel.filePage.FileList()->isVisible());
  EXPECT_FALSE(wheelAt(*panel.filePage.FileList(), panel.filePage.FileList()->rect().center()));
  EXPECT_EQ(input.wheels + view.wheels + members.wheels, 3);
}

}  // namespace
