/*
 * Reads a command address of a feed page into a PageCommand, or into nothing when a part it needs
 * is missing or malformed; carrying the command out is left to the caller. ParsePageCommand checks
 * the scheme, navigatetype and pagetype, then hands the query to the reader for that page type.
 * What a page type allows also depends on whether the address came from the detail page. The
 * readers share no state beyond the parsed query, and a bad value refuses the whole command
 * instead of falling back to another one.
 */
#include "PageCommand.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <algorithm>

#include "FeedLinks.h"

namespace {

// The default text of a forward sent from the detail page without a text of its own.
const QString kDefaultForwardText = QStringLiteral("转发");

// Has is also true for a key without a value, which is enough for commands that are mere flags,
// such as "addfriend". Text gives an empty string for a missing key, so a caller that must tell
// the two apart asks Has first.
class CommandKeys {
 public:
  explicit CommandKeys(const QUrl& address) : m_query(address) {}

  bool Has(const QString& key) const { return m_query.hasQueryItem(key); }
  QString Text(const QString& key) const { return m_query.queryItemValue(key, QUrl::FullyDecoded); }
  // The whole decimal number of the key; nothing when it is missing or not a number.
  std::optional<std::int32_t> Number(const QString& key) const {
    if (!Has(key)) return std::nullopt;
    const QString text = Text(key);
    bool ok = false;
    const std::int32_t value = text.toInt(&ok, 10);
    // toInt by itself would accept a leading plus and surrounding blanks; these are refused, so
    // "+5" and " 5" give nothing while "-5" is still a number here and is turned down only by Id.
    if (!ok || text.startsWith(u'+') || text.trimmed() != text) return std::nullopt;
    return value;
  }
  // A number of 0 or more.
  std::optional<std::int32_t> Id(const QString& key) const {
    const auto value = Number(key);
    return value && *value >= 0 ? value : std::nullopt;
  }

