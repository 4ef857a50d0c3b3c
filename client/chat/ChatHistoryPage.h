#pragma once
// The history page of a one-to-one or multi-person window: the newest stored messages above
// what the message view shows, under the separator "historytext.png", and a picture link that
// brings older ones, twenty at a time, five times. Rows that the message box shows itself
// (and, for files, the window's queue) are left out. Owned by the window (std::unique_ptr),
// which hands it the message view; it reads through ChatHistorySource. UI thread.

#include <QString>

#include <cstdint>
#include <vector>

#include "ChatHistoryRows.h"

class ChatConversation;
class CRichEditCtrlEx;
class QTextCursor;

class ChatHistoryPage {
 public:
  // The page of the conversation, which it gives its multilog row once it finds it.
  explicit ChatHistoryPage(ChatConversation& conversation);

  // Writes the current page into the view: the first time the separator and the newest three
  // entries at the top, later the next twenty above those shown, the view keeping its place.
  // queuedFileNotices: the file notices the window kept before it existed (logged and
  // replayed by the window, so left out). Nothing without a signed-in user.
  void Show(CRichEditCtrlEx& view, int queuedFileNotices);
  // The picture link was clicked: the next page shows; false once the fifth page shows (the
  // window then opens the history pane).
  bool ShowMore(CRichEditCtrlEx& view, int queuedFileNotices);

  const std::vector<ChatLogItem>& Entries() const { return m_entries; }
  // 0 for the first page, one more for each page shown after it.
  int PageCounter() const { return m_page; }

 private:
  void InitIds(int queuedFileNotices);
  void Load(int limit);
  static void WriteEntry(CRichEditCtrlEx& view, QTextCursor& cursor, const ChatLogItem& entry);
  // A stored file-result notice ("<text>[fileResultId]<row>") at the cursor: how many of the
  // row's members received the file and how many did not, each count with a "详细" link to
  // their names (none for a count of 0).
  static void WriteFileResultNotice(CRichEditCtrlEx& view, QTextCursor& cursor,
                                    const QString& text);

  ChatConversation& m_chat;
  std::vector<ChatLogItem> m_entries;
  std::int64_t m_newestStoredId = -1;
  int m_boxedMessages = 0;
  int m_boxedFiles = 0;
  int m_page = 0;
};
