/*
 * Turns test-hook words into rows and packets for the web side. OnHook picks a verb by word count
 * and leading words: published files and web-mail credentials become rows that WebSite reads
 * through its own connection, bind verbs go on to AccountBinding, and a new-mail notice goes to
 * the account's sessions through the hub. The constructor creates the tables, which the inserts
 * rely on.
 */
#include "WebHooks.h"

#include "AccountBinding.h"
#include "BodyBytes.h"
#include "CommandNumbers.h"
#include "Directory.h"
#include "HexText.h"
#include "PersonQueries.h"
#include "SqlStatement.h"
#include "WebSite.h"

WebHooks::WebHooks(Directory& directory) : m_directory(directory) {
  WebSite::CreateTables(directory.Database());
}

void WebHooks::Publish(Directory& directory, const std::string& path,
                       const std::string& contentType, const std::vector<std::uint8_t>& body) {
  SqlStatement insert(directory.Database(),
                      "INSERT OR REPLACE INTO web_file(path, content_type, body) VALUES(?,?,?)");
  insert.Bind(1, path);
  insert.Bind(2, contentType);
  insert.BindBlob(3, body);
  insert.Step();
}

std::optional<std::string> WebHooks::OnHook(ServiceHub& hub,
                                            const std::vector<std::string>& words) {
  if (words.size() == 5 && words[0] == "web" && words[1] == "publish") {
    // WebSite looks a file up by the exact request path, which starts with a slash.
    if (!words[2].starts_with('/')) return "error path must begin with /";
    const auto body = ParseHex(words[4]);
    if (!body) return "error bad hex";
    Publish(m_directory, words[2], words[3], *body);
    return "ok";
  }
  if (words.size() == 4 && words[0] == "webmail" && words[1] == "credential") {
    const auto account = m_directory.FindAccount(words[2]);
    if (!account || account->disabled || !Directory::VerifyCredential(*account, words[3])) {
      return "error wrong account or credential";
    }
    // The hash takes the directory's spelling of the account, not the typed one: MD5 over the
    // account's hex MD5 followed by the credential. The landing page compares the sent pcode with
    // this value.
    const std::string pcode = WebSite::Md5Hex(WebSite::Md5Hex(account->account) + words[3]);
    SqlStatement insert(m_directory.Database(),
                        "INSERT OR REPLACE INTO webmail_credential(account, pcode) VALUES(?,?)");
    insert.Bind(1, account->account);
    insert.Bind(2, pcode);
    insert.Step();
    return "ok";
  }
  if (words.size() == 3 && words[0] == "bind") {
    const auto account = m_directory.FindAccount(words[2]);
    if (!account) return "error no such account";
    return AccountBinding::OnHook(m_directory.Database(), words[1], account->account);
  }
  if (words.size() == 5 && words[0] == "webmail" && words[1] == "new-mail") {
    constexpr const char* kUsage = "error usage: webmail new-mail <account> <1|2> <text-hex>";
    const auto userId = PersonIdOf(m_directory, words[2]);
    if (!userId) return "error no such account";
    if (words[3] != "1" && words[3] != "2") return kUsage;
    const auto text = ParseHex(words[4]);
    if (!text || text->size() > kMostNewMailBytes) return "error bad hex or text too long";
    BodyBytes body;
    // The length counts decoded bytes, not hex digits: kind 1 with the text 616263 sends 1, then
    // 3, then three bytes.
    body.U32(words[3] == "1" ? 1 : 2).U32(static_cast<std::uint32_t>(text->size())).Bytes(*text);
    return "ok " + std::to_string(hub.SendTo(*userId, CMDG_NEW_MAIL, body.Get()));
  }
  // A known verb with the wrong number of words ends here too.
  return std::nullopt;
}
