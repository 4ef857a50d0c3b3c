// The message manager's search panel on its own: the labels and the participant edit each
// kind of node gives, filters that take effect only when the user searches, the reset that
// keeps a partner's name, the view modes' date pickers and their labels, and Return in an
// edit told to the window.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QStandardItem>
#include <QWidget>

#include "ComboxDlg.h"
#include "DatetimeEx.h"
#include "ExControl.h"
#include "HistoryKind.h"
#include "HistorySearchPanel.h"
#include "HistoryTreeModel.h"
#include "HistoryViewModes.h"
#include "RecordingManagerHost.h"
#include "SkinTestSupport.h"

namespace {

using namespace HistoryKind;

// Drives the search panel with a fixed clock, hand-made tree nodes and a listener that counts
// searches. The tests keep two things apart: the text in the edits, and the filters in force,
// which ShowNode, TakeSearch, SetFilters and the resets change. TakeSearch carries text from the
// edits to the filters and ShowFilters carries it back. View modes are checked through the
// pickers, their labels and the resulting time range.
class CountingSearchListener final : public HistorySearchPanel::Listener {
 public:
  void OnSearchEntered() override { ++searches; }

  int searches = 0;
};

class HistorySearchPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_host.now = 1765000000;
    m_window.resize(872, 580);
    // Built here and not as a plain member, so that the host's clock is already set when the panel
    // is constructed.
    m_panel.emplace(&m_window, m_host,
                    HistorySearchPanel::Labels{m_participant, m_content, m_start, m_end},
                    m_listener);
    m_panel->Place(MsgRecordLayout::LayOut(m_window.size(), 270, true));
  }
  // A node of the kind: its category, or a partner of that name under it.
  QModelIndex Node(int kind, const char* partner) {
    auto* root = new QStandardItem(QStringLiteral("category %1").arg(kind));
    root->setData(kind, HistoryTreeModel::kKindRole);
    root->setData(-1, HistoryTreeModel::kIdRole);
    // The model takes ownership of the item, and an item has a valid index only once it is in a
    // model. Each call adds a new category, even for a kind already present; the tests use the
    // returned index, so the repeats do not matter.
    m_model.appendRow(root);
    if (!partner) return root->index();
    auto* child = new QStandardItem(QString::fromUtf8(partner));
    child->setData(kind, HistoryTreeModel::kKindRole);
    child->setData(1001, HistoryTreeModel::kIdRole);
    root->appendRow(child);
    return child->index();
  }
  QLineEdit& Name() { return m_panel->NameEdit(); }
  QLineEdit& Content() { return m_panel->ContentEdit(); }

  RecordingHost m_host;
  QWidget m_window;
  CExControl m_participant, m_content, m_start, m_end;
  CountingSearchListener m_listener;
  HistoryTreeModel m_model;
  // Last, so that it is destroyed before the host, window, labels and listener it was given.
  std::optional<HistorySearchPanel> m_panel;
};

TEST_F(HistorySearchPanelTest, EachNodeGivesItsLabelsAndParticipant) {
  struct Case {
    int kind;
    const char* partner;
    const char* participantLabel;
    const char* contentLabel;
    bool nameEditable;
  };
  // The labels depend on the kind alone, and whether the name can be edited depends on the partner
  // alone: kFile has the same two labels with and without Bob, but only the category leaves the
  // edit enabled.
  const Case cases[] = {
      {kSingle, nullptr, "参与者：", "消息内容：", true},
      {kSingle, "Erin", "参与者：", "消息内容：", false},
      {kMultiPerson, nullptr, "参与者：", "消息内容：", true},
      {kVisitorWeb, "访客", "参与者：", "消息内容：", false},
      {kFile, nullptr, "发送者：", "文件名：", true},
      {kFile, "Bob", "发送者：", "文件名：", false},
      {kBroadcast, "Bob", "发送者：", "广播内容：", false},
  };
  for (const Case& c : cases) {
    // Stale text in both edits, so that each case shows ShowNode replacing the name and emptying
    // the content.
    Content().setText(u"left over"_qs);
    Name().setText(u"typed"_qs);
    m_panel->ShowNode(Node(c.kind, c.partner));
    const QString partner = c.partner ? QString::fromUtf8(c.partner) : QString();
    EXPECT_EQ(m_participant.m_strText, c.participantLabel) << c.kind;
    EXPECT_EQ(m_content.m_strText, c.contentLabel) << c.kind;
    EXPECT_EQ(Name().text(), partner) << c.kind;
    EXPECT_EQ(Name().isEnabled(), c.nameEditable) << c.kind;
    EXPECT_TRUE(Content().text().isEmpty());
    EXPECT_EQ(m_panel->NameFilter(), partner) << "the partner is the filter in force";
    EXPECT_TRUE(m_panel->ContentFilter().isEmpty());
  }
}

