/*
 * Answers the HTTP requests of the web side from the directory file, fixed replies and a few
 * values held in memory. Handle picks the route; the private methods check their input, query m_db
 * and build the response. A web-mail sign-in takes two requests: OpenKey issues a key pair into
 * m_keys, and WebMailLanding uses it up while checking the checksum and the stored pcode. The
 * connection is opened without SQLite's own mutex and m_keys has no lock, so both depend on Handle
 * staying on one thread; m_signIns is read from other threads and has a lock.
 */
#include "WebSite.h"

#include <charconv>
#include <optional>
#include <stdexcept>

#include "AccountBinding.h"
#include "AvatarTable.h"
#include "Credentials.h"
#include "SqlStatement.h"
#include "StaticMapPicture.h"

namespace {

// Measured on the steady clock, so setting the system time neither lengthens nor shortens a key's
// life.
constexpr auto kKeyLifetime = std::chrono::minutes(5);

HttpResponse Json(const std::string& body) {
  return HttpResponse{200, "application/json; charset=utf-8", body};
}

HttpResponse Status(int status, const std::string& text) {
  return HttpResponse{status, "text/plain; charset=utf-8", text + "\n"};
}

// A JSON string literal of UTF-8 text.
std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (const char ch : text) {
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (static_cast<unsigned char>(ch) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(ch));
      out += escape;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string Refusal(int ret, const std::string& message) {
  return "{\"ret\":" + std::to_string(ret) + ",\"msg\":" + JsonText(message) + ",\"data\":{}}";
}

// The path's segments after the prefix ("a/b/c" → {"a","b","c"}), percent-decoded.
std::vector<std::string> Segments(std::string_view path) {
  std::vector<std::string> segments;
  std::size_t at = 0;
  // Splitting comes before decoding, so a slash still escaped in the path stays inside its
  // segment. Because of <=, a trailing slash gives an empty last segment: "a/" yields "a" and "".
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    segments.push_back(HttpServer::Decode(path.substr(at, end - at), false));
    at = end + 1;
  }
  return segments;
}

HttpResponse IpPlace(const HttpRequest& request) {
  // One fixed place for every caller that names a key; a request without one is refused.
  const auto fields = HttpServer::FormFields(request.query);
  const auto key = fields.find("ak");
  if (key == fields.end() || key->second.empty())
    return Json(R"({"status":"1","message":"ak missing"})");
  return Json(R"({"status":"0","content":{"address":"CN|北京|北京","address_detail":{"province":)"
              R"("北京市","city":"北京市","district":"东城区","street":"东长安街"},"point":)"
              R"({"x":"116.40387397","y":"39.91488908"}}})");
}

}  // namespace

