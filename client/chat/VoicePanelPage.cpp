/*
 * Runs the signalling and the display of one call or meeting from the shared fields. The window
 * fills the fields and calls StartRequest; the buttons then accept, join or hang up, each sending
 * its request first and changing the fields after. SetState redraws caption and buttons from the
 * fields alone, so code that changes a field has to call it for the change to show. Closing the
 * page is left to the host's hook.
 */
#include "VoicePanelPage.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "CallRequests.h"
#include "ContactDirectory.h"

namespace {

// A plain int without locking, so pages may be made and destroyed on the UI thread only.
int s_openPanels = 0;

// Voice control codes the panel sends.
constexpr std::uint32_t kAccept = 1;
constexpr std::uint32_t kRefuse = 2;
constexpr std::uint32_t kCancel = 3;
constexpr std::uint32_t kHangUp = 4;

// The voice control request takes the 64-bit call stamp as two 32-bit halves: 0x0000000100000002
// gives Low 2 and High 1.
std::uint32_t Low(std::uint64_t stamp) {
  return static_cast<std::uint32_t>(stamp);
}
std::uint32_t High(std::uint64_t stamp) {
  return static_cast<std::uint32_t>(stamp >> 32);
}

// Falls back to the id when the directory gives no record or an empty name; the id is printed
// unsigned, so -1 would read 4294967295.
QString MemberText(std::int32_t id) {
  ContactInfo info;
  ContactDirectory::Current().GetContactInfo(id, info, false);
  return info.m_nId == -1 || info.m_strName.isEmpty() ? QString::number(static_cast<std::uint32_t>(id))
                                                      : info.m_strName;
}

}  // namespace

VoicePanelPage::VoicePanelPage(QWidget* parent, CallPanelHost host)
    : QWidget(parent),
      m_host(std::move(host)),
      m_caption(new QLabel(this)),
      m_members(new QListWidget(this)),
      m_answer(new QPushButton(this)),
      m_hangUp(new QPushButton(this)) {
  ++s_openPanels;
  // A child widget does not paint its own background by default, so without this the white set
  // below would not show.
  setAutoFillBackground(true);
  QPalette look = palette();
  look.setColor(QPalette::Window, Qt::white);
  setPalette(look);
  m_caption->setWordWrap(true);
  m_caption->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 12, 8, 12);
  layout->addWidget(m_caption);
  layout->addWidget(m_members, 1);
  layout->addWidget(m_answer);
  layout->addWidget(m_hangUp);
  QObject::connect(m_answer, &QPushButton::clicked, this, [this] {
    // The kind is read at the click, not here, because the fields are filled after construction.
    fields.multi ? JoinMeeting() : AcceptCall();
  });
  QObject::connect(m_hangUp, &QPushButton::clicked, this, [this] { HangUp(); });
  hide();
}

VoicePanelPage::~VoicePanelPage() {
  s_openPanels = std::max(0, s_openPanels - 1);
}

int VoicePanelPage::OpenCount() {
  return s_openPanels;
}

// A meeting is addressed by the first two member ids, creator then chat, and a missing one is sent
// as 0. An incoming one-to-one call sends nothing here, as the user has yet to answer.
void VoicePanelPage::StartRequest() {
  const auto creator = static_cast<std::uint32_t>(fields.memberIds.size() > 0 ? fields.memberIds[0] : 0);
  const auto chat = static_cast<std::uint32_t>(fields.memberIds.size() > 1 ? fields.memberIds[1] : 0);
  if (!fields.multi) {
    if (fields.initiator)
      SendVoiceInvite(static_cast<std::uint32_t>(fields.ownId),
                      static_cast<std::uint32_t>(fields.peerId));
  } else if (fields.initiator) {
    SendConferenceRequest(creator, chat, 0);
  } else {
    CreateConference(creator, chat);
    fields.meetingQueryPending = true;
  }
  SetState();
}

QString VoicePanelPage::Caption() const {
  if (!fields.multi) {
    if (fields.connected) return QStringLiteral("语音通话中");
    return fields.initiator ? QStringLiteral("正在等待对方接受语音邀请…")
                            : QStringLiteral("对方邀请您进行语音通话");
  }
  if (fields.connected) return QStringLiteral("语音会议进行中");
  return fields.initiator ? QStringLiteral("正在创建语音会议室…")
                          : QStringLiteral("语音会议室已创建，可以加入");
}

