/*
 * Puts together the people side of a conversation window and routes the window's callbacks to the
 * parts that do the work. The constructor makes the parts that need only the conversation, Follow
 * adds presence and the public group, and Make creates either the participants list or the user
 * card, depending on the kind of conversation. ShowPeople and ApplyRights then fill in what is
 * shown; ApplyRights needs Follow to have run, and ShowPeople needs Make. Later changes come in
 * through FillMemberTree for group windows and RefreshParticipants for the others, each of which
 * does nothing in the wrong kind of window or before its control exists.
 */
#include "ChatPeople.h"

#include "AppPaths.h"
#include "AvatarCache.h"
#include "ChatConversation.h"
#include "ChatElementIds.h"
#include "ChatFileCards.h"
#include "ChatGroupTransfers.h"
#include "ChatLayout.h"
#include "ChatMembership.h"
#include "ChatParticipantMenus.h"
#include "ChatParticipants.h"
#include "ChatPresence.h"
#include "ChatPromptDialogs.h"
#include "ChatPublicGroup.h"
#include "ChatRemoteAssist.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "ContactModelState.h"
#include "ContactSettings.h"
#include "PictureHelpers.h"
#include "PictureIconEngine.h"
#include "SkinFiles.h"
#include "UserInfoDlg.h"
#include "contactviews/panes/MessageTipShield.h"
#include "contactviews/panes/PanePictures.h"
#include "contactviews/trees/UserList.h"

namespace {

using namespace ChatElement;

constexpr int kPictureSide = 70;

}  // namespace

// The parts are built in the order the class declares them. m_participants is dereferenced while
// the menus are built, so it has to stay declared before m_participantMenus. The callbacks capture
// this and look things up only when called; the invite callback uses m_publicGroup, which is null
// until Follow has run.
ChatPeople::ChatPeople(CWnd& window, ChatConversation& chat, WindowCalls calls)
    : m_window(window),
      m_chat(chat),
      m_calls(std::move(calls)),
      m_participants(std::make_unique<ChatParticipants>(m_chat)),
      m_participantMenus(std::make_unique<ChatParticipantMenus>(
          m_window, m_chat, *m_participants,
          ChatParticipantMenus::WindowCalls{[this] { return m_calls.participantMenuHere(); },
                                            [this] { return m_calls.signedIn(); },
                                            [this] {
                                              const CExControl* button = m_calls.element(kAddTo);
                                              return button ? button->ClientRect() : QRect();
                                            }})),
      m_membership(std::make_unique<ChatMembership>(
          m_window, m_chat,
          ChatMembership::WindowCalls{
              [this](const QString& text) { m_calls.notice(text); },
              [this](const QString& line) { m_calls.line(line); },
              [this] { return m_calls.signedIn(); }, [this] { FillMemberTree(); },
              [this] { m_calls.updateTitle(); }, [this] { m_calls.showAndActivate(); },
              [this] { m_publicGroup->InviteToGroup(); },
              [this](int id) { return m_calls.element(id); },
              [this] { return m_calls.input(); }})) {}

// Members are destroyed after this body, so deleting the list here puts it ahead of m_participants
// and m_listPictures, whose address it was given. In windows without a list the pointer is null
// and the delete does nothing.
ChatPeople::~ChatPeople() {
  // The tree goes before the records its items point to.
  delete m_memberList;
}

// Both parts keep up with the window's transfers, so the objects passed in must exist first.
// ApplyRights, Presence and PublicGroup dereference what is made here and must not be called
// earlier.
void ChatPeople::Follow(ChatFileCards& fileCards, ChatGroupTransfers& groupTransfers,
                        ChatRemoteAssist& remoteAssist) {
  m_presence = std::make_unique<ChatPresence>(
      m_chat, *m_participants, fileCards, groupTransfers, remoteAssist,
      ChatPresence::WindowCalls{[this] { return m_calls.signedIn(); },
                                [this] { RefreshParticipants(); },
                                [this] { m_calls.updateTitle(); },
                                [this](std::uint32_t userId) { m_calls.stopTransfersWith(userId); },
                                [this](int id, bool enabled) {
                                  CExControl* element = m_calls.element(id);
                                  // Repainted only when it changes.
                                  if (!element || element->m_bEnabled == enabled) return;
                                  element->m_bEnabled = enabled;
                                  element->Invalidate();
                                }});
  m_publicGroup = std::make_unique<ChatPublicGroup>(
      m_window, m_chat, *m_participants, groupTransfers,
      ChatPublicGroup::WindowCalls{[this] { FillMemberTree(); }, [this] { m_calls.updateTitle(); },
                                   [this] { m_calls.showAndActivate(); },
                                   [this] { return m_calls.element(kGroupSettings); },
                                   [this] { m_calls.closeWindow(); }});
}

