#pragma once
// The contact pane: the child window that the main window places in its contact area once
// for each list (organisation 0, contact groups 2, public groups 3, recent conversations 4,
// friends 5, visitors 6, all colleagues 7). It holds one contact list control and gives it
// its look (skin pictures, colours, row heights, drawing mode), the right-click menus and
// the commands every pane shares, the double click, the flashing of items with unread
// messages and, in the organisation pane of a user without an organisation, a notice with
// two links to the registration pages.
//
// What the list contains, its own menus and commands come from the list type
// (ContactPaneList.h, made by MakeContactPaneList). UI thread.

#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "ContactPaneCalls.h"
#include "ExControl.h"
#include "ExDialog.h"
#include "MainWindowPane.h"
#include "contactviews/dialogs/GroupOrderModel.h"
#include "contactviews/panes/ContactPaneHost.h"
#include "contactviews/panes/ContactPaneList.h"
#include "contactviews/panes/PaneMenu.h"
#include "contactviews/trees/ContactListPictures.h"
#include "contactviews/trees/UserList.h"

class CContactStore;
class CRecentList;
class CSkinScrollWnd;

class CUserListDlg : public CExDialog, public MainWindowPane {
  DECLARE_MESSAGE_MAP()

 public:
  // The stores and the main window the pane reads; they outlive the pane.
  struct Context {
    CContactStore* store = nullptr;
    ContactPaneHost* host = nullptr;
    // The account is a numeric account of the public service (the notice may show).
    bool numericAccount = false;
    // The recent conversations (the recent pane shows them; the group panes drop entries).
    CRecentList* recent = nullptr;
  };

  // Timer of the unread flashing, running while the pane is shown and something flashes.
  static constexpr UINT_PTR kFlashTimer = 3;
  static constexpr int kFlashPeriodMs = 300;

  CUserListDlg(const ContactPaneSetup& setup, Context context, QWidget* parent);
  ~CUserListDlg() override;

  // Creates the window (a hidden child of the parent) and its list.
  bool CreatePane();

  // MainWindowPane.
  QWidget* Widget() override { return this; }
  void SetPaneTimer(bool running) override;
  bool IsPaneTimerRunning() const override { return m_bPaneTimer; }
  void WakeFlashing() override;
  void TakeFocus() override;
  void ReloadSkinIfBehind(const QString& skinDir) override;
  std::vector<std::uint32_t> SelectedIds() const override;
  int ItemCount() const override;
  QWidget* ListWindow() override { return &m_list; }
  bool IsDragging() const override { return m_list.IsDragging(); }
  void EndDrag() override { m_list.EndDrag(); }
  void OpenFirstDepartment() override;
  void OpenColleague(const QString& name) override;
  std::int32_t ColleagueId(const QString& name) const override;
  void OpenGroup(const QString& name) override;

  // What the list types use.
  CUserList& List() { return m_list; }
  const CUserList& List() const { return m_list; }
  int ListType() const { return m_nListType; }
  int ShowType() const { return m_nShowType; }
  // A new display mode of the organisation pane takes the list of that mode and refills.
  void SetShowType(int showType);
  const ContactPaneSetup& Setup() const { return m_setup; }
  CContactStore& Store() const { return *m_context.store; }
  ContactPaneHost& Host() const { return *m_context.host; }
  // The recent conversations; null when the pane was made without them.
  CRecentList* Recent() const { return m_context.recent; }
  ContactPaneList* PaneList() { return m_pPaneList.get(); }
  // The record of the caret item, or null.
  ContactInfo* GetSelectedRecord() const;
  // The number of selected items.
  int SelectedCount() const { return static_cast<int>(m_list.Selection().size()); }
  // The signed-in user's own record and whether the record is the own one.
  const ContactInfo& OwnRecord() const;
  bool IsOwnRecord(const ContactInfo& record) const;
  // The user is online (own presence not 0).
  bool IsUserOnline() const;
  // Asks for a visitor's remark in the name entry dialog, pre-filled with the current one, and
  // saves a changed one (the visitor menu and the hover card's edit button).
  void EditVisitorRemark(std::int32_t visitorId, const QString& remark);

