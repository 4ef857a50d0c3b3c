// The history page of a one-to-one or multi-person window: the newest stored messages above
// what the window shows, under the separator "historytext.png", and a picture link that
// brings older ones, twenty at a time, five times.

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <map>
#include <set>
#include <utility>

#include "AppPaths.h"
#include "ChatConversation.h"
#include "ChatHistoryPage.h"
#include "ChatHistorySource.h"
#include "ChatLocations.h"
#include "ChatLogStatements.h"
#include "ContactDirectory.h"
#include "ContactListFunctions.h"
#include "ContactModelCalls.h"
#include "ContactSettings.h"
#include "FileResultLine.h"
#include "MessageBoxCounts.h"
#include "NoticeLine.h"
#include "RichEditCtrlEx.h"
#include "SessionPaths.h"
#include "StoredBodyFormat.h"
#include "TimeTexts.h"

namespace {

constexpr int kFirstPageEntries = 3;
constexpr int kPageEntries = 20;
constexpr int kMaxPages = 5;
constexpr int kMaxEntries = 104;
constexpr int kReadBase = 204;

const QString kFileWord = QStringLiteral("文件");
const QString kResultMarker = QStringLiteral("[fileResultId]");
const QString kOwnShake = QStringLiteral("\n您发送了一个窗口抖动\r\n");

QTextCharFormat LineFormat(COLORREF colour, int height) {
  QTextCharFormat format;
  format.setForeground(ColorFromRef(colour));
  format.setFontPointSize(height / 20.0);
  format.setFontFamilies({QStringLiteral("宋体")});
  return format;
}

// A line of the page at the cursor, its own line breaks kept, then the line break.
void WriteLine(QTextCursor& cursor, QString text, COLORREF colour, int height) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  while (text.endsWith(u'\n'))
    text.chop(1);
  cursor.insertText(text, LineFormat(colour, height));
  cursor.insertBlock();
}

ContactInfo LookUp(std::int32_t id) {
  ContactInfo info;
  ContactDirectory::Current().GetContactInfo(id, info, true);
  return info;
}

// A stored message body at the cursor in its style's font, then a line break.
void WriteBodyAt(CRichEditCtrlEx& view, QTextCursor& cursor, const QString& body,
                 const QString& style) {
  QString text = body;
  while (text.endsWith(u'\n') || text.endsWith(u'\r'))
    text.chop(1);
  view.InsertMessageBody(cursor, text, StoredBodyCodes(true), StyleFormat(style));
  cursor.insertBlock();
}

// The first page shows entries 0-2, page c entries 20c-17 to 20c+2.
int PageStart(int page) {
  return page == 0 ? 0 : kPageEntries * page - (kPageEntries - kFirstPageEntries);
}

// The separator and the link to older entries stand centred on their lines; every line above
// the separator (the entries, which take the format of the line they are written into) stays
// left-aligned.
void CentreHistoryPictures(CRichEditCtrlEx& view) {
  int headerPosition = -1;
  std::set<int> centred;
  for (const auto& [position, id] : view.EmbeddedObjects()) {
    if (id != view.m_historyHeaderItemId && id != view.m_historyLinkItemId) continue;
    centred.insert(position);
    if (id == view.m_historyHeaderItemId) headerPosition = position;
  }
  if (headerPosition < 0) return;
  QTextDocument* document = view.document();
  QTextCursor cursor(document);
  for (QTextBlock block = document->begin(); block.isValid() && block.position() <= headerPosition;
       block = block.next()) {
    const bool picture = centred.contains(block.position());
    QTextBlockFormat format = block.blockFormat();
    const Qt::Alignment alignment = picture ? Qt::AlignHCenter : Qt::AlignLeft;
    if (format.alignment() == alignment) continue;
    format.setAlignment(alignment);
    cursor.setPosition(block.position());
    cursor.setBlockFormat(format);
  }
}

}  // namespace

ChatHistoryPage::ChatHistoryPage(ChatConversation& conversation) : m_chat(conversation) {}

void ChatHistoryPage::InitIds(int queuedFileNotices) {
  if (m_newestStoredId != -1) return;
  std::optional<std::int64_t> newest;
  MessageBoxWaiting waiting;
  if (m_chat.Kind() == ChatKind::MultiPerson) {
    if (m_chat.MultiLogId() == -1 && m_chat.CreatorId() != 0 && m_chat.ChatId() != 0) {
      const std::int32_t id = FindMultiLogId(m_chat.CreatorId(), m_chat.ChatId());
      if (id > 0) m_chat.SetMultiLogId(id);
    }
    if (m_chat.MultiLogId() == -1) return;
    newest = ChatHistorySource::Current().NewestMultiLogId(m_chat.MultiLogId());
    waiting = MessageBoxCounts::Current().CountWaiting(m_chat.ChatId(), m_chat.CreatorId());
  } else {
    newest = ChatHistorySource::Current().NewestSingleLogId(m_chat.PeerId(),
                                                            m_chat.Kind() == ChatKind::Visitor);
    waiting = MessageBoxCounts::Current().CountWaiting(0, m_chat.PeerId());
    // The file notices the window queued before it existed are logged and replayed too.
    waiting.files += queuedFileNotices;
  }
  if (!newest) return;
  m_newestStoredId = *newest;
  m_boxedMessages = waiting.messages;
  m_boxedFiles = waiting.files;
}

