#pragma once
// The message box's tray pop-up ("消息盒子(n)"): a small top-most window beside the desktop's
// notification area while notices wait unseen, one row per pending notice (a sender, a group or
// a request kind) with its unread count, newest first, and two links: "取消闪烁" dismisses
// everything without opening it, "查看全部" opens everything. A click on a row opens that
// conversation, broadcast or list; a click on the title opens the message box window. Made
// once, hidden, with the main window; the main window's 500 ms timer shows, keeps or hides it,
// and while it shows its own 500 ms tick keeps the title and the rows in step with the
// notices (hidden, the tick sleeps; the rows are brought up to date as it shows). It never
// takes the keyboard focus. UI thread.

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <array>
#include <memory>

#include "ExControl.h"
#include "ExDialog.h"
#include "RepeatingTick.h"
#include "TipPlacement.h"

class CMsgBoxList;
class MessageBoxTipHost;

class CMessageBoxTipDlg : public CExDialog {
 public:
  static constexpr int kTickMs = 500;
  enum Element { kStopFlashing = 1, kViewAll = 2 };
  static constexpr COLORREF kTitleColour = RGB(65, 65, 65);
  static constexpr COLORREF kLinkColour = RGB(0, 106, 180);
  static constexpr COLORREF kHoverColour = RGB(209, 229, 255);

  explicit CMessageBoxTipDlg(MessageBoxTipHost& host, std::unique_ptr<RepeatingTick> tick =
                                                          std::make_unique<QtRepeatingTick>());
  ~CMessageBoxTipDlg() override;

  // Builds the pop-up hidden, its tick asleep.
  void CreateHidden();
  // Sizes, places and shows the pop-up for the pending notices; with onlyWhenChanged only when
  // the number of rows would change.
  void UpdateAndPlace(bool onlyWhenChanged);
  // Hides the pop-up and clears the hover marks.
  void HideTip();
  bool IsHidden() const { return m_hidden; }
  // The pop-up shows and the screen point is inside it.
  bool Contains(const QPoint& screenPoint) const;

  // The tick: the title and the rows from the pending notices.
  void OnTick();
  // The row click, the two links and the title click (also for tests).
  void OnRowClicked();
  void OnStopFlashing();
  void OnViewAll();
  void OnTitleClicked();
  // Element clicks: 1 "取消闪烁", 2 "查看全部".
  bool OnControlClick(int id) override;

  CMsgBoxList& List() { return *m_list; }
  const QString& Title() const { return m_title; }
  int RowsShown() const { return m_rowsShown; }
  const TipPlacement& Placement() const { return m_placement; }
  CExControl& ElementAt(Element id) { return m_elements[id]; }
  int OnNcHitTest(const QPoint& screenPt) override;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  void SetTitleHover(bool hover);

  MessageBoxTipHost& m_host;
  std::unique_ptr<RepeatingTick> m_tick;
  CMsgBoxList* m_list = nullptr;
  std::array<CExControl, 3> m_elements;
  int m_rowsShown = 0;
  int m_noticeCount = 0;
  bool m_hidden = true;
  bool m_titleHover = false;
  QString m_title = QStringLiteral("消息盒子");
  const QImage* m_form = nullptr;
  QPixmap m_headerIcon;
  TipPlacement m_placement;
};
