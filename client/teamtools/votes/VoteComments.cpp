#include "VoteComments.h"

#include "TextHelpers.h"
#include "TimeTexts.h"

QString FormatVoteComment(const VoteCommentRecord& comment, const QString& name) {
  QString shownName = name;
  QString content = comment.comment;
  EscapeText(kEscapeHtml, shownName);
  EscapeText(kEscapeHtml, content);
  return QStringLiteral(
             "<div class=\"yonghu_tit\"><div class=\"name\">%1</div><div class=\"date\">%2</div>"
             "</div> <div class=\"clear\"></div><div class=\"neirong\">%3</div> <div "
             "class=\"clear\"></div>")
      .arg(shownName, FormatShortTime(comment.update_time), content);
}