void ChatHistoryPage::Load(int limit) {
  std::vector<ChatLogRow> rows;
  const bool multi = m_chat.Kind() == ChatKind::MultiPerson;
  if (multi) {
    if (m_chat.MultiLogId() == -1) {
      const std::int32_t id = FindMultiLogId(m_chat.CreatorId(), m_chat.ChatId());
      if (id <= 0) return;
      m_chat.SetMultiLogId(id);
    }
    if (!ChatHistorySource::Current().ReadMultiLog(m_chat.MultiLogId(), m_newestStoredId, limit,
                                                   rows))
      return;
  } else if (!ChatHistorySource::Current().ReadSingleLog(m_chat.PeerId(),
                                                         m_chat.Kind() == ChatKind::Visitor,
                                                         m_newestStoredId, limit, rows)) {
    return;
  }
  const std::int32_t ownId = m_chat.OwnId();
  int skippedMessages = 0;
  int skippedFiles = 0;
  // Skips the row while fewer than limit rows of its sort were skipped.
  const auto skip = [](int& skipped, int limit) {
    if (skipped >= limit) return false;
    ++skipped;
    return true;
  };
  for (const ChatLogRow& row : rows) {
    ChatLogItem item;
    item.messageType = row.messageType;
    item.content = row.content;
    item.style = row.style;
    const QString time = FormatMessageTime(0, row.logTime);
    if (multi) {
      const bool notice = row.sender == 0 || row.sender == -2;
      if ((notice && row.content.contains(kFileWord)) ? skip(skippedFiles, m_boxedFiles)
                                                      : skip(skippedMessages, m_boxedMessages))
        continue;
      if (notice) {
        item.kind = 2;
      } else {
        item.kind = row.sender == ownId ? 1 : 0;
        const ContactInfo sender =
            row.sender == ownId ? ContactModelCalls::Current().OwnRecord() : LookUp(row.sender);
        item.header = sender.m_strName;
        if (!sender.m_strDescription.isEmpty())
          item.header += u'(' + sender.m_strDescription + u')';
        item.header += QStringLiteral("  ") + time;
      }
    } else {
      if (row.chatType == 2 && row.content.contains(kFileWord)) {
        if (skip(skippedFiles, m_boxedFiles)) continue;
      } else if (skip(skippedMessages, m_boxedMessages)) {
        continue;
      }
      const int type = row.chatType;
      if (type == 0 || type == 1 || type == 11 || type == 12) {
        const ContactInfo sender =
            row.sender == ownId ? ContactModelCalls::Current().OwnRecord() : LookUp(row.sender);
        item.kind = 0;
        item.header = QStringLiteral("%1   %2").arg(FormatUserDisplayName(sender), time);
      } else {
        item.kind = type;
      }
      if (row.sender == ownId && item.kind != 2) item.kind = 1;
    }
    m_entries.push_back(item);
    if (m_entries.size() >= kMaxEntries) break;
  }
}

void ChatHistoryPage::WriteEntry(CRichEditCtrlEx& view, QTextCursor& cursor,
                                 const ChatLogItem& entry) {
  if (entry.kind == 2) {
    if (entry.content.contains(kResultMarker)) {
      WriteFileResultNotice(view, cursor, entry.content);
      return;
    }
    QString text = entry.content;
    if (text.contains(kOwnShake)) text.replace(kOwnShake, QStringLiteral("您发送了一个窗口抖动"));
    WriteLine(cursor, text, kNoticeColour, kNoticeHeight);
    return;
  }
  if (!entry.header.isEmpty() && (entry.kind == 0 || entry.kind == 1))
    WriteLine(cursor, entry.header, entry.kind == 1 ? RGB(0, 129, 64) : RGB(0, 110, 252), 200);
  if (entry.messageType == 1) {
    WriteBodyAt(view, cursor, entry.content, entry.style);
  } else if (entry.messageType == 2) {
    if (const std::optional<LocationText> location = ParseLocationText(entry.content))
      WriteBodyAt(view, cursor, LocationLine(*location), entry.style);
  }
}

