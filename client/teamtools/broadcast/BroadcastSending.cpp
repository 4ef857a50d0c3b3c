/*
 * Sends a broadcast together with its log row, and builds the texts for replies and refusals.
 * SendAndLogBroadcast puts the RTF into a temporary file, passes its path, the receivers and the
 * encoded text to the send, then writes the log row whatever the send returned. Replies keep a
 * flat chain of quoted blocks, split by a heading that they share.
 */
#include "BroadcastSending.h"

#include <QDir>
#include <QTemporaryFile>

#include <map>

#include "BroadcastLog.h"
#include "ChatRequests.h"
#include "Log.h"
#include "MessageFont.h"
#include "SessionPaths.h"

namespace {

// Must stay equal to the heading written by ReplyQuote, or earlier quotes are no longer found. It
// contains \r\n, so it matches only text with those line ends.
const QString kQuoteMark = QStringLiteral("----- 原始消息 -----\r\n发送者：");

// The RTF as a file of its own in the user's screenpicture folder, removed when the object
// goes; empty path when it could not be written (logged).
class RichBodyFile {
 public:
  explicit RichBodyFile(const QString& rtf) {
    const QString folder = SessionPaths::UserFolder() + QStringLiteral("/screenpicture");
    QDir().mkpath(folder);
    m_file.setFileTemplate(folder + QStringLiteral("/XXXXXX"));
    if (!m_file.open()) {
      LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", m_file.fileTemplate(),
               m_file.errorString());
      return;
    }
    const QByteArray bytes = rtf.toUtf8();
    if (m_file.write(bytes) != bytes.size() || !m_file.flush()) {
      LogError(__FILE__, __LINE__, u"file write: %s %s\r\n", m_file.fileName(),
               m_file.errorString());
      return;
    }
    m_file.close();
    // Set only after the whole text was written and flushed, so a non-empty path means a complete
    // file. Closing leaves the file on disk until m_file is destroyed.
    m_path = m_file.fileName();
  }
  const QString& Path() const { return m_path; }

 private:
  QTemporaryFile m_file;
  QString m_path;
};

}  // namespace

QString JoinBroadcastIds(const std::vector<std::int32_t>& ids) {
  QStringList parts;
  parts.reserve(static_cast<qsizetype>(ids.size()));
  for (const std::int32_t id : ids)
    parts.append(QString::number(id));
  return parts.join(u',');
}

QByteArray BroadcastWireText(const QString& idsText, const QString& plain) {
  // The first line feed ends the ids: receivers 12 and 15 with the text "hi" give "12,15\nhi".
  return (idsText + u'\n' + plain).toUtf8();
}

std::array<std::uint8_t, 80> BroadcastFontRecord() {
  MessageFont font;
  font.height = 200;
  return font.ToBytes();
}

QString ReplyQuote(const QString& sender, const QString& receivers, const QString& time,
                   const QString& shownText) {
  // Only the text before the first mark goes into the new block; the older blocks follow it
  // unchanged. Replying to "B" followed by a quote of "A" gives a block with "B", then the block
  // with "A", not one inside the other.
  const qsizetype earlier = shownText.indexOf(kQuoteMark);
  const QString own = earlier < 0 ? shownText : shownText.left(earlier);
  const QString quotes = earlier < 0 ? QString() : shownText.mid(earlier);
  return QStringLiteral(
             "\r\n\r\n----- 原始消息 -----\r\n发送者：%1  接收者：%2  时间：%3\r\n\r\n%4"
             "\r\n----------\r\n\r\n")
             .arg(sender, receivers, time, own) +
         quotes;
}

QString RefusalNoticeText(const QString& forbidden, const QString& sender, const QString& receivers,
                          const QString& time, const QString& plain) {
  const QString quote =
      QStringLiteral(
          "\r\n----- 原始消息 -----\r\n发送者：%1  接收者：%2  时间：%3\r\n\r\n%4\r\n"
          "----------\r\n")
          .arg(sender, receivers, time, plain);
  // Passing both values in one arg call matters: a "%1" or "%2" typed by the user inside the quote
  // is not replaced in turn.
  return QStringLiteral("您被禁止发送信息给%1，详情请咨询管理员！\r\n%2").arg(forbidden, quote);
}

BroadcastSent SendAndLogBroadcast(const OutgoingBroadcast& broadcast) {
  // Has to live past the send call, because its destructor removes the file that the path names.
  const RichBodyFile body(broadcast.rtf);
  const auto key = static_cast<std::uint32_t>(broadcast.time);
  std::map<std::uint32_t, QString> pictures;
  // If the file could not be written, the map stays empty and the send gets the plain text alone,
  // while the log row below still receives the RTF.
  if (!body.Path().isEmpty()) pictures.emplace(key, body.Path());
  std::vector<std::uint32_t> receivers;
  receivers.reserve(broadcast.receiverIds.size());
  for (const std::int32_t id : broadcast.receiverIds)
    receivers.push_back(static_cast<std::uint32_t>(id));
  const bool queued = SendBroadcastMessage(
      static_cast<std::uint32_t>(broadcast.senderId), receivers, pictures,
      BroadcastWireText(broadcast.idsText, broadcast.plain), BroadcastFontRecord());
  const bool logged = StoreBroadcastRow(broadcast.senderId, broadcast.idsText,
                                        {broadcast.plain, broadcast.rtf}, broadcast.time);
  // The two results are independent, so a row can be logged although nothing was queued, and the
  // other way round.
  return {queued, logged};
}
