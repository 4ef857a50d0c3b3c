#pragma once
// The rows of the message box's tray pop-up: a flat list over a CMsgBoxListModel of pending
// notices (each row's title its text), 24 pixels a row, painted by a MsgBoxTipDelegate over
// the part of the pop-up's background that lies behind the list (only while 10 rows or fewer
// are listed). The row under the pointer is marked; a press selects a row and its release
// over a row tells the owner. UI thread.

#include <QFont>
#include <QImage>
#include <QListView>

#include <cstdint>
#include <functional>

#include "Colorref.h"
#include "MsgBoxListModel.h"
#include "MsgBoxRowIcons.h"

class CMsgBoxList : public QListView {
 public:
  static constexpr int kRowHeight = 24;

  explicit CMsgBoxList(QWidget* parent = nullptr);
  ~CMsgBoxList() override;

  CMsgBoxListModel& Model() { return m_model; }
  const CMsgBoxListModel& Model() const { return m_model; }
  // The selected row, -1 for none.
  int SelectedRow() const;
  int HoverRow() const { return m_hoverRow; }
  // The row under a point of the viewport, -1 beside the rows.
  int RowAt(QPoint viewportPoint) const;

  // The owner's background (310 x 130), from which the strip behind the list is painted.
  QImage m_background;
  COLORREF m_backgroundColour = RGB(255, 255, 255);
  COLORREF m_hoverColour = RGB(209, 229, 255);
  QFont m_font;
  MsgBoxRowIcons m_icons;
  // The verification icon of a friend verification row.
  QImage m_verifyIcon;
  // Whether a contact is offline on the desktop but online on a phone.
  std::function<bool(std::int32_t)> m_onlyOnPhone;
  // A person is offline: the row shows the grey form of the picture.
  std::function<bool(std::int32_t)> m_shownOffline;
  // A release over a row (when notifying is on).
  std::function<void()> m_onRowClicked;
  bool m_notify = true;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void SetHover(int row);

  CMsgBoxListModel m_model;
  int m_hoverRow = -1;
};
