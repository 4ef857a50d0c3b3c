#pragma once
// Small services of the main window that the panes, menus and chat windows call: mail to a set
// of contacts (a "mailto:" address built with proper encoding), the help desk's web chat (its
// host, scheme and account a setting of [help] in conf/server.ini: HelpChatHost, HelpChatScheme
// (default https) and HelpAccountId (default 0); without a host nothing opens), and the message
// manager opened on one conversation. Links go to the desktop through ShellOpener. UI thread.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <vector>

#include "ContactInfo.h"

// "mailto:a@x;b@y?from=own"; an empty list gives "mailto:?from=own".
QUrl MailToUrl(const QStringList& accounts, const QString& ownAccount);
// The help desk's web chat page on the host (a name or address, with a port at most); an
// invalid URL for any other host text.
QUrl HelpChatUrl(const QString& scheme, const QString& host, std::int32_t helpAccountId,
                 const QString& ownAccount);

class CMainWindowServices {
 public:
  // contact: the record of an id (m_nId -1 when nobody); own: the signed-in user's record.
  CMainWindowServices(std::function<ContactInfo(std::int32_t)> contact,
                      std::function<ContactInfo()> own);

  // Opens the mail program addressed to the contacts' accounts, skipping unknown ids and the
  // user; false when the desktop refused.
  bool MailToContacts(const std::vector<std::int32_t>& ids);
  // Opens the help desk's web chat; false without a host or when the desktop refused.
  bool OpenHelpChat();
  // The message manager on a conversation: kind 1 a contact (a visitor's kind follows its
  // source: 8, 9 or 10), 2 a multi-person conversation's log, 3 a public group, 11 a visitor
  // conversation (10). Nothing while the manager is being opened already.
  void OpenHistoryFor(int kind, std::int32_t id, bool wholeConversation);

 private:
  std::function<ContactInfo(std::int32_t)> m_contact;
  std::function<ContactInfo()> m_own;
  bool m_openingHistory = false;
};
