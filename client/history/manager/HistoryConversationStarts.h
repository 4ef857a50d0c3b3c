#pragma once
// The conversations the message manager starts through its host from the selected tree node
// or list row: a one-to-one chat with a partner or visitor, a multi-person conversation again
// with its stored members, a chat with the people of a file transfer (200 at most), and a
// partner's contact card. The window owns it and calls it from its buttons, menus and double
// clicks; its questions show over the window. UI thread.

class CMsgDB;
class HistoryCategoryTree;
class HistoryRecordList;
class MessageManagerHost;
class QWidget;

class HistoryConversationStarts {
 public:
  HistoryConversationStarts(MessageManagerHost& host, const CMsgDB& reader,
                            const HistoryCategoryTree& tree, const HistoryRecordList& list,
                            QWidget* over);

  // A double click on a row starts its conversation (unless sending is disabled).
  void OnDoubleClick();
  // The selected row's conversation.
  void FromRow();
  // The selected multi-person row's conversation, with its stored members when known.
  void MultiChatFromRow();
  // The selected partner's chat, else the single selected row's.
  void ForNode();
  void ContactCardForNode();

 private:
  MessageManagerHost& m_host;
  const CMsgDB& m_reader;
  const HistoryCategoryTree& m_tree;
  const HistoryRecordList& m_list;
  QWidget* m_over;
};