TEST_F(HistorySearchPanelTest, FiltersTakeEffectWhenTheUserSearches) {
  m_panel->ShowNode(Node(kSingle, nullptr));
  Name().setText(u"  bob "_qs);
  Content().setText(u" hello  "_qs);
  EXPECT_TRUE(m_panel->ContentFilter().isEmpty()) << "typing alone searches nothing";
  // On a partner's node the name is the partner's, as it stands.
  m_panel->TakeSearch(false);
  EXPECT_EQ(m_panel->ContentFilter(), "hello");
  EXPECT_EQ(Content().text(), "hello");
  // TakeSearch(false) trims the content and writes it back to its edit, but takes the name with
  // its spaces, since a partner's name must stay exactly as stored.
  EXPECT_EQ(m_panel->NameFilter(), "  bob ");
  // On a category the typed name is trimmed too.
  m_panel->TakeSearch(true);
  EXPECT_EQ(m_panel->NameFilter(), "bob");
  EXPECT_EQ(Name().text(), "bob");
  // Filters restored without the edits, then shown in them.
  m_panel->SetFilters(u"carol"_qs, u"x"_qs);
  // SetFilters changes only the filters in force; the edits keep their old text until ShowFilters
  // copies the filters into them.
  EXPECT_EQ(Name().text(), "bob");
  m_panel->ShowFilters();
  EXPECT_EQ(Name().text(), "carol");
  EXPECT_EQ(Content().text(), "x");
}

TEST_F(HistorySearchPanelTest, TheResetKeepsOnlyAPartnersName) {
  for (const bool partnerNode : {true, false}) {
    Name().setText(u"Erin"_qs);
    Content().setText(u"hello"_qs);
    // Puts both texts in force first, so that Reset has filters to clear as well as edits. With a
    // partner node "Erin" survives in both places and "hello" in neither; on a category both go.
    m_panel->TakeSearch(!partnerNode);
    m_panel->Reset(partnerNode);
    EXPECT_EQ(m_panel->NameFilter(), partnerNode ? u"Erin"_qs : QString()) << partnerNode;
    EXPECT_EQ(Name().text(), partnerNode ? u"Erin"_qs : QString()) << partnerNode;
    EXPECT_TRUE(m_panel->ContentFilter().isEmpty());
    EXPECT_TRUE(Content().text().isEmpty());
  }
}

TEST_F(HistorySearchPanelTest, TheViewModesShowTheirDatePickers) {
  ShowActive(&m_window);
  struct Case {
    int index;
    bool start;
    bool end;
    const char* startLabel;
  };
  const Case cases[] = {
      {HistoryViewModes::kOneDay, true, false, "选择日期："},
      {HistoryViewModes::kSpan, true, true, "开始时间："},
      {HistoryViewModes::kToday, false, false, "开始时间："},
  };
  for (const Case& c : cases) {
    // The result says whether the mode changed: true for a new index, false when the same index is
    // chosen again.
    EXPECT_TRUE(m_panel->ChooseViewMode(c.index));
    EXPECT_FALSE(m_panel->ChooseViewMode(c.index)) << "the mode in force again";
    EXPECT_EQ(m_panel->ViewModeIndex(), c.index);
    EXPECT_EQ(m_panel->StartPicker().isVisible(), c.start) << c.index;
    EXPECT_EQ(m_panel->EndPicker().isVisible(), c.end) << c.index;
    EXPECT_EQ(m_start.m_bVisible, c.start) << c.index;
    EXPECT_EQ(m_end.m_bVisible, c.end) << c.index;
    EXPECT_EQ(m_start.m_strText, c.startLabel) << c.index;
    if (c.start) {
      EXPECT_EQ(m_panel->StartPicker().Date(),
                HistoryViewModes::DayOf(m_host.now, m_host.TimeZone()))
          << "a picker opens on today";
    }
  }
  // Opening on a partner shows all of its history, the dates put away.
  m_panel->ChooseViewMode(HistoryViewModes::kSpan);
  Name().setText(u"kept"_qs);
  // Coming from kSpan, both pickers are showing and have to be hidden. The second argument decides
  // about the name edit: false leaves "kept" in it, true in the call further down empties it.
  m_panel->ResetView(HistoryViewModes::kAll, false);
  EXPECT_EQ(m_panel->ViewModeIndex(), HistoryViewModes::kAll);
  EXPECT_EQ(m_panel->ViewMode().GetCurSel(), HistoryViewModes::kAll);
  EXPECT_EQ(m_panel->TimeRange(), HistoryTimeRange{});
  EXPECT_FALSE(m_panel->StartPicker().isVisible() || m_panel->EndPicker().isVisible());
  EXPECT_FALSE(m_start.m_bVisible || m_end.m_bVisible);
  EXPECT_EQ(Name().text(), "kept");
  // The window brought back: the last week, the name edit emptied too.
  m_panel->ResetView(HistoryViewModes::kLastWeek, true);
  EXPECT_EQ(m_panel->ViewMode().GetCurSel(), HistoryViewModes::kLastWeek);
  EXPECT_TRUE(m_panel->TimeRange().from.has_value());
  EXPECT_TRUE(Name().text().isEmpty());
}

TEST_F(HistorySearchPanelTest, ReturnInAFilterEditSearches) {
  ShowActive(&m_window);
  for (QLineEdit* edit : {&Name(), &Content()}) {
    // The key press is addressed to the window, so the focus is what picks the edit; that works
    // only while the window is active, hence ShowActive above. One search is expected for each
    // edit.
    edit->setFocus();
    ProcessEvents();
    PressKey(&m_window, Qt::Key_Return);
    ProcessEvents();
  }
  EXPECT_EQ(m_listener.searches, 2);
}

}  // namespace
