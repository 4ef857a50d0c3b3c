/*
 * Turns typed text into stored text plus mention places, and stored text back into HTML with an
 * anchor at each place. On publishing, ExtractMentions cuts the names out and FormatMentions
 * writes the places down; for display, FeedTextHtml has ParseMentions read them and
 * MakeMentionLink weave in anchors, whose names MentionAnchor looks up anew. Positions refer to
 * the unescaped stored text, so escaping has to come after the text is cut at them.
 */
#include "MentionText.h"

#include <QStringList>

#include <algorithm>

#include "ContactDirectory.h"
#include "FeedLinks.h"
#include "TextHelpers.h"

namespace {

QString EscapedHtml(QString text) {
  return EscapeText(kEscapeHtml, text);
}

// The leading decimal number of the text (its sign included); 0 without digits.
std::int32_t LeadingNumber(QStringView text) {
  qsizetype end = 0;
  if (end < text.size() && (text[end] == u'-' || text[end] == u'+')) ++end;
  // isDigit also accepts digits of other scripts, hence the ASCII limit. "12ab" gives 12; a lone
  // sign or a number beyond 32 bits fails in toInt and gives 0.
  while (end < text.size() && text[end].isDigit() && text[end].unicode() < 128)
    ++end;
  bool ok = false;
  const std::int32_t value = text.left(end).toInt(&ok);
  return ok ? value : 0;
}

QString MentionAnchor(const MentionRef& mention, MentionLinks links) {
  ContactInfo contact;
  ContactDirectory::Current().GetContactInfo(mention.contactid, contact, false);
  // An id of -1 after the lookup means no contact was found; the anchor then reads just "@".
  const QString name = contact.m_nId == -1 ? QString() : EscapedHtml(contact.m_strName);
  if (links == MentionLinks::PersonalPage) {
    return QStringLiteral("<a href=\"%1\" id=\"userid_%2\">@%3</a>")
        .arg(FeedCommandLink(1, {{u"clickname", QString::number(mention.contactid)}})
                 .toHtmlEscaped())
        .arg(static_cast<std::uint32_t>(mention.contactid))
        .arg(name);
  }
  // The name is filled in last, so that a "%1" inside it is not taken for a place marker.
  return QStringLiteral(
             "<a href=\"\" onclick=\"donothing();return false\" id=\"userid_%1\">@%2</a>")
      .arg(static_cast<std::uint32_t>(mention.contactid))
      .arg(name);
}

}  // namespace

QString ExtractMentions(const QString& text, const std::vector<MentionCandidate>& candidates,
                        std::vector<MentionRef>& mentions) {
  mentions.clear();
  QString output;
  QStringView remainder(text);
  while (!remainder.isEmpty()) {
    const qsizetype at = remainder.indexOf(u'@');
    if (at < 0) {
      output += remainder;
      break;
    }
    const qsizetype next = remainder.indexOf(u'@', at + 1);
    const QStringView part =
        next < 0 ? remainder.mid(at + 1) : remainder.mid(at + 1, next - at - 1);
    const qsizetype blank = part.indexOf(u' ');
    const QStringView name = blank < 0 ? part : part.left(blank);
    const QStringView tail = blank < 0 ? QStringView() : part.mid(blank);
    // A name without a blank that runs into the next "@" is no mention.
    const bool mayMatch = !name.isEmpty() && (blank >= 0 || next < 0);
    const auto candidate =
        mayMatch ? std::find_if(candidates.begin(), candidates.end(),
                                [&](const MentionCandidate& c) { return c.name == name; })
                 : candidates.end();
    if (candidate != candidates.end()) {
      // The position is where the "@" would stand in the stored text, so it is computed before
      // output grows. With Ann and Bob as candidates, "hi @Ann ok @Bob" gives 3 and 7 and the text
      // "hi  ok ".
      mentions.push_back(
          {static_cast<std::int32_t>(output.size() + at), candidate->id, name.toString()});
      output += remainder.left(at);
      output += tail;
      if (mentions.size() == kMaxMentions) {
        if (next >= 0) output += remainder.mid(next);
        break;
      }
    } else {
      // Without a match the "@" stays; the search resumes at the next "@", not behind it.
      output += next < 0 ? remainder : remainder.left(next);
    }
    remainder = next < 0 ? QStringView() : remainder.mid(next);
  }
  return output;
}

QString FormatMentions(const std::vector<MentionRef>& mentions) {
  QString text;
  for (const MentionRef& mention : mentions)
    text += QStringLiteral("%1,%2;").arg(mention.position).arg(mention.contactid);
  return text;
}

void ParseMentions(const QString& atId, std::vector<MentionRef>& mentions) {
  for (const QString& entry : atId.split(u';', Qt::SkipEmptyParts)) {
    const qsizetype comma = entry.indexOf(u',');
    MentionRef mention;
    mention.position = LeadingNumber(QStringView(entry).left(comma < 0 ? entry.size() : comma));
    mention.contactid = comma < 0 ? 0 : LeadingNumber(QStringView(entry).mid(comma + 1));
    mentions.push_back(std::move(mention));
  }
}

QString MakeMentionLink(const QString& content, MentionLinks links,
                        const std::vector<MentionRef>& mentions) {
  if (mentions.empty()) return content;
  QString out;
  qsizetype cut = 0;
  for (const MentionRef& mention : mentions) {
    const qsizetype position = std::clamp<qsizetype>(mention.position, 0, content.size());
    // A position at or before the cut adds no text, so its anchor directly follows the previous
    // one.
    if (position > cut) {
      out += EscapedHtml(content.mid(cut, position - cut));
      cut = position;
    }
    out += MentionAnchor(mention, links);
  }
  out += EscapedHtml(content.mid(cut));
  return out;
}

QString FeedTextHtml(const QString& content, const QString& atId, MentionLinks links) {
  std::vector<MentionRef> mentions;
  ParseMentions(atId, mentions);
  // MakeMentionLink returns content without mentions unescaped, so that case is escaped here.
  return mentions.empty() ? EscapedHtml(content) : MakeMentionLink(content, links, mentions);
}
