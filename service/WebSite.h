#pragma once
// The web interfaces of the stand-in service, served by its HttpServer thread:
//
//   GET  /avatar/<id>[/big]          the user's uploaded picture (avatar table), 404 without one
//   POST /api/openkey/get            a one-time web-mail key pair {"kid", "kvalue"}
//   GET  /webmail/site/loginVantorix/username/<account>/pcode/<pcode>/language/cn/openkid/<kid>
//        /checksum/<checksum>        the web-mail landing page: 200 when the key pair is one
//                                    issued and unused, the checksum matches and the pcode is
//                                    that of the account's credential; 403 otherwise
//   POST /api/post/getVantorixQName  the name of the organisation of a mail domain
//   POST /api/account/<call>         the account-binding interface (AccountBinding.h)
//   GET  /api?size=..&center=..      the map service's static picture: a fixed 300 x 200 PNG
//   GET  /data/?areaid=..&key=..     the weather forecast of the demo weather account
//                                    (WeatherForecastSite.h)
//   GET  any other path              a file published through the test hook (web_file)
//
// It reads the directory file through a connection of its own. What the test hook provides
// lives in two tables of that file, written on the service thread (WebHooks):
//   web_file(path PRIMARY KEY, content_type, body)      published files
//   webmail_credential(account PRIMARY KEY, pcode)      the web mailbox's sign-in codes

#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "HttpServer.h"
#include "WeatherForecastSite.h"

class WebSite {
 public:
  // Opens its own connection to the directory file and creates the two tables. Throws
  // std::runtime_error.
  WebSite(const std::string& directoryPath, std::string salt);
  ~WebSite();
  WebSite(const WebSite&) = delete;
  WebSite& operator=(const WebSite&) = delete;

  // The server's handler (its thread only).
  HttpResponse Handle(const HttpRequest& request);

  // The accounts that signed in through the landing page, oldest first. Any thread.
  std::vector<std::string> WebMailSignIns() const;

  // CREATE TABLE IF NOT EXISTS of the two tables and the binding tables on a connection.
  // Throws std::runtime_error.
  static void CreateTables(sqlite3* db);
  // Lower-case hex MD5 of the bytes.
  static std::string Md5Hex(std::string_view bytes);

 private:
  struct IssuedKey {
    std::string kvalue;
    std::chrono::steady_clock::time_point expires;
  };

  HttpResponse Avatar(const std::string& path);
  HttpResponse OpenKey();
  HttpResponse WebMailLanding(const std::string& path);
  HttpResponse OrgName(const HttpRequest& request);
  HttpResponse PublishedFile(const std::string& path);

  sqlite3* m_db = nullptr;
  std::string m_salt;
  std::map<std::string, IssuedKey> m_keys;  // by kid
  mutable std::mutex m_mutex;               // guards m_signIns
  std::vector<std::string> m_signIns;
  WeatherForecastSite m_weather{WeatherForecastSite::DemoAccount()};
};