// Exactly one of m_memberList and m_userCard is set here, and the other stays null for the
// window's life. Place, RefreshParticipants and OnParticipantDblClick rely on those null pointers
// to tell which control the window has.
void ChatPeople::Make() {
  if (ChatSizes::IsGroupKind(m_chat.Kind())) {
    m_memberList = new CUserList(&m_window);
    LoadPanePictures(m_listPictures, false);
    m_memberList->SetPictures(&m_listPictures);
    m_memberList->m_clrBk = RGB(255, 255, 255);
    if (m_chat.Kind() == ChatKind::PublicGroup) {
      // The level marks stand left of the avatars, from the window's own strip, whose cells
      // are as wide as the participants' top-level rows read them.
      m_listPictures.memberIconsSmall = m_listPictures.memberIconsLarge = LoadImageFromPack(
          QStringLiteral("userlistico_15.png"), g_strSkinIndexPath, g_strSkinDataPath);
      m_memberList->m_bMemberIcons = true;
      m_memberList->m_bResortTexts = true;
      m_memberList->m_nExtraIndent = 12;
      m_memberList->m_nAvatarOffset = 14;
    }
    m_memberList->SetFileDrops(false);
    // Several participants are selected with Ctrl and Shift; their menu acts on them all.
    m_memberList->m_bMultiSelect = true;
    // A double click opens the conversation with the participant.
    m_memberList->SetOwner(&m_window);
    m_memberList->m_bNotify = true;
    m_participants->Attach(*m_memberList);
    m_memberList->show();
    m_participantMenus->WatchClicks(*m_memberList);
  } else {
    m_userCard = new CUserInfoDlg(&m_window, m_chat.Kind() == ChatKind::Visitor);
    m_userCard->Create();
  }
}

// Only the control that Make created is moved; the rectangle for the other one is ignored.
void ChatPeople::Place(const QRect& memberTree, const QRect& userCard) {
  if (m_memberList) m_memberList->setGeometry(memberTree);
  if (m_userCard) m_userCard->setGeometry(userCard);
}

void ChatPeople::ShowPeople() {
  if (ChatSizes::IsGroupKind(m_chat.Kind())) {
    FillMemberTree();
    LoadGroupPicture();
  } else {
    RefreshParticipants();
  }
}

// Passing true to ToggleBlockTips only brings the button's look in line with the stored mute,
// without a prompt or a change.
void ChatPeople::ApplyRights() {
  m_membership->ApplyMultiChatRights();
  m_publicGroup->SetGroupAdminButton();
  ToggleBlockTips(true);
}

const ChatMemberTree* ChatPeople::MemberTree() const {
  return m_participants->Tree();
}

void ChatPeople::FillMemberTree() {
  m_participants->Fill();
}

// The scaled copy is kept in m_picture and serves both the picture element and the window icon. A
// null result leaves the previous icon in place.
void ChatPeople::ShowPicture(const QImage& picture) {
  m_picture = StretchBitmap(picture, kPictureSide, kPictureSide);
  CExControl* element = m_calls.element(kPicture);
  element->m_bRound = true;
  element->SetGdiObject(m_picture);
  if (!m_picture.isNull()) m_window.setWindowIcon(PictureIconEngine::Make(m_picture));
  element->Invalidate();
}

void ChatPeople::LoadGroupPicture() {
  const QString file = m_chat.Kind() == ChatKind::PublicGroup
                           ? QStringLiteral("skin/other/publicgroup.jpg")
                           : QStringLiteral("skin/other/customgroup.jpg");
  ShowPicture(QImage(AppPaths::ProgramPath(file)));
}

