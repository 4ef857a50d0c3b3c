/*
 * Presents a found public group and sends the request to join it, using one window with two faces.
 * OnInitDialog registers the controls once, while ShowFace fills and places them for the current
 * value of m_bJoinFace and can run again when a view window turns into a join form. SetGroupInfo
 * has to come before Create, because initialisation reads the group's id and names. After a
 * request is sent, the window disposes of itself.
 */
#include "contactviews/dialogs/ApplyForGroupDlg.h"

#include <QPainter>
#include <QTextOption>

#include "Colorref.h"
#include "ContactListFunctions.h"
#include "ContactStatements.h"
#include "ContactStore.h"
#include "DialogForm.h"
#include "FormFaces.h"
#include "GroupRequests.h"
#include "SharedFonts.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"
#include "SkinScrollWnd.h"
#include "TransactionIds.h"
#include "contactviews/bridges/GroupWindowMap.h"
#include "contactviews/dialogs/PanePrompts.h"
#include "contactviews/panes/ContactPaneHost.h"
#include "contactviews/panes/PublicGroupList.h"

namespace {

constexpr COLORREF kValueColor = RGB(51, 51, 51);

GroupDialogFace FaceOf(bool joinFace) {
  return joinFace ? GroupDialogFace::JoinForm : GroupDialogFace::JoinView;
}

}  // namespace

CApplyForGroupDlg::CApplyForGroupDlg(const GroupDialogContext& context, bool joinFace)
    : CExDialog(nullptr),
      m_context(context),
      m_bJoinFace(joinFace),
      m_pText(new GroupTextEdit(this, kVerificationTextLimit)) {
  // Covers a close that comes from outside; CloseAndDelete hides the window and schedules the
  // deletion itself.
  setAttribute(Qt::WA_DeleteOnClose);
}

CApplyForGroupDlg::~CApplyForGroupDlg() = default;

bool CApplyForGroupDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  // The element id is also the index into m_elements, so the ids from kTitle to kPictureFrame must
  // stay without gaps; slot 0 is not used.
  for (int id = kTitle; id <= kPictureFrame; ++id) {
    CExControl& element = m_elements[id];
    element.m_nID = id;
    // The tests run in order: link, then the two push buttons, then everything from kPicture on as
    // a picture. The id value (6) matches none of them and becomes a label.
    element.m_nKind = id == kLink                   ? CExControl::kLink
                      : id == kClose || id == kJoin ? CExControl::kPushButton
                      : id >= kPicture              ? CExControl::kPicture
                                                    : CExControl::kLabel;
    AddControl(id, &element);
  }
  m_elements[kIdValue].SetText(QString::number(m_info.sid));
  m_elements[kLink].m_bHandCursor = true;
  LoadSkin();
  ShowFace();
  if (m_bJoinFace) {
    SetTimer(kSignInTimer, kSignInPeriodMs);
    // The first check runs at once, so the join button has its right state before the first period
    // has passed.
    OnTimer(kSignInTimer);
    AddTabStopWindow(m_pText);
    AddTabStopControl(&m_elements[kJoin]);
    BuildTabOrder();
    m_pText->setFocus(Qt::OtherFocusReason);
  }
  return true;
}

void CApplyForGroupDlg::LoadSkin() {
  m_pBackground = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  SetPrimaryButtonImage(m_elements[kJoin], LoadSkinImage(QStringLiteral("V4_4_Btn_3.png")));
  for (int id : {kLabel1, kLabel2, kLabel3, kIdValue})
    m_elements[id].m_clrText = m_elements[id].m_clrHover = kValueColor;
  m_elements[kLink].m_clrText = RGB(0, 102, 204);
  m_elements[kLink].m_clrHover = RGB(0, 60, 160);
  m_elements[kTitle].m_clrText = m_elements[kTitle].m_clrHover = g_skinColors.qcolor[5];
  SetGroupPicture(*this, m_elements[kPicture], m_elements[kPictureFrame]);
  CSkinScrollWnd::SkinWindow(m_pScrollFrame, m_pText,
                             LoadSkinImage(QStringLiteral("kiv_scrollbar.gif")));
  update();
}

