/*
 * Fetches the organisation name, caches it scrambled on disk and holds the current one in memory.
 * SyncOrgLogo posts the query with the domain as its context; the answer goes through
 * CallBackSyncSync and OnOrgName to SaveOrgName, which updates file, memory and main window. One
 * mutex guards name and colour, while the host choice sits in two atomics that must be set before
 * the query starts.
 */
#include "OrgLogo.h"

#include <QDateTime>
#include <QUrl>

#include <atomic>
#include <memory>
#include <mutex>

#include "ConnectionMessages.h"
#include "JsonValue.h"
#include "Md5.h"
#include "PostQueue.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "Scramble.h"
#include "StartSettings.h"
#include "WebAnswer.h"
#include "WebHosts.h"

namespace {

std::mutex g_nameMutex;
QString g_orgName;
QColor g_nameColor(255, 255, 255);
std::atomic<std::uint32_t> g_accountType{0};
std::atomic<std::int32_t> g_productType{0};

const QString kSection = QStringLiteral("logo");
// An account without '@' is its own cache key, so it cannot collide with this entry, whose name
// contains one.
const QString kLastLogin = QStringLiteral("lastlogin@domain");

// Saving and loading both take the key from here; a name scrambled under one setting needs the
// same setting to be read back.
QString StorageKey() {
  return ProfileIni::GetString(ServerSettingsFile(), QStringLiteral("web"),
                               QStringLiteral("OrgNameKey"), QStringLiteral("logocache"));
}

// The cache key of an account: its domain, the whole account when it has no '@'.
QString CacheKey(const QString& account) {
  return account.contains(u'@') ? AccountDomain(account) : account;
}

QString FormValue(const QString& text) {
  return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

}  // namespace

QString COrgLogo::OrgName() {
  std::lock_guard lock(g_nameMutex);
  return g_orgName;
}

void COrgLogo::SetOrgName(const QString& name) {
  std::lock_guard lock(g_nameMutex);
  g_orgName = name;
}

QColor COrgLogo::OrgNameColor() {
  std::lock_guard lock(g_nameMutex);
  return g_nameColor;
}

void COrgLogo::LoadSkinSetting() {
  std::lock_guard lock(g_nameMutex);
  g_nameColor = QColor(255, 255, 255);
}

QString COrgLogo::LoadOrgName(const QString& account) {
  const QString key = account.isEmpty() ? kLastLogin : CacheKey(account);
  const QString stored = ProfileIni::GetString(StartSettingsFile(), kSection, key, QString());
  if (stored.isEmpty()) return QString();
  // At most 1024 characters of the stored text are unscrambled, whatever the length of the entry
  // in the file.
  return UnscrambleString(StorageKey(), stored.left(1024));
}

void COrgLogo::SaveOrgName(const QString& account, const QString& name) {
  const QString scrambled = ScrambleString(StorageKey(), name);
  // Written before the comparison below, so the last sign-in is recorded even when the name is
  // unchanged or the account is empty.
  WriteStartSetValue(kSection, kLastLogin, scrambled);
  {
    std::lock_guard lock(g_nameMutex);
    if (name == g_orgName || account.isEmpty()) return;
    g_orgName = name;
  }
  WriteStartSetValue(kSection, CacheKey(account), scrambled);
  // Posted after the new name is set and the lock released, so a window that reacts by calling
  // OrgName reads the new name.
  PostToWindow(GetMainWindowHandle(), kMsgServerNotice, kNoticeOrgName, 0);
}

void COrgLogo::SetHostChoice(std::uint32_t accountType, std::int32_t productType) {
  g_accountType = accountType;
  g_productType = productType;
}

QString COrgLogo::CurrentOtime() {
  return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString COrgLogo::MakeChecksum(const QString& domain, const QString& otime) {
  QString digest;
  // The digest covers the plain domain and time, while the request body carries them
  // percent-encoded. The arg call applies to the literal alone, so the salt is not searched for
  // markers.
  Md5HexUtf8(WebSalt() + QStringLiteral("&domainname=%1&id=zq&otime=%2").arg(domain, otime),
             digest);
  return digest;
}

void COrgLogo::SyncOrgLogo(const QString& account) {
  if (account.isEmpty()) return;
  const QString domain = CacheKey(account);
  const QString otime = CurrentOtime();
  QString host;
  // Account type 2 decides by itself; the product type counts for the other account types.
  if (g_accountType == 2) {
    host = OrgApiHost();
  } else {
    host = g_productType == 1 ? ProductMailHost(domain) : WebMailHost(domain);
  }
  // The values are filled in one pass, because an encoded colon, %3A, would look like marker %3 to
  // a second arg call.
  const QString body = QStringLiteral("&domainname=%1&id=zq&ochecksum=%2&otime=%3")
                           .arg(FormValue(domain), MakeChecksum(domain, otime), FormValue(otime));
  QString* context = EmptyString();
  *context = domain;
  StartWebPost(host, QStringLiteral("api/post/getVantorixQName"), body, &COrgLogo::CallBackSyncSync,
               context);
}

void COrgLogo::CallBackSyncSync(CWebCall* webCall) {
  const std::unique_ptr<QString> domain = TakeWebCallContext<QString>(webCall, "LogoSync");
  if (!domain) return;
  // The second handler passes an empty name on, which clears the current one.
  FinishWebCall(
      webCall, "LogoSync", *domain, [&domain](JsonNodeRef& data) { OnOrgName(*domain, &data); },
      [&domain] { SaveOrgName(*domain, QString()); });
}

void COrgLogo::OnOrgName(const QString& domain, JsonNodeRef* data) {
  if (!data || (*data)->kind != JsonKind::Object) return;
  for (JsonNodeRef* member = data->ChildrenBegin(); member != data->ChildrenEnd(); ++member) {
    if (member->GetName() != u"name") continue;
    QString name = member->GetString();
    if (name.toLower() == u"vantorix") name.clear();
    // The domain stands in for the account here: having no '@', it passes through CacheKey
    // unchanged and reaches the entry that LoadOrgName reads for accounts of that domain.
    SaveOrgName(domain, name);
  }
}