void ChatPeople::RefreshParticipants() {
  // The card is made with the window's controls.
  if (ChatSizes::IsGroupKind(m_chat.Kind()) || !m_userCard) return;
  ContactInfo peer;
  ContactDirectory::Current().GetContactInfo(m_chat.PeerId(), peer, true);
  const ContactInfo& own = ContactModelCalls::Current().OwnRecord();
  // The peer counts as unreachable when both the computer and phone states are 0, when the state
  // is -1, when no record was found, or when the user's own state is 0. With state 0 but phone
  // state 1 the picture keeps its colours, provided the user's own state is not 0.
  const bool unreachable = (peer.m_nState == 0 && peer.m_nPhoneState == 0) || peer.m_nState == -1 ||
                           peer.m_nId == -1 || own.m_nState == 0;
  const QImage avatar = AvatarCache::Instance().PictureOrBuiltIn(m_chat.PeerId(), peer.m_nAvatar);
  ShowPicture(unreachable ? MakeBitmapGray(avatar) : avatar);
  // The card gets the avatar in colour even when the window's picture was turned grey.
  m_userCard->Fill(m_chat.PeerId(), peer, avatar);
  // The status's colour follows the marked contacts.
  m_calls.repaintCaption();
}

// A public group is muted by its number and a person by the peer id. Group number 500 gives {true,
// 500}, which ToggleBlockTips looks up as kind 1; peer 7 gives {false, 7}, looked up as kind 0.
std::optional<ChatPeople::TipsTarget> ChatPeople::BlockTipsTarget() const {
  switch (m_chat.Kind()) {
    case ChatKind::PublicGroup:
      return TipsTarget{true, m_chat.GroupFields().number};
    case ChatKind::MultiPerson:
      return std::nullopt;
    case ChatKind::OneToOne:
    case ChatKind::Visitor:
      break;
  }
  return TipsTarget{false, static_cast<std::uint32_t>(m_chat.PeerId())};
}

// Without a target, as in a multi-person conversation, or without a button, nothing happens. A
// click that is refused or not confirmed returns before the button is touched, so its look keeps
// matching the mute.
void ChatPeople::ToggleBlockTips(bool refresh) {
  const std::optional<TipsTarget> target = BlockTipsTarget();
  CExControl* button = m_calls.element(kBlockTips);
  if (!target || !button) return;
  const bool muted = IsMessageNoHint(target->group ? 1 : 0, target->id);
  if (!refresh) {
    ChatPromptDialogs prompts(&m_window);
    if (!m_calls.signedIn()) {
      prompts.Tell(QStringLiteral("请先登录再进行操作！"), QStringLiteral("提示"));
      return;
    }
    if (!ToggleMessageTipShield(prompts, nullptr, {target->group, target->id}, !muted)) return;
  }
  // The value of muted was read before the toggle, so after a successful click the new state is
  // its opposite. If muted was false, nowMuted becomes true and the button offers to lift the
  // block.
  const bool nowMuted = refresh ? muted : !muted;
  button->SetTipText(nowMuted        ? QStringLiteral("取消屏蔽")
                     : target->group ? QStringLiteral("屏蔽群消息提示")
                                     : QStringLiteral("屏蔽此人"));
  // The offset picks the strip's first frame while muted and otherwise skips three frames: with
  // frames 24 wide it is 0 or 72.
  button->m_nFrameOffset = nowMuted ? 0 : 3 * button->m_nFrameWidth;
  button->Invalidate();
}

// Where friend buttons apply, values other than 0 and 1 are dropped without a new layout.
// Elsewhere any value lays the controls out again but leaves the stored stranger flag alone. The
// flag is set before the layout call so that the layout can see the new state.
void ChatPeople::SetStrangerState(int state) {
  // Group windows and organisations without friends keep the add-friend button hidden (the
  // layout's rule); the state is not kept.
  const bool friendButtons =
      !ChatSizes::IsGroupKind(m_chat.Kind()) && ContactModelState::Instance().orgType.load() != 1;
  if (friendButtons && state != 0 && state != 1) return;
  if (friendButtons) m_chat.State().stranger = state == 1;
  m_calls.layoutControls();
}

// The list is compared by address, so a double click in another tree of the window is ignored, as
// is any call in a window that has no participants list.
void ChatPeople::OnParticipantDblClick(const COwnerDrawTree* list) {
  if (!m_memberList || list != m_memberList) return;
  m_participantMenus->OpenSelected();
}
