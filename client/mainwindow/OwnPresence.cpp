#include "OwnPresence.h"

#include "RemoteAssistLocks.h"

#include "AppGlobals.h"
#include "BuiltInAvatars.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "ContactInfo.h"
#include "ContactRecords.h"
#include "ContactRequests.h"
#include "HistoryCalls.h"
#include "LoginAvatarFile.h"
#include "NamedMutex.h"
#include "OwnPresenceHost.h"
#include "PictureHelpers.h"
#include "PostQueue.h"
#include "SessionPaths.h"
#include "SessionRequests.h"
#include "SignInValues.h"
#include "SkinFiles.h"
#include "TrayIcon.h"
#include "TrayIconMainWindowCalls.h"
#include "UserSetup.h"

namespace {

// The avatar a new user of the sex has: 2 for sex 1, 1 for sex 2, else 0.
int DefaultAvatarOfSex(int sex) {
  return sex == 1 ? 2 : sex == 2 ? 1 : 0;
}

QImage BuiltInAvatar(int index) {
  return LoadImageFile(BuiltInAvatarPath(index));
}

bool NoticePending() {
  return TrayIconMainWindowCalls::Current().FirstPendingNotice().has_value();
}

}  // namespace

QString COwnPresence::StatusText(int presence) {
  switch (presence) {
    case kOnline:
      return QStringLiteral("[在线]");
    case kAway:
      return QStringLiteral("[离开]");
    default:
      return QStringLiteral("[离线]");
  }
}

int COwnPresence::StatusButtonFrame(int presence) {
  return presence == kOnline ? 0 : presence == kAway ? 3 : 6;
}

int COwnPresence::TrayStyleOfSex(int sex) {
  return sex == 1 || sex == 2 ? sex : 0;
}

QString COwnPresence::RemoteAssistLockName(const QString& loginAccount) {
  return RemoteAssistLocks::SignedInCheckName(loginAccount);
}

COwnPresence::COwnPresence(OwnPresenceHost& calls, CTrayIcon& tray, UserSetup& setup)
    : m_calls(calls), m_tray(tray), m_setup(setup) {}

COwnPresence::~COwnPresence() = default;

int COwnPresence::Presence() const {
  return m_calls.OwnRecord().m_nState;
}

void COwnPresence::LoadOwnContact(bool initialised) {
  ContactInfo& own = m_calls.OwnRecord();
  own.m_strAccount = SignInValues::SignInAccount();
  m_calls.LoadOwnRow(static_cast<std::int32_t>(OwnUserId.load()));
  if (own.m_strName.isEmpty())
    own.m_strName = SignInValues::EnteredAccount().section(QLatin1Char('@'), 0, 0);
  if (own.m_strDomain.isEmpty())
    own.m_strDomain = own.m_strAccount.section(QLatin1Char('@'), -1, -1);
  m_calls.OwnHeaderChanged();
  UpdateOwnAvatar();

  if (!m_avatarChosen && own.m_nAvatar != DefaultAvatarOfSex(own.m_nSex)) {
    m_avatarChosen = true;
    m_setup.WriteInt(QStringLiteral("Head"), QStringLiteral("nselect"), 1);
  }
  if (!m_trayStyleChosen) {
    const int style = TrayStyleOfSex(own.m_nSex);
    const bool changed = style != m_trayStyle;
    m_trayStyle = style;
    if (initialised && changed) UpdateTrayIcon();
  }
}

QImage COwnPresence::AvatarSource() const {
  const ContactInfo& own = m_calls.OwnRecord();
  if (own.m_nAvatar == kOwnPicture) {
    const QImage ownPicture = LoadImageFile(SessionPaths::UserFolder() +
                                            QStringLiteral("/avatar/avatar_%1_big").arg(own.m_nId));
    return ownPicture.isNull() ? BuiltInAvatar(0) : ownPicture;
  }
  return own.m_nAvatar >= 0 ? BuiltInAvatar(own.m_nAvatar) : QImage();
}

void COwnPresence::FollowCheckLock(int presence) {
  if (presence == kOffline) {
    m_checkLock.reset();
  } else if (!m_checkLock) {
    m_checkLock = NamedMutex::TryAcquire(RemoteAssistLockName(SignInValues::EnteredAccount()));
  }
}

bool COwnPresence::UpdateOwnAvatar() {
  const ContactInfo& own = m_calls.OwnRecord();
  LoginAvatarFile::Write(SignInValues::EnteredAccount(),
                         {own.m_nId, own.m_nAvatar, SessionPaths::Account(), own.m_strName});
  const QImage source = AvatarSource();
  m_avatar = source.isNull() ? QImage() : StretchBitmap(source, kAvatarSize, kAvatarSize);
  if (Presence() == kOffline && !m_avatar.isNull()) m_avatar = MakeBitmapGray(m_avatar);
  FollowCheckLock(Presence());
  if (!m_avatar.isNull()) HistoryCalls::Current().OwnAvatarChanged();
  m_calls.OwnHeaderChanged();
  return true;
}

void COwnPresence::UpdateTrayIcon() {
  for (const int slot : {kTrayAway, kTrayOnline}) {
    m_tray.icons[static_cast<std::size_t>(slot)] =
        ExtractIconFromPack(TrayIconName(slot, m_trayStyle), g_strIconIndexPath, g_strIconDataPath);
  }
  m_tray.SetIconIndex(Presence());
}

void COwnPresence::ChooseTrayStyle(int style) {
  m_trayStyleChosen = true;
  m_trayStyle = style;
  UpdateTrayIcon();
}

void COwnPresence::Show(int presence) {
  m_calls.OwnRecord().m_nState = presence;
  m_tray.statusIndex = presence;
  if (!NoticePending()) m_tray.SetIconIndex(presence);
  m_calls.OwnHeaderChanged();
}

void COwnPresence::PostPresence(int presence) {
  auto record = std::make_unique<PresenceRecord>();
  record->contactId = static_cast<std::uint32_t>(m_calls.OwnRecord().m_nId);
  record->presence = static_cast<std::uint32_t>(presence);
  PostToWindow(GetMainWindowHandle(), kMsgPresenceChanged, 0, std::move(record));
}

void COwnPresence::ChangeReachable(int presence) {
  SendPresence(static_cast<std::uint32_t>(m_calls.OwnRecord().m_nId),
               static_cast<std::uint32_t>(presence));
  Show(presence);
  m_calls.OwnRecordChanged();
  PostPresence(presence);
}

void COwnPresence::SetStatusOnline() {
  switch (Presence()) {
    case kOffline:
      if (m_calls.StartRelogin()) PostPresence(kOffline);
      break;
    case kAway:
      ChangeReachable(kOnline);
      break;
    default:
      break;
  }
}

void COwnPresence::SetStatusAway() {
  if (Presence() == kOnline) ChangeReachable(kAway);
}

void COwnPresence::SetStatusOffline() {
  if (Presence() != kOffline) Logout();
  m_calls.StopRelogin();
  Show(kOffline);
  m_calls.MarkEverybodyOffline();
  PostPresence(kOffline);
}
