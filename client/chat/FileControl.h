#pragma once
// The file list of a conversation window: one card per file or folder that the user sends or
// is offered, painted row by row in one view (FileCardLayout). The list owns each item's
// record. It keeps no transfer state of its own: every paint reads the records afresh. A click
// on a card's word selects the card and sends its owner message 3032 with the list as wParam
// and the word's code as its record; nothing is sent while no owner is set. UI thread.

#include <map>
#include <memory>
#include <vector>

#include "FileTransferItem.h"
#include "Msg.h"
#include "contactviews/trees/OwnerDrawTree.h"

// The word of a file card that was clicked: a FileButton code (the message manager's cards
// send their ShowFileWord codes).
struct FileCardWord {
  int code = -1;
};
inline constexpr Msg<FileCardWord> kMsgFileButton{WM_USER + 2008};  // 3032

class CFileControl : public COwnerDrawTree {
 public:
  explicit CFileControl(QWidget* parent = nullptr);
  ~CFileControl() override;

  // Appends an empty item at the end; the window then attaches a record.
  HTREEITEM InsertTreeItem();
  void SetRecord(HTREEITEM item, std::unique_ptr<FileTransferItem> record);
  FileTransferItem* Record(HTREEITEM item) const;
  // The items in list order.
  std::vector<HTREEITEM> ItemsInOrder() const;
  bool DeleteItem(HTREEITEM item) override;
  void DeleteAllItems() override;

  void SetOwnerWindow(HWND owner) { m_owner = owner; }
  HWND OwnerWindow() const { return m_owner; }
  // Repaints the whole card, or only its progress band and sizes line.
  void InvalidateCard(HTREEITEM item);
  void InvalidateItemProgress(HTREEITEM item);
  // Whether an offline-file server is known decides the sending card's "发送离线文件" word;
  // the window passes how to find out.
  void SetServerKnown(std::function<bool()> known) { m_serverKnown = std::move(known); }

 protected:
  void DrawRow(QPainter& dc, const RowPaint& row) override;
  void OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) override;
  void OnRButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) override;
  void OnLButtonDblClk(const QPoint& point) override;
  void OnMouseMoveAt(const QPoint& point) override;

 private:
  // Selects the item under the point and sends the command of the word hit there.
  void PressAt(const QPoint& point);
  bool ServerKnown() const { return m_serverKnown && m_serverKnown(); }

  HWND m_owner{};
  std::map<HTREEITEM, std::unique_ptr<FileTransferItem>> m_records;
  std::function<bool()> m_serverKnown;
};