// Both faces reuse the same elements: kLink holds the group's name on the join face and the
// master's name on the view face. OnControlClick tells them apart by the same flag, so the two
// must change together.
void CApplyForGroupDlg::ShowFace() {
  const GroupDialogFace face = FaceOf(m_bJoinFace);
  const GroupDialogForm& form = GroupDialogFormOf(face);
  setFixedSize(form.size);
  ApplyFace(face, m_elements, kTitle, kPictureFrame);
  const int w = width();
  const int h = height();
  CExControl& title = m_elements[kTitle];
  if (m_bJoinFace) {
    title.SetText(QString::fromUtf16(form.heading));
    // Drops the larger font the view face gave the title; without this the heading would keep it
    // after the switch to the join form.
    title.m_font.reset();
    title.MoveTo(QRect(20, 15, w - 60, 15));
    setWindowTitle(QString::fromUtf16(form.windowTitle));
    m_elements[kLabel1].MoveTo(QRect(20, 56 + 14, 66, 15));
    m_elements[kLabel2].MoveTo(QRect(20, 97 + 14, 66, 15));
    m_elements[kLabel3].MoveTo(QRect(20, 140 + 12, 66, 15));
    m_elements[kLink].SetText(m_info.name);
    m_elements[kLink].MoveTo(QRect(87, 68, 320, 18));
    m_elements[kIdValue].MoveTo(QRect(87, 108, 200, 15));
    m_pText->setGeometry(87, 150, 320, 105);
  } else {
    title.SetText(m_info.name);
    title.SetFont(16, 400, false, QStringLiteral("宋体"));
    title.MoveTo(QRect(108, 30, 450, 25));
    setWindowTitle(QString::fromUtf16(form.windowTitle));
    m_elements[kLabel1].MoveTo(QRect(30, 108, 60, 15));
    m_elements[kLabel2].MoveTo(QRect(30, 140, 60, 15));
    m_elements[kLabel3].MoveTo(QRect(30, 172, 60, 15));
    m_elements[kLink].SetText(m_info.ownerName);
    m_elements[kLink].MoveTo(QRect(93, 140, 320, 18));
    m_elements[kIdValue].MoveTo(QRect(93, 108, 200, 15));
    m_elements[kPicture].MoveTo(QRect(22, 15, 75, 75));
    m_elements[kPictureFrame].MoveTo(QRect(20, 12, 110, 110));
  }
  m_elements[kSynopsisValue].SetVisible(false);  // drawn wrapped by DrawDialog
  m_elements[kClose].MoveTo(QRect(w - 40, 0, 0, 0));
  // The button is 74 by 27, so these offsets leave 20 pixels to the right edge (94 - 74) and 15 to
  // the bottom (42 - 27).
  m_elements[kJoin].MoveTo(QRect(w - 94, h - 42, 74, 27));
  m_pText->setVisible(m_bJoinFace);
  update();
}

void CApplyForGroupDlg::DrawDialog(QPainter* dc) {
  DrawGroupDialogBackground(*this, dc, m_pBackground);
  if (!m_bJoinFace) DrawCardBand(*this, dc, m_pBackground);
  if (m_bJoinFace) {
    DrawEditFrame(*this, dc, m_pText, m_pText->m_bHover);
  } else {
    dc->setFont(MakeSkinFont(12, 400, false, QStringLiteral("宋体")));
    dc->setPen(ColorFromRef(kValueColor));
    QTextOption option;
    // Breaking anywhere when needed keeps long runs without spaces inside the 320 pixel column.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    dc->drawText(QRectF(93, 175, 320, 95), m_info.synopsis, option);
  }
  const bool ring = m_elements[kPictureFrame].m_bVisible;
  // The frame is switched off only while DrawControls runs and then gets its former visibility
  // back, so that DrawGroupPicture sees the true state.
  m_elements[kPictureFrame].m_bVisible = false;
  DrawControls(dc);
  m_elements[kPictureFrame].m_bVisible = ring;
  DrawGroupPicture(dc, m_elements[kPicture], m_elements[kPictureFrame]);
}

bool CApplyForGroupDlg::OnControlClick(int id) {
  switch (id) {
    case kClose:
      CloseAndDelete();
      break;
    case kJoin:
      SendApply();
      break;
    case kLink:
      // On the view face the link leads to the master's card, and a click has no effect when there
      // is no host.
      if (m_bJoinFace)
        OpenGroupView();
      else if (m_context.host != nullptr)
        m_context.host->ShowContactCard(static_cast<std::int32_t>(m_info.ownerId));
      break;
    default:
      break;
  }
  return true;
}

