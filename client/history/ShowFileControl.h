#pragma once
// The received-file card of the message manager: one card (normally one item) showing a
// file's or folder's icon, name, location and size, and the words "打开文件", "打开文件夹" and
// "另存为", painted row by row in one view like the conversation's file list (FileCardZones).
// A file no longer on disk shows "该文件已被删除：path" and no words. A click on a word selects
// the card, carries the word out (FileCardActions) and, while an owner is set, sends it
// message 3032 with the control as wParam and the word's code as its record. UI thread.

#include <map>
#include <memory>

#include "FileCardActions.h"
#include "FileCardZones.h"
#include "FileLogItemData.h"
#include "contactviews/trees/OwnerDrawTree.h"

class CShowFileControl : public COwnerDrawTree {
 public:
  explicit CShowFileControl(QWidget* parent = nullptr);
  ~CShowFileControl() override;

  // Appends an item at the end; the owner then attaches its data and repaints.
  HTREEITEM InsertFirstItem();
  void SetItemRecord(HTREEITEM item, std::unique_ptr<FileLogItemData> record);
  const FileLogItemData* ItemRecord(HTREEITEM item) const;
  bool DeleteItem(HTREEITEM item) override;
  void DeleteAllItems() override;

  void SetOwnerWindow(HWND owner) { m_owner = owner; }
  // The desktop side of the words; the control makes the program's own when none is set.
  void SetShell(FileCardShell* shell) { m_shell = shell; }
  // The card of an item as it is drawn now (viewport coordinates); nothing when not shown.
  std::optional<ShowFileCard> CardOf(HTREEITEM item) const;

 protected:
  void DrawRow(QPainter& dc, const RowPaint& row) override;
  void OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) override;
  void OnRButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) override;
  void OnLButtonDblClk(const QPoint& point) override;
  void OnMouseMoveAt(const QPoint& point) override;

 private:
  FileCardShell& Shell();

  HWND m_owner{};
  FileCardShell* m_shell = nullptr;
  std::unique_ptr<DesktopFileCardShell> m_desktop;
  std::map<HTREEITEM, std::unique_ptr<FileLogItemData>> m_records;
  QImage m_deletedIcon;
};
