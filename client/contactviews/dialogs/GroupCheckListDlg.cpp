/*
 * Lists the group verification records kept in m_records and lets the user answer the open ones.
 * OnInitDialog places the elements, loads the skin, clears the unread count and fills the model.
 * CheckRowDelegate then paints each row from that model, while eventFilter turns a mouse release
 * on the list into AnswerRow. Painting and hit testing both take their rectangles from LayoutRow,
 * so the drawn buttons and the clickable areas stay together. m_answered links the two sides:
 * AnswerRow adds the record's id, and the delegate shows that row as waiting until a refresh
 * brings the record with a settled type.
 */
#include "contactviews/dialogs/GroupCheckListDlg.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "AppPaths.h"
#include "Colorref.h"
#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "DialogForm.h"
#include "GroupCheckRecords.h"
#include "GroupRequests.h"
#include "SharedFonts.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"
#include "SkinScrollWnd.h"
#include "TextColours.h"
#include "TransactionIds.h"
#include "VerificationReads.h"
#include "contactviews/dialogs/GroupDialogParts.h"

namespace {

constexpr GroupDialogFace kFace = GroupDialogFace::CheckList;
const QColor kListBackground(244, 244, 244);

class CheckRowDelegate final : public QStyledItemDelegate {
 public:
  // The answered set and the button picture are held by reference to the dialog's members.
  // m_pButtons is still null when the delegate is made; once LoadSkin fills it, the next paint
  // uses it without the delegate being told.
  CheckRowDelegate(GroupCheckListModel& model, const std::set<std::int32_t>& answered,
                   const QImage* const& buttons, QObject* parent)
      : QStyledItemDelegate(parent), m_model(model), m_answered(answered), m_buttons(buttons) {
    // Read and scaled once here, to the 65 x 65 of LayoutRow's picture rectangle, so painting a
    // row needs no scaling. If the file can't be read, m_picture stays null and the space is left
    // empty.
    const QImage picture(AppPaths::ProgramPath(QStringLiteral("skin/other/publicgroup.jpg")));
    if (!picture.isNull())
      m_picture = picture.scaled(65, 65, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), CGroupCheckListDlg::kRowHeight};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const VerifyMessage& item = m_model.Item(index.row());
    // A record whose answer went out keeps its open type until the records change, so the set has
    // to be asked as well; otherwise the buttons would stay on the row.
    const bool open = CGroupCheckListDlg::IsOpen(item) && m_answered.count(item.id) == 0;
    const CGroupCheckListDlg::RowLayout layout = CGroupCheckListDlg::LayoutRow(option.rect, open);
    painter->save();
    painter->fillRect(option.rect, kListBackground);
    painter->fillRect(
        QRect(option.rect.left() + 10, option.rect.bottom(), option.rect.width() - 20, 1),
        QColor(222, 222, 222));
    if (!m_picture.isNull()) painter->drawImage(layout.picture, m_picture);
    const QFont font = MakeSkinFont(12, 400, false, QStringLiteral("宋体"));
    const QFontMetrics metrics(font);
    painter->setFont(font);
    painter->setPen(QColor(51, 51, 51));
    const QString message = index.data(Qt::DisplayRole).toString();
    painter->drawText(layout.message, Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(message, Qt::ElideRight, layout.message.width()));
    // The stamp is read as unsigned 32 bits, so a value with the top bit set gives a date after
    // January 2038 and not one before 1970.
    QString detail = QDateTime::fromSecsSinceEpoch(static_cast<std::uint32_t>(item.logtime))
                         .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // Remark and time go in through one arg call, so a "%2" typed by the applicant stays plain
    // text.
    if (!item.remark.isEmpty() && item.type != CGroupCheckRecords::kJoinAnswered)
      detail = QStringLiteral("附加消息：%1    %2").arg(item.remark, detail);
    // This pen also colours the state text below; DrawButton sets its own.
    painter->setPen(ColorFromRef(kSecondaryTextColor));
    painter->drawText(layout.detail, Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(detail, Qt::ElideRight, layout.detail.width()));
    if (open) {
      DrawButton(painter, layout.accept, QStringLiteral("同意"));
      DrawButton(painter, layout.refuse, QStringLiteral("拒绝"));
    } else {
      // The waiting text needs both conditions: once a refresh delivers a settled type, StateText
      // takes over although the id is still in m_answered.
      const QString state = m_answered.count(item.id) != 0 && CGroupCheckListDlg::IsOpen(item)
                                ? QStringLiteral("等待验证结果")
                                : CGroupCheckListDlg::StateText(item);
      painter->drawText(layout.state, Qt::AlignRight | Qt::AlignVCenter, state);
    }
    painter->restore();
  }