void VoicePanelPage::SetState() {
  m_caption->setText(Caption());
  m_members->setVisible(fields.multi);
  // Only the invited side of a call not yet connected can answer; the same flag turns the hang-up
  // button into a refusal.
  const bool answerable = !fields.connected && !fields.initiator;
  m_answer->setText(fields.multi ? QStringLiteral("加入") : QStringLiteral("接受"));
  m_answer->setVisible(answerable);
  // The meeting switch does not touch a one-to-one call, whose answer button stays enabled.
  m_answer->setEnabled(!fields.multi || m_meetingButtonEnabled);
  m_hangUp->setText(fields.multi ? QStringLiteral("退出会议")
                    : answerable ? QStringLiteral("拒绝")
                                 : QStringLiteral("挂断"));
}

// Shows the call as connected as soon as the code is sent, without waiting for a reply.
void VoicePanelPage::AcceptCall() {
  SendVoiceControl(static_cast<std::uint32_t>(fields.ownId),
                   static_cast<std::uint32_t>(fields.peerId), kAccept, fields.voiceAddress,
                   fields.voicePort, Low(fields.callStamp), High(fields.callStamp));
  fields.connected = true;
  m_connectedAt = QDateTime::currentMSecsSinceEpoch();
  SetState();
}

void VoicePanelPage::JoinMeeting() {
  // Both checks come before the request, so a refused join sends nothing and leaves the fields
  // unconnected. A host without the hook skips the password.
  if (m_host.checkMeetingPassword && !m_host.checkMeetingPassword(fields.password)) return;
  // Counts the rows filled so far: with 19 the user may join, with 20 not. The notice stays until
  // the next SetState.
  if (m_members->count() >= kMaxMeetingMembers) {
    m_caption->setText(QStringLiteral("语音会议室已满，无法加入。"));
    return;
  }
  const auto creator = static_cast<std::uint32_t>(fields.memberIds.size() > 0 ? fields.memberIds[0] : 0);
  const auto chat = static_cast<std::uint32_t>(fields.memberIds.size() > 1 ? fields.memberIds[1] : 0);
  JoinConference(creator, chat, 0);
  fields.connected = true;
  m_connectedAt = QDateTime::currentMSecsSinceEpoch();
  SetState();
}

void VoicePanelPage::FillMembers(std::int32_t memberId, std::uint16_t) {
  const QString text = MemberText(memberId);
  // One row per id keeps the row count equal to the number of members, which the limit in
  // JoinMeeting relies on.
  for (int row = 0; row < m_members->count(); ++row)
    if (m_members->item(row)->data(Qt::UserRole).toInt() == memberId) return;
  auto* item = new QListWidgetItem(text, m_members);
  item->setData(Qt::UserRole, memberId);
}

void VoicePanelPage::ResetMembers() {
  m_members->clear();
}

std::vector<std::int32_t> VoicePanelPage::Members() const {
  std::vector<std::int32_t> ids;
  for (int row = 0; row < m_members->count(); ++row)
    ids.push_back(m_members->item(row)->data(Qt::UserRole).toInt());
  return ids;
}

void VoicePanelPage::EnableMeetingButton(bool enabled) {
  m_meetingButtonEnabled = enabled;
  SetState();
}

int VoicePanelPage::CallSeconds() const {
  if (m_connectedAt == 0) return 0;
  return static_cast<int>((QDateTime::currentMSecsSinceEpoch() - m_connectedAt) / 1000);
}

void VoicePanelPage::EndCall() {
  const auto own = static_cast<std::uint32_t>(fields.ownId);
  if (!fields.multi) {
    // The code follows from the state: 4 for a connected call, 3 for the user's own unanswered
    // invitation, 2 for an incoming one. It must therefore be chosen before connected is cleared
    // below.
    const std::uint32_t code = fields.connected ? kHangUp : fields.initiator ? kCancel : kRefuse;
    SendVoiceControl(own, static_cast<std::uint32_t>(fields.peerId), code, 0, 0,
                     Low(fields.callStamp), High(fields.callStamp));
  } else if (fields.connected && fields.memberIds.size() > 1) {
    EndConference(static_cast<std::uint32_t>(fields.memberIds[0]),
                  static_cast<std::uint32_t>(fields.memberIds[1]), own);
  }
  fields.connected = false;
}

void VoicePanelPage::HangUp() {
  // The call ends first, while the fields still describe it; the hook may take this page away, so
  // nothing here touches a member after it.
  EndCall();
  if (m_host.closeVoicePanel) m_host.closeVoicePanel();
}