void ChatHistoryPage::Show(CRichEditCtrlEx& view, int queuedFileNotices) {
  // Without a signed-in user there is no chat log to read.
  if (SessionPaths::UserFolder().isEmpty()) return;
  // Enough rows for every page once the rows the box shows are left out.
  const auto load = [this] { Load(kReadBase + m_boxedMessages + m_boxedFiles); };
  if (m_newestStoredId == -1) {
    InitIds(queuedFileNotices);
    if (m_newestStoredId > 0) load();
  } else if (m_entries.empty() && m_newestStoredId > 0) {
    load();
  }
  const int count = static_cast<int>(m_entries.size());
  const int page = m_page;
  const int start = PageStart(page);
  if (count == 0 || start >= count) return;
  const int end = std::min(count, start + (page == 0 ? kFirstPageEntries : kPageEntries));

  QTextDocument* document = view.document();
  QScrollBar* bar = view.verticalScrollBar();
  const int fromBottom = bar->maximum() - bar->value();
  const bool hadText = !document->isEmpty();
  // The links already shown move down with their text; the page's own are kept where they are
  // written, then moved behind the picture link above the page.
  std::map<int, QString> shownLinks = std::exchange(view.m_linksByPosition, {});
  const int sizeBefore = document->characterCount();
  QTextCursor cursor(document);
  if (page == 0) {
    // The separator heads what the window shows, on a line of its own.
    view.setTextCursor(cursor);
    view.InsertLocalPicture(AppPaths::ProgramPath(QStringLiteral("skin/historytext.png")), false);
    if (hadText) view.textCursor().insertBlock();
  } else {
    // The previous link and its line break give way to the older entries.
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  cursor.setPosition(0);
  // Oldest first from the top, so that older entries stand above newer ones.
  for (int index = end - 1; index >= start; --index)
    WriteEntry(view, cursor, m_entries[static_cast<std::size_t>(index)]);
  const int sizeBeforeLink = document->characterCount();
  QString link;
  if (page >= kMaxPages)
    link = QStringLiteral("skin/historyall.png");
  else if (kPageEntries * page + kFirstPageEntries < count)
    link = QStringLiteral("skin/historymore.png");
  if (!link.isEmpty()) {
    cursor.setPosition(0);
    view.setTextCursor(cursor);
    view.InsertLocalPicture(AppPaths::ProgramPath(link), true);
    view.textCursor().insertBlock();
  }
  const int linkSize = document->characterCount() - sizeBeforeLink;
  const int grown = document->characterCount() - sizeBefore;
  std::map<int, QString> links;
  for (auto& [position, names] : view.m_linksByPosition)
    links.emplace(position + linkSize, std::move(names));
  for (auto& [position, names] : shownLinks)
    links.emplace(position + grown, std::move(names));
  view.m_linksByPosition = std::move(links);
  view.RebuildPositionIndex();
  CentreHistoryPictures(view);
  // The layout is finished now, so that the scroll range counts the new lines.
  document->documentLayout()->documentSize();
  if (page == 0) {
    bar->setValue(bar->maximum());
    view.HidePopup();
  } else {
    bar->setValue(bar->maximum() - fromBottom);
  }
}

bool ChatHistoryPage::ShowMore(CRichEditCtrlEx& view, int queuedFileNotices) {
  if (m_page >= kMaxPages) return false;
  ++m_page;
  Show(view, queuedFileNotices);
  return true;
}

void ChatHistoryPage::WriteFileResultNotice(CRichEditCtrlEx& view, QTextCursor& cursor,
                                            const QString& text) {
  const qsizetype marker = text.indexOf(kResultMarker);
  QString prefix = text.left(marker);
  prefix.remove(u'\r').remove(u'\n');
  bool ok = false;
  const std::int32_t rowId = text.mid(marker + kResultMarker.size()).trimmed().toInt(&ok);
  std::vector<std::int32_t> received;
  std::vector<std::int32_t> failed;
  // A row that cannot be read shows counts of 0.
  if (ok) GetFileResultMembers(rowId, received, failed);
  const auto nicknames = [](const std::vector<std::int32_t>& ids) {
    QStringList names;
    for (std::int32_t id : ids) {
      const ContactInfo person = LookUp(id);
      names << (person.m_strName.isEmpty() ? QString::number(id) : person.m_strName);
    }
    return names;
  };
  QTextBlockFormat block = cursor.blockFormat();
  block.setLeftMargin(0);
  cursor.setBlockFormat(block);
  WriteFileResultLine(view, cursor, prefix, {nicknames(received), nicknames(failed)},
                      LineFormat(kNoticeColour, kNoticeHeight));
}