 private:
  void DrawButton(QPainter* painter, const QRect& rect, const QString& text) const {
    if (m_buttons != nullptr && !m_buttons->isNull()) {
      // The picture is a strip of four frames side by side; the first one is stretched to the
      // button's rectangle.
      const int frame = m_buttons->width() / 4;
      painter->drawImage(rect, *m_buttons, QRect(0, 0, frame, m_buttons->height()));
    } else {
      painter->fillRect(rect, QColor(250, 250, 250));
      painter->setPen(QColor(180, 180, 180));
      // With a one-pixel pen, drawRect covers one pixel more than the rectangle's width and
      // height, hence the shrink by one.
      painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter->setPen(ColorFromRef(g_skinColors.qcolor[9]));
    painter->drawText(rect, Qt::AlignCenter, text);
  }

  GroupCheckListModel& m_model;
  const std::set<std::int32_t>& m_answered;
  const QImage* const& m_buttons;
  QImage m_picture;
};

}  // namespace

// Works from the right edge inwards, and the text gives way to whatever stands there. For a row
// with left 0 and width 500, right() is 499: the buttons start at 321 and 405, each 74 wide, and
// the text ends at 311. In a settled row the text ends at 389 and the state starts at 394. The
// vertical offsets assume a row of kRowHeight.
CGroupCheckListDlg::RowLayout CGroupCheckListDlg::LayoutRow(const QRect& row, bool open) {
  RowLayout layout;
  const int top = row.top();
  layout.picture = QRect(row.left() + 15, top + 12, 65, 65);
  const int textLeft = row.left() + 95;
  const int buttonsLeft = row.right() - 20 - 74 * 2 - 10;
  const int textRight = open ? buttonsLeft - 10 : row.right() - 110;
  layout.message = QRect(QPoint(textLeft, top + 22), QPoint(textRight, top + 39));
  layout.detail = QRect(QPoint(textLeft, top + 50), QPoint(textRight, top + 67));
  if (open) {
    layout.accept = QRect(buttonsLeft, top + 31, 74, 27);
    layout.refuse = QRect(buttonsLeft + 84, top + 31, 74, 27);
  }
  layout.state = QRect(QPoint(row.right() - 105, top + 31), QPoint(row.right() - 20, top + 57));
  return layout;
}

// Decides both whether a row gets buttons and whether AnswerRow accepts it. A type added here is
// answered with the group's id unless AnswerRow is taught another key.
bool CGroupCheckListDlg::IsOpen(const VerifyMessage& record) {
  return record.type == CGroupCheckRecords::kInvitation ||
         record.type == CGroupCheckRecords::kJoinRequest || record.type == 35;
}

QString CGroupCheckListDlg::StateText(const VerifyMessage& record) {
  switch (record.type) {
    case CGroupCheckRecords::kJoinApproved:
      return QStringLiteral("已同意");
    case CGroupCheckRecords::kJoinRefused:
      return QStringLiteral("已拒绝");
    case CGroupCheckRecords::kInvitationSettled:
      return QStringLiteral("已处理");
    // Types without a wording give an empty string, so the row shows no state.
    default:
      return {};
  }
}

// The dialog has no parent and deletes itself on close. m_records is only referenced and must
// outlive the window.
CGroupCheckListDlg::CGroupCheckListDlg(CGroupCheckRecords& records)
    : CExDialog(nullptr), m_records(records), m_list(this) {
  setAttribute(Qt::WA_DeleteOnClose);
  m_list.setModel(&m_model);
  m_list.setFrameShape(QFrame::NoFrame);
  m_list.setUniformItemSizes(true);
  m_list.setSelectionMode(QAbstractItemView::NoSelection);
  m_list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  m_list.setItemDelegate(new CheckRowDelegate(m_model, m_answered, m_pButtons, &m_list));
  QPalette palette = m_list.palette();
  palette.setColor(QPalette::Base, kListBackground);
  m_list.setPalette(palette);
  // A scroll area receives its mouse events on the viewport, so the filter has to sit there and
  // not on the list itself.
  m_list.viewport()->installEventFilter(this);
}

// The members are destroyed after this body, while eventFilter still resolves to this class and
// reads m_list. Removing the filter first keeps events from the list's teardown out of it.
CGroupCheckListDlg::~CGroupCheckListDlg() {
  m_list.viewport()->removeEventFilter(this);
}

