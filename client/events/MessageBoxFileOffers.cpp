/*
 * Turns the events of file and folder offers into message box items and keeps waiting items in
 * step with later events. An event either raises or adds the conversation's entry and appends a
 * grey item to it, or rewrites the items of the same file id that still wait (state 1). One-to-one
 * offers append for kinds 1, 3, 5 and 6; multi-person offers append for every kind but 2. Going
 * offline runs over the same list and turns waiting items to state 2. The entries and items belong
 * to the store, and each item finds its entry by id.
 */
#include "MessageBoxFileOffers.h"

#include <QStringList>

#include "MessageBoxStore.h"
#include "TimeTexts.h"
#include "UiThread.h"

namespace {

// The part of the offered path after its last backslash (or slash), or the whole path.
QString FileNameOf(const QString& path) {
  // lastIndexOf gives -1 for a missing separator, so the larger index is the last separator of
  // either sort. For "C:\a/b.txt" the indexes are 2 and 4, and the name is "b.txt". A path that
  // ends in a separator gives an empty name.
  const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
  return cut < 0 ? path : path.mid(cut + 1);
}

}  // namespace

CMessageBoxFileOffers::CMessageBoxFileOffers(CMessageBoxStore& store,
                                             std::function<std::int32_t()> ownId,
                                             std::function<QString(std::int32_t)> displayName,
                                             std::function<std::int64_t()> now)
    : m_store(store),
      m_ownId(std::move(ownId)),
      m_displayName(std::move(displayName)),
      m_now(std::move(now)) {}

QString CMessageBoxFileOffers::OfferText(int kind, bool folder, bool group,
                                         const QString& senderName, std::int64_t time,
                                         const QString& fileName, std::int64_t size) {
  const QString who = group ? senderName + u' ' : QStringLiteral("对方");
  const QString when = FormatMessageTime(0, time);
  const QString sizeText = FormatFileSize(size);
  const QString thing = folder ? QStringLiteral("文件夹") : QStringLiteral("文件");
  // Each text fills its places in a single arg call, so a file name that itself contains "%1" is
  // not filled in again.
  switch (kind) {
    case 1:
      return QStringLiteral("%1在%2发送“%3(%4)”%5给您，请打开会话窗口进行接收")
          .arg(who, when, fileName, sizeText, thing);
    case 2:
      return QStringLiteral("%1在%2发送“%3(%4)”%5给您，您未接收")
          .arg(who, when, fileName, sizeText, thing);
    case 3:
      return QStringLiteral("%1在%2给您发送了“%3”%4").arg(who, when, fileName, thing);
    case 4:
      // The places are ordered differently here: the word for file or folder comes before the
      // name, so the arguments are swapped to match.
      return QStringLiteral("%1在%2取消发送%3“%4(%5)”").arg(who, when, thing, fileName, sizeText);
    case 5:
      return QStringLiteral("%1在%2发送“%3(%4)”离线文件给您，请打开会话窗口进行接收")
          .arg(who, when, fileName, sizeText);
    case 6:
      return QStringLiteral("%1在%2给您发送了“%3”离线文件").arg(who, when, fileName);
    case 7:
      return QStringLiteral("%1在%2选择使用离线文件发送%3(%4)，在线文件传输取消。")
          .arg(who, when, fileName, sizeText);
    default:
      return {};
  }
}

QString CMessageBoxFileOffers::OfflineText(bool folder, bool group, const QString& senderName,
                                           std::int64_t time, const QString& fileName,
                                           std::int64_t size) {
  // Going offline uses the kind 2 text with a full-width exclamation mark added, the one
  // difference from an ordinary kind 2 event.
  return OfferText(2, folder, group, senderName, time, fileName, size) + u'！';
}

void CMessageBoxFileOffers::AddFileOfferToBox(int kind, const QString& path, std::int64_t size,
                                              std::int32_t senderId, std::int32_t fileId,
                                              bool folder, std::int64_t offerTime) {
  PQ_ASSERT_UI_THREAD();
  const std::int64_t now = m_now();
  const QString fileName = FileNameOf(path);
  if (kind == 1 || kind == 3 || kind == 5 || kind == 6) {
    // Offline file texts name the time of the offer, but only a waiting one (5) is also dated by
    // it. With offerTime 1000 and now 5000, kind 6 says 1000 and its item has 5000; kind 5 has
    // 1000 in both. The entry's last time is 5000 either way.
    const std::int64_t textTime = kind == 5 || kind == 6 ? offerTime : now;
    const std::int64_t itemTime = kind == 5 ? offerTime : now;
    const QString text = OfferText(kind, folder, false, {}, textTime, fileName, size);
    MsgBoxEntry fresh;
    fresh.type = 1;
    fresh.peerId = senderId;
    fresh.subject = text;
    // A single id without a comma: MarkPendingFilesNotReceived tells one-to-one items from
    // multi-person ones by the comma in the receivers.
    fresh.members = QString::number(m_ownId());
    MsgBoxItem item;
    item.entryId = m_store.RaiseOrAddEntry(fresh, now).id;
    item.itemType = folder ? 3 : 2;
    item.senderId = senderId;
    item.state = kind;
    item.time = itemTime;
    item.receivers = fresh.members;
    item.content = text;
    item.style = CMessageBoxStore::kGreyStyle;
    item.fileSize = size;
    item.fileName = fileName;
    item.fileId = fileId;
    m_store.AppendItem(std::move(item));
  } else if (kind == 2 || kind == 4 || kind == 7) {
    // The path, size and sender of the event are not used here, since the waiting item keeps its
    // own name and size. An unknown file id changes nothing.
    ChangeWaiting(kind, fileId, folder, kind == 7, false, {}, now);
  }
  m_store.RepaintRecentPane();
}

