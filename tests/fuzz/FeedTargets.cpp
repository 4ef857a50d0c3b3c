/*
 * Feeds raw bytes, decoded as UTF-8 text, to the parser of page command addresses and to the
 * functions that turn stored feed text into HTML and pick mentions out of it. Each target pairs a
 * function that gives well-formed seeds with one that runs a single input and reports broken
 * invariants through check. A refused address is a normal outcome; the checks apply to what was
 * accepted or produced. The two targets share only the small text helpers and keep no state from
 * one input to the next.
 */
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cstring>

#include "FuzzTarget.h"
#include "MentionText.h"
#include "PageCommand.h"

namespace {

// Stops at the first zero byte, so a seed that needs one has to append it separately.
FuzzBytes Text(const char* text) {
  return FuzzBytes(text, text + std::strlen(text));
}

QString InputText(std::span<const std::uint8_t> input) {
  return QString::fromUtf8(reinterpret_cast<const char*>(input.data()),
                           static_cast<qsizetype>(input.size()));
}

// The command addresses of the feed pages.
std::vector<FuzzBytes> PageCommandSeeds() {
  // Some values are percent-encoded: %2C is a comma, so imgname holds the two names 1_2 and 3_4
  // and index 1 is the last valid one. In a%2520b the percent sign itself is encoded, so one
  // decoding leaves a%20b.
  return {
      Text("pqfeed://page?navigatetype=1&pagetype=1&LoadMore"),
      Text("pqfeed://page?navigatetype=1&pagetype=3&subtype=3&dongtaiid=12&text=hi%20%E4%B8%AD"),
      Text("pqfeed://page?navigatetype=1&pagetype=3&subtype=1&dongtaiid=1&replyid=2&commentid=3"
           "&text=x"),
      Text("pqfeed://page?navigatetype=1&pagetype=3&subtype=4&dongtaiid=5&userid=6&sourceid=7"
           "&forwardid=6&text="),
      Text("pqfeed://page?navigatetype=1&pagetype=3&subtype=8&index=1&imgname=1_2%2C3_4"),
      Text("pqfeed://page?navigatetype=1&pagetype=4&search=a%2520b&clearsearch"),
      Text("pqfeed://page?navigatetype=1&pagetype=1&clickname=1001&addgood=4")};
}

void FeedPageCommand(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  static const QRegularExpression kPictureName(QStringLiteral("^[0-9]+_[0-9]+$"));
  const QUrl address(InputText(input));
  // The same address is parsed once for each page kind, since the source is an input of the parser
  // and the invariants must hold for both.
  for (const PageSource source : {PageSource::ListPage, PageSource::DetailPage}) {
    const auto command = ParsePageCommand(address, source);
    if (!command) continue;
    // The reverse is not demanded: an address of the right form may still give no command.
    check(IsFeedCommandAddress(address), "only command addresses give commands");
    check(command->pageType >= 1 && command->pageType <= 4, "the page type is 1 to 4");
    // Only the ids that a kind acts on are checked. A kind added to the parser falls to the
    // default branch and gets no check of its own until it has a case here.
    switch (command->kind) {
      case PageCommandKind::Comment:
      case PageCommandKind::Like:
      case PageCommandKind::DeleteItem:
      case PageCommandKind::DeleteFromDetail:
        check(command->itemSid >= 0, "an item command names its item");
        break;
      case PageCommandKind::Reply:
        check(command->itemSid >= 0 && command->replyId >= 0 && command->commentId >= 0,
              "a reply names its item, contact and comment");
        break;
      case PageCommandKind::DeleteComment:
      case PageCommandKind::Unlike:
        check(command->commentId >= 0, "a comment command names its comment");
        break;
      case PageCommandKind::Forward:
        check(command->itemSid >= 0 && command->userId >= 0 && command->sourceSid >= 0,
              "a forward names its item and source");
        break;
      case PageCommandKind::OpenPersonalPage:
        check(command->contactId >= 0, "a personal page names its contact");
        break;
      case PageCommandKind::ShowPictures:
        // This also rules out an empty list, as no index is both at least 0 and below 0.
        check(command->pictureIndex >= 0 && command->pictureIndex < command->pictureNames.size(),
              "the picture shown is one of the list");
        // Digits around one underscore leave no room for a slash or a dot in a name.
        for (const QString& name : command->pictureNames)
          check(kPictureName.match(name).hasMatch(), "a picture name is owner_fileid");
        break;
      default:
        break;
    }
  }
}

// An at_id text and a stored text, split at the first NUL.
std::vector<FuzzBytes> MentionSeeds() {
  FuzzBytes seed = Text("3,7;9,9;");
  seed.push_back(0);
  const FuzzBytes content = Text("hi  said <b>&");
  seed.insert(seed.end(), content.begin(), content.end());
  // The second seed has no zero byte, so it is an at_id text with empty content; its entries are
  // negative, far too large or empty.
  return {seed, Text("0,1;-5,2;999999,3;,;;")};
}

void FeedMentionText(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  // Without a zero byte the find gives the end: the whole input is then the at_id text and the
  // content is empty. Later zero bytes stay in the content.
  const auto nul = std::find(input.begin(), input.end(), std::uint8_t{0});
  const QString atId = InputText(input.first(static_cast<std::size_t>(nul - input.begin())));
  const QString content =
      nul == input.end() ? QString() : InputText(input.subspan(nul - input.begin() + 1));
  const QString html = FeedTextHtml(content, atId, MentionLinks::Inert);
  // Apart from the mention anchors, nothing of the text is markup.
  QString rest = html;
  // The pattern is the exact anchor the HTML may contain. An anchor that differs at all, say with
  // a letter in its id, is not removed, and its brackets then fail the check below.
  rest.remove(QRegularExpression(
      QStringLiteral("<a href=\"\" onclick=\"donothing\\(\\);return false\" id=\"userid_[0-9]+\">"
                     "@</a>")));
  rest.remove(QStringLiteral("<br>"));
  check(!rest.contains(u'<') && !rest.contains(u'>') && !rest.contains(u'"'),
        "the stored text is escaped");
  std::vector<MentionRef> mentions;
  const std::vector<MentionCandidate> candidates = {{7, QStringLiteral("Bob")}};
  const QString stored = ExtractMentions(content, candidates, mentions);
  check(mentions.size() <= kMaxMentions, "at most ten mentions");
  // Positions refer to the text that ExtractMentions returns, not to its input. A position equal
  // to the size is allowed: the mention then stands at the end.
  for (const MentionRef& mention : mentions)
    check(mention.position >= 0 && mention.position <= stored.size(), "a mention is in the text");
}

}  // namespace

const std::vector<FuzzTarget>& FeedFuzzTargets() {
  static const std::vector<FuzzTarget> targets = {
      {"FeedPageCommand", PageCommandSeeds, FeedPageCommand},
      {"FeedMentionText", MentionSeeds, FeedMentionText},
  };
  return targets;
}