 private:
  QUrlQuery m_query;
};

using Keys = const CommandKeys&;

// The result is always filled, so callers use it without a check; it is an optional so that it can
// be returned directly or stand beside nullopt in a conditional.
std::optional<PageCommand> Make(PageCommandKind kind, int pageType) {
  PageCommand command;
  command.kind = kind;
  command.pageType = pageType;
  return command;
}

// "clickname", "readmore", "forward", "addgood", "comment", "delete", "addfriend": the commands
// on one item of a page, in the order they are looked for.
std::optional<PageCommand> ItemCommand(Keys keys, int pageType, bool withClickname,
                                       bool allItemCommands) {
  // The first key present decides. "clickname=-1&readmore=5" gives nothing, because the bad
  // contact id ends the reading before readmore is looked at.
  if (withClickname && keys.Has(QStringLiteral("clickname"))) {
    const auto contact = keys.Id(QStringLiteral("clickname"));
    if (!contact) return std::nullopt;
    auto command = Make(PageCommandKind::OpenPersonalPage, pageType);
    command->contactId = *contact;
    return command;
  }
  static const struct {
    const char16_t* key;
    int mode;
  } kShowItem[] = {{u"readmore", 1}, {u"forward", 2}, {u"comment", 3}};
  for (const auto& show : kShowItem) {
    const QString key = QString::fromUtf16(show.key);
    // Without allItemCommands only readmore is read. The loop stops at the first other entry, so
    // readmore has to stay first in the table.
    if (show.mode != 1 && !allItemCommands) break;
    if (!keys.Has(key)) continue;
    if (keys.Text(key).isEmpty()) return std::nullopt;
    auto command = Make(PageCommandKind::ShowItem, pageType);
    command->itemMode = show.mode;
    command->text = keys.Text(key);
    return command;
  }
  if (!allItemCommands) return std::nullopt;
  // These come after the three keys above, so an address with both "comment" and "addgood" becomes
  // a ShowItem. Their values must be ids, whereas the ShowItem keys take any text that is not
  // empty.
  static const struct {
    const char16_t* key;
    PageCommandKind kind;
  } kOnItem[] = {{u"addgood", PageCommandKind::Like}, {u"delete", PageCommandKind::DeleteItem}};
  for (const auto& on : kOnItem) {
    const QString key = QString::fromUtf16(on.key);
    if (!keys.Has(key)) continue;
    const auto sid = keys.Id(key);
    if (!sid) return std::nullopt;
    auto command = Make(on.kind, pageType);
    command->itemSid = *sid;
    return command;
  }
  if (keys.Has(QStringLiteral("addfriend"))) return Make(PageCommandKind::AddFriend, pageType);
  return std::nullopt;
}

// Digits, one underscore, digits, with 1 to 10 digits on each side: "12_345" passes, "12_345.jpg"
// and "a/1_2" do not.
bool IsPictureName(const QString& name) {
  static const QRegularExpression kName(QStringLiteral("^[0-9]{1,10}_[0-9]{1,10}$"));
  return kName.match(name).hasMatch();
}

// Page type 3: the comment, reply, delete, forward, unlike and picture commands.
std::optional<PageCommand> PostCommand(Keys keys, PageSource source) {
  const auto subtype = keys.Number(QStringLiteral("subtype"));
  if (!subtype) return std::nullopt;
  const bool detail = source == PageSource::DetailPage;
  switch (*subtype) {
    case 3:
    case 1: {
      const auto item = keys.Id(QStringLiteral("dongtaiid"));
      if (!item) return std::nullopt;
      auto command = Make(*subtype == 3 ? PageCommandKind::Comment : PageCommandKind::Reply, 3);
      command->itemSid = *item;
      command->text = keys.Text(QStringLiteral("text"));
      // A reply needs two more ids than a comment. The text is not checked for either, so it may
      // arrive empty.
      if (*subtype == 1) {
        const auto reply = keys.Id(QStringLiteral("replyid"));
        const auto comment = keys.Id(QStringLiteral("commentid"));
        if (!reply || !comment) return std::nullopt;
        command->replyId = *reply;
        command->commentId = *comment;
      }
      return command;
    }
    case 2:
    case 7: {
      const auto comment = keys.Id(QStringLiteral("commentid"));
      // Deleting a comment is taken from any page, unlike only from the detail page; both name
      // their target by commentid.
      if (!comment || (*subtype == 7 && !detail)) return std::nullopt;
      auto command =
          Make(*subtype == 2 ? PageCommandKind::DeleteComment : PageCommandKind::Unlike, 3);
      command->commentId = *comment;
      return command;
    }
    case 4: {
      const auto item = keys.Id(QStringLiteral("dongtaiid"));
      const auto user = keys.Id(QStringLiteral("userid"));
      const auto sourceSid = keys.Id(QStringLiteral("sourceid"));
      if (!item || !user || !sourceSid) return std::nullopt;
      auto command = Make(PageCommandKind::Forward, 3);
      command->itemSid = *item;
      command->userId = *user;
      command->sourceSid = *sourceSid;
      command->text = keys.Text(QStringLiteral("text"));
      // From a list page an empty text is passed on as it is.
      if (detail && command->text.isEmpty()) command->text = kDefaultForwardText;
      return command;
    }
    case 5: {
      const auto item = keys.Id(QStringLiteral("dongtaiid"));
      if (!item || !detail) return std::nullopt;
      auto command = Make(PageCommandKind::DeleteFromDetail, 3);
      command->itemSid = *item;
      return command;
    }
    case 8: {
      const auto index = keys.Id(QStringLiteral("index"));
      const QStringList names =
          keys.Text(QStringLiteral("imgname")).split(u',', Qt::SkipEmptyParts);
      // The index counts from 0 over the names left after empty ones are dropped: "1_2,,3_4" has
      // two, so index 1 is the last allowed. One malformed name refuses the whole list.
      if (!detail || !index || names.isEmpty() || *index >= names.size() ||
          !std::all_of(names.begin(), names.end(), IsPictureName))
        return std::nullopt;
      auto command = Make(PageCommandKind::ShowPictures, 3);
      command->pictureIndex = *index;
      command->pictureNames = names;
      return command;
    }
    default:
      return std::nullopt;
  }
}

// Page type 4 of a list page: the personal page's own commands.
std::optional<PageCommand> PersonalPageCommand(Keys keys) {
  if (keys.Has(QStringLiteral("addfriend"))) return Make(PageCommandKind::AddFriend, 4);
  if (keys.Has(QStringLiteral("LoadMore"))) return Make(PageCommandKind::LoadMore, 4);
  if (keys.Has(QStringLiteral("clearsearch"))) return Make(PageCommandKind::ClearSearch, 4);
  // An empty search text still makes a Search command; the keys above win when several are
  // present.
  if (keys.Has(QStringLiteral("search"))) {
    auto command = Make(PageCommandKind::Search, 4);
    command->text = keys.Text(QStringLiteral("search"));
    return command;
  }
  return std::nullopt;
}

}  // namespace

// Looks at the scheme only, so an address that passes may still parse to no command.
bool IsFeedCommandAddress(const QUrl& address) {
  return address.isValid() &&
         address.scheme().compare(QStringView(kFeedCommandScheme), Qt::CaseInsensitive) == 0;
}

std::optional<PageCommand> ParsePageCommand(const QUrl& address, PageSource source) {
  if (!IsFeedCommandAddress(address) || !address.hasQuery()) return std::nullopt;
  const CommandKeys keys(address);
  // An absent or malformed navigatetype yields an empty optional, which differs from 1, so this
  // one test covers those cases too.
  if (keys.Number(QStringLiteral("navigatetype")) != 1) return std::nullopt;
  const auto pageType = keys.Number(QStringLiteral("pagetype"));
  if (!pageType) return std::nullopt;
  const bool detail = source == PageSource::DetailPage;
  switch (*pageType) {
    case 1:
      if (!detail)
        return keys.Has(QStringLiteral("LoadMore")) ? Make(PageCommandKind::LoadMore, 1)
                                                    : std::nullopt;
      return ItemCommand(keys, 1, true, true);
    case 2:
      // LoadMore counts here only when neither clickname nor readmore is present; otherwise, and
      // on the detail page, the address is read as one of those two item commands.
      if (!detail && keys.Has(QStringLiteral("LoadMore")) &&
          !keys.Has(QStringLiteral("clickname")) && !keys.Has(QStringLiteral("readmore")))
        return Make(PageCommandKind::LoadMore, 2);
      return ItemCommand(keys, 2, true, false);
    case 3:
      return PostCommand(keys, source);
    case 4:
      // The same number means two things: on the detail page the item commands without clickname,
      // elsewhere the personal page's own.
      return detail ? ItemCommand(keys, 4, false, true) : PersonalPageCommand(keys);
    default:
      return std::nullopt;
  }
}
