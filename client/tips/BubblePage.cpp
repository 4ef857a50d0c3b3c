/*
 * Builds the HTML page of a bubble and reads the log texts back out of it. BuildBubblePage writes
 * the header, subject, time and content; PageText turns that markup into plain text, and
 * LogTextsOfPage cuts the text at the labels and the time string the builder wrote. The labels and
 * the time format must therefore stay the same on both sides.
 */
#include "BubblePage.h"

#include <QDateTime>
#include <QTextDocument>

#include "TextHelpers.h"

namespace {

QString Escaped(QString text) {
  return EscapeText(kEscapeHtml, text);
}

}  // namespace

QString BubbleTimeText(std::int64_t time) {
  const QDateTime local = QDateTime::fromSecsSinceEpoch(time);
  const QDate date = local.date();
  return QStringLiteral("%1-%2-%3 %4")
      .arg(date.year())
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'))
      .arg(local.time().toString(QStringLiteral("HH:mm:ss")));
}

QString BuildBubblePage(const BubblePageContent& content, const QString& skinFolder,
                        bool boldTime) {
  QString page =
      QStringLiteral(
          "<STYLE type=text/css> <!--@import url(%1scrollbar.css);-->p{margin:0px;"
          "padding:0px;};</STYLE><style>body{border-width:0px;FONT-SIZE:12px; "
          "FONT-FAMILY:Arial;line-height:18px;}</style><meta http-equiv=\"Content-Type\" "
          "content=\"text/html; charset=utf-8\"/>")
          .arg(skinFolder);
  if (content.oa) {
    // The two-argument arg() fills both places in one pass, so a "%2" inside a sender name is left
    // as it is.
    page += QStringLiteral("<div><b>%1(%2)</b></div>")
                .arg(Escaped(content.senderName), Escaped(content.oaName));
  }
  page += QStringLiteral("<div>主题：<b>%1</b></div>").arg(Escaped(content.subject));
  const QString time = BubbleTimeText(content.time);
  page += boldTime ? QStringLiteral("<div style=\"height:26px;\">时间：<b>%1</b></div>").arg(time)
                   : QStringLiteral("<div style=\"height:26px;\">时间：%1</div>").arg(time);
  page += content.content;
  return page;
}

BubbleLogTexts LogTextsOfPage(const QString& pageText, const QString& timeText,
                              const QString& fallbackSubject) {
  BubbleLogTexts texts;
  // The time must be formatted exactly as BubbleTimeText does for the page. From "主题：Hi
  // 时间：2024-03-05 08:00:00 Body" the subject becomes "Hi" and the plain text "Body".
  const qsizetype timeAt = pageText.indexOf(timeText);
  texts.plainText = (timeAt < 0 ? pageText : pageText.mid(timeAt + timeText.size())).trimmed();
  const QString subjectMark = QStringLiteral("主题：");
  const qsizetype subjectAt = pageText.indexOf(subjectMark);
  const qsizetype from = subjectAt < 0 ? 0 : subjectAt + subjectMark.size();
  const qsizetype to = pageText.indexOf(QStringLiteral("时间："), from);
  // A length of -1 makes mid() run to the end of the text.
  texts.subject = pageText.mid(from, to < 0 ? -1 : to - from).trimmed();
  if (texts.subject.isEmpty()) texts.subject = fallbackSubject;
  return texts;
}

QString PageText(const QString& page) {
  QTextDocument document;
  document.setHtml(page);
  return document.toPlainText();
}
