#pragma once
// The contact list: the owner-painted tree in which the client shows people and groups (the
// contact panes, member lists, pickers). Each item carries a record that the owner allocates
// and frees: a ContactInfo (departments, persons, groups, visitors) or, in the recent mode, a
// RecentChatRecord. The list keeps its multi-selection and hot row, drops of files on a
// contact, the start of a drag, and keeps every group in presence order: a presence change
// moves the person's row to its place in the group (online, on the phone, away, offline,
// unset), and changes that come together are painted once.
//
// The owner is told through sent messages (ContactViewMessages.h): UM_USERLIST_DBLCLICK on a
// double click and on the load-more link, UM_FILES_DROPPED with the dropped names.

#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "ContactInfo.h"
#include "RecentChatRecord.h"
#include "RoundPicture.h"
#include "contactviews/trees/ContactListPictures.h"
#include "contactviews/trees/OwnerDrawTree.h"
#include "contactviews/trees/UserRowLayout.h"

class CUserInfoTipDlg;

class CUserList : public COwnerDrawTree {
 public:
  explicit CUserList(QWidget* parent = nullptr);
  ~CUserList() override;

  // Inserts an item; with uniform heights off a person row is 46 (68 with large avatars)
  // pixels high and any other row 30.
  HTREEITEM InsertItem(HTREEITEM parent, HTREEITEM after, const QString& text, bool isPerson);
  // Attaches the owner's record to the item (not owned).
  void SetItemContact(ContactInfo* record, HTREEITEM item);
  void SetItemRecent(RecentChatRecord* record, HTREEITEM item);
  ContactInfo* GetItemContact(HTREEITEM item) const;
  RecentChatRecord* GetItemRecent(HTREEITEM item) const;
  void DeleteAllItems() override;
  // The first direct child of the parent (none: the roots) whose record has the id.
  HTREEITEM FindItemByKey(HTREEITEM parent, std::int32_t id) const;
  // After the owner refilled the children of the parent in place: notes whether they are in
  // presence order now, so that the next presence change in the group moves one row instead of
  // sorting the group.
  void NoteGroupOrder(HTREEITEM parent);
  // Puts the children of the parent in order when one pass finds them out of order.
  void KeepGroupOrder(HTREEITEM parent);
  // After the owner changed the presence or level of the item's record: the item moves to its
  // place among its siblings, which are in order otherwise.
  void PlaceInGroupOrder(HTREEITEM item);
  // Every item that shows the person with the id.
  std::vector<HTREEITEM> ItemsOfPerson(std::int32_t id) const;
  // Orders the children of the parent by member level and presence and gives each the text
  // "name(signature)" (or the name).
  void UpdateItemText(HTREEITEM parent);
  // Switches between large and small rows.
  void RefreshAllItems(bool large);

  // Presence: each person shown with the id takes the new presence and moves to its place in
  // its group; one repaint for all of them.
  struct PresenceChange {
    std::int32_t id;
    std::int32_t state;
    std::int32_t phoneState;
  };
  void ApplyPresenceChanges(std::span<const PresenceChange> changes);
  // Compares every person with the contact directory and applies the differences.
  void OnPresenceRefresh();

  // Animations the owners drive from their timers.
  void StepAvatarShake(HTREEITEM item);
  void StopAvatarShake(HTREEITEM item);
  void ToggleGroupBlink(HTREEITEM item);
  void StopGroupBlink(HTREEITEM item);
  void InvalidateAvatar(HTREEITEM item);

  // The pictures (not owned; they must outlive the list).
  void SetPictures(const ContactListPictures* pictures) { m_pPictures = pictures; }
  // Whether files may be dropped on the items.
  void SetFileDrops(bool accept) { setAcceptDrops(accept); }
  // The layout options of the current switches.
  UserRowOptions RowOptions() const;
  // The row geometry of a shown item (for the painters and tests).
  bool GetRowGeometry(HTREEITEM item, RowGeometry* geometry) const;
  // The tip of a department row: "text (online/persons)" over all persons below it, counting
  // as online anyone present on the computer or the phone (built or pending); empty for other
  // rows.
  QString DepartmentTip(HTREEITEM item) const;
  // The persons below an item whose children are pending (ChildrenPending), as the owner will
  // build them; appended to the list.
  using PendingPersons = std::function<void(HTREEITEM, std::vector<const ContactInfo*>&)>;
  void SetPendingPersons(PendingPersons persons) { m_pendingPersons = std::move(persons); }
  // The person records below the item: those of the rows built (in CollectTreeItems order),
  // then those of the rows still pending.
  std::vector<const ContactInfo*> PersonsBelow(HTREEITEM item) const;
  // The link area of a load-more row.
  static QRect MoreLinkArea(const QRect& row);

