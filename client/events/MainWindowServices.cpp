/*
 * Builds the addresses for mail and for the help chat and hands them to the desktop, and picks the
 * kind under which the message manager opens a conversation. The two URL functions depend only on
 * their arguments; the class adds the contact lookups, the settings and the log lines on failure.
 * Contact records are asked for through the two callbacks at each call, so no copy of them is kept
 * here.
 */
#include "MainWindowServices.h"

#include <QRegularExpression>

#include "HistoryCalls.h"
#include "Log.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "ShellOpener.h"

namespace {

// Indexed by source minus 1: source 1 gives 8, source 2 gives 9, and sources 3 and 4 both give 10.
constexpr int kVisitorKinds[] = {8, 9, 10, 10};  // by visitor source 1 to 4
constexpr int kVisitorConversation = 11;

// A value for a query: every character but the unreserved ones (and those kept) encoded.
QString Encoded(const QString& value, const QByteArray& kept) {
  // Percent encoding yields plain ASCII, so the Latin-1 conversion loses nothing.
  return QString::fromLatin1(QUrl::toPercentEncoding(value, kept));
}

}  // namespace

QUrl MailToUrl(const QStringList& accounts, const QString& ownAccount) {
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(accounts.join(u';'));
  // The account is encoded before it joins the query, or an "&" in it would start another field:
  // "me+1@x" becomes "from=me%2B1@x". Strict mode takes the text as already encoded.
  url.setQuery(QStringLiteral("from=") + Encoded(ownAccount, "@"), QUrl::StrictMode);
  return url;
}

QUrl HelpChatUrl(const QString& scheme, const QString& host, std::int32_t helpAccountId,
                 const QString& ownAccount) {
  // A host with a port at most: nothing that would add a path, a query or a user.
  const QString authority = host.trimmed();
  static const QRegularExpression kHostAndPort(QStringLiteral("^[A-Za-z0-9.-]+(:[0-9]{1,5})?$"));
  // "help:8443" passes, while "help/x" and "me@help" give the empty URL that OpenHelpChat tests
  // for.
  if (!kHostAndPort.match(authority).hasMatch()) return {};
  QUrl url;
  url.setScheme(scheme.isEmpty() ? QStringLiteral("https") : scheme);
  url.setAuthority(authority, QUrl::StrictMode);
  url.setPath(QStringLiteral("/chat/webChat"));
  // The encoded account must be filled in last. It may hold text such as "%40", which a later
  // arg() call would take for a place marker.
  url.setQuery(
      QStringLiteral("u_i=%1&lang=0&sys_note=%2").arg(helpAccountId).arg(Encoded(ownAccount, {})),
      QUrl::StrictMode);
  return url;
}

CMainWindowServices::CMainWindowServices(std::function<ContactInfo(std::int32_t)> contact,
                                         std::function<ContactInfo()> own)
    : m_contact(std::move(contact)), m_own(std::move(own)) {}

bool CMainWindowServices::MailToContacts(const std::vector<std::int32_t>& ids) {
  const ContactInfo own = m_own();
  QStringList accounts;
  for (const std::int32_t id : ids) {
    const ContactInfo contact = m_contact(id);
    // If every id is skipped, the mail program still opens, with no recipient filled in.
    if (contact.m_nId == -1 || contact.m_nId == own.m_nId) continue;
    accounts.append(contact.m_strAccount);
  }
  const QUrl url = MailToUrl(accounts, own.m_strAccount);
  if (!ShellOpener::Current().OpenUrl(url)) {
    LogInfo(u"the mail program did not open %s\r\n", url.toString());
    return false;
  }
  return true;
}

bool CMainWindowServices::OpenHelpChat() {
  const QString file = ServerSettingsFile();
  const QString section = QStringLiteral("help");
  const QUrl url = HelpChatUrl(
      ProfileIni::GetString(file, section, QStringLiteral("HelpChatScheme"),
                            QStringLiteral("https")),
      ProfileIni::GetString(file, section, QStringLiteral("HelpChatHost")),
      ProfileIni::GetInt(file, section, QStringLiteral("HelpAccountId"), 0), m_own().m_strAccount);
  // A missing host and an unacceptable one both end here, before the desktop is asked.
  if (!url.isValid() || url.isEmpty()) {
    LogInfo(u"no help desk host set: the help chat does not open\r\n");
    return false;
  }
  if (!ShellOpener::Current().OpenUrl(url)) {
    LogInfo(u"the browser did not open the help chat\r\n");
    return false;
  }
  return true;
}

void CMainWindowServices::OpenHistoryFor(int kind, std::int32_t id, bool wholeConversation) {
  if (m_openingHistory) return;
  if (kind == 1) {
    const ContactInfo contact = m_contact(id);
    // The range test guards the table index; a visitor with any other source keeps kind 1.
    if (contact.m_bIsVisitor && contact.m_nVisitorType >= 1 && contact.m_nVisitorType <= 4)
      kind = kVisitorKinds[contact.m_nVisitorType - 1];
  } else if (kind == kVisitorConversation) {
    kind = 10;
  }
  // Making the manager may run the event loop, which may ask for it again.
  m_openingHistory = true;
  HistoryCalls::Current().OpenHistoryFor(kind, id, wholeConversation);
  m_openingHistory = false;
}
