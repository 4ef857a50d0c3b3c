#pragma once
// Mentions of colleagues in feed texts. The stored text of a post or comment never holds the
// mentioned names: they are cut out when the user publishes, and their places are kept beside
// the text as (position, contact) pairs, written as the at_id text "position,contactid;" per
// mention. Positions count UTF-16 code units of the stored text; two mentions may share one.

#include <QString>

#include <cstdint>
#include <vector>

struct MentionRef {
  std::int32_t position = 0;
  std::int32_t contactid = 0;
  QString name;  // the typed name when extracted, empty when parsed
};

// A contact that typed text may mention, in the order the organisation lists them.
struct MentionCandidate {
  std::int32_t id = 0;
  QString name;
};

// At most this many mentions are taken from one text; later ones stay as typed text.
inline constexpr std::size_t kMaxMentions = 10;

// Cuts the mentions out of typed text: an "@" followed by the exact display name of a
// candidate, ended by a blank or the end of the text, loses the "@" and the name (the blank
// stays) and becomes a mention at that place. A name running straight into the next "@" is no
// mention. Returns the stored text; mentions receives the mentions found, in text order.
QString ExtractMentions(const QString& text, const std::vector<MentionCandidate>& candidates,
                        std::vector<MentionRef>& mentions);
// The at_id text of the mentions.
QString FormatMentions(const std::vector<MentionRef>& mentions);
// Appends one entry per "position,contactid" entry of the at_id text; empty entries are skipped,
// a number reads as far as its digits go.
void ParseMentions(const QString& atId, std::vector<MentionRef>& mentions);

// Anchors of a mention: a command link to the person's feed page, or an inert anchor.
enum class MentionLinks { Inert = 0, PersonalPage = 1 };
// The stored text as HTML with an anchor "@name" at each mention's place: the stretches of text
// between the mentions are HTML-escaped, a position beyond the end puts its anchor after the text,
// and a position before an earlier one repeats no text. The names come from the contact directory.
// Without mentions: the content unchanged (see FeedTextHtml).
QString MakeMentionLink(const QString& content, MentionLinks links,
                        const std::vector<MentionRef>& mentions);
// The text with the mentions of its at_id as HTML; HTML-escaped when it has none.
QString FeedTextHtml(const QString& content, const QString& atId, MentionLinks links);
