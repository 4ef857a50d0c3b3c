#pragma once
// The tabs below the main window's header and the content areas they choose between: the
// contact panes of every list type, the two feed panes and the application centre. Exactly
// one area shows after the first tab operation; the choice is kept in setup.ini [mainseltab]
// value so that the next sign-in opens the same view. The main window owns the tabs and the
// areas; the tab table is data (DescribeTab). UI thread.

#include <QRect>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "FeedCalls.h"
#include "MainWindowPane.h"

class CExControl;

// The content areas, one slot each.
enum class PaneSlot {
  Organisation,
  Friends,
  Recent,
  ContactGroups,
  PublicGroups,
  FeedHome,
  FeedRelated,
  Visitors,
  Staff,
  AppCenter,
};
inline constexpr int kPaneSlotCount = 10;

// What selecting a tab shows, for the sub-views and the administrator flag at that moment.
struct TabView {
  int element = 0;                 // the tab's element; 0 for tab 7, which has none
  std::optional<PaneSlot> pane;    // none for tab 7
  std::vector<int> buttons;        // elements shown on top of the tab element
  std::optional<int> savedValue;   // setup.ini [mainseltab] value; none for tab 7
};

struct TabState {
  int organisationView = 0;  // 0 organisation pane, 1 friends pane
  int groupView = 0;         // 0 public groups, 1 contact groups
  int feedView = 0;          // 0 home, 1 related
  bool groupAdmin = false;   // the user administers the public groups (element 33)
};

// The tab table: tabs 1 to 8; an unknown tab gives an empty view.
TabView DescribeTab(int tab, const TabState& state);

class MainWindowTabs {
 public:
  static constexpr int kContactsTab = 1;
  static constexpr int kGroupsTab = 2;
  static constexpr int kRecentTab = 3;
  static constexpr int kFeedTab = 4;
  static constexpr int kVisitorsTab = 5;
  static constexpr int kServiceTab = 6;
  static constexpr int kNoPaneTab = 7;
  static constexpr int kAppCenterTab = 8;

  // What the tabs act on in the main window.
  class Host {
   public:
    virtual ~Host() = default;
    virtual CExControl& Element(int id) = 0;
    virtual int ClientWidth() const = 0;
    virtual void InvalidateRect(const QRect& rect) = 0;
    // setup.ini [mainseltab] value.
    virtual void SaveTabValue(int value) = 0;
    // The feed tab posts its page request to the main window.
    virtual void PostFeedPageRequest(std::unique_ptr<FeedPageRequest> request) = 0;
    // The skin folder the panes are to be drawn with.
    virtual QString SkinFolder() const = 0;
  };

  explicit MainWindowTabs(Host& host);

  // The content area of a slot (the tabs own it); null while it does not exist.
  void SetPane(PaneSlot slot, std::unique_ptr<MainWindowPane> pane);
  MainWindowPane* Pane(PaneSlot slot) const;
  // Every area's window hidden (none is current).
  void HideAllPanes();

  int CurrentTab() const { return m_nCurrentTab; }
  int OrganisationView() const { return m_state.organisationView; }
  int GroupView() const { return m_state.groupView; }
  int FeedView() const { return m_state.feedView; }
  void SetGroupAdmin(bool admin) { m_state.groupAdmin = admin; }
  // The unread counts shown on the feed tabs' sub-view buttons.
  int FeedUnread(int view) const { return m_feedUnread[view == 0 ? 0 : 1]; }
  void SetFeedUnread(int view, int count) { m_feedUnread[view == 0 ? 0 : 1] = count; }

  // Tab operations: nothing when the tab is already current.
  void SelectTab(int tab);
  // Sub-view operations: the tab runs in full with the sub-view.
  void SelectOrganisation() { SelectSubView(kContactsTab, m_state.organisationView, 0); }
  void SelectFriends() { SelectSubView(kContactsTab, m_state.organisationView, 1); }
  void SelectPublicGroups() { SelectSubView(kGroupsTab, m_state.groupView, 0); }
  void SelectContactGroups() { SelectSubView(kGroupsTab, m_state.groupView, 1); }
  void SelectFeedHome() { SelectFeedView(0); }
  void SelectFeedRelated() { SelectFeedView(1); }
  // Forgets the current tab, so that the next tab operation runs in full.
  void ForgetCurrentTab() { m_nCurrentTab = -1; }
  void SetOrganisationView(int view) { m_state.organisationView = view; }
  void SetGroupView(int view) { m_state.groupView = view; }

  // The ids selected in the pane of the current tab (contacts, groups, visitors, service);
  // none for the other tabs.
  std::vector<std::uint32_t> SelectedIdsOfVisiblePane() const;
  // The pane of the current tab, or null.
  MainWindowPane* VisiblePane() const;

 private:
  void SwitchTab(int tab);
  void SelectSubView(int tab, int& view, int value);
  void SelectFeedView(int view);
  void RunPaneTimers(std::optional<PaneSlot> shown);
  void MarkSubViewButtons(int tab);

  Host& m_host;
  std::array<std::unique_ptr<MainWindowPane>, kPaneSlotCount> m_panes;
  int m_nCurrentTab = -1;
  TabState m_state;
  std::array<int, 2> m_feedUnread{};
};