  // Clears (where the list type rebuilds from nothing) and fills the list; a pane set up to
  // fill when shown does so at its next showing while it is hidden.
  void RefreshList();
  // A pane whose rows follow presence (every list type but the recent conversations and the
  // friends) moves the rows of the changed contacts; with no changes it compares every row
  // with the store.
  void ApplyPresence(std::span<const CUserList::PresenceChange> changes);
  // Makes the first row of the person (rows of departments and groups never) the caret row
  // and the only selected one, its departments opened; a pane waiting for its showing is
  // filled first, and rows not built yet on the way to the person are built. An id no person
  // row carries changes nothing.
  void SelectContactRow(std::int32_t id);
  // Empties the list and frees the records the pane attached to its items.
  void ClearOrganisationList();
  // A record copy attached to the item; the pane owns it until the list is emptied or the
  // item is removed by RemoveItem.
  ContactInfo* AttachRecord(HTREEITEM item, const ContactInfo& record);
  // Deletes the item (and its descendants) with their records.
  void RemoveItem(HTREEITEM item);
  // Every item of the person takes the store's record (the list's own fields, member level
  // and friend group, kept) and moves to its presence place.
  void RefreshContact(std::int32_t id);
  // Removes every item of the person.
  void RemoveContact(std::int32_t id);

  // The right click: the menu of the list type at the screen point; the chosen command runs.
  void OnRClickTree(const QPoint& screenPoint);
  // Shows the menu at the screen point and runs the chosen command.
  void TrackMenu(const PaneMenu& menu, const QPoint& screenPoint);
  // The order dialog of the friend groups (organisation pane) or the contact groups, run
  // modally without a parent; after a save the pane refills.
  void ShowGroupOrderDlg(GroupOrderKind kind);
  // A menu command (the list type's first, then the shared ones); false when not handled.
  // After the public-group commands (35026, 35027, 35030 to 35037) no dialog is active.
  bool OnCommand(UINT id);
  // Shows a menu and returns the chosen command (0: none); tests replace it.
  std::function<UINT(const PaneMenu&, const QPoint&)> m_showMenu;

  // The double click on the caret item (the list's message).
  void OnItemDoubleClick();
  // One step of the unread flashing; false when no shown row flashed or stopped flashing.
  bool FlashUnreadItems();

  // The skin's values the pane follows (the skin folder picks the background colour).
  static COLORREF BackgroundForSkin(const QString& skinDir);

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void OnTimer(UINT_PTR id) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  LRESULT OnItemDblClickMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnFilesDroppedMessage(WPARAM wParam, LPARAM lParam);
  // A right click on the empty part of the organisation pane's list.
  LRESULT OnPaneMenuMessage(WPARAM wParam, LPARAM lParam);

 private:
  // The person of the display name other than the user; null when there is none.
  const ContactInfo* FindColleague(const QString& name) const;
  void InitTree();
  // Clears (where the list type rebuilds from nothing) and fills the list now.
  void FillList();
  void LayoutPane();
  // The notice of a numeric account without an organisation shows instead of the list.
  bool ShowsNoOrganisationNotice() const;

  CUserList m_list;
  ContactPaneSetup m_setup;
  Context m_context;
  int m_nListType = 0;
  int m_nShowType = 0;
  std::unique_ptr<ContactPaneList> m_pPaneList;
  ContactListPictures m_pictures;
  // The records attached to the list's items.
  std::unordered_map<const ContactInfo*, std::unique_ptr<ContactInfo>> m_records;
  CSkinScrollWnd* m_pScrollWnd = nullptr;  // belongs to the list
  QFont m_fontNotice;
  CExControl m_linkFindOrg;
  CExControl m_linkCreateOrg;
  QString m_strSkinPath;
  bool m_bInited = false;
  bool m_bPaneTimer = false;
  bool m_bFillPending = false;  // a refresh waits for the pane's showing
};
