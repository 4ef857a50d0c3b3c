#pragma once
// The page a bubble shows for a system message or a message from an OA system: a style
// header, for an OA message its sender and system, the subject, the time, then the content as
// it came. The sender, system and subject are escaped; the content is HTML from the service,
// shown only in a view that runs no script and loads nothing (BubbleTipDlg.h). The texts kept
// in the system log come from that page: its plain text after the time, and the subject.

#include <QString>

#include <cstdint>

struct BubblePageContent {
  bool oa = false;
  QString subject;
  std::int64_t time = 0;
  QString content;
  QString oaName;
  QString senderName;
};

// "yyyy-MM-dd HH:mm:ss" in local time, the year without padding.
QString BubbleTimeText(std::int64_t time);

// The page for the skin folder (ending in a slash); boldTime draws the time in bold (a page
// built again after a skin change).
QString BuildBubblePage(const BubblePageContent& content, const QString& skinFolder,
                        bool boldTime = false);

// The subject and plain text a system message is logged with, read from the page's text: the
// plain text is what follows the time (all of it without the time); the subject what stands
// between "主题：" and "时间：" (from the start, to the end when either is missing), or
// fallback when that is empty; both without the line ends around them.
struct BubbleLogTexts {
  QString subject;
  QString plainText;
};
BubbleLogTexts LogTextsOfPage(const QString& pageText, const QString& timeText,
                              const QString& fallbackSubject);

// The text of the page as a reader sees it (no markup, no style).
QString PageText(const QString& page);
