#pragma once
// The transfer tree of a multi-person or group window: per sent file a root "name(size)",
// six state groups under it and the receivers under the groups. Texts may hold a line break
// (a group's count, a receiver's progress); rows grow to show both lines. The tree owns the
// records of its items; a receiver that moves between groups takes its record along. Records
// and the receivers of each group by member are found in one look-up, so that a progress
// report or a result costs the same for a group of 2,000 as for one of 2. Painted row by row
// in one view. UI thread.

#include <unordered_map>
#include <vector>

#include "MultiFileNode.h"
#include "contactviews/trees/OwnerDrawTree.h"

// The images of the tree's rows.
namespace TransferImage {
inline constexpr int kGroup = 0;
inline constexpr int kFile = 1;
inline constexpr int kOnline = 3;
inline constexpr int kOffline = 4;
}  // namespace TransferImage

class CTransferTree : public COwnerDrawTree {
 public:
  explicit CTransferTree(QWidget* parent = nullptr);
  ~CTransferTree() override;

  // A new file at the end, expanded, with its six groups (group 5 named offlineGroupText).
  HTREEITEM AddFile(const MultiFileNode& root, const QString& caption,
                    const QString& offlineGroupText);
  // A receiver under the group, last, with a copy of the group's record of kind receiver.
  HTREEITEM AddReceiver(HTREEITEM group, const QString& text, int image, std::uint32_t memberId);
  // Moves the receiver to the end of the target group with the text (the record and image go
  // along); the new item, or none when an item is missing.
  HTREEITEM MoveReceiver(HTREEITEM item, HTREEITEM group, const QString& text);

  const MultiFileNode* Node(HTREEITEM item) const;
  MultiFileNode* MutableNode(HTREEITEM item);
  std::vector<HTREEITEM> Roots() const { return Items().Children(HTREEITEM{}); }
  std::vector<HTREEITEM> Children(HTREEITEM item) const { return Items().Children(item); }
  int ChildCount(HTREEITEM item) const { return Items().ChildCount(item); }
  // The first root of the file id, or none.
  HTREEITEM FindRoot(std::uint32_t fileId) const;
  // The group of the root's file by its number.
  HTREEITEM Group(HTREEITEM root, int number) const;
  // The number of a group item of its file, -1 for other items.
  int GroupNumber(HTREEITEM item) const;
  // The receiver of the member among the group's children, or none.
  HTREEITEM FindReceiver(HTREEITEM group, std::uint32_t memberId) const;

  void SetItemText(HTREEITEM item, const QString& text) override;
  bool DeleteItem(HTREEITEM item) override;
  void DeleteAllItems() override;

  // A context click selects the item, then reports it (the window shows the menu).
  std::function<void(HTREEITEM, QPoint)> onContextClick;

 protected:
  void DrawRow(QPainter& dc, const RowPaint& row) override;
  void OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) override;
  void OnRButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) override;

 private:
  HTREEITEM Insert(HTREEITEM parent, const QString& text, int image, const MultiFileNode& node);
  void ForgetRecords(HTREEITEM item);
  std::unordered_map<HTREEITEM, MultiFileNode> m_nodes;
  // The receivers under each group by member, in their order among the group's children.
  std::unordered_map<HTREEITEM, std::unordered_map<std::uint32_t, std::vector<HTREEITEM>>>
      m_receivers;
};

// The text before the last line break (a group's or receiver's name).
QString TransferItemName(const QString& text);
// The text from the last line break on ("\n(100%)"), empty without one.
QString TransferItemTail(const QString& text);