bool CGroupCheckListDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  const GroupDialogForm& form = GroupDialogFormOf(kFace);
  // The size is fixed before anything is placed, since the positions below are computed from
  // width() and height().
  setFixedSize(form.size);
  for (int id : {kTitle, kClose}) {
    CExControl& element = m_elements[id];
    element.m_nID = id;
    element.m_nKind = id == kTitle ? CExControl::kLabel : CExControl::kPushButton;
    AddControl(id, &element);
  }
  m_elements[kTitle].SetText(QString::fromUtf16(form.heading));
  setWindowTitle(QString::fromUtf16(form.windowTitle));
  LoadSkin();
  m_elements[kTitle].MoveTo(QRect(20, 15, width() - 60, 15));
  m_elements[kClose].MoveTo(QRect(width() - 40, 0, 0, 0));
  m_list.setGeometry(1, 40, width() - 2, height() - 41);
  ResetCheckMessageCount();
  RefreshCheckMessages();
  return true;
}

void CGroupCheckListDlg::LoadSkin() {
  m_pBackground = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  // The rows read this pointer through the delegate's reference, so after a skin change they need
  // only the viewport update below.
  m_pButtons = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  m_elements[kTitle].m_clrText = m_elements[kTitle].m_clrHover = g_skinColors.qcolor[5];
  CSkinScrollWnd::SkinWindow(m_pScrollFrame, &m_list,
                             LoadSkinImage(QStringLiteral("kiv_scrollbar.gif")));
  m_list.viewport()->update();
  update();
}

void CGroupCheckListDlg::DrawDialog(QPainter* dc) {
  DrawDialogForm(*this, dc, m_pBackground, true);
  DrawControls(dc);
}

bool CGroupCheckListDlg::OnControlClick(int id) {
  if (id == kClose) {
    // hide() sends no close event, so WA_DeleteOnClose does not act here. The deletion is deferred
    // because the click concerns an element that lives inside this dialog.
    hide();
    deleteLater();
  }
  return true;
}

void CGroupCheckListDlg::RefreshCheckMessages() {
  // Sorts the shared records themselves, not a copy, before the model takes them over. Call this
  // after the records change; the model is not refreshed anywhere else in the dialog.
  m_records.SortByStamp();
  m_model.Refresh(m_records.Records());
  m_list.viewport()->update();
}

void CGroupCheckListDlg::ResetCheckMessageCount() {
  m_records.ResetUnreadCount();
  // Comes after the reset, so that the recent list is repainted with the cleared count.
  ContactPaneCalls::Current().RepaintRecentList();
  const std::vector<std::int64_t> stamps =
      ContactModelCalls::Current().MessageStampsOfType(kGroupVerificationRead);
  SendVerificationRead(kGroupVerificationRead, stamps);
}

// Returns false without sending when the row is out of range, the record is settled or its answer
// already went out. The record itself is not changed here; the id in m_answered is what stops a
// second click from sending again. The answer value is passed on unchecked.
bool CGroupCheckListDlg::AnswerRow(int row, std::uint16_t answer) {
  if (row < 0 || row >= m_model.rowCount()) return false;
  const VerifyMessage& item = m_model.Item(row);
  if (!IsOpen(item) || m_answered.count(item.id) != 0) return false;
  // An invitation is answered with its group, a join request with its request key.
  const std::uint32_t key = static_cast<std::uint32_t>(
      item.type == CGroupCheckRecords::kJoinRequest ? item.reqid : item.groupsid);
  AnswerGroupInvite(NextTransactionId(), key, answer);
  m_answered.insert(item.id);
  m_list.viewport()->update();
  return true;
}

bool CGroupCheckListDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list.viewport() && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QModelIndex index = m_list.indexAt(mouse->position().toPoint());
    if (index.isValid()) {
      // Laid out as open for every row, because only then are the button rectangles filled;
      // AnswerRow turns away a click at that place in a settled row. The rectangles lie 10 pixels
      // apart, so one release sends one answer at most.
      const RowLayout layout = LayoutRow(m_list.visualRect(index), true);
      if (layout.accept.contains(mouse->position().toPoint())) AnswerRow(index.row(), 0);
      if (layout.refuse.contains(mouse->position().toPoint())) AnswerRow(index.row(), 1);
    }
  }
  return CExDialog::eventFilter(watched, event);
}
