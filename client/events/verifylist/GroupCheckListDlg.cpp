/*
 * Shows the verification records in a list and sends the user's answers to the server. The records
 * belong to the object passed in; the list works on copies, so RefreshCheckMessages must run after
 * the records change. Clicks in the list come back through the two handlers set in the
 * constructor, one for answers and one for marking a record handled. Opening the window clears the
 * unread count first and then fills the list.
 */
#include "GroupCheckListDlg.h"

#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "DialogForm.h"
#include "GroupCheckRecords.h"
#include "GroupDialogForms.h"
#include "GroupRequests.h"
#include "Log.h"
#include "RoleColours.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"
#include "SkinScrollWnd.h"
#include "TransactionIds.h"
#include "VerificationReads.h"

namespace {

constexpr GroupDialogFace kFace = GroupDialogFace::CheckList;
constexpr COLORREF kListBackground = 0xF4F4F4;

}  // namespace

CGroupCheckListDlg::CGroupCheckListDlg(CGroupCheckRecords& records)
    : CExDialog(nullptr), m_records(records), m_list(this) {
  // Closing the window destroys it, so whoever keeps a pointer to it needs one that notices this,
  // such as a QPointer.
  setAttribute(Qt::WA_DeleteOnClose);
  m_list.SetMode(CMsgBoxListEx::kVerifyMode);
  m_list.m_background = kListBackground;
  m_list.m_notifyClick = true;
  // The handlers capture this; the list is a member of the window, so it does not outlive what
  // they point to.
  m_list.m_answer = [this](const VerifyMessage& record, int answer) {
    AnswerRecord(record, static_cast<std::uint16_t>(answer));
  };
  m_list.m_setHandled = [this](std::int32_t recordId, std::int32_t type) {
    if (!m_records.SetMessageHandled(recordId, type))
      LogError(__FILE__, __LINE__, u"verification record %d not marked handled\r\n", recordId);
  };
}

CGroupCheckListDlg::~CGroupCheckListDlg() = default;

bool CGroupCheckListDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  const GroupDialogForm& form = GroupDialogFormOf(kFace);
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
  // Leaves a border of 1 pixel at the left, right and bottom, and 40 pixels for the heading.
  m_list.setGeometry(1, 40, width() - 2, height() - 41);
  ResetCheckMessageCount();
  RefreshCheckMessages();
  return true;
}

void CGroupCheckListDlg::LoadSkin() {
  m_pBackground = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  // Without the picture the list keeps the button image it had.
  if (const QImage* buttons = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png")))
    m_list.m_buttonImage = *buttons;
  m_list.m_selection = SelectedRowColour();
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
    // The window vanishes at once but is deleted later from the event loop, because this call
    // still runs inside one of its own controls' clicks.
    hide();
    deleteLater();
  }
  return true;
}

void CGroupCheckListDlg::RefreshCheckMessages() {
  // Sorting changes the order in the shared records themselves; the rows are then copied in that
  // order.
  m_records.SortByStamp();
  std::vector<MsgBoxListRow> rows(m_records.Records().begin(), m_records.Records().end());
  m_list.Model().SetRows(std::move(rows));
  m_list.viewport()->update();
}

void CGroupCheckListDlg::ResetCheckMessageCount() {
  // The count is cleared before the repaint is requested, so that the recent list is drawn from
  // the new count.
  m_records.ResetUnreadCount();
  ContactPaneCalls::Current().RepaintRecentList();
  const std::vector<std::int64_t> stamps =
      ContactModelCalls::Current().MessageStampsOfType(kGroupVerificationRead);
  SendVerificationRead(kGroupVerificationRead, stamps);
}

bool CGroupCheckListDlg::AnswerRecord(const VerifyMessage& record, std::uint16_t answer) {
  // An empty result means that this record cannot be answered now, and nothing is sent. The
  // request carries the id returned here, not the record's own.
  const std::optional<std::uint32_t> id = m_records.AwaitAnswer(record.id);
  if (!id) return false;
  AnswerGroupInvite(NextTransactionId(), *id, answer);
  return true;
}
