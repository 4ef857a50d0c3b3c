/*
 * Shows files as cards, one to a tree row, and runs the words on a card when they are clicked. The
 * tree holds the rows while m_records owns the data of each, so the two must be changed together
 * through the methods here. CardOf works out a card's layout afresh from the row and the file's
 * present state; painting, clicking and the mouse cursor all use it and so agree on where things
 * are. A clicked word goes to the owner window first and then to the shell.
 */
#include "ShowFileControl.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QPainter>

#include "FileControl.h"
#include "RoleColours.h"
#include "SharedFonts.h"
#include "AppGlobals.h"
#include "SkinFiles.h"
#include "TransferSize.h"
#include "Wnd.h"

namespace {

const QColor kSelection(214, 240, 254);
const QColor kGrey(128, 128, 128);

}  // namespace

CShowFileControl::CShowFileControl(QWidget* parent) : COwnerDrawTree(parent) {
  SetItemHeight(kShowFileCardHeight);
  // Without tracking, Qt reports moves only while a button is down, and the hand cursor would not
  // follow the mouse.
  setMouseTracking(true);
  m_deletedIcon = ExtractIconImageFromPack(QStringLiteral("filedel.ico"), g_strIconIndexPath,
                                           g_strIconDataPath, 32);
}

CShowFileControl::~CShowFileControl() = default;

// The new row has no record yet: until SetItemRecord supplies one, DrawRow paints just its
// background.
HTREEITEM CShowFileControl::InsertFirstItem() {
  return COwnerDrawTree::InsertTreeItem(HTREEITEM{}, CTreeItems::kLast, QStringLiteral("文件001"),
                                        kShowFileCardHeight);
}

// Takes over the record; for an item the tree does not know it is simply destroyed. A record
// replaced here is destroyed too, so pointers got earlier from ItemRecord must not be used
// afterwards.
void CShowFileControl::SetItemRecord(HTREEITEM item, std::unique_ptr<FileLogItemData> record) {
  if (!Items().IsItem(item)) return;
  m_records[item] = std::move(record);
  InvalidateItem(item);
}

const FileLogItemData* CShowFileControl::ItemRecord(HTREEITEM item) const {
  const auto found = m_records.find(item);
  return found == m_records.end() ? nullptr : found->second.get();
}

bool CShowFileControl::DeleteItem(HTREEITEM item) {
  // The tree decides first: if it refuses, the record stays with its row.
  if (!COwnerDrawTree::DeleteItem(item)) return false;
  m_records.erase(item);
  return true;
}

void CShowFileControl::DeleteAllItems() {
  COwnerDrawTree::DeleteAllItems();
  m_records.clear();
}

std::optional<ShowFileCard> CShowFileControl::CardOf(HTREEITEM item) const {
  const FileLogItemData* record = ItemRecord(item);
  QRect row;
  // A hidden card is neither drawn nor hit.
  if (!record || !isVisible() || !GetItemRect(item, &row, false)) return std::nullopt;
  // The disk is asked on each call, so a file removed while the list is open loses its place as an
  // existing one at the next paint or click.
  const QFileInfo info(record->fullPath);
  return PlaceShowFileCard(row, record->fullPath, info.isDir(),
                           !record->fullPath.isEmpty() && info.exists());
}

// A shell set in m_shell takes precedence; otherwise the desktop one is made at first use and
// kept.
FileCardShell& CShowFileControl::Shell() {
  if (m_shell) return *m_shell;
  if (!m_desktop) m_desktop = std::make_unique<DesktopFileCardShell>(this);
  return *m_desktop;
}

void CShowFileControl::DrawRow(QPainter& dc, const RowPaint& row) {
  // Filled before the checks below, so that a row without a record or card still gets its
  // background.
  dc.fillRect(row.rect, row.item == GetSelectedItem() ? kSelection : ColorFromRef(m_clrBk));
  const FileLogItemData* record = ItemRecord(row.item);
  const std::optional<ShowFileCard> card = CardOf(row.item);
  if (!record || !card) return;
  // A card without words is drawn as a deleted file: its own icon, name and location, but no size
  // line.
  const bool exists = !card->face.words.empty();
  QImage icon = exists ? record->icon : m_deletedIcon;
  // Reached when the record has no icon, or the deleted icon could not be loaded; the system's
  // icon for the path stands in.
  if (icon.isNull())
    icon = QFileIconProvider().icon(QFileInfo(record->fullPath)).pixmap(32, 32).toImage();
  dc.drawImage(QRect(card->icon, QSize(32, 32)), icon);
  dc.setFont(MakeSkinFont(12, 400, false, QStringLiteral("宋体")));
  // Must follow setFont, since the texts are shortened by the widths of the font they are drawn
  // in.
  const QFontMetrics metrics = dc.fontMetrics();
  const auto line = [&](const QRect& box, const QString& text) {
    // Cutting in the middle keeps the start of a long name or path and its end, with the file
    // extension, readable.
    dc.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                metrics.elidedText(text, Qt::ElideMiddle, box.width()));
  };
  dc.setPen(Qt::black);
  line(card->name, record->fileName);
  dc.setPen(kGrey);
  line(card->location, card->locationText);
  if (!exists) return;
  line(card->size, QStringLiteral("大小：") + FormatTransferSize(record->shownSize));
  dc.setPen(ColorFromRef(LinkColour()));
  for (const CardWord& word : card->face.words) {
    const QRect box = CardWordRect(card->card, word);
    // The width is measured from the word itself, so the text is not clipped if it comes out wider
    // than the box.
    dc.drawText(QRect(box.left(), box.top(), metrics.horizontalAdvance(word.text), box.height()),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, word.text);
  }
}

void CShowFileControl::OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers) {
  const HTREEITEM item = HitTest(point);
  if (item == HTREEITEM{}) return;
  if (item != GetSelectedItem()) SelectItem(item);
  const std::optional<ShowFileCard> card = CardOf(item);
  const FileLogItemData* record = ItemRecord(item);
  if (!card || !record) return;
  const int code = HitShowFileWord(*card, point);
  if (code < 0) return;
  // The owner hears of it first: the word may replace the item's data meanwhile.
  const FileLogItemData acted = *record;
  if (m_owner != HWND{}) {
    // This object lives on the stack and is passed by address. That works because SendMessage
    // returns only after the owner has handled it; a posted message would find it gone.
    PostedPayload word(std::make_unique<FileCardWord>(FileCardWord{code}));
    ::SendMessage(m_owner, kMsgFileButton, reinterpret_cast<WPARAM>(this),
                  reinterpret_cast<LPARAM>(&word));
  }
  RunShowFileWord(code, acted, Shell());
}

void CShowFileControl::OnRButtonDown(const QPoint& point, Qt::KeyboardModifiers) {
  const HTREEITEM item = HitTest(point);
  if (item != HTREEITEM{}) SelectItem(item);
}

// Only selects the row: a double-click on a word does not run the word from here.
void CShowFileControl::OnLButtonDblClk(const QPoint& point) {
  const HTREEITEM item = HitTest(point);
  if (item != HTREEITEM{}) SelectItem(item);
}

void CShowFileControl::OnMouseMoveAt(const QPoint& point) {
  COwnerDrawTree::OnMouseMoveAt(point);
  // Off the rows HitTest gives an empty item, which has no record and so no card, and the arrow is
  // shown. Over a card the test is the one a click uses, so the hand appears just where a click
  // would act.
  const std::optional<ShowFileCard> card = CardOf(HitTest(point));
  const bool overWord = card && HitShowFileWord(*card, point) >= 0;
  viewport()->setCursor(overWord ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
