#pragma once
// What the broadcast window's action button does without the window: the texts it builds
// (the text that travels, the quote of a reply, the refusal notice) and the send itself.
//
// A broadcast travels as command 17 whose text is the receivers' ids joined by ",", a line
// feed and the plain text, in UTF-8, with the font record of height 200 and no effects; its
// RTF goes along as the one embedded picture, read from a file that the send writes into the
// user's screenpicture folder and deletes once the request is queued and the row stored.
// UI thread.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

struct OutgoingBroadcast {
  std::int32_t senderId = 0;
  std::vector<std::int32_t> receiverIds;  // the request's receivers
  QString idsText;                        // the text's first line and the row's partner
  QString plain;
  QString rtf;
  std::int64_t time = 0;
};

// The ids joined by "," without a trailing comma.
QString JoinBroadcastIds(const std::vector<std::int32_t>& ids);
// The text of the request: ids, "\n", the plain text, in UTF-8.
QByteArray BroadcastWireText(const QString& idsText, const QString& plain);
// The font record of every broadcast: all zero but the height 200.
std::array<std::uint8_t, 80> BroadcastFontRecord();

// The quote a reply starts with: the received text's own part (up to an earlier quote) quoted
// with its sender, receivers and time, then the earlier quotes, so that quotes stack newest
// first.
QString ReplyQuote(const QString& sender, const QString& receivers, const QString& time,
                   const QString& shownText);
// The notice that the restrictions barred some receivers, with the message quoted.
QString RefusalNoticeText(const QString& forbidden, const QString& sender, const QString& receivers,
                          const QString& time, const QString& plain);

// Writes the RTF file, queues the request, stores the row (sender, idsText, plain, rtf) and
// deletes the file. The row is stored whether or not the request was queued (a failure is
// logged), as the user's own record of what was sent.
struct BroadcastSent {
  bool queued = false;
  bool logged = false;
};
BroadcastSent SendAndLogBroadcast(const OutgoingBroadcast& broadcast);
