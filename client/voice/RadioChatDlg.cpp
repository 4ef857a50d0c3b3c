/*
 * Shows one voice call or meeting as a panel and drives it from request to end. StartRequest sends
 * the invitation and starts the timers, and SetState is the one place that shows or hides controls
 * for the current state. On entering state 1, SetState starts the dial timer, which leads to
 * RegisterAndDial and then to Dial, for a caller mostly by way of a LAN test. The failure and
 * hang-up paths end in ClosePanel, whose m_closing flag stops timers and late callbacks from
 * acting again. Events from outside arrive through the shared fields, Heard, FillMembers and the
 * posted call state.
 */
#include "RadioChatDlg.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <thread>

#include "CallRequests.h"
#include "ChatClock.h"
#include "Communicate.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "EventSoundPlayer.h"
#include "Log.h"
#include "PeerDiscovery.h"
#include "PjsuaCallManager.h"

namespace {

// Raised by the constructor and lowered by the destructor, so it counts panels that exist, shown
// or not.
int s_openPanels = 0;

std::function<QString()>& CredentialSource() {
  static std::function<QString()> source;
  return source;
}

CRadioChatDlg::LanTestFunction& LanTest() {
  static CRadioChatDlg::LanTestFunction test;
  return test;
}

// An installed source comes first. Without one the main connection's password hash is used, and
// without a connection the result is empty.
QString Credential() {
  if (CredentialSource()) return CredentialSource()();
  const std::shared_ptr<CCommunicate> connection = CCommunicate::Main();
  return connection ? connection->GetPasswordHash() : QString();
}

// Voice control codes the panel sends.
enum Code : std::uint32_t {
  kCodeAccept = 1,
  kCodeRefuse = 2,
  kCodeCancel = 3,
  kCodeHangUp = 4,
  kCodeUnanswered = 6,
  kCodeDialFailed = 7,
  kCodeRegisterFailed = 8,
  kCodeNotEstablished = 9,
  kCodeKeepAlive = 30,
};

constexpr int kDialDelayMs = 50;
constexpr int kWatchMs = 1000;
constexpr int kLevelMs = 500;
constexpr int kDialWaitMs = 200;
constexpr int kUnansweredMs = 180000;
// The caller dials through the server when the LAN test gave nothing in 50 ticks (10 s).
constexpr int kDialWaitTicks = 50;
// The count must exceed 9, so a keep-alive goes out on each tenth watch tick, about every 10 s.
constexpr int kKeepAliveTicks = 9;
// Seconds without a sign from the peer: 80 while the call is still being asked for, 20 once it is
// accepted.
constexpr int kSilenceBeforeAccept = 80;
constexpr int kSilenceAfterAccept = 20;
constexpr int kMinimumSpeakerLevel = 20;

const QColor kLineColour(230, 233, 236);
const QColor kBandColour(247, 247, 255);
constexpr int kAvatarSize = 100;

// A contact the directory does not know, or one without a name, is shown by its id as an unsigned
// number. A known one reads "name(description)", or just the name when there is no description.
QString MemberText(std::int32_t id) {
  ContactInfo info;
  ContactDirectory::Current().GetContactInfo(id, info, false);
  if (info.m_nId == -1 || info.m_strName.isEmpty())
    return QString::number(static_cast<std::uint32_t>(id));
  if (!info.m_strDescription.isEmpty())
    return QStringLiteral("%1(%2)").arg(info.m_strName, info.m_strDescription);
  return info.m_strName;
}

// A round picture with the contact's first letter, for the one-to-one view.
QPixmap AvatarPicture(std::int32_t id) {
  ContactInfo info;
  ContactDirectory::Current().GetContactInfo(id, info, false);
  const QString name =
      info.m_nId == -1 || info.m_strName.isEmpty() ? QString::number(id) : info.m_strName;
  QPixmap picture(kAvatarSize, kAvatarSize);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x4a, 0x90, 0xd9));
  painter.drawEllipse(picture.rect().adjusted(2, 2, -2, -2));
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(40);
  painter.setFont(font);
  painter.drawText(picture.rect(), Qt::AlignCenter, name.left(1));
  return picture;
}

// Presence 1 (away) and 2 (online) count as online.
bool Online(std::int32_t presence) {
  return presence == 1 || presence == 2;
}

// A contact the directory does not know is taken as present: only a known contact's presence
// takes it out.
bool ContactOnline(std::int32_t id) {
  ContactInfo info;
  ContactDirectory::Current().GetContactInfo(id, info, false);
  return info.m_nId == -1 || Online(info.m_nState);
}

// The format must hold exactly one %lld, since the value is passed as a long long.
std::string Text(const char* format, std::int64_t value) {
  return QString::asprintf(format, static_cast<long long>(value)).toStdString();
}

}  // namespace

BEGIN_MESSAGE_MAP(CRadioChatDlg, CWnd)
ON_MESSAGE(kMsgVoiceCallState, OnCallState)
END_MESSAGE_MAP()