void CApplyForGroupDlg::OnTimer(UINT_PTR id) {
  if (id == kSignInTimer && m_context.store != nullptr) {
    const bool signedIn = m_context.store->OwnRecord().m_nState != 0;
    // Repaints only when the state has changed; otherwise the window would be redrawn on every
    // tick, ten times a second. Without a store the button keeps the state it has.
    if (m_elements[kJoin].m_bEnabled != signedIn) {
      m_elements[kJoin].m_bEnabled = signedIn;
      update();
    }
  }
  CExDialog::OnTimer(id);
}

// JoinStepOf chooses the step from the current face and the group's validation type, so the same
// button can send, refuse or switch the face.
void CApplyForGroupDlg::SendApply() {
  switch (JoinStepOf(m_bJoinFace, m_info.validateType)) {
    case JoinStep::SendText:
      SendJoinGroupRequest(
          NextTransactionId(), m_info.sid,
          LimitGroupText(m_pText->toPlainText().trimmed(), kVerificationTextLimit));
      CloseAndDelete();
      return;
    case JoinStep::SendEmpty:
      if (m_context.groups != nullptr)
        m_context.groups->Records().SetInvitationName(m_info.sid, m_info.name);
      SendJoinGroupRequest(NextTransactionId(), m_info.sid, QString());
      CloseAndDelete();
      return;
    case JoinStep::Refuse:
      // Nothing is sent and the window stays open after the message.
      PanePrompts::Current().Ask(this, QString::fromUtf16(kGroupRefusesEveryone), 0);
      return;
    case JoinStep::ShowJoinForm:
      // The flag must be set before ShowFace, which reads it to choose the form, the texts and
      // whether the edit is visible.
      m_bJoinFace = true;
      ShowFace();
      // Replaces the place ShowFace has just worked out from the window size, so it has to come
      // after that call.
      m_elements[kJoin].MoveTo(QRect(336, 298, 74, 27));
      // This window no longer shows the view face. Left in the map, it would be raised by
      // OpenFoundGroup as if it were the group's view window.
      GroupWindowMap::ViewWindows().Remove(m_info.sid);
      AddTabStopWindow(m_pText);
      AddTabStopControl(&m_elements[kJoin]);
      BuildTabOrder();
      m_pText->setFocus(Qt::OtherFocusReason);
      return;
  }
}

void CApplyForGroupDlg::OpenGroupView() {
  OpenFoundGroup(m_context, m_info);
}

// Tries the most specific window first: an open data window, then a new data window for a member,
// then an open view window, and last a new view window. Without groups or store it does nothing.
void CApplyForGroupDlg::OpenFoundGroup(const GroupDialogContext& context,
                                       const GroupApplyInfo& info) {
  if (context.groups == nullptr || context.store == nullptr) return;
  if (GroupWindowMap::DataWindows().Raise(info.sid)) return;
  const std::int32_t ownId = context.store->OwnRecord().m_nId;
  PublicGroupInfo row;
  // Membership is read from the local group record: a group that is not found there, or whose
  // member list lacks the user's own id, gets the view window.
  if (GetPublicGroupBySid(static_cast<std::int32_t>(info.sid), row) &&
      IsIdInList(ownId, row.member)) {
    OpenGroupDataWindow(context, row, ownId);
    return;
  }
  if (GroupWindowMap::ViewWindows().Raise(info.sid)) return;
  auto* view = new CApplyForGroupDlg(context, false);
  view->SetGroupInfo(info);
  view->Create();
  // The entry lets the next call for this group raise the window instead of building a second one.
  GroupWindowMap::ViewWindows().Enter(info.sid, view);
}

// Join windows are not entered in a window map here, so each call makes a new one. The returned
// pointer is not the caller's to delete and becomes invalid after the window closes.
CApplyForGroupDlg* CApplyForGroupDlg::OpenJoinWindow(const GroupDialogContext& context,
                                                     const GroupApplyInfo& info) {
  auto* join = new CApplyForGroupDlg(context, true);
  join->SetGroupInfo(info);
  join->Create();
  join->show();
  join->raise();
  join->activateWindow();
  return join;
}

void CApplyForGroupDlg::CloseAndDelete() {
  KillTimer(kSignInTimer);
  hide();
  // Deletion is deferred because this runs inside the window's own click handling, which still
  // uses the object after the call returns.
  deleteLater();
}
