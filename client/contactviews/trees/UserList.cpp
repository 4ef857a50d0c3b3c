/*
 * Shows contacts, departments and recent chats as owner-drawn tree rows and passes the user's
 * actions on to the owner window. Each row refers to a ContactInfo or a RecentChatRecord, and
 * m_nDrawMode decides how rows are painted and how presses are handled. m_itemsById leads from a
 * person's id to that person's rows, so presence changes find them without walking the tree.
 * Siblings are kept ordered by OrderKey; groups known to be out of order are noted in
 * m_unsortedGroups and sorted in full at their next change. Two timers run the hover card: one
 * delays its showing, the other watches when to take it away.
 */
#include "contactviews/trees/UserList.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <ctime>
#include <limits>

#include "AvatarCache.h"
#include "ContactDirectory.h"
#include "ContactListFunctions.h"
#include "PictureHelpers.h"
#include "RoundPicture.h"
#include "Wnd.h"
#include "contactviews/trees/ContactListCalls.h"
#include "contactviews/trees/ContactViewMessages.h"
#include "contactviews/trees/DroppedNames.h"
#include "contactviews/trees/UserInfoTipDlg.h"

namespace {

constexpr int kDepartmentHeight = 30;
constexpr int kPersonHeight = 46;
constexpr int kLargePersonHeight = 68;
// A drag that begins sooner than this after the press is ignored, so a quick click with a slight
// move stays a click.
constexpr std::uint32_t kDragThresholdMs = 60;
constexpr int kCardDelayMs = 300;
constexpr int kCardWatchMs = 500;

QFont ListFont(int pixels, bool bold) {
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

void DrawRowText(QPainter& dc, const RowText& text, const QFont& font) {
  // A layout can leave a text without room, for instance in a narrow list; such a text is skipped.
  if (text.text.isEmpty() || text.rect.width() <= 0) return;
  dc.setFont(font);
  dc.setPen(text.colour);
  const QFontMetrics metrics(font);
  const QString shown =
      text.elide ? metrics.elidedText(text.text, Qt::ElideRight, text.rect.width()) : text.text;
  dc.drawText(text.rect, text.align | Qt::TextSingleLine, shown);
}

// Cell n of a strip of square-ish cells of the given width.
void DrawCell(QPainter& dc, const QImage& strip, const QRect& target, int sourceX) {
  if (strip.isNull()) return;
  // The source has the target's size, so the cell is copied pixel for pixel and never scaled.
  dc.drawImage(target, strip, QRect(sourceX, 0, target.width(), target.height()));
}

}  // namespace

CUserList::CUserList(QWidget* parent) : COwnerDrawTree(parent) {
  // The card and the row tips both start from the hot row, so the list needs hot tracking.
  m_bHotTrack = true;
  setFont(ListFont(12, false));
}

// Defined here because destroying the owned card needs the complete type of CUserInfoTipDlg.
CUserList::~CUserList() = default;

// Until this is called the list has no card, and the card code does nothing. A second call is
// ignored, so the callbacks of the first stay in force.
void CUserList::CreateInfoTip(std::function<void(std::int32_t)> showCard,
                              std::function<void(std::int32_t, const QString&)> editRemark) {
  if (m_pInfoTip) return;
  m_pInfoTip = std::make_unique<CUserInfoTipDlg>(std::move(showCard), std::move(editRemark));
  m_cardTimer.setSingleShot(true);
  m_cardTimer.setInterval(kCardDelayMs);
  connect(&m_cardTimer, &QTimer::timeout, this, [this] { ShowInfoTip(); });
  m_cardWatch.setInterval(kCardWatchMs);
  connect(&m_cardWatch, &QTimer::timeout, this, [this] { WatchInfoTip(); });
}

// Stops a card that is still waiting as well as one that shows. Clearing the square matters too:
// otherwise TrackCardSquare would take a return to the same square for a move within it and not
// start the delay.
void CUserList::HideInfoTip() {
  m_cardTimer.stop();
  m_cardWatch.stop();
  m_cardSquare = QRect();
  if (m_pInfoTip && m_pInfoTip->isVisible()) m_pInfoTip->hide();
}

// The 20 x 20 hot area at a person's avatar, centred in the row's height: in a row 46 high it
// starts 13 pixels below the top. Empty for a department, a row without a record or a row without
// geometry, which callers read as "no card here".
QRect CUserList::CardSquare(HTREEITEM item) const {
  const ContactInfo* record = GetItemContact(item);
  RowGeometry geometry;
  if (!record || record->m_nType != 2 || !GetRowGeometry(item, &geometry)) return {};
  const int right = geometry.x0 + m_nExtraIndent + m_nAvatarOffset;
  return {right - 20, geometry.row.top() + (geometry.row.height() - 20) / 2, 20, 20};
}

void CUserList::TrackCardSquare(const QPoint& point) {
  const QRect square = CardSquare(HitTest(point));
  if (square.isEmpty() || !square.contains(point)) {
    HideInfoTip();
    return;
  }
  // A move within the same square leaves the delay running, so a pointer that trembles still gets
  // its card after 300 ms.
  if (square == m_cardSquare) return;
  m_cardSquare = square;
  m_cardTimer.start();
}

// Runs when the delay ends. The hot row may have changed or gone since the timer was started, so
// everything is checked again.
void CUserList::ShowInfoTip() {
  const ContactInfo* record = GetItemContact(HotItem());
  if (!m_pInfoTip || !record || record->m_nType != 2) return;
  if (m_nCardMode == 1) {
    // The pointer must still rest on the square of the row under it.
    const QRect square = CardSquare(HotItem());
    if (square.isEmpty() || !square.contains(viewport()->mapFromGlobal(m_ptPointer))) return;
    // A scroll can have put another row's square under the resting pointer. Remembering it keeps
    // the next move from starting the delay again for a card that already shows.
    m_cardSquare = square;
  }
  // Worked on as a copy, so the presence read below goes to the card without touching the row's
  // record or its place in the order.
  ContactInfo info = *record;
  if (m_nDrawMode == 1) {
    // The friends list keeps its rows: the presence is read anew.
    ContactInfo fresh;
    ContactDirectory::Current().GetContactInfo(info.m_nId, fresh, false);
    // An id of -1 means the directory gave no contact; the row's own presence is then kept.
    if (fresh.m_nId != -1) {
      info.m_nState = fresh.m_nState;
      info.m_nPhoneState = fresh.m_nPhoneState;
    }
  }
  // The card's last presence text goes in as the fallback for a presence pair that has no text.
  UserInfoCard card = CardOf(info, m_pInfoTip->Card().presence);
  // A person's or a visitor's picture, as the row shows it.
  const QImage picture = AvatarPicture(info, false);
  if (!picture.isNull())
    card.avatar = picture.scaled(60, 60, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  m_pInfoTip->FillContactFields(card);
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  // The left anchor is 5 pixels inside the list, and with an avatar offset further in by that
  // offset plus 7: an offset of 30 gives 42.
  const int left = origin.x() + 5 + (m_nAvatarOffset != 0 ? m_nAvatarOffset + 7 : 0);
  m_pInfoTip->PlaceNear(left, origin.x() + width(), m_nCardMode, m_ptPointer);
  // The card is watched only while it shows.
  if (m_pInfoTip->isVisible()) m_cardWatch.start();
}

// Checks twice a second whether the card may stay: over the card itself it may, and over the list
// as long as some row is hot. Elsewhere both the hot row and the card go.
void CUserList::WatchInfoTip() {
  if (!m_pInfoTip || !m_pInfoTip->isVisible()) {
    m_cardWatch.stop();  // the card hid itself (its link was clicked)
    return;
  }
  const QPoint pointer = QCursor::pos();
  if (m_pInfoTip->geometry().contains(pointer)) return;
  if (QRect(mapToGlobal(QPoint(0, 0)), size()).contains(pointer) && HotItem() != HTREEITEM{})
    return;
  // Clearing the hot row doesn't close the card, since OnHotChanged leaves it alone when no row is
  // hot; hence the call that follows.
  SetHotItem(HTREEITEM{});
  HideInfoTip();
}

// A person's height follows the avatar size in force at insertion; RefreshAllItems adjusts the
// rows when that size changes later.
HTREEITEM CUserList::InsertItem(HTREEITEM parent, HTREEITEM after, const QString& text,
                                bool isPerson) {
  const int height =
      isPerson ? (m_bLargeAvatar ? kLargePersonHeight : kPersonHeight) : kDepartmentHeight;
  return InsertTreeItem(parent, after, text, height);
}

// The row refers to the caller's record, which must therefore outlive its use by the row. For a
// visitor outside draw modes 1 and 2 the avatar index is also written into that record.
void CUserList::SetItemContact(ContactInfo* record, HTREEITEM item) {
  if (!m_items.IsItem(item)) return;
  if (record && record->m_bIsVisitor && m_nDrawMode != 1 && m_nDrawMode != 2) {
    switch (record->m_nVisitorType) {
      case 2:
        record->m_nAvatar = 68;
        break;
      case 3:
        record->m_nAvatar = 69;
        break;
      case 4:
        record->m_nAvatar = 70;
        break;
      default:
        // This index makes AvatarOf look for the visitor's own picture in the cache.
        record->m_nAvatar = kOwnPictureAvatar;
    }
  }
  SetItemData(item, record);
  if (record && record->m_nType == 2) {
    // One person can stand in several departments, so an id may have several rows. The search
    // keeps a row from being entered twice when its record is set again.
    auto [first, last] = m_itemsById.equal_range(record->m_nId);
    if (std::find_if(first, last, [item](const auto& entry) { return entry.second == item; }) ==
        last) {
      m_itemsById.emplace(record->m_nId, item);
    }
  }
  // A group stays in order while each record lands between its neighbours' keys (as when the
  // owner fills it in presence order); otherwise it is put in order at its next change.
  const int key = OrderKey(item);
  const HTREEITEM before = GetPrevSiblingItem(item);
  const HTREEITEM next = GetNextSiblingItem(item);
  // Equal keys count as ordered. With neighbours of keys 4 and 8, a new key of 4, 6 or 8 leaves
  // the group as it is, and 12 marks it for sorting.
  if ((before != HTREEITEM{} && OrderKey(before) > key) ||
      (next != HTREEITEM{} && OrderKey(next) < key)) {
    m_unsortedGroups.insert(GetParentItem(item));
  }
  InvalidateItem(item);
}

void CUserList::SetItemRecent(RecentChatRecord* record, HTREEITEM item) {
  if (!m_items.IsItem(item)) return;
  SetItemData(item, record);
  InvalidateItem(item);
}

// Rows hold either a contact or a recent chat in the same item data, depending on whether
// SetItemContact or SetItemRecent filled them.
ContactInfo* CUserList::GetItemContact(HTREEITEM item) const {
  return ItemDataAs<ContactInfo*>(GetItemData(item));
}

RecentChatRecord* CUserList::GetItemRecent(HTREEITEM item) const {
  return ItemDataAs<RecentChatRecord*>(GetItemData(item));
}

// The index and the set of unsorted groups hold item handles, so both are emptied along with the
// rows they name.
void CUserList::DeleteAllItems() {
  m_itemsById.clear();
  m_unsortedGroups.clear();
  COwnerDrawTree::DeleteAllItems();
}

// Looks at the direct children only, not at deeper levels; the first match wins, and an empty
// handle means none.
HTREEITEM CUserList::FindItemByKey(HTREEITEM parent, std::int32_t id) const {
  for (HTREEITEM item = m_items.FirstChild(parent); item != HTREEITEM{};
       item = m_items.NextSibling(item)) {
    const ContactInfo* record = GetItemContact(item);
    if (record && record->m_nId == id) return item;
  }
  return HTREEITEM{};
}

// Rows that aren't persons get 0. Presence counts in steps of four, which leaves room for a member
// level of 0 to 3: class 1 with level 2 gives 2 * 4 + 2 = 10. A level of 7 is clamped to 3 and
// gives 11, still below the 12 at which the next class starts.
int CUserList::OrderKey(HTREEITEM item) const {
  const ContactInfo* record = GetItemContact(item);
  if (!record || record->m_nType != 2) return 0;
  const int presence = 1 + static_cast<int>(ClassOfContact(*record));
  return m_bResortTexts ? presence * 4 + std::clamp(record->m_nMemberLevel, 0, 3) : presence * 4;
}

// Each key is computed once, before the sort. The sort is stable, so rows with equal keys keep
// their order and don't jump about at a refresh.
void CUserList::SortGroup(HTREEITEM parent) {
  std::vector<HTREEITEM> children = m_items.Children(parent);
  std::vector<std::pair<int, HTREEITEM>> keyed;
  keyed.reserve(children.size());
  for (const HTREEITEM child : children)
    keyed.emplace_back(OrderKey(child), child);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i)
    children[i] = keyed[i].second;
  m_items.ReorderChildren(parent, children);
  m_unsortedGroups.erase(parent);
}

void CUserList::MoveToOrderedPlace(HTREEITEM item) {
  const HTREEITEM parent = m_items.Parent(item);
  // The binary searches below need ordered siblings; a group noted as unsorted is sorted whole
  // instead, which places this item too.
  if (m_unsortedGroups.count(parent) != 0) {
    SortGroup(parent);
    return;
  }
  // The siblings without the item are in key order: the item goes among those of its key
  // where a stable re-sort would put it (its old place clamped into their span).
  const int from = m_items.SiblingIndex(item);
  const int others = m_items.ChildCount(parent) - 1;
  const int key = OrderKey(item);
  // Reads the siblings as if the item were taken out: indices from its own place onwards are
  // shifted by one. Its key has already changed and would mislead the search.
  const auto keyAt = [&](int j) { return OrderKey(m_items.ChildAt(parent, j < from ? j : j + 1)); };
  int low = 0;
  int high = others;
  while (low < high) {  // first with key >= key
    const int mid = (low + high) / 2;
    if (keyAt(mid) < key) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  const int begin = low;
  high = others;
  while (low < high) {  // first with key > key
    const int mid = (low + high) / 2;
    if (keyAt(mid) <= key) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  // Between begin and low the siblings have the item's key, and the old index is kept if it lies
  // there. Take keys 4, 4, 8, 8, 12 with the item at index 1 changing to 8: the others are 4, 8,
  // 8, 12, the span is 1 to 3 and the item stays at 1. Changing to 12 instead gives the span 3 to
  // 4, and it moves to 3.
  m_items.MoveAmongSiblings(item, std::clamp(from, begin, low));
}

// Sets or clears the group's mark in one pass and moves nothing; the first key smaller than the
// one before it settles the matter.
void CUserList::NoteGroupOrder(HTREEITEM parent) {
  int previous = std::numeric_limits<int>::min();
  for (HTREEITEM item = m_items.FirstChild(parent); item != HTREEITEM{};
       item = m_items.NextSibling(item)) {
    const int key = OrderKey(item);
    if (key < previous) {
      m_unsortedGroups.insert(parent);
      return;
    }
    previous = key;
  }
  m_unsortedGroups.erase(parent);
}

// Checks first, so a group that is already in order is spared the sort.
void CUserList::KeepGroupOrder(HTREEITEM parent) {
  NoteGroupOrder(parent);
  if (m_unsortedGroups.count(parent) != 0) SortGroup(parent);
}

void CUserList::PlaceInGroupOrder(HTREEITEM item) {
  if (!m_items.IsItem(item)) return;
  MoveToOrderedPlace(item);
  // Siblings between the old and the new place shift as well, so the whole viewport is repainted.
  viewport()->update();
}

// The index isn't updated when a row goes away or gets another record, so each entry is checked
// against the tree and the record's id. Outdated ones are passed over here and removed in
// ApplyPresenceChanges.
std::vector<HTREEITEM> CUserList::ItemsOfPerson(std::int32_t id) const {
  std::vector<HTREEITEM> items;
  auto [first, last] = m_itemsById.equal_range(id);
  for (; first != last; ++first) {
    const ContactInfo* record =
        m_items.IsItem(first->second) ? GetItemContact(first->second) : nullptr;
    if (record && record->m_nId == id) items.push_back(first->second);
  }
  return items;
}

void CUserList::ApplyPresenceChanges(std::span<const PresenceChange> changes) {
  bool changed = false;
  for (const PresenceChange& change : changes) {
    auto [first, last] = m_itemsById.equal_range(change.id);
    while (first != last) {
      const HTREEITEM item = first->second;
      ContactInfo* record = m_items.IsItem(item) ? GetItemContact(item) : nullptr;
      if (!record || record->m_nId != change.id) {
        // An outdated entry is dropped on the way; erase returns the next entry, so the loop goes
        // on from there.
        first = m_itemsById.erase(first);
        continue;
      }
      // Stepped on before the row is handled, so that the continue below can't meet the same entry
      // again.
      ++first;
      if (record->m_nState == change.state && record->m_nPhoneState == change.phoneState) {
        continue;
      }
      // Written before the move, because MoveToOrderedPlace derives the new place from the record.
      record->m_nState = change.state;
      record->m_nPhoneState = change.phoneState;
      MoveToOrderedPlace(item);
      changed = true;
    }
  }
  // One repaint serves the whole batch, and none is made if no presence differed.
  if (changed) viewport()->update();
}

// Collects the differences first and applies them afterwards, since ApplyPresenceChanges erases
// entries from the map this loop walks. A person with several rows can be listed more than once;
// the repeat finds the presence already set.
void CUserList::OnPresenceRefresh() {
  std::vector<PresenceChange> changes;
  for (const auto& [id, item] : m_itemsById) {
    const ContactInfo* record = m_items.IsItem(item) ? GetItemContact(item) : nullptr;
    if (!record || record->m_nId != id) continue;
    ContactInfo current;
    ContactDirectory::Current().GetContactInfo(id, current, false);
    if (current.m_nId != id) continue;
    if (current.m_nState != record->m_nState || current.m_nPhoneState != record->m_nPhoneState) {
      changes.push_back({id, current.m_nState, current.m_nPhoneState});
    }
  }
  ApplyPresenceChanges(changes);
}

void CUserList::UpdateItemText(HTREEITEM parent) {
  // The member level counts for this sort even where it normally doesn't. An order by presence and
  // level is also one by presence alone, so the group remains ordered once the flag is restored.
  const bool resort = m_bResortTexts;
  m_bResortTexts = true;
  SortGroup(parent);
  m_bResortTexts = resort;
  for (HTREEITEM item = m_items.FirstChild(parent); item != HTREEITEM{};
       item = m_items.NextSibling(item)) {
    if (const ContactInfo* record = GetItemContact(item)) {
      m_items.SetText(item, PersonRowText(*record));
    }
  }
  viewport()->update();
}

void CUserList::RefreshAllItems(bool large) {
  if (large == m_bLargeAvatar) return;
  m_bLargeAvatar = large;
  // With uniform heights one call sets every row. Otherwise only the persons' rows are resized and
  // departments keep theirs.
  if (UniformHeights()) {
    SetItemHeight(large ? kLargePersonHeight : kPersonHeight);
    return;
  }
  for (const auto& [id, item] : m_itemsById) {
    if (m_items.IsItem(item)) {
      SetItemRowHeight(item, large ? kLargePersonHeight : kPersonHeight);
    }
  }
}

// The phase lives in the record, where the row layout receives it with the contact. A change
// confined to the avatar repaints only the left part of the row.
void CUserList::SetAnimationPhase(HTREEITEM item, std::int32_t phase, bool avatarOnly) {
  ContactInfo* record = GetItemContact(item);
  if (!record) return;
  record->m_nTag = phase;
  if (avatarOnly) {
    InvalidateAvatar(item);
  } else {
    InvalidateItem(item);
  }
}

void CUserList::StepAvatarShake(HTREEITEM item) {
  if (const ContactInfo* record = GetItemContact(item)) {
    const std::int32_t phase = record->m_nTag;
    // Runs 1, 2, 3, 4 and back to 1; from 0 or any other value it begins at 1.
    SetAnimationPhase(item, phase >= 1 && phase <= 3 ? phase + 1 : 1, true);
  }
}

void CUserList::StopAvatarShake(HTREEITEM item) {
  SetAnimationPhase(item, 0, true);
}

void CUserList::ToggleGroupBlink(HTREEITEM item) {
  if (const ContactInfo* record = GetItemContact(item)) {
    // Swaps between 1 and 0; a phase left over from something else becomes 1.
    SetAnimationPhase(item, record->m_nTag == 1 ? 0 : 1, false);
  }
}

void CUserList::StopGroupBlink(HTREEITEM item) {
  SetAnimationPhase(item, 0, false);
}

// Covers the row from its left edge to 20 pixels past the start of the text plus the extra indent,
// so the texts further right aren't redrawn at each animation step.
void CUserList::InvalidateAvatar(HTREEITEM item) {
  QRect row;
  if (!GetItemRect(item, &row, false)) return;
  viewport()->update(QRect(row.left(), row.top(),
                           TextLeft(m_items.Depth(item)) + 20 + m_nExtraIndent - row.left(),
                           row.height()));
}

// Gathers the list's settings for the layout functions, so these need no access to the list.
UserRowOptions CUserList::RowOptions() const {
  UserRowOptions o;
  o.drawMode = m_nDrawMode;
  o.rowStyle = m_nRowStyle;
  o.largeAvatars = m_bLargeAvatar;
  o.uniformHeights = UniformHeights();
  o.ownTexts = m_bOwnTexts;
  o.signature = m_bSignature;
  // Counts as switched on only when the strip for the current avatar size is loaded, so the layout
  // doesn't keep room for icons that can't be drawn.
  o.memberIcons =
      m_bMemberIcons && m_pPictures &&
      !(m_bLargeAvatar ? m_pPictures->memberIconsLarge : m_pPictures->memberIconsSmall).isNull();
  o.smallRing = m_pPictures && !m_pPictures->ringSmall.isNull();
  o.firstLineName = m_bFirstLineName;
  o.colourTheme = m_bColourTheme;
  o.extraIndent = m_nExtraIndent;
  o.avatarOffset = m_nAvatarOffset;
  return o;
}

// Returns false and leaves the geometry untouched when the row has no rectangle.
bool CUserList::GetRowGeometry(HTREEITEM item, RowGeometry* geometry) const {
  QRect row;
  if (!GetItemRect(item, &row, false)) return false;
  QRect text;
  GetItemRect(item, &text, true);
  geometry->row = row;
  geometry->x0 = text.left();
  // One past the last pixel, unlike QRect::right(), so subtracting x0 gives the full width.
  geometry->textRight = text.left() + text.width();
  geometry->state = RowState(item);
  geometry->hasChildren = ItemHasChildren(item);
  geometry->expanded = IsExpanded(item);
  geometry->topLevel = IsRootItem(item);
  return true;
}

QRect CUserList::MoreLinkArea(const QRect& row) {
  const int right = row.x() + row.width();
  // Both corners belong to the rectangle: in a row 280 wide at x = 0 the link reaches from 213 to
  // 271.
  return QRect(QPoint(right - 67, row.y() + 16), QPoint(right - 9, row.y() + 27));
}

// State 2 is selected and 1 hovered; any other state paints nothing and lets the background show.
void CUserList::FillRowState(QPainter& dc, const QRect& rect, int state) const {
  if (state == 2) {
    dc.fillRect(rect, ColorFromRef(m_clrSelect));
  } else if (state == 1) {
    dc.fillRect(rect, ColorFromRef(m_clrHover));
  }
}

void CUserList::DrawBackground(QPainter& dc, const QRect& client) {
  COwnerDrawTree::DrawBackground(dc, client);
  // Only the recent chats list says that it is empty, in a band 20 pixels high around the middle.
  if (m_nDrawMode == 2 && GetCount() == 0) {
    dc.setFont(font());
    dc.setPen(QColor(13, 13, 9));
    const int middle = client.height() / 2;
    dc.drawText(QRect(QPoint(2, middle - 10), QPoint(client.width() - 3, middle + 9)),
                Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("您暂时没有会话。"));
  }
}

void CUserList::DrawRow(QPainter& dc, const RowPaint& row) {
  if (m_nDrawMode == 2) {
    FillRowState(dc, row.rect, row.state);
    if (const RecentChatRecord* entry = GetItemRecent(row.item)) DrawRecentRow(dc, *entry, row);
    return;
  }
  const ContactInfo* info = GetItemContact(row.item);
  if (!info) {
    FillRowState(dc, row.rect, row.state);
    return;
  }
  // A department is known by its children or by its type, so one without members is drawn as a
  // department too. In draw mode 1 such rows get the person layout.
  const bool department = ItemHasChildren(row.item) || info->m_nType == 1;
  if (department && m_nDrawMode != 1) {
    DrawDepartmentRow(dc, *info, row);
  } else {
    FillRowState(dc, row.rect, row.state);
    DrawPersonRow(dc, *info, row);
  }
}

// Looks in the cache first for a contact with an own picture, then in the built-in lists. The tone
// returned tells the caller what is still to be done to the picture. An index outside the list
// gives a null picture.
CUserList::AvatarSource CUserList::AvatarOf(const ContactInfo& info, bool grey) const {
  const PictureTone tone = grey ? PictureTone::kGrey : PictureTone::kColour;
  QImage picture;
  if (info.m_nAvatar == kOwnPictureAvatar && info.m_nId != -1) {
    picture = AvatarCache::Instance().Picture(info.m_nId);
  }
  if (picture.isNull() && m_pPictures) {
    const bool madeGrey = grey && !m_pPictures->greyAvatars.empty();
    const auto& list = madeGrey ? m_pPictures->greyAvatars : m_pPictures->colourAvatars;
    const int index = info.m_nAvatar == kOwnPictureAvatar ? 0 : info.m_nAvatar;
    if (index >= 0 && index < static_cast<int>(list.size())) picture = list[index];
    // A picture from the grey list is grey already, so its tone is reported as colour to keep it
    // from being converted again.
    return {picture, madeGrey ? PictureTone::kColour : tone};
  }
  return {picture, tone};
}

// Converts at once for callers that need a finished image, such as the hover card; DrawPersonRow
// passes the tone on to DrawRoundPicture instead.
QImage CUserList::AvatarPicture(const ContactInfo& info, bool grey) const {
  const AvatarSource source = AvatarOf(info, grey);
  return source.tone == PictureTone::kGrey && !source.picture.isNull()
             ? MakeBitmapGray(source.picture)
             : source.picture;
}

// Built from what the paint call already supplies, with no further request for the row's
// rectangles.
RowGeometry CUserList::GeometryOf(const RowPaint& row) const {
  RowGeometry geometry;
  geometry.row = row.rect;
  geometry.x0 = row.x0;
  geometry.textRight = row.textRight;
  geometry.state = row.state;
  geometry.hasChildren = ItemHasChildren(row.item);
  geometry.expanded = IsExpanded(row.item);
  geometry.topLevel = m_items.Parent(row.item) == HTREEITEM{};
  return geometry;
}

// The order is that of the layers: the ring covers the avatar's edge, the presence mark lies on
// the ring, and the texts come last. Without pictures the avatar and the texts are still drawn.
void CUserList::DrawPersonRow(QPainter& dc, const ContactInfo& info, const RowPaint& row) {
  const RowGeometry geometry = GeometryOf(row);
  const QFont font12 = font();
  const PersonRowLayout layout =
      LayOutPersonRow(info, GetItemText(row.item), geometry, RowOptions(), QFontMetrics(font12));
  if (!layout.avatar.isNull()) {
    // Every avatar is round, also where no ring is drawn over its corners.
    const AvatarSource avatar = AvatarOf(info, layout.grey);
    DrawRoundPicture(&dc, layout.avatar, avatar.picture, avatar.tone);
  }
  if (m_pPictures) {
    if (!layout.ring.isNull()) {
      DrawCell(dc, m_bLargeAvatar ? m_pPictures->ringLarge : m_pPictures->ringSmall, layout.ring,
               layout.ringSourceX);
    }
    const auto& images = m_pPictures->treeImages;
    const auto image = [&images](std::size_t n) {
      // A list that is too short gives a null image, which QPainter draws as nothing.
      return n < images.size() ? images[n] : QImage();
    };
    switch (layout.mark) {
      case PresenceMark::kAway:
        dc.drawImage(layout.markAt, image(2));
        break;
      case PresenceMark::kPhone:
        dc.drawImage(layout.markAt, m_pPictures->phoneMark);
        break;
      case PresenceMark::kUnset:
        dc.drawImage(layout.markAt, image(5));
        break;
      case PresenceMark::kNone:
        break;
    }
    if (layout.memberCell >= 0) {
      // The cells stand side by side, so the third one (cell 2) of 16 pixels starts at x = 32.
      DrawCell(dc, m_bLargeAvatar ? m_pPictures->memberIconsLarge : m_pPictures->memberIconsSmall,
               layout.memberIcon, layout.memberCell * layout.memberIcon.width());
    }
  }
  RowText name = layout.name;
  // The red of a highlighted contact overrides the layout's colour, but not in draw mode 1 and not
  // while the contact's state is 0.
  if (m_nDrawMode != 1 && info.m_nState != 0 &&
      ContactListCalls::Current().IsHighlighted(info.m_nId)) {
    name.colour = QColor(220, 0, 0);
  }
  DrawRowText(dc, name, name.bold14 ? ListFont(14, true) : font12);
  DrawRowText(dc, layout.second, font12);
}

void CUserList::DrawDepartmentRow(QPainter& dc, const ContactInfo& info, const RowPaint& row) {
  const RowGeometry geometry = GeometryOf(row);
  const DepartmentRowLayout layout = LayOutDepartmentRow(
      info, GetItemText(row.item), geometry, RowOptions(), DepartmentThemeFor(m_strSkinFolder));
  // A fill from the theme replaces the hover and selection colours; without one the row shows its
  // state as usual.
  if (layout.fill.isValid()) {
    dc.fillRect(row.rect, layout.fill);
  } else {
    FillRowState(dc, row.rect, row.state);
  }
  if (layout.line.isValid()) {
    // bottom() is the row's last pixel line, so the separator stays inside the row and the next
    // row doesn't paint over it.
    dc.fillRect(QRect(row.rect.left(), row.rect.bottom(), row.rect.width(), 1), layout.line);
  }
  // The cast turns a negative cell into a huge number, so this single test rejects both ends of
  // the range.
  if (m_pPictures && static_cast<std::size_t>(layout.arrowCell) < m_pPictures->treeImages.size()) {
    dc.drawImage(layout.arrowAt, m_pPictures->treeImages[layout.arrowCell]);
  }
  DrawRowText(dc, layout.text, layout.text.bold12 ? ListFont(12, true) : font());
}

// First finds the name, second line and unread count for the entry's type, then lets
// LayOutRecentRow place them and draws the result. Contacts are looked up at each paint, so a
// changed name or presence shows at the next repaint.
void CUserList::DrawRecentRow(QPainter& dc, const RecentChatRecord& entry, const RowPaint& row) {
  RecentRowInput input;
  input.entry = &entry;
  input.now = static_cast<std::int64_t>(std::time(nullptr));
  ContactInfo person;
  QString second = entry.m_strContent;
  switch (entry.m_nType) {
    case 0:
      ContactDirectory::Current().GetContactInfo(entry.m_nFromId, person, false);
      // Points to the local above, which lives until the row is drawn.
      input.person = &person;
      // A visitor with a remark is shown with both, as "remark(name)"; a contact without a name
      // falls back to its number.
      input.name = person.m_bIsVisitor && !person.m_strDescription.isEmpty()
                       ? QStringLiteral("%1(%2)").arg(person.m_strDescription, person.m_strName)
                       : person.m_strName;
      if (input.name.isEmpty()) input.name = QString::number(entry.m_nFromId);
      break;
    case 2: {
      const QString name = ContactListCalls::Current().PublicGroupName(entry.m_nChatId);
      input.name = name.isEmpty() ? QStringLiteral("群号：%1").arg(entry.m_nChatId) : name;
      break;
    }
    case 3:
      input.name = QStringLiteral("广播消息");
      break;
    case 4:
      input.name = QStringLiteral("系统消息");
      break;
    case 5:
      input.name = QStringLiteral("验证消息");
      break;
    default:
      input.name = entry.m_strTitle;
  }
  if (entry.m_nType == 1 || entry.m_nType == 2) {
    // The content starts with the sender's id, which is replaced by the name: in "1024：你好" the
    // colon is at 4, the text before it gives id 1024 and the text after it is kept. A colon at
    // the very start has no id before it and changes nothing.
    const qsizetype colon = second.indexOf(QStringLiteral("："));
    if (colon > 0) {
      ContactInfo sender;
      ContactDirectory::Current().GetContactInfo(second.left(colon).toInt(), sender, false);
      second = QStringLiteral("%1：%2").arg(sender.m_strName, second.mid(colon + 1));
    }
  }
  input.second = second;
  // System messages (type 4) never carry a count.
  input.unread = entry.m_nType == 4 ? 0 : ContactListCalls::Current().RecentUnreadCount(entry);
  const QFont font12 = font();
  const RecentRowLayout layout = LayOutRecentRow(input, row.rect, row.state, QFontMetrics(font12));
  // The row that loads more consists of its link alone; icon, avatar, time and badge don't apply.
  if (layout.moreRow) {
    RowText link = layout.name;
    link.colour = m_pPictures ? m_pPictures->linkColour : QColor(0, 102, 204);
    DrawRowText(dc, link, font12);
    return;
  }
  if (layout.icon >= 0 && m_pPictures) {
    dc.drawImage(layout.iconRect, m_pPictures->recentIcons[layout.icon]);
  }
  if (layout.personAvatar && input.person) {
    const bool unknown = person.m_nId == -1;
    // An own picture that is not cached shows nothing; an unknown person the first grey one.
    const QImage picture =
        unknown ? AvatarPicture(ContactInfo{}, true) : AvatarPicture(person, layout.grey);
    dc.setRenderHint(QPainter::SmoothPixmapTransform);
    DrawRoundPicture(&dc, layout.avatar, picture);
    if (m_pPictures) {
      DrawCell(dc, m_pPictures->ringLarge, layout.ring, layout.ringSourceX);
      if (layout.mark == PresenceMark::kAway && m_pPictures->treeImages.size() > 2) {
        dc.drawImage(layout.markAt, m_pPictures->treeImages[2]);
      } else if (layout.mark == PresenceMark::kPhone) {
        dc.drawImage(layout.markAt, m_pPictures->phoneMark);
      }
    }
  }
  DrawRowText(dc, layout.name, ListFont(14, true));
  DrawRowText(dc, layout.second, font12);
  DrawRowText(dc, layout.time, font12);
  if (!layout.badge.isEmpty()) {
    if (m_pPictures && !m_pPictures->badgeBack.isNull()) {
      const QImage& back = m_pPictures->badgeBack;
      // The badge picture is cut in three: 10 pixels for each end and one pixel column between
      // them that is stretched, so the ends keep their shape for any number of digits.
      dc.drawImage(layout.badgeLeft, back, QRect(0, 0, 10, 18));
      dc.drawImage(layout.badgeMiddle, back, QRect(10, 0, 1, 18));
      dc.drawImage(layout.badgeRight, back, QRect(11, 0, 10, 18));
    } else {
      // Without the picture the badge is a pill of the same red, its white count legible.
      dc.setRenderHint(QPainter::Antialiasing);
      dc.setPen(Qt::NoPen);
      dc.setBrush(QColor(212, 48, 40));
      const QRectF pill(layout.badgeFallback);
      dc.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
      // Turned off again, because the painter goes on to draw what follows.
      dc.setRenderHint(QPainter::Antialiasing, false);
    }
    DrawRowText(dc, layout.badgeText, font12);
  }
}

bool CUserList::IsMoreLink(HTREEITEM item, const QPoint& point) const {
  const RecentChatRecord* entry = GetItemRecent(item);
  if (!entry || entry->m_nType != kRecentMoreRow) return false;
  QRect row;
  return GetItemRect(item, &row, false) && MoreLinkArea(row).contains(point);
}

// Selects the row, then either arms the link of the recent list or opens and closes a department.
void CUserList::OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) {
  HideInfoTip();
  const HTREEITEM item = HitTest(point);
  if (item == HTREEITEM{}) return;
  ApplyPressSelection(item, modifiers);
  if (m_nDrawMode == 2) {
    m_bLinkPressed = IsMoreLink(item, point);
    viewport()->setCursor(m_bLinkPressed ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The link acts on release, so the press is only remembered here.
    if (m_bLinkPressed) return;
  }
  // With Ctrl or Shift the press only changes the selection; opening a branch at the same time
  // would shift the rows being picked.
  if (m_bMultiSelect && (modifiers & (Qt::ControlModifier | Qt::ShiftModifier))) return;
  ContactInfo* record = GetItemContact(item);
  if (!ItemHasChildren(item)) {
    if (record && record->m_nType == 1) {
      // A department without children can't expand, so the press flips its mark alone; below, the
      // mark follows the expansion.
      record->m_bListMark = record->m_bListMark ? 0 : 1;
      InvalidateAvatar(item);
    }
    return;
  }
  const bool expand = !IsExpanded(item);
  Expand(item, expand);
  if (record) record->m_bListMark = expand ? 1 : 0;
}

// Press and release must both fall on the link, so sliding off it cancels. The owner gets the same
// message as for a double click.
void CUserList::OnLButtonUp(const QPoint& point) {
  if (m_nDrawMode == 2 && m_bLinkPressed) {
    m_bLinkPressed = false;
    if (IsMoreLink(HitTest(point), point)) SendToOwner(UM_USERLIST_DBLCLICK);
  }
}

void CUserList::OnLButtonDblClk(const QPoint& point) {
  const HTREEITEM item = HitTest(point);
  if (item == HTREEITEM{}) return;
  SelectItem(item);
  if (!m_bNotify) return;
  const RecentChatRecord* entry = GetItemRecent(item);
  // The row that loads more reports through OnLButtonUp; a double click on it would otherwise be
  // reported once more.
  if (entry && entry->m_nType == kRecentMoreRow) return;
  SendToOwner(UM_USERLIST_DBLCLICK);
}

void CUserList::OnRButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) {
  HideInfoTip();
  const HTREEITEM item = HitTest(point);
  if (item == HTREEITEM{}) {
    // A right click on empty space selects nothing; in the organisation pane it asks the main
    // window for the pane's menu.
    if (m_bOrganisationPane && m_hMainWindow != HWND{}) {
      ::SendMessage(m_hMainWindow, UM_CONTACT_PANE_MENU, reinterpret_cast<WPARAM>(this), 0);
    }
    return;
  }
  const bool multi = m_bMultiSelect;
  if (m_nDrawMode == 6) m_bMultiSelect = true;  // the visitor list replaces like a multi-select
  // The modifiers count only if the list really is a multi-select one, hence the saved value. The
  // flag is put back at once, so the change lasts for this press alone.
  ApplyRightPressSelection(item, multi ? modifiers : Qt::NoModifier);
  m_bMultiSelect = multi;
}

void CUserList::OnMouseMoveAt(const QPoint& point) {
  // Kept in screen coordinates, because ShowInfoTip uses it later, when the delay has ended.
  m_ptPointer = viewport()->mapToGlobal(point);
  COwnerDrawTree::OnMouseMoveAt(point);
  if (m_pInfoTip && m_nCardMode == 1) TrackCardSquare(point);
  // While the link is held down the cursor stays as the press has set it.
  if (m_nDrawMode == 2 && !m_bLinkPressed) {
    viewport()->setCursor(IsMoreLink(HitTest(point), point) ? Qt::PointingHandCursor
                                                            : Qt::ArrowCursor);
  }
}

// Branches whose rows aren't built yet are collected along the way, the starting item included,
// and m_pendingPersons then adds their persons. Without that function only built rows are counted.
std::vector<const ContactInfo*> CUserList::PersonsBelow(HTREEITEM item) const {
  std::vector<const ContactInfo*> persons;
  std::vector<HTREEITEM> pending;
  if (ChildrenPending(item)) pending.push_back(item);
  for (const HTREEITEM below : CollectTreeItems(*this, item)) {
    const ContactInfo* record = GetItemContact(below);
    if (record && record->m_nType == 2) persons.push_back(record);
    if (ChildrenPending(below)) pending.push_back(below);
  }
  if (m_pendingPersons) {
    for (const HTREEITEM unbuilt : pending)
      m_pendingPersons(unbuilt, persons);
  }
  return persons;
}

QString CUserList::DepartmentTip(HTREEITEM item) const {
  const ContactInfo* record = GetItemContact(item);
  if (!record || record->m_nType != 1) return {};
  const std::vector<const ContactInfo*> members = PersonsBelow(item);
  const auto online = std::count_if(members.begin(), members.end(), [](const ContactInfo* member) {
    // Present on either the computer or the phone counts as online: of 12 members, 3 with a state
    // and 2 more with only a phone state give (5/12).
    return member->m_nState != 0 || member->m_nPhoneState != 0;
  });
  const auto persons = static_cast<qsizetype>(members.size());
  return QStringLiteral("%1 (%2/%3)").arg(GetItemText(item)).arg(online).arg(persons);
}

void CUserList::OnHotChanged(HTREEITEM /*previous*/) {
  // When no row is hot any more the card is left standing, so the pointer can travel from the row
  // onto it; WatchInfoTip closes it if the pointer goes elsewhere.
  if (m_pInfoTip && m_nCardMode == 0 && HotItem() != HTREEITEM{}) {
    // Another row: the card goes, and comes again for a person who is rested on.
    HideInfoTip();
    const ContactInfo* record = GetItemContact(HotItem());
    if (record && record->m_nType == 2) m_cardTimer.start();
  }
  // With the avatar-square card the square alone decides; no row tip.
  if (m_bToolTips && !(m_pInfoTip && m_nCardMode == 1))
    ShowRowTip(HotItem(), DepartmentTip(HotItem()));
}

// Needs dragging enabled, a row, a press held long enough and an owner window to work with.
void CUserList::OnBeginDrag(HTREEITEM item) {
  if (!m_bDragEnabled || item == HTREEITEM{}) return;
  if (Tick() - PressTick() < kDragThresholdMs) return;
  if (OwnerHandle() == HWND{}) return;
  SetDragging(true);
  QWidget* target = m_pDragTarget ? m_pDragTarget.data() : nullptr;
  // From here on the target receives the mouse events, wherever the pointer goes.
  if (target) target->grabMouse();
}

void CUserList::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls() && m_bNotify) event->acceptProposedAction();
}

// Files can only be dropped on a row, so the pointer shows a refusal over empty space.
void CUserList::dragMoveEvent(QDragMoveEvent* event) {
  if (HitTest(event->position().toPoint()) != HTREEITEM{}) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void CUserList::dropEvent(QDropEvent* event) {
  const HTREEITEM item = HitTest(event->position().toPoint());
  if (item == HTREEITEM{} || !m_bNotify) {
    event->ignore();
    return;
  }
  auto record = std::make_unique<DroppedFiles>(SplitDroppedNames(event->mimeData()->urls()));
  event->acceptProposedAction();
  // The drop counts as accepted, but the owner isn't told when neither files nor folders came out
  // of it.
  if (record->files.empty() && record->folders.empty()) return;
  record->item = item;
  PostedPayload payload(std::move(record));
  // The payload is a local and the message carries its address, so the receiver has to take the
  // record before SendToOwner returns.
  SendToOwner(UM_FILES_DROPPED, reinterpret_cast<LPARAM>(&payload));
}