CRadioChatDlg::CRadioChatDlg(QWidget* parent, CallPanelHost host)
    : CWnd(parent),
      m_host(std::move(host)),
      m_caption(new QLabel(this)),
      m_duration(new QLabel(this)),
      m_ownAvatar(new QLabel(this)),
      m_peerAvatar(new QLabel(this)),
      m_accept(new QPushButton(QStringLiteral("接受"), this)),
      m_refuse(new QPushButton(QStringLiteral("拒绝"), this)),
      m_cancel(new QPushButton(QStringLiteral("取消"), this)),
      m_hangUp(new QPushButton(QStringLiteral("挂断"), this)),
      m_join(new QPushButton(QStringLiteral("加入"), this)),
      m_dissolve(new QPushButton(QStringLiteral("解散"), this)),
      m_exit(new QPushButton(QStringLiteral("退出"), this)),
      m_mic(new QToolButton(this)),
      m_speaker(new QToolButton(this)),
      m_members(new QListWidget(this)),
      m_slider(new QSlider(Qt::Vertical, this)) {
  ++s_openPanels;
  setAttribute(Qt::WA_StyledBackground, false);
  m_caption->setAlignment(Qt::AlignCenter);
  m_duration->setAlignment(Qt::AlignCenter);
  m_mic->setText(QStringLiteral("麦"));
  m_speaker->setText(QStringLiteral("音"));
  m_mic->setToolTip(QStringLiteral("麦克风静音"));
  m_speaker->setToolTip(QStringLiteral("扬声器静音"));
  m_ownAvatar->setToolTip(QStringLiteral("个人资料设置"));
  m_peerAvatar->setToolTip(QStringLiteral("查看联系人资料"));
  m_slider->setRange(0, 100);
  m_slider->hide();
  m_members->setContextMenuPolicy(Qt::CustomContextMenu);
  // Ties a button to a handler and closes the level slider first, so a slider never stays open
  // over the state that the click brings.
  const auto click = [this](QAbstractButton* button, void (CRadioChatDlg::*handler)()) {
    QObject::connect(button, &QAbstractButton::clicked, this, [this, handler] {
      ShowSlider(0);
      (this->*handler)();
    });
  };
  click(m_accept, &CRadioChatDlg::AcceptCall);
  click(m_refuse, &CRadioChatDlg::RefuseCall);
  click(m_cancel, &CRadioChatDlg::CancelRequest);
  click(m_hangUp, &CRadioChatDlg::HangUpCall);
  click(m_join, &CRadioChatDlg::JoinMeeting);
  click(m_dissolve, &CRadioChatDlg::DissolveMeeting);
  click(m_exit, &CRadioChatDlg::ExitMeeting);
  click(m_mic, &CRadioChatDlg::ToggleMicrophone);
  click(m_speaker, &CRadioChatDlg::ToggleSpeaker);
  // The slider reads from the top: its level is 100 - position.
  m_slider->setInvertedAppearance(true);
  QObject::connect(m_slider, &QSlider::valueChanged, this,
                   [this](int value) { SetLevelFromSlider(100 - value); });
  QObject::connect(m_members, &QListWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { ShowMemberMenu(at); });
  // The filter sees the pointer enter the two buttons, which is what opens the slider.
  m_mic->installEventFilter(this);
  m_speaker->installEventFilter(this);
  m_nextTick = ChatClock::Now();
  hide();
}

CRadioChatDlg::~CRadioChatDlg() {
  // A ring still sounding must not go on after its panel is gone.
  EventSoundPlayer::Current().Stop();
  s_openPanels = std::max(0, s_openPanels - 1);
}

int CRadioChatDlg::OpenCount() {
  return s_openPanels;
}

void CRadioChatDlg::SetCredentialSource(std::function<QString()> source) {
  CredentialSource() = std::move(source);
}

void CRadioChatDlg::SetLanTest(LanTestFunction test) {
  LanTest() = std::move(test);
}

std::vector<std::uint32_t> CRadioChatDlg::ConversationMembers() const {
  std::vector<std::uint32_t> ids;
  // The first two entries are the conference's key, see Key; the member ids begin at index 2.
  for (std::size_t i = 2; i < fields.memberIds.size(); ++i)
    ids.push_back(static_cast<std::uint32_t>(fields.memberIds[i]));
  return ids;
}

// A missing entry reads as 0. Callers that send a conference message check the size first, so that
// 0 is not sent as a key.
std::uint32_t CRadioChatDlg::Key(std::size_t i) const {
  return i < fields.memberIds.size() ? static_cast<std::uint32_t>(fields.memberIds[i]) : 0;
}

QWidget* CRadioChatDlg::ElementWidget(int id) const {
  switch (id) {
    case kAccept:
      return m_accept;
    case kRefuse:
      return m_refuse;
    case kCancel:
      return m_cancel;
    case kHangUp:
      return m_hangUp;
    case kJoin:
      return m_join;
    case kDissolve:
      return m_dissolve;
    case kExit:
      return m_exit;
    case kMic:
      return m_mic;
    case kSpeaker:
      return m_speaker;
    case kOwnAvatar:
      return m_ownAvatar;
    case kPeerAvatar:
      return m_peerAvatar;
    case kDuration:
      return m_duration;
    case kCaption:
      return m_caption;
    default:
      return nullptr;
  }
}

bool CRadioChatDlg::ElementShown(int id) const {
  const QWidget* element = ElementWidget(id);
  // isHidden looks at the element's own setting, so an element counts as shown even while the
  // panel around it is not visible.
  return element && !element->isHidden();
}

