#pragma once
// The tree of the notes window: group headers with their notes under them, painted wholly by
// the control. A group header shows its expand picture and its name, a note its own text cut
// to one line with an ellipsis; the selected row and the row under the mouse get colour bars.
// A left press that selects an item is sent to the owner as kMsgNoteTreeClick, a left
// double-click as kMsgNoteTreeDblClick (NoteMessages.h); a right press on an item selects it
// and then calls m_onRightClick (the context menu). The items keep their NoteRecord by value.
//
// Rows are one item high and scroll by pixels; painting touches only the rows shown, so a tree
// of many thousand notes paints as fast as a short one.

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>
#include <QTimer>

#include <functional>
#include <vector>

#include "Colorref.h"
#include "NoteRecord.h"
#include "WinTypes.h"

class CNoteTreeList : public QAbstractScrollArea {
 public:
  // A group header (child -1) or a note of a group; group -1 is no item.
  struct Item {
    int group = -1;
    int child = -1;
    bool IsValid() const { return group >= 0; }
    bool IsGroup() const { return group >= 0 && child < 0; }
    bool operator==(const Item&) const = default;
  };

  explicit CNoteTreeList(QWidget* parent = nullptr);
  ~CNoteTreeList() override;

  // A root item after the existing ones (image 3, collapsed); a note after the parent's
  // existing notes (image 0).
  Item InsertGroupItem(const QString& text, const NoteRecord& record);
  Item InsertChildItem(Item parent, const NoteRecord& record);
  // A group with its notes, or one note; the items after it move up.
  bool DeleteItem(Item item);
  void DeleteAllItems();

  int GroupCount() const { return static_cast<int>(m_groups.size()); }
  int ChildCount(Item group) const;
  const NoteRecord* Record(Item item) const;
  QString ItemText(Item item) const;
  // The root item whose record is the header of the group number, or no item.
  Item FindGroup(int number) const;
  bool HasChildren(Item item) const { return ChildCount(item) > 0; }
  bool IsExpanded(Item group) const;
  void Expand(Item group, bool expand);
  int Image(Item item) const;
  void SetImage(Item item, int image);

  Item GetSelectedItem() const { return m_selected; }
  void SelectItem(Item item);
  Item HotItem() const { return m_hot; }
  bool HoverTimerRunning() const { return m_hoverTimer.isActive(); }
  // The item on the row at a point of the viewport, or no item.
  Item HitTest(const QPoint& pt) const;
  // The item's full row in viewport coordinates; empty when the item is not on a shown row.
  QRect ItemRect(Item item) const;
  int RowCount() const;

  // Redrawing off while the owner rebuilds the tree, on again afterwards.
  void SetRedraw(bool redraw);
  // The expanded and collapsed pictures of group headers (the image list's 0 and 1).
  void SetImages(const QImage& expanded, const QImage& collapsed);
  void SetItemHeight(int height);
  int ItemHeight() const { return m_nItemHeight; }

  HWND m_owner{};
  bool m_bNotify = false;
  bool m_bSingleClick = false;
  int m_nOwnerDrawn = 0;  // 1: icons and texts; otherwise only the colour bars
  bool m_bHover = false;
  int m_nIndent = 0;
  COLORREF m_clrSelect = RGB(209, 229, 255);
  COLORREF m_clrHover = RGB(209, 229, 255);
  COLORREF m_clrBack = RGB(255, 255, 255);
  QFont m_font;
  std::function<void()> m_onRightClick;

  // Where the texts start: the text left of a row of each depth.
  static constexpr int kGroupTextLeft = 45;
  static constexpr int kNoteTextLeft = 64;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct Group {
    NoteRecord record;
    QString text;
    bool expanded = false;
    int image = 3;
    std::vector<NoteRecord> notes;
  };

  Item ItemAtRow(int row) const;
  int RowOf(Item item) const;
  void RowsChanged();
  void InvalidateItem(Item item);
  void SetHotItem(Item item);
  // The hover timer, running while the hover bar shows: the bar goes when the mouse has left
  // the items.
  void CheckHover();
  void DrawItem(QPainter& dc, Item item, const QRect& line);

  std::vector<Group> m_groups;
  Item m_selected;
  Item m_hot;
  QImage m_expanded, m_collapsed;
  int m_nItemHeight = 26;
  bool m_bRedraw = true;
  QTimer m_hoverTimer;
};