  // The hover card: once created, it shows the details of a person (or visitor) the pointer
  // rests on for 300 ms beside the list, and goes when the pointer moves to another row, a
  // button is pressed, or the pointer has left both the list and the card (checked every
  // 500 ms). showCard opens a contact's profile card from the card's details link, editRemark
  // lets the user change a visitor's remark from the card's edit button. In card mode 1 only
  // the pointer resting on a person's small avatar square (20 x 20, ending at the text's left)
  // opens the card, and leaving the square hides it.
  void CreateInfoTip(std::function<void(std::int32_t)> showCard,
                     std::function<void(std::int32_t, const QString&)> editRemark = {});
  CUserInfoTipDlg* InfoTip() const { return m_pInfoTip.get(); }
  // The shown card is watched for the pointer leaving the list and the card.
  bool IsWatchingInfoTip() const { return m_cardWatch.isActive(); }
  // Whether the card waits for the pointer to rest (it comes when the wait ends).
  bool CardPending() const { return m_cardTimer.isActive(); }
  // The small avatar square of a person row that opens the card in card mode 1; empty for
  // other rows.
  QRect CardSquare(HTREEITEM item) const;

  bool m_bOwnTexts = false;
  bool m_bMemberIcons = false;
  int m_nAvatarOffset = 0;
  bool m_bLargeAvatar = false;
  int m_nRowStyle = 0;  // 0 compact, 1 avatar rows
  int m_nDrawMode = 0;  // 0 tree, 1 friends, 2 recent, 6 visitors
  bool m_bSignature = true;
  bool m_bResortTexts = false;  // order groups by member level within each presence class
  bool m_bColourTheme = false;
  bool m_bFirstLineName = false;
  bool m_bToolTips = false;
  int m_nExtraIndent = 0;
  int m_nCardMode = 0;               // 0 any person row opens the card, 1 only its avatar square
  QString m_strSkinFolder;           // picks the department colour theme
  QPointer<QWidget> m_pDragTarget;   // takes the mouse when a drag starts
  bool m_bOrganisationPane = false;  // a right click on empty space asks for the pane menu
  HWND m_hMainWindow{};              // receives UM_CONTACT_PANE_MENU

 protected:
  void DrawRow(QPainter& dc, const RowPaint& row) override;
  void DrawBackground(QPainter& dc, const QRect& client) override;
  void OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) override;
  void OnLButtonUp(const QPoint& point) override;
  void OnLButtonDblClk(const QPoint& point) override;
  void OnRButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) override;
  void OnMouseMoveAt(const QPoint& point) override;
  void OnBeginDrag(HTREEITEM item) override;
  void OnHotChanged(HTREEITEM previous) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  RowGeometry GeometryOf(const RowPaint& row) const;
  void DrawPersonRow(QPainter& dc, const ContactInfo& info, const RowPaint& row);
  void DrawDepartmentRow(QPainter& dc, const ContactInfo& info, const RowPaint& row);
  void DrawRecentRow(QPainter& dc, const RecentChatRecord& entry, const RowPaint& row);
  void FillRowState(QPainter& dc, const QRect& rect, int state) const;
  // The picture of the contact's avatar (its own when cached, else the built-in one) and
  // whether it still has to be made grey: the built-in pictures have grey forms made once.
  struct AvatarSource {
    QImage picture;
    PictureTone tone = PictureTone::kColour;
  };
  AvatarSource AvatarOf(const ContactInfo& info, bool grey) const;
  // The same picture, made grey where asked.
  QImage AvatarPicture(const ContactInfo& info, bool grey) const;
  // The key that orders persons in a group: presence class, then (with the re-sort switch)
  // member level; departments before persons.
  int OrderKey(HTREEITEM item) const;
  // Moves the item to the place of its key among its siblings, which are in key order.
  void MoveToOrderedPlace(HTREEITEM item);
  void SortGroup(HTREEITEM parent);
  void SetAnimationPhase(HTREEITEM item, std::int32_t phase, bool avatarOnly);
  bool IsMoreLink(HTREEITEM item, const QPoint& point) const;
  // Card mode 1: the card comes for the square under the pointer and goes off it.
  void TrackCardSquare(const QPoint& point);
  // Timer 2: the card of the person under the pointer.
  void ShowInfoTip();
  // Timer 1: the card goes once the pointer is over neither the list nor the card.
  void WatchInfoTip();
  void HideInfoTip();

  const ContactListPictures* m_pPictures = nullptr;
  PendingPersons m_pendingPersons;
  std::unordered_multimap<std::int32_t, HTREEITEM> m_itemsById;
  std::unordered_set<HTREEITEM> m_unsortedGroups;  // groups whose records came out of order
  bool m_bLinkPressed = false;
  std::unique_ptr<CUserInfoTipDlg> m_pInfoTip;
  QTimer m_cardTimer;  // the pointer rests on a person
  QTimer m_cardWatch;  // the pointer left the list and the card
  QPoint m_ptPointer;  // the last pointer position over the list, on the screen
  QRect m_cardSquare;  // card mode 1: the avatar square that opened the card
};