void CRadioChatDlg::StartRequest() {
  if (!fields.multi) {
    const QPixmap peer = AvatarPicture(fields.peerId);
    m_peerAvatar->setPixmap(peer);
    m_ownAvatar->setPixmap(
        AvatarPicture(fields.ownId).scaled(60, 60, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
  SetTimer(kWatchTimer, kWatchMs);
  SetTimer(kLevelTimer, kLevelMs);
  if (!fields.multi) {
    SetTimer(kDialWaitTimer, kDialWaitMs);
    SetTimer(kUnansweredTimer, kUnansweredMs);
  }
  // By role: the host of a meeting sends the request (0), a participant asks about the meeting and
  // keeps the join button disabled while that is pending, and a caller sends the invitation. A
  // called user sends nothing here.
  if (fields.multi && fields.initiator && fields.memberIds.size() >= 2) {
    SendConferenceRequest(Key(0), Key(1), 0);
  } else if (fields.multi && fields.memberIds.size() >= 2) {
    CreateConference(Key(0), Key(1));
    fields.meetingQueryPending = true;
  } else if (!fields.multi && fields.initiator) {
    SendVoiceInvite(static_cast<std::uint32_t>(fields.ownId),
                    static_cast<std::uint32_t>(fields.peerId));
  }
  SetState();
  LayoutControls();
}

void CRadioChatDlg::SetState() {
  // All of these are hidden first, so the branches below name just what the state needs and
  // nothing is left over from the state before.
  for (QWidget* element : {static_cast<QWidget*>(m_accept), static_cast<QWidget*>(m_refuse),
                           static_cast<QWidget*>(m_cancel), static_cast<QWidget*>(m_hangUp),
                           static_cast<QWidget*>(m_join), static_cast<QWidget*>(m_dissolve),
                           static_cast<QWidget*>(m_exit), static_cast<QWidget*>(m_caption),
                           static_cast<QWidget*>(m_duration)})
    element->hide();
  const bool state1 = InState1();
  // The caller's ring ends with the acceptance.
  if (state1) EventSoundPlayer::Current().Stop();
  m_members->setVisible(fields.multi);
  m_ownAvatar->setVisible(!fields.multi);
  m_peerAvatar->setVisible(!fields.multi);
  m_mic->setVisible(state1);
  m_speaker->setVisible(state1);
  if (!fields.multi) {
    if (!state1) {
      m_caption->setText(fields.initiator ? QStringLiteral("等待对方接受邀请...")
                                          : QStringLiteral("对方语音邀请中..."));
      m_caption->show();
      (fields.initiator ? m_cancel : m_accept)->show();
      if (!fields.initiator) m_refuse->show();
    } else {
      m_hangUp->show();
      // Once the media is connected the text belongs to UpdateDurationText, and a later SetState
      // must not put it back.
      if (!m_mediaConnected) m_duration->setText(QStringLiteral("连接中..."));
      m_duration->show();
    }
  } else if (!state1) {
    if (fields.initiator) {
      m_cancel->show();
    } else {
      m_join->show();
      // Both conditions must hold: the button is enabled from outside and no query about the
      // meeting is pending.
      m_join->setEnabled(m_meetingButtonEnabled && !fields.meetingQueryPending);
    }
  } else {
    (fields.initiator ? m_dissolve : m_exit)->show();
  }
  // State 1 registers and dials once: the host's meeting starts it when created.
  if (state1 && !m_dialStarted && !Host()) {
    // SetState runs many times in one call; the flag keeps a later run from registering and
    // dialling again.
    m_dialStarted = true;
    SetTimer(kDialTimer, kDialDelayMs);
  }
  LayoutControls();
  update();
}

// Starts the same delayed dial as SetState, which leaves the host out, and shares its flag, so
// whichever comes first wins.
void CRadioChatDlg::StartMemberRefresh() {
  if (m_dialStarted) return;
  m_dialStarted = true;
  SetTimer(kDialTimer, kDialDelayMs);
}

// Restarts the silence measured by the watch timer. Without these calls the peer is taken as gone
// after 80 or 20 seconds.
void CRadioChatDlg::Heard() {
  m_lastHeard = ChatClock::Now();
}

void CRadioChatDlg::ShowChatLine(const QString& text, bool keep) {
  if (m_host.showLine) m_host.showLine(text, keep);
}

void CRadioChatDlg::SendControl(std::uint32_t code, bool withAddress) {
  // The 64-bit call stamp goes out as two halves, low one first: 0x0000000500000007 is sent as 7
  // and 5. The voice server's address is 0 unless it was asked for.
  SendVoiceControl(
      static_cast<std::uint32_t>(fields.ownId), static_cast<std::uint32_t>(fields.peerId), code,
      withAddress ? fields.voiceAddress : 0, withAddress ? fields.voicePort : std::uint16_t{0},
      static_cast<std::uint32_t>(fields.callStamp),
      static_cast<std::uint32_t>(fields.callStamp >> 32));
}

void CRadioChatDlg::ClosePanel() {
  // A second call does nothing, so a failure that arrives while the panel is closing neither hangs
  // up nor asks for the closing twice.
  if (m_closing) return;
  m_closing = true;
  for (UINT_PTR timer : {kDialTimer, kWatchTimer, kLevelTimer, kDialWaitTimer, kUnansweredTimer})
    KillTimer(timer);
  // Existing is used so that closing a panel does not create a manager just to hang up.
  if (PjsuaCallManager* manager = PjsuaCallManager::Existing()) manager->HangUp(GetSafeHwnd());
  // The window frees the panel: not from within the panel's own handler.
  const std::function<void()> close = m_host.closeVoicePanel;
  if (close)
    QMetaObject::invokeMethod(
        this, [close] { close(); }, Qt::QueuedConnection);
}

void CRadioChatDlg::AcceptCall() {
  if (m_closing || fields.multi) return;
  // The acceptance carries the voice server's address and port. After it, connected is set before
  // SetState, which reads the new state and starts the dial.
  SendControl(kCodeAccept, true);
  fields.connected = true;
  SetState();
}

void CRadioChatDlg::RefuseCall() {
  SendControl(kCodeRefuse);
  ClosePanel();
}

void CRadioChatDlg::CancelRequest() {
  if (fields.multi) {
    if (fields.memberIds.size() < 2) return;
    // The last argument is the request's kind: 0 asks for the meeting, 2 cancels it before it
    // began, 3 dissolves it.
    SendConferenceRequest(Key(0), Key(1), 2);
  } else {
    SendControl(kCodeCancel);
  }
  ClosePanel();
}

void CRadioChatDlg::HangUpCall() {
  ShowChatLine(QStringLiteral("您中止了语音通话，通话时长%1秒。\r\n").arg(m_elapsed), true);
  SendControl(kCodeHangUp);
  ClosePanel();
}

void CRadioChatDlg::JoinMeeting() {
  if (m_closing || !fields.multi) return;
  // When the host cannot check passwords this step is passed over; when it can, a failed check
  // ends the join without a line here.
  if (!fields.password.isEmpty() && m_host.checkMeetingPassword &&
      !m_host.checkMeetingPassword(fields.password))
    return;
  const std::vector<std::int32_t> members = Members();
  // The own id in the list before joining means that this user is already in from another
  // terminal.
  if (std::find(members.begin(), members.end(), fields.ownId) != members.end()) {
    ShowChatLine(QStringLiteral("您已用其他终端加入会议，本次加入失败！\r\n"));
  } else if (members.size() < static_cast<std::size_t>(kMaxMeetingMembers)) {
    // 0 joins and 1 leaves. The panel's state is not changed here; that has to follow from the
    // answer.
    JoinConference(Key(0), Key(1), 0);
  } else {
    ShowChatLine(QStringLiteral("语音会议人员已满，加入失败！\r\n"));
  }
}

void CRadioChatDlg::DissolveMeeting() {
  if (fields.memberIds.size() >= 2) {
    SendConferenceRequest(Key(0), Key(1), 3);
    SendConferenceUpdate(Key(0), Key(1), ConversationMembers());
  }
  ClosePanel();
}

void CRadioChatDlg::ExitMeeting() {
  if (fields.memberIds.size() >= 2) JoinConference(Key(0), Key(1), 1);
  ClosePanel();
}

// Tells the other side that the call is over, without asking the host window to close the panel,
// unlike ClosePanel. The message depends on role and state: hang up, cancel or refuse for two
// people; dissolve or cancel for a meeting's host. A participant who has not joined sends nothing.
void CRadioChatDlg::EndCall() {
  if (!fields.multi) {
    SendControl(InState1() ? kCodeHangUp : fields.initiator ? kCodeCancel : kCodeRefuse);
  } else if (fields.memberIds.size() >= 2) {
    if (fields.initiator) {
      SendConferenceRequest(Key(0), Key(1), InState1() ? 3 : 2);
      if (InState1()) {
        SendConferenceUpdate(Key(0), Key(1), ConversationMembers());
      }
    } else if (InState1()) {
      JoinConference(Key(0), Key(1), 1);
    }
  }
  // From here on timers, posted states and the registration's callback are ignored.
  m_closing = true;
  for (UINT_PTR timer : {kDialTimer, kWatchTimer, kLevelTimer, kDialWaitTimer, kUnansweredTimer})
    KillTimer(timer);
}

// Text put before a failure line when no microphone was found. It is empty without a manager, as
// nothing is known about devices then.
QString CRadioChatDlg::InputPrefix() const {
  PjsuaCallManager* manager = PjsuaCallManager::Existing();
  if (manager && !manager->HasInputDevice()) return QStringLiteral("未检测到语音输入设备，");
  return QString();
}

void CRadioChatDlg::RegisterAndDial() {
  PjsuaCallManager* manager = PjsuaCallManager::Instance();
  if (!manager) {
    LogError(__FILE__, __LINE__, u"没有语音管理器，不能拨号\r\n");
    return;
  }
  const std::uint32_t a = fields.voiceAddress;
  // The address is written from its highest byte down, so a top byte of 0x0A gives a leading 10.
  QString server = QStringLiteral("%1.%2.%3.%4")
                       .arg(a >> 24)
                       .arg((a >> 16) & 0xFF)
                       .arg((a >> 8) & 0xFF)
                       .arg(a & 0xFF);
  // Port 0 means none was given, and it is left out of the text.
  if (fields.voicePort != 0) server += QStringLiteral(":%1").arg(fields.voicePort);
  // The answer can come seconds later, when the user may have closed the panel; the guarded
  // pointer then reads null.
  const QPointer<CRadioChatDlg> self(this);
  manager->Register(
      Text("SEVO_%lld", fields.ownId), Credential().toStdString(), server.toStdString(),
      [self](int result) {
        if (!self || self->m_closing) return;
        // Fetched anew instead of captured, because the manager may have been released while the
        // registration was under way.
        PjsuaCallManager* registered = PjsuaCallManager::Existing();
        if (result == -1 || !registered) {
          if (self->Host()) {
            self->ShowChatLine(QStringLiteral("注册语音服务器失败，会议自动解散。\r\n"));
            // The host's failure ends the meeting for all, a participant just leaves, and in a
            // call between two the peer is told by a control code.
            self->DissolveMeeting();
          } else if (self->fields.multi) {
            self->ShowChatLine(QStringLiteral("注册语音服务器失败，自动退出会议。\r\n"));
            self->ExitMeeting();
          } else {
            self->ShowChatLine(QStringLiteral("注册语音服务器失败，语音通话中断。\r\n"), true);
            self->SendControl(kCodeRegisterFailed);
            self->ClosePanel();
          }
          return;
        }
        if (self->fields.multi) {
          // The meeting's number at the voice server is the conversation's id.
          self->Dial(Text("00SEVO_%lld", self->Key(1)));
        } else if (!self->fields.initiator) {
          // The called side does not dial: it leaves a record under the caller's id, and PollCalls
          // binds the arriving call to it. The record must exist before the call comes in.
          registered->AddExpectedCall(self->GetSafeHwnd(), Text("%lld", self->fields.peerId));
          self->StartLanTest();
        } else if (self->fields.peerReady) {
          // The peer is already waiting, so the LAN test is skipped and the call goes through the
          // server.
          self->Dial(Text("0SEVO_%lld", self->fields.peerId));
        } else {
          // The caller does not dial yet: the dial-wait timer reads the test's result and calls
          // Dial.
          self->StartLanTest();
        }
      });
}

void CRadioChatDlg::Dial(const std::string& target) {
  PjsuaCallManager* manager = PjsuaCallManager::Existing();
  // On success the manager keeps a record under this window, and later news comes as OnCallState.
  // The code below handles a refused call.
  if (manager && manager->MakeCall(target, GetSafeHwnd()) != -1) return;
  const QString prefix = InputPrefix();
  if (Host()) {
    ShowChatLine(prefix + QStringLiteral("语音连接失败，会议自动解散。\r\n"));
    DissolveMeeting();
  } else if (fields.multi) {
    ShowChatLine(prefix + QStringLiteral("语音连接失败，自动退出会议。\r\n"));
    ExitMeeting();
  } else {
    ShowChatLine(prefix + QStringLiteral("语音连接失败，语音通话中断。\r\n"), true);
    SendControl(kCodeDialFailed);
    ClosePanel();
  }
}

void CRadioChatDlg::StartLanTest() {
  m_dialWait = 0;
  // The cell holds 0 while the test runs, 1 when the peer was reached and 2 when it was not. Until
  // it exists the dial-wait timer does nothing.
  if (!m_dialMode) m_dialMode = std::make_shared<std::atomic<int>>(0);
  // The worker shares only the cell, which outlives the panel when the worker is later.
  std::thread([cell = m_dialMode, own = static_cast<std::uint32_t>(fields.ownId),
               peer = static_cast<std::uint32_t>(fields.peerId), longWait = !fields.initiator,
               test = LanTest()] {
    // The caller dials at its next tick once the peer answered, while the test still answers
    // the peer's late probes.
    const auto reached = [&cell] { cell->store(1); };
    const int result =
        test ? test(own, peer, longWait, reached) : TestLanConnection(own, peer, longWait, reached);
    // A result other than 1 is stored as 2, so the waiting caller stops waiting and dials through
    // the server.
    cell->store(result == 1 ? 1 : 2);
  }).detach();
}

void CRadioChatDlg::OnTimer(UINT_PTR id) {
  if (m_closing) return;
  const std::int64_t now = ChatClock::Now();
  switch (id) {
    case kDialTimer:
      // Killed before the work starts, which makes this timer fire once.
      KillTimer(kDialTimer);
      RegisterAndDial();
      return;
    case kWatchTimer: {
      if (fields.multi) {
        WatchMeetingPresence();
        return;
      }
      // Only the caller sends keep-alives, and only with a call stamp. While the stamp is 0 the
      // counter goes on rising, so the first one goes out soon after the stamp is known.
      if (fields.initiator && ++m_keepAlive > kKeepAliveTicks && fields.callStamp != 0) {
        m_keepAlive = 0;
        SendControl(kCodeKeepAlive);
      }
      // Without a first sign from the peer the silence is measured from this first tick.
      if (m_lastHeard == 0) m_lastHeard = now;
      if (InState1() && !m_state1Seen) {
        m_state1Seen = true;
        // Silence starts anew on entering state 1. Otherwise a peer last heard 30 s before the
        // acceptance would at once be over the new limit of 20.
        m_lastHeard = now;
      }
      const int limit = InState1() ? kSilenceAfterAccept : kSilenceBeforeAccept;
      // Exactly 20 or 80 seconds still passes; the next second ends the call.
      if (now - m_lastHeard > limit) {
        ShowChatLine(
            InState1()
                ? QStringLiteral("对方无响应，语音通话结束，通话时长%1秒。\r\n").arg(m_elapsed)
                : QStringLiteral("对方无响应，语音通话结束！\r\n"),
            true);
        ClosePanel();
      } else if (!Online(ContactModelCalls::Current().OwnRecord().m_nState)) {
        ShowChatLine(
            InState1() ? QStringLiteral("您已离线，语音通话结束，通话时长%1秒。\r\n").arg(m_elapsed)
                       : QStringLiteral("您已离线，语音通话结束！\r\n"),
            true);
        ClosePanel();
      }
      return;
    }
    case kLevelTimer:
      ApplyLevels();
      // The tests stop at the first that fails, so the countdown falls only while the pointer is
      // off the slider and both buttons. From 2 it takes two such ticks, about 1 s, to hide the
      // slider.
      if (m_sliderMode != 0 && !m_slider->underMouse() && !m_mic->underMouse() &&
          !m_speaker->underMouse() && --m_sliderCountdown < 1)
        ShowSlider(0);
      if (!fields.multi && InState1()) UpdateDurationText();
      return;
    case kDialWaitTimer: {
      if (fields.multi) {
        KillTimer(kDialWaitTimer);
        return;
      }
      // Nothing to wait for on the called side, when the peer is already waiting, or before the
      // test has begun.
      if (!fields.initiator || fields.peerReady || !m_dialMode) return;
      ++m_dialWait;
      const int mode = m_dialMode->load();
      // Still undecided: wait on, up to tick 50.
      if (mode == 0 && m_dialWait < kDialWaitTicks) return;
      KillTimer(kDialWaitTimer);
      // Just the panel's share is dropped; a worker still running keeps its own copy of the cell.
      m_dialMode.reset();
      m_dialWait = 0;
      // A peer reached on the LAN is dialled as "SEVO_<id>"; a failed or unfinished test uses
      // "0SEVO_<id>", the form for the server.
      Dial(Text(mode == 1 ? "SEVO_%lld" : "0SEVO_%lld", fields.peerId));
      return;
    }
    case kUnansweredTimer:
      KillTimer(kUnansweredTimer);
      // After three minutes the request ends only for a caller still waiting for the answer; an
      // accepted call goes on.
      if (fields.multi || !fields.initiator || InState1()) return;
      ShowChatLine(QStringLiteral("对方目前无法接听，语音请求自动取消，请稍后重试。\r\n"), true);
      SendControl(kCodeUnanswered);
      ClosePanel();
      return;
    default:
      CWnd::OnTimer(id);
  }
}

void CRadioChatDlg::WatchMeetingPresence() {
  const bool ownOnline = Online(ContactModelCalls::Current().OwnRecord().m_nState);
  if (!Host()) {
    if (!ownOnline) {
      ShowChatLine(QStringLiteral("您已离线，语音通话结束！\r\n"));
      ClosePanel();
    } else if (fields.meetingCreator != 0 && !ContactOnline(fields.meetingCreator)) {
      ShowChatLine(QStringLiteral("主持人离线，会议已关闭！\r\n"));
      ClosePanel();
    }
    return;
  }
  if (!ownOnline) {
    ShowChatLine(QStringLiteral("您已离线，会议已关闭！\r\n"));
    ClosePanel();
    return;
  }
  // The host takes the members who went offline out of the meeting.
  bool removed = false;
  // Goes from the last row up, since removing a row moves the ones after it.
  for (int row = m_members->count() - 1; row >= 0; --row) {
    const std::int32_t id = m_members->item(row)->data(Qt::UserRole).toInt();
    if (id == fields.ownId || ContactOnline(id)) continue;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete m_members->takeItem(row);
    EndConference(Key(0), Key(1), static_cast<std::uint32_t>(id));
    removed = true;
  }
  // One update after the loop covers all the members removed.
  if (removed) SendConferenceUpdate(Key(0), Key(1), ConversationMembers());
}

// Runs on each level tick until both levels are in effect. The manager refuses a level while the
// call has no id, which for an expected call lasts until it arrives.
void CRadioChatDlg::ApplyLevels() {
  PjsuaCallManager* manager = PjsuaCallManager::Existing();
  if (!manager) return;
  if (!m_speakerApplied) {
    // A saved speaker level of 5 starts as 20, so a new call is not nearly silent. The microphone
    // has no such floor.
    m_speakerLevel = std::max(manager->SpeakerLevel(), kMinimumSpeakerLevel);
    // A muted start still counts as applied: m_speakerLevel keeps the real level for when the mute
    // is lifted.
    m_speakerApplied = manager->SetSpeakerLevel(GetSafeHwnd(), m_speakerMuted ? 0 : m_speakerLevel);
  }
  if (!m_micApplied) {
    m_micLevel = manager->MicLevel();
    m_micApplied = manager->SetMicLevel(GetSafeHwnd(), m_micMuted ? 0 : m_micLevel);
  }
}

void CRadioChatDlg::UpdateDurationText() {
  if (!m_mediaConnected) {
    m_duration->setText(QStringLiteral("连接中..."));
    return;
  }
  const std::int64_t now = ChatClock::Now();
  // One second a tick at most: a late timer catches up over the next ticks.
  if (now - m_nextTick >= 1) {
    // The first second sets the base to now, and later ones move it by exactly one, so no time is
    // lost. With the base at 100 and the clock at 103, the next ticks count up one by one until
    // the base has caught up.
    if (m_elapsed == 0)
      m_nextTick = now;
    else
      ++m_nextTick;
    ++m_elapsed;
  }
  m_duration->setText(DurationText());
}

QString CRadioChatDlg::DurationText() const {
  const int minutes = m_elapsed / 60;
  const int seconds = m_elapsed % 60;
  // Pads the seconds to two digits: 65 gives "1:05" and 600 gives "10:00".
  return seconds < 10 ? QStringLiteral("%1:0%2").arg(minutes).arg(seconds)
                      : QStringLiteral("%1:%2").arg(minutes).arg(seconds);
}

LRESULT CRadioChatDlg::OnCallState(WPARAM code, LPARAM) {
  // The manager posts a failure again on each poll while the record exists; after the first one
  // the panel is closing and ignores the rest.
  if (m_closing) return 0;
  if (code == 1) {
    // Starts the duration of a call between two people; a meeting shows no duration.
    if (!fields.multi && !m_mediaConnected) {
      m_mediaConnected = true;
      m_nextTick = ChatClock::Now();
      UpdateDurationText();
    }
    return 0;
  }
  if (code != 4 && code != 5) return 0;
  // A missing microphone is named just for code 4, the call that was never established. Code 5
  // reports a broken connection.
  const QString prefix = code == 4 && PjsuaCallManager::Existing() ? InputPrefix() : QString();
  const QString ends =
      code == 4 ? QStringLiteral("语音连接失败，") : QStringLiteral("语音连接断开，");
  if (Host()) {
    ShowChatLine(prefix + ends + QStringLiteral("会议自动解散。\r\n"));
    DissolveMeeting();
  } else if (fields.multi) {
    ShowChatLine(prefix + ends + QStringLiteral("自动退出会议。\r\n"));
    ExitMeeting();
  } else {
    ShowChatLine(prefix + ends + QStringLiteral("语音通话中断。\r\n"), true);
    SendControl(kCodeNotEstablished);
    ClosePanel();
  }
  return 0;
}

void CRadioChatDlg::ToggleMicrophone() {
  // The level itself is not touched: 0 goes to the manager while muted, and m_micLevel is sent
  // again afterwards.
  m_micMuted = !m_micMuted;
  m_mic->setToolTip(m_micMuted ? QStringLiteral("恢复麦克风") : QStringLiteral("麦克风静音"));
  m_mic->setDown(m_micMuted);
  if (PjsuaCallManager* manager = PjsuaCallManager::Existing())
    manager->SetMicLevel(GetSafeHwnd(), m_micMuted ? 0 : m_micLevel);
  update();
}

void CRadioChatDlg::ToggleSpeaker() {
  m_speakerMuted = !m_speakerMuted;
  m_speaker->setToolTip(m_speakerMuted ? QStringLiteral("恢复扬声器")
                                       : QStringLiteral("扬声器静音"));
  m_speaker->setDown(m_speakerMuted);
  if (PjsuaCallManager* manager = PjsuaCallManager::Existing())
    manager->SetSpeakerLevel(GetSafeHwnd(), m_speakerMuted ? 0 : m_speakerLevel);
  update();
}

// Mode 0 hides the slider, 1 sets the speaker and 2 the microphone. It stands directly above its
// button, centred on it.
void CRadioChatDlg::ShowSlider(int mode) {
  m_sliderMode = mode;
  if (mode == 0) {
    m_slider->hide();
    return;
  }
  QWidget* anchor = mode == 1 ? static_cast<QWidget*>(m_speaker) : static_cast<QWidget*>(m_mic);
  const int level = mode == 1 ? m_speakerLevel : m_micLevel;
  m_slider->setGeometry(anchor->x() + (anchor->width() - 20) / 2, anchor->y() - 110, 20, 110);
  {
    // Signals are blocked because placing the slider is not a choice by the user. Without this, a
    // level meant for one device could be sent on as a change.
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(100 - level);
  }
  m_sliderCountdown = 2;
  m_slider->show();
  m_slider->raise();
}

void CRadioChatDlg::SetLevelFromSlider(int level) {
  int& current = m_sliderMode == 1 ? m_speakerLevel : m_micLevel;
  // In mode 0 the reference above points at the microphone level, so this test must come before
  // the assignment.
  if (m_sliderMode == 0 || level == current) return;
  current = level;
  PjsuaCallManager* manager = PjsuaCallManager::Existing();
  if (!manager) return;
  if (m_sliderMode == 1)
    manager->SetSpeakerLevel(GetSafeHwnd(), level);
  else
    manager->SetMicLevel(GetSafeHwnd(), level);
}

bool CRadioChatDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) {
    // A muted button opens no slider, as moving it would send a level and undo the mute behind the
    // button's back.
    if (watched == m_mic && !m_micMuted) ShowSlider(2);
    if (watched == m_speaker && !m_speakerMuted) ShowSlider(1);
  }
  // The event is passed on, so the button still reacts to the pointer as usual.
  return CWnd::eventFilter(watched, event);
}

// Rebuilds the list from its present ids after one change: operation 0 adds the member unless it
// is there, 1 removes it, and any other value just sorts and redraws.
void CRadioChatDlg::FillMembers(std::int32_t memberId, std::uint16_t operation) {
  std::vector<std::int32_t> ids = Members();
  const std::size_t before = ids.size();
  const auto found = std::find(ids.begin(), ids.end(), memberId);
  if (operation == 0 && found == ids.end()) ids.push_back(memberId);
  if (operation == 1 && found != ids.end()) ids.erase(found);
  // The own entry, then the host's, to the front: the host first, the user second.
  for (std::int32_t front : {fields.ownId, fields.meetingCreator}) {
    // With members 7, 3, 9, the user 9 and the host 3, the first round gives 9, 7, 3 and the
    // second 3, 9, 7. The order of the rotations matters, since the last one ends in front.
    const auto at = std::find(ids.begin(), ids.end(), front);
    if (at != ids.end()) std::rotate(ids.begin(), at, at + 1);
  }
  m_members->clear();
  for (std::int32_t id : ids) {
    auto* item = new QListWidgetItem(MemberText(id), m_members);
    item->setData(Qt::UserRole, id);
    item->setSizeHint(QSize(0, 30));
  }
  // Only the host announces, and only when the number changed and the list was not empty before,
  // so the first filling sends nothing. The update goes to the conversation's members who are not
  // in the meeting.
  if (Host() && before != 0 && before != ids.size() && fields.memberIds.size() >= 2) {
    std::vector<std::uint32_t> outside;
    for (std::size_t i = 2; i < fields.memberIds.size(); ++i)
      if (std::find(ids.begin(), ids.end(), fields.memberIds[i]) == ids.end())
        outside.push_back(static_cast<std::uint32_t>(fields.memberIds[i]));
    if (!outside.empty()) SendConferenceUpdate(Key(0), Key(1), outside);
  }
}

void CRadioChatDlg::ResetMembers() {
  m_members->clear();
}

std::vector<std::int32_t> CRadioChatDlg::Members() const {
  std::vector<std::int32_t> ids;
  for (int row = 0; row < m_members->count(); ++row)
    ids.push_back(m_members->item(row)->data(Qt::UserRole).toInt());
  return ids;
}

void CRadioChatDlg::EnableMeetingButton(bool enabled) {
  m_meetingButtonEnabled = enabled;
  // Goes through SetState so that a pending query can still keep the button disabled.
  SetState();
}

void CRadioChatDlg::ShowMemberMenu(const QPoint& at) {
  if (!Host() || !InState1()) return;
  QListWidgetItem* item = m_members->itemAt(at);
  if (!item) return;
  // The id is read before the menu opens: the menu runs its own event loop, in which the list can
  // be rebuilt and the item deleted.
  const std::int32_t id = item->data(Qt::UserRole).toInt();
  if (id == fields.ownId) return;
  QMenu menu(this);
  QAction* kick = menu.addAction(QStringLiteral("踢出会议"));
  if (menu.exec(m_members->viewport()->mapToGlobal(at)) == kick) KickMember(id);
}

void CRadioChatDlg::KickMember(std::int32_t memberId) {
  // The host cannot remove himself this way; he leaves by dissolving the meeting.
  if (!Host() || memberId == fields.ownId || fields.memberIds.size() < 2) return;
  for (int row = 0; row < m_members->count(); ++row) {
    if (m_members->item(row)->data(Qt::UserRole).toInt() != memberId) continue;
    delete m_members->takeItem(row);
    // The loop must stop after the removal, as the row numbers have changed.
    break;
  }
  EndConference(Key(0), Key(1), static_cast<std::uint32_t>(memberId));
  if (fields.memberIds.size() > 2) SendConferenceUpdate(Key(0), Key(1), ConversationMembers());
}

void CRadioChatDlg::resizeEvent(QResizeEvent* event) {
  CWnd::resizeEvent(event);
  LayoutControls();
}

void CRadioChatDlg::LayoutControls() {
  const int w = width();
  const int h = height();
  if (fields.multi) {
    const int band = 74;
    m_members->setGeometry(0, 0, w, std::max(0, h - band));
    const int y = h - 33 - 25 / 2;
    // The four buttons share one place because SetState shows one of them at a time.
    for (QPushButton* button : {m_cancel, m_join, m_dissolve, m_exit})
      button->setGeometry((w - 110) / 2, y, 110, 25);
    // The mute buttons at the band's right end, above the buttons' row.
    m_mic->setGeometry(w - 56, h - band + 4, 22, 22);
    m_speaker->setGeometry(w - 30, h - band + 4, 22, 22);
    return;
  }
  m_peerAvatar->setGeometry((w - kAvatarSize) / 2, 35, kAvatarSize, kAvatarSize);
  m_caption->setGeometry(0, 145, w, 18);
  // The caption and the duration use the same line: the caption is shown before state 1, the
  // duration in it.
  m_duration->setGeometry(0, 145, w, 18);
  m_accept->setGeometry(w / 2 - 64, 170, 60, 25);
  m_refuse->setGeometry(w / 2 + 4, 170, 60, 25);
  m_cancel->setGeometry((w - 110) / 2, 170, 110, 25);
  m_hangUp->setGeometry((w - 110) / 2, 170, 110, 25);
  m_ownAvatar->setGeometry((w - 60) / 2, h - 165, 60, 60);
  m_mic->setGeometry((w - 60) / 2 - 30, h - 60, 22, 22);
  m_speaker->setGeometry((w + 60) / 2 + 8, h - 60, 22, 22);
}

void CRadioChatDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  // The line's distance from the bottom follows the layout: 72 falls within the 74-pixel band
  // under the member list, and 214 leaves room for the own picture, which starts 165 above the
  // bottom.
  const int lineY = height() - (fields.multi ? 72 : 214);
  painter.fillRect(QRect(0, lineY + 1, width(), height() - lineY - 1), kBandColour);
  painter.setPen(kLineColour);
  painter.drawLine(0, lineY, width(), lineY);
}
