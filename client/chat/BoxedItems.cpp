/*
 * Converts each message-box item into one or two pending records, keeping the order of the items.
 * The text first has its line ends and picture tags converted; then the type, and for file and
 * folder offers also subKind, decides between a single orange notice and a blue header followed by
 * its body. OfferNotice words the offers, and where it returns nothing the converted body is used
 * instead.
 */
#include "BoxedItems.h"

#include "Colorref.h"
#include "FontStyle.h"
#include "MessageText.h"
#include "TimeTexts.h"

namespace {

constexpr COLORREF kNoticeOrange = RGB(255, 102, 0);
constexpr COLORREF kMessageBlue = RGB(0, 0, 255);

enum ItemType : std::int32_t { kGreyNotice = 0, kFile = 2, kFolder = 3, kOrangeNotice = 4, kAutoReply = 5 };
enum OfferEvent : std::int32_t { kWaiting = 1, kRefused = 2, kOfflineWaiting = 5 };

PendingChatItem Record(std::int32_t kind, const QString& text, const QString& extra,
                       COLORREF colour, std::int64_t time) {
  PendingChatItem item;
  item.kind = kind;
  item.text = text;
  item.extraText = extra;
  item.colour = colour;
  // The 64-bit time is split into two 32-bit words, the low half first: 4294967301 gives 5 in
  // word2 and 1 in word3. A reader has to join both.
  item.word2 = static_cast<std::uint32_t>(time);
  item.word3 = static_cast<std::uint32_t>(static_cast<std::uint64_t>(time) >> 32);
  return item;
}

// An offer's notice, empty where the body stands for it.
QString OfferNotice(const MessageBoxWaitingItem& item, const BoxedItemsFacts& facts,
                    const QString& sender, const QString& time) {
  const bool folder = item.type == kFolder;
  if (facts.oneToOne) {
    // A one-to-one offer waiting offline gets no sentence here, so the caller writes the item's
    // body.
    if (item.subKind != kRefused) return {};
    // Both values are passed to one arg call, which replaces them in a single pass; a file named
    // a%1.txt therefore keeps its %1.
    return folder ? QStringLiteral("您在%1拒绝接收%2文件夹，文件夹传输失败。").arg(time, item.fileName)
                  : QStringLiteral("您在%1拒绝接收%2文件，文件传输失败。").arg(time, item.fileName);
  }
  if (folder) return QStringLiteral("%1 在%2给您发送了“%3”文件夹").arg(sender, time, item.fileName);
  if (item.subKind == kWaiting)
    return QStringLiteral("%1 在%2给您发送了“%3”文件").arg(sender, time, item.fileName);
  if (item.subKind == kOfflineWaiting)
    return QStringLiteral("%1 在%2给您发送了“%3”离线文件").arg(sender, time, item.fileName);
  // A refused file in a conversation of several people ends up here, and the caller falls back on
  // the body.
  return {};
}

}  // namespace

std::vector<PendingChatItem> PendingItemsOfBox(const std::vector<MessageBoxWaitingItem>& items,
                                               const BoxedItemsFacts& facts) {
  std::vector<PendingChatItem> records;
  for (const MessageBoxWaitingItem& item : items) {
    const std::int32_t senderId = facts.oneToOne ? facts.peerId : item.senderId;
    QString body = item.content;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body = ConvertInsPic2Tags(
        ConvertInsPicTags(facts.pictureFolder, EscapeTypedPictureTags(body), senderId));
    // The style goes into extraText of message bodies; notices and headers carry plain text in
    // that field instead.
    const QString style =
        item.style.isEmpty()
            ? MakeFontStyleString(false, false, false, false, 200, 0, QStringLiteral("宋体"))
            : item.style;
    const QString time = FormatMessageTime(0, item.time);
    // Without a nameOf function the sender is empty, and a header then starts with its two spaces
    // and the time.
    const QString sender = facts.nameOf ? facts.nameOf(senderId) : QString();
    const bool offer = item.type == kFile || item.type == kFolder;
    // A one-to-one offer that is still waiting fails this test and takes the later branch, which
    // writes its body as the notice.
    const bool offerNotice =
        offer && (facts.oneToOne ? (item.subKind == kRefused || item.subKind == kOfflineWaiting)
                                 : (item.subKind == kWaiting || item.subKind == kRefused ||
                                    item.subKind == kOfflineWaiting));
    // The one kind of notice whose text gets no line end added; its text and extraText are equal.
    if (item.type == kGreyNotice) {
      records.push_back(Record(PendingChatItem::kColouredNotice, body, body, kNoticeOrange, item.time));
    } else if (offerNotice) {
      const QString notice = OfferNotice(item, facts, sender, time);
      const QString line = notice.isEmpty() ? body : notice;
      records.push_back(Record(PendingChatItem::kColouredNotice, line + QStringLiteral("\r\n"),
                               line, kNoticeOrange, item.time));
    } else if (offer || item.type == kOrangeNotice) {
      records.push_back(Record(PendingChatItem::kColouredNotice, body + QStringLiteral("\r\n"),
                               body, kNoticeOrange, item.time));
    } else {
      // Whatever matched no branch above, an unknown type included, is treated as a message. The
      // header is a record of its own and must come directly before the body.
      const QString header = sender + QStringLiteral("  ") + time + QStringLiteral("\r\n");
      records.push_back(Record(PendingChatItem::kHeaderNotice, header, header, kMessageBlue, item.time));
      // An automatic reply differs from a stored message in its kind and in getting no line end
      // after the body.
      PendingChatItem message =
          item.type == kAutoReply
              ? Record(PendingChatItem::kNotRemind, body, style, kMessageBlue, item.time)
              : Record(PendingChatItem::kStoredMessage, body + QStringLiteral("\r\n"), style,
                       kMessageBlue, item.time);
      // The body alone takes over subKind; the header record keeps its default.
      message.subKind = item.subKind;
      records.push_back(message);
    }
  }
  return records;
}
