/*
 * Builds the HTML of one comment by escaping the name and text first and only then putting image
 * tags in place of emoticon codes, since escaping afterwards would turn the tags into visible
 * text.
 */
#include "VoteComments.h"

#include <QUrl>

#include "TextHelpers.h"
#include "TimeTexts.h"

QString FormatVoteComment(const VoteCommentRecord& comment, const QString& name,
                          const std::vector<EmoticonEntry>& emoticons, const QString& thumbnails) {
  QString shownName = name;
  QString content = comment.comment;
  EscapeText(kEscapeHtml, shownName);
  EscapeText(kEscapeHtml, content);
  for (const EmoticonEntry& emoticon : emoticons) {
    if (emoticon.code.isEmpty() || emoticon.file.isEmpty() || !content.contains(emoticon.code))
      continue;
    QString source = QUrl::fromLocalFile(thumbnails + emoticon.file).toString();
    // The address goes into a quoted attribute, so its special characters are escaped too.
    EscapeText(kEscapeHtml, source);
    content.replace(
        emoticon.code,
        QStringLiteral("<img src=\"%1\" width=\"24\" height=\"24\" alt=\"表情\" />").arg(source));
  }
  // One arg call with all three strings substitutes in a single pass, so a typed "%2" in the name
  // or text stays as it is.
  return QStringLiteral(
             "<div class=\"yonghu_tit\"><div class=\"name\">%1</div><div class=\"date\">%2</div>"
             "</div> <div class=\"clear\"></div><div class=\"neirong\">%3</div> <div "
             "class=\"clear\"></div>")
      .arg(shownName, FormatShortTime(comment.update_time), content);
}