void CMessageBoxFileOffers::AddGroupFileOfferToBox(int kind, const QString& path, std::int64_t size,
                                                   std::int32_t senderId, std::int32_t fileId,
                                                   std::int32_t creatorId, std::int32_t chatId,
                                                   bool folder, std::int64_t offerTime,
                                                   const std::vector<std::int32_t>& memberIds) {
  PQ_ASSERT_UI_THREAD();
  const std::int64_t now = m_now();
  const QString fileName = FileNameOf(path);
  const QString senderName = m_displayName(senderId);
  // Unlike a one-to-one offer, a cancel (4) or a switch to offline sending (7) adds an item and
  // leaves the waiting one in state 1. MarkPendingFilesNotReceived therefore has to look for the
  // separate cancel item.
  if (kind >= 1 && kind <= 7 && kind != 2) {
    QStringList members;
    for (std::int32_t id : memberIds)
      members.append(QString::number(id));
    const QString joined = members.join(u',');
    const std::int64_t textTime = kind == 5 || kind == 6 ? offerTime : now;
    const QString text = OfferText(kind, folder, true, senderName, textTime, fileName, size);
    MsgBoxEntry fresh;
    fresh.type = 2;
    fresh.peerId = senderId;
    fresh.subject = text;
    fresh.members = joined;
    fresh.creatorId = creatorId;
    fresh.chatId = chatId;
    MsgBoxItem item;
    item.entryId = m_store.RaiseOrAddEntry(fresh, now).id;
    item.itemType = folder ? 3 : 2;
    item.senderId = senderId;
    item.state = kind;
    item.time = kind == 5 ? offerTime : now;
    // Creator 7, chat 3 and members 7 and 9 give "7,3,7,9". The two leading ids guarantee a comma
    // even when the member list is empty.
    item.receivers = QStringLiteral("%1,%2,%3")
                         .arg(static_cast<std::uint32_t>(creatorId))
                         .arg(static_cast<std::uint32_t>(chatId))
                         .arg(joined);
    item.content = text;
    item.style = CMessageBoxStore::kGreyStyle;
    item.fileSize = size;
    item.fileName = fileName;
    item.fileId = fileId;
    m_store.AppendItem(std::move(item));
  } else if (kind == 2) {
    ChangeWaiting(kind, fileId, folder, false, true, senderName, now);
  }
  m_store.RepaintRecentPane();
}

// Matches by file id alone, not by sender or entry. Since a changed item leaves state 1, the first
// such event wins and a later one for the same id finds nothing to change. The entries get a new
// last time, but their counts stay.
void CMessageBoxFileOffers::ChangeWaiting(int kind, std::int32_t fileId, bool folder,
                                          bool filesOnly, bool group, const QString& senderName,
                                          std::int64_t now) {
  std::vector<std::int32_t> touched;
  for (MsgBoxItem& item : m_store.MutableItems()) {
    const bool fileItem = item.itemType == 2 || (!filesOnly && item.itemType == 3);
    if (!fileItem || item.fileId != fileId || item.state != 1) continue;
    // Not received names the waiting item's own kind and time; the others the event's.
    const bool itemFolder = kind == 2 ? item.itemType == 3 : folder;
    const std::int64_t textTime = kind == 2 ? item.time : now;
    item.content =
        OfferText(kind, itemFolder, group, senderName, textTime, item.fileName, item.fileSize);
    // Set after the text is built, because the kind 2 text still needs the time the item had while
    // waiting.
    item.time = now;
    item.state = kind;
    touched.push_back(item.entryId);
  }
  for (std::int32_t entryId : touched)
    m_store.TouchEntry(entryId, now);
}

void CMessageBoxFileOffers::MarkPendingFilesNotReceived() {
  PQ_ASSERT_UI_THREAD();
  const std::int64_t now = m_now();
  std::vector<MsgBoxItem>& items = m_store.MutableItems();
  std::vector<std::int32_t> touched;
  for (MsgBoxItem& item : items) {
    if ((item.itemType != 2 && item.itemType != 3) || item.state != 1) continue;
    const bool group = item.receivers.contains(u',');
    // A cancelled multi-person offer has a second item with the same file id in state 4; its
    // waiting item is left as it is.
    if (group && std::any_of(items.begin(), items.end(), [&](const MsgBoxItem& other) {
          return other.fileId == item.fileId && other.state == 4;
        }))
      continue;
    // The item keeps its own time, which the text names; only the entry's last time moves to now.
    item.content =
        OfflineText(item.itemType == 3, group, group ? m_displayName(item.senderId) : QString(),
                    item.time, item.fileName, item.fileSize);
    item.state = 2;
    touched.push_back(item.entryId);
  }
  for (std::int32_t entryId : touched)
    m_store.TouchEntry(entryId, now);
}
