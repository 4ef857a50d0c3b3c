#pragma once
// The item list of the message box window (both pages), of the notice list and of the group
// verification list: a flat list over a CMsgBoxListModel whose rows a MsgBoxListDelegate
// paints, in one of three modes (0 waiting entries and requests, 31 group verification
// records with their two answer buttons, any other value notices). A left click on a row
// makes it the current row (in mode 31 first answering a button under the pointer) and tells
// the owner when it asked to be told; a double click on a row tells the owner; clicks beside
// the rows do nothing. The hover mark leaves with the pointer. UI thread.

#include <QFont>
#include <QImage>
#include <QListView>

#include <array>
#include <cstdint>
#include <functional>

#include "Colorref.h"
#include "MsgBoxListModel.h"
#include "MsgBoxRowIcons.h"

class CMsgBoxListEx : public QListView {
 public:
  static constexpr int kEntryMode = 0;
  static constexpr int kVerifyMode = 31;
  static constexpr int kNoticeMode = 1;
  // Row heights the owners set per mode.
  static constexpr int kEntryRowHeight = 31;
  static constexpr int kVerifyRowHeight = 90;
  static constexpr int kNoticeRowHeight = 60;

  explicit CMsgBoxListEx(QWidget* parent = nullptr);
  ~CMsgBoxListEx() override;

  CMsgBoxListModel& Model() { return m_model; }
  const CMsgBoxListModel& Model() const { return m_model; }

  // The mode with its row height.
  void SetMode(int mode);
  int Mode() const { return m_mode; }
  // The current row, -1 for none.
  int CurrentRow() const;
  void SetCurrentRow(int row);
  // The row under a point of the viewport, -1 beside the rows.
  int RowAt(QPoint viewportPoint) const;
  // The button of a mode-31 row under a viewport point: 0 none, 1 left, 2 right.
  int ButtonAt(int row, QPoint viewportPoint) const;
  // The two button rectangles of a row's rectangle.
  static QRect LeftButton(const QRect& rowRect);
  static QRect RightButton(const QRect& rowRect);

  // Owner's notices: a left click on a row (only with the click flag set) and a double click
  // on a row.
  std::function<void()> m_onClick;
  bool m_notifyClick = false;
  std::function<void()> m_onDoubleClick;
  // Mode 31: the left button accepts (answer 0), on a join request the right button refuses
  // (answer 1), each with the row's record; the right button of an invitation marks the
  // record ignored (type 35) through the handled callback.
  std::function<void(const VerifyMessage& record, int answer)> m_answer;
  std::function<void(std::int32_t recordId, std::int32_t type)> m_setHandled;

  // Painting state read by the delegate.
  COLORREF m_background = 0xF4F4F4;
  COLORREF m_selection = 0xFFE5D1;
  // 0: the row of the remembered entry id is highlighted; otherwise the current row.
  int m_highlightRule = 0;
  std::int32_t m_rememberedId = 0;
  int m_hoveredRow = -1;
  QFont m_font;
  QImage m_buttonImage;  // mode 31: 74 x 27 behind each answer button
  MsgBoxRowIcons m_icons;
  // Mode 0: whether a contact is offline on the desktop but online on a phone (its row of type
  // 1 or 3 then carries the phone mark).
  std::function<bool(std::int32_t)> m_onlyOnPhone;
  // A person is offline: the row shows the grey form of the picture.
  std::function<bool(std::int32_t)> m_shownOffline;
  // Notice mode: the display name of a notice's sender.
  std::function<QString(std::int32_t)> m_senderName;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void SetHovered(int row);

  CMsgBoxListModel m_model;
  int m_mode = kEntryMode;
};