WebSite::WebSite(const std::string& directoryPath, std::string salt) : m_salt(std::move(salt)) {
  // Without SQLITE_OPEN_CREATE the file must already exist. A failed open can still leave a
  // handle, which holds the reason and has to be closed after that is read.
  if (sqlite3_open_v2(directoryPath.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    const std::string reason = m_db ? sqlite3_errmsg(m_db) : "out of memory";
    sqlite3_close(m_db);
    throw std::runtime_error("web: cannot open " + directoryPath + ": " + reason);
  }
  // The service thread writes the same file through another connection; wait up to five seconds
  // for its lock instead of failing at once.
  sqlite3_busy_timeout(m_db, 5000);
  try {
    CreateTables(m_db);
  } catch (...) {
    // The destructor doesn't run when the constructor throws, so the connection is closed here.
    sqlite3_close(m_db);
    throw;
  }
}

WebSite::~WebSite() {
  sqlite3_close(m_db);
}

void WebSite::CreateTables(sqlite3* db) {
  char* error = nullptr;
  if (sqlite3_exec(db,
                   "CREATE TABLE IF NOT EXISTS web_file(path TEXT PRIMARY KEY, "
                   "content_type TEXT NOT NULL, body BLOB NOT NULL);"
                   "CREATE TABLE IF NOT EXISTS webmail_credential(account TEXT PRIMARY KEY "
                   "COLLATE NOCASE, pcode TEXT NOT NULL);",
                   nullptr, nullptr, &error) != SQLITE_OK) {
    // The message is SQLite's memory, so it is copied before sqlite3_free.
    const std::string reason = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("web: cannot create the tables: " + reason);
  }
  AccountBinding::CreateTables(db);
}

std::string WebSite::Md5Hex(std::string_view bytes) {
  return Md5HexOf(bytes);
}

std::vector<std::string> WebSite::WebMailSignIns() const {
  std::lock_guard lock(m_mutex);
  return m_signIns;
}

// The POST routes come before the method check, so any other POST gets 405, while an unknown call
// under /api/account/ gets 404. Published files come last: one stored at a fixed path such as /api
// is not reached.
HttpResponse WebSite::Handle(const HttpRequest& request) {
  const std::string& path = request.path;
  if (request.method == "POST" && path == "/api/openkey/get") return OpenKey();
  if (request.method == "POST" && path == "/api/post/getVantorixQName") return OrgName(request);
  if (request.method == "POST" && path.starts_with("/api/account/")) {
    const auto answer =
        AccountBinding::Handle(m_db, m_salt, path.substr(std::string_view("/api/account/").size()),
                               HttpServer::FormFields(request.body), std::time(nullptr));
    if (!answer) return Status(404, "not found");
    return Json(Refusal(answer->ret, answer->msg));
  }
  if (request.method != "GET") return Status(405, "method not allowed");
  if (path.starts_with("/avatar/")) return Avatar(path);
  if (path.starts_with("/webmail/site/loginVantorix/")) return WebMailLanding(path);
  // The map service's static picture: one fixed picture for every point.
  if (path == "/api") return HttpResponse{200, "image/png", StaticMapPng()};
  if (path == "/data/") return m_weather.Answer(request, std::time(nullptr));
  if (path == "/location/ip") return IpPlace(request);
  return PublishedFile(path);
}

HttpResponse WebSite::Avatar(const std::string& path) {
  const std::vector<std::string> segments = Segments(std::string_view(path).substr(8));
  // "/avatar/12" asks for picture size 0 and "/avatar/12/big" for size 1; "/avatar/12/" has an
  // empty second segment and gets 404.
  if (segments.empty() || segments.size() > 2 || (segments.size() == 2 && segments[1] != "big")) {
    return Status(404, "not found");
  }
  std::uint32_t id = 0;
  const std::string& text = segments[0];
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // The number must fill the whole segment: from_chars reports an error for empty text or a value
  // above 4294967295, and the end test refuses "12x".
  if (error != std::errc() || end != text.data() + text.size()) return Status(404, "not found");
  CreateAvatarTable(m_db);
  const auto picture = LoadAvatar(m_db, id, segments.size() == 2 ? 1 : 0);
  if (!picture) return Status(404, "not found");
  return HttpResponse{200, "application/octet-stream",
                      std::string(picture->begin(), picture->end())};
}

HttpResponse WebSite::OpenKey() {
  const auto now = std::chrono::steady_clock::now();
  // Pairs that were never used would otherwise pile up. They go when the next pair is issued, so
  // an expired one can still be in the map and WebMailLanding checks the time itself.
  std::erase_if(m_keys, [now](const auto& entry) { return entry.second.expires < now; });
  const std::string kid = RandomHex(8);
  const std::string kvalue = RandomHex(16);
  m_keys[kid] = IssuedKey{kvalue, now + kKeyLifetime};
  return Json("{\"ret\":0,\"msg\":\"\",\"data\":{\"kid\":" + JsonText(kid) +
              ",\"kvalue\":" + JsonText(kvalue) + "}}");
}

HttpResponse WebSite::WebMailLanding(const std::string& path) {
  // username/<a>/pcode/<p>/language/cn/openkid/<k>/checksum/<c>
  const std::vector<std::string> s = Segments(
      std::string_view(path).substr(std::string_view("/webmail/site/loginVantorix/").size()));
  if (s.size() != 10 || s[0] != "username" || s[2] != "pcode" || s[4] != "language" ||
      s[6] != "openkid" || s[8] != "checksum") {
    return Status(404, "not found");
  }
  const std::string& account = s[1];
  const std::string& pcode = s[3];
  const std::string& language = s[5];
  const std::string& kid = s[7];
  const std::string& checksum = s[9];
  // The key pair is used once, whatever the outcome.
  const auto key = m_keys.find(kid);
  if (key == m_keys.end() || key->second.expires < std::chrono::steady_clock::now()) {
    return Status(403, "unknown or expired key");
  }
  // Copied first, because erasing the entry destroys the value the checksum needs.
  const std::string kvalue = key->second.kvalue;
  m_keys.erase(key);
  if (!SameSecret(checksum, Md5Hex(account + pcode + language + kid + kvalue + m_salt))) {
    return Status(403, "bad checksum");
  }
  SqlStatement query(m_db, "SELECT pcode FROM webmail_credential WHERE account=?");
  query.Bind(1, account);
  // An account without a stored credential and a wrong pcode get the same answer. The column's
  // NOCASE collation finds the account whatever its ASCII case, and m_signIns then keeps the
  // spelling from the URL.
  if (!query.Step() || !SameSecret(query.Text(0), pcode)) return Status(403, "bad sign-in code");
  {
    std::lock_guard lock(m_mutex);
    m_signIns.push_back(account);
  }
  return HttpResponse{200, "text/html; charset=utf-8",
                      "<html><body>signed in " + account + "</body></html>\n"};
}

HttpResponse WebSite::OrgName(const HttpRequest& request) {
  const auto fields = HttpServer::FormFields(request.body);
  // A missing field reads as empty, so it ends in one of the refusals below instead of failing the
  // lookup; a missing otime simply enters the checksum as empty text.
  const auto field = [&fields](const char* name) {
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
  };
  const std::string domain = field("domainname");
  const std::string otime = field("otime");
  if (field("id") != "zq" || domain.empty()) return Json(Refusal(2, "bad request"));
  const std::string expected = Md5Hex(m_salt + "&domainname=" + domain + "&id=zq&otime=" + otime);
  if (!SameSecret(field("ochecksum"), expected)) return Json(Refusal(3, "bad checksum"));
  SqlStatement query(m_db,
                     "SELECT o.name FROM organisation o JOIN person p ON p.org_id=o.id "
                     "WHERE substr(p.account, instr(p.account, '@') + 1) = ? COLLATE NOCASE "
                     "LIMIT 1");
  query.Bind(1, domain);
  if (!query.Step()) return Json(Refusal(1, "unknown domain"));
  return Json("{\"ret\":0,\"msg\":\"\",\"data\":{\"name\":" + JsonText(query.Text(0)) + "}}");
}

HttpResponse WebSite::PublishedFile(const std::string& path) {
  SqlStatement query(m_db, "SELECT content_type, body FROM web_file WHERE path=?");
  query.Bind(1, path);
  if (!query.Step()) return Status(404, "not found");
  // Building the string from the two iterators keeps zero bytes, so pictures and other binary
  // files arrive whole.
  const std::vector<std::uint8_t> body = query.Blob(1);
  return HttpResponse{200, query.Text(0), std::string(body.begin(), body.end())};
}
