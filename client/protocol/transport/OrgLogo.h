#pragma once
// The name of the user's organisation, which the login window and the main window draw in
// their title area (an empty name: they show their default logo). It is fetched from a web
// interface once per sign-in and cached per mail domain in startset.ini, section "logo", kept
// scrambled under a storage key, so that the login window shows the last organisation before
// anyone signs in. The entry "lastlogin@domain" holds the organisation of the last sign-in.
//
// The storage key is the setting [web] OrgNameKey of conf/server.ini.

#include <QColor>
#include <QString>

#include <cstdint>

class CWebCall;
class JsonNodeRef;

class COrgLogo {
 public:
  // The process-wide organisation name; empty when unknown. Any thread.
  static QString OrgName();
  static void SetOrgName(const QString& name);
  // The colour of the name in the title areas.
  static QColor OrgNameColor();

  // Sets the name colour for the skin being loaded (white for every skin).
  static void LoadSkinSetting();
  // The cached name of the account's domain; for an empty account that of the last sign-in.
  static QString LoadOrgName(const QString& account);
  // Caches the name of the account's domain; when it differs from the current name, makes it
  // the current name and tells the main window (3095, sub-code 3).
  static void SaveOrgName(const QString& account, const QString& name);

  // Which server answers the query: the organisation API server when the route query gave the
  // account type 2, else the web-mail server (another host for product type 1). Set by the
  // main window before SyncOrgLogo.
  static void SetHostChoice(std::uint32_t accountType, std::int32_t productType);
  // Starts the query for the own account (nothing for an empty account).
  static void SyncOrgLogo(const QString& account);
  static void CallBackSyncSync(CWebCall* webCall);
  // Takes the name out of the answer's "data" node and saves it.
  static void OnOrgName(const QString& domain, JsonNodeRef* data);

  // The query's checksum: md5hex(salt + "&domainname=<domain>&id=zq&otime=<otime>").
  static QString MakeChecksum(const QString& domain, const QString& otime);
  // The current local time as "yyyy-mm-dd hh:mm:ss".
  static QString CurrentOtime();
};
