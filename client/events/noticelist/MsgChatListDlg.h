#pragma once
// The notice list window: one kind of notice listed beside a reading pane, in one of three
// modes: "广播消息" (the 30 newest broadcasts with their text and recipients), "系统消息" (the
// 30 newest system messages as pages) and "验证消息" (the friend requests with their remark or
// result, answered or deleted by two buttons). The rows are read once when it opens. The list
// and the pane are split by a splitter the user drags (the list at least 180 pixels wide, the
// pane at least 240); the window keeps at least 510 x 375 and maximises to the work area. UI
// thread.

#include <QLineEdit>

#include <array>
#include <cstdint>
#include <map>

#include "ExControl.h"
#include "NoticeListLayout.h"
#include "NoticeRow.h"
#include "SplitterDrag.h"
#include "TenSileDialog.h"

class CMsgBoxListEx;
class CRichEditEx;
class CSkinScrollWnd;
class NoticeListHost;
class SystemMessageView;

class CMsgChatListDlg : public CTenSileDialog {
 public:
  enum Mode { kBroadcasts = 0, kSystemMessages = 1, kFriendRequests = 2 };
  enum Command { kAgreeAndAdd = 50000, kAgree = 50001, kRefuse = 50002 };
  // The notice that stands for recipients the server refused to send to.
  static constexpr char16_t kRefusedNotice[] = u"系统提示：禁止发送消息！";

  CMsgChatListDlg(NoticeListHost& host, int mode);
  ~CMsgChatListDlg() override;

  // Builds the window at (200, 200), reads its rows, selects the first and shows it.
  void Open();
  void ShowRestore();
  int Mode() const { return m_mode; }
  // Element clicks (also for tests): 1 minimise, 3 close, 4 answer, 6 delete.
  bool OnControlClick(int id) override;
  // The menu commands 50000, 50001 and 50002 on the selected request.
  void OnCommand(int command);
  void CloseWindow();

  CMsgBoxListEx& List() { return *m_list; }
  CRichEditEx& ReadingPane() { return *m_pane; }
  SystemMessageView& HtmlView() { return *m_html; }
  QLineEdit& Recipients() { return *m_recipients; }
  CExControl& Element(int id) { return m_elements[static_cast<std::size_t>(id)]; }
  const NoticeListLayout::Geometry& Geometry() const { return m_geometry; }
  int OnNcHitTest(const QPoint& screenPt) override;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  QRect OnSizing(Qt::Edges edges, const QRect& rect) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Layout();
  void LoadRows();
  void OnSelectionChanged();
  const NoticeRow* SelectedRow() const;
  void ShowBroadcast(const NoticeRow& row);
  void ShowRequest(const NoticeRow& row);
  void RemoveSelectedRow();
  bool InSplitterZone(QPoint at) const;

  NoticeListHost& m_host;
  int m_mode;
  std::map<std::int32_t, QString> m_names;
  NoticeListLayout::Geometry m_geometry;
  int m_split;
  std::array<CExControl, NoticeListLayout::kElementCount> m_elements;
  const QImage* m_form = nullptr;
  CMsgBoxListEx* m_list = nullptr;
  CRichEditEx* m_pane = nullptr;
  SystemMessageView* m_html = nullptr;
  QLineEdit* m_recipients = nullptr;
  // The skinned scroll bars of the list and the reading pane (each its view's).
  std::array<CSkinScrollWnd*, 2> m_scrollFrames{};
  CSplitterDrag m_splitterDrag;
  bool m_initialised = false;
  bool m_closing = false;
};
