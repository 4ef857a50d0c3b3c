/*
 * Adds sounds, replies and repaints to the contact store's presence handling. Changes arrive
 * through the listener subscribed in the constructor and removed in the destructor; the other
 * three events come through message routes and go straight to the host.
 */
#include "PresenceNotices.h"

#include "ConnectionMessages.h"
#include "ContactStore.h"
#include "EventSoundPlayer.h"
#include "HiddenAutoReplies.h"
#include "PresenceNoticeHost.h"
#include "UserSetup.h"

CPresenceNotices::CPresenceNotices(CContactStore& store, PresenceNoticeHost& host,
                                   MessageRoutes& routes)
    : m_store(store), m_host(host), m_routes(routes) {
  m_store.Subscribe(this);
  m_routes.On(kMsgPresenceListDone, [this](WPARAM, LPARAM) { OnPresenceListDone(); });
  m_routes.On(kMsgAvatarChanged, [this](WPARAM, LPARAM contactId) {
    OnAvatarChanged(static_cast<std::int32_t>(contactId));
  });
  m_routes.On(kMsgMarkedChanged, [this](WPARAM, LPARAM) { OnMarkedChanged(); });
}

CPresenceNotices::~CPresenceNotices() {
  m_store.Unsubscribe(this);
}

void CPresenceNotices::PresenceChanged(const PresenceChange& change) {
  // A contact the store does not hold, or a repeat of what it knew, changes nothing more.
  if (!change.known) return;
  if (change.state == change.oldState && change.phoneState == change.oldPhoneState) return;
  UserSetup& setup = UserSetup::Instance();
  // Both old states must be 0, so a contact already reachable by phone makes no sound. As repeats
  // have left above, at least one new state is then non-zero.
  if (setup.voiceOn == 1 && setup.onlineOpen == 1 && change.id != m_store.OwnRecord().m_nId &&
      change.oldState == 0 && change.oldPhoneState == 0) {
    setup.CheckSoundPaths();
    EventSoundPlayer::Current().Play(setup.onlinePath, false);
  }
  // Leaving state 1 counts whatever follows, going to 0 included.
  if (change.oldState == 1 && change.state != 1) HiddenAutoReplies::Show(change.id);
}

void CPresenceNotices::OnPresenceListDone() {
  m_host.RepaintRecentPane();
}

void CPresenceNotices::OnAvatarChanged(std::int32_t contactId) {
  if (contactId != 0) {
    // The user's own picture needs no refresh of one-to-one windows. The reload goes first, so the
    // repaints after it can draw the new picture.
    const bool own = contactId == m_store.OwnRecord().m_nId;
    m_host.ReloadAvatar(contactId, own);
    if (!own) m_host.RefreshPersonWindows(contactId);
    m_host.RepaintMessageBoxList();
  } else {
    m_host.RefreshPersonWindows(0);
  }
  m_host.RepaintCurrentPane();
}

void CPresenceNotices::OnMarkedChanged() {
  m_host.RepaintCurrentPane();
  m_host.RepaintChatParticipants();
}
