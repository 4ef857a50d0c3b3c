#pragma once
// The message box window ("消息盒子"): on its recent page the conversations and broadcasts
// waiting in the message box store, newest first, with a preview of the current one; on its
// request page the verification requests with theirs. The user opens or dismisses one row or
// all of them; the window closes itself when nothing is left waiting. A refresh tick every
// 300 ms reads the store again only when its change count moved, and rebuilds the preview only
// when the current row or its last time changed. The list and the previews are split by a
// splitter the user drags (the list at least 240 pixels wide, the preview at least 255); the
// window keeps at least 800 x 510 and maximises to the screen's work area. UI thread.

#include <array>
#include <cstdint>
#include <memory>

#include "ExControl.h"
#include "VerifyMessage.h"
#include "MessageBoxExLayout.h"
#include "MessageBoxPreviews.h"
#include "RepeatingTick.h"
#include "SplitterDrag.h"
#include "TenSileDialog.h"

class CMsgBoxListEx;
class CSkinScrollWnd;
class CRichEditCtrlEx;
class CRichEditEx;
class MessageBoxWindowHost;

class CMessageBoxExDlg : public CTenSileDialog {
 public:
  static constexpr int kTickMs = 300;
  enum Page { kRecentPage = 0, kRequestPage = 1 };

  CMessageBoxExDlg(MessageBoxWindowHost& host, int splitter,
                   std::unique_ptr<RepeatingTick> tick = std::make_unique<QtRepeatingTick>());
  ~CMessageBoxExDlg() override;

  // Builds the window on its recent page at (200, 200), 800 x 510, and shows it.
  void Open();
  // Shows the window again as it was last left and brings it to the front.
  void ShowRestore();
  // The refresh tick.
  void OnRefreshTick();

  // Element clicks (also for tests): 1 minimise, 2 maximise, 3 close, 4 to 7 the action
  // buttons, 8 and 9 the tabs.
  bool OnControlClick(int id) override;
  void ToggleMaximize();
  void CloseWindow();

  Page CurrentPage() const { return m_page; }
  int Splitter() const { return m_geometry.splitter; }
  const MessageBoxExLayout::Geometry& Geometry() const { return m_geometry; }
  CExControl& Element(int id) { return m_elements[static_cast<std::size_t>(id)]; }
  CMsgBoxListEx& RecentList() { return *m_recent; }
  CMsgBoxListEx& RequestList() { return *m_requests; }
  CRichEditCtrlEx& ChatPreview() { return *m_chatPreview; }
  CRichEditEx& PlainPreview() { return *m_plainPreview; }
  CRichEditCtrlEx& RequestPreview() { return *m_requestPreview; }
  bool DragLineShown() const;
  // How often the recent rows were read from the store and a preview was written.
  int RowRefreshes() const { return m_rowRefreshes; }
  int PreviewBuilds() const { return m_previewBuilds; }

  int OnNcHitTest(const QPoint& screenPt) override;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  QRect OnSizing(Qt::Edges edges, const QRect& rect) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Layout();
  void UpdateTabTexts();
  void RefreshRecentPage();
  void RefreshRequestPage();
  void UpdateRecentPreview();
  void UpdateRequestPreview();
  void UpdateActionStates();
  void ShowRecentPage();
  void ShowRequestPage();
  void ClearPreviews();
  void SetMaximiseLook();
  // The waiting entry of the current recent row, or null.
  const MsgBoxEntry* CurrentEntry() const;
  // How opening an entry went: opened (the entry is gone from the box), kept (a broadcast that
  // no window could show stays in the box) or refused (the caller dismisses the entry).
  enum class Opening { kOpened, kKept, kRefused };
  Opening OpenEntry(const MsgBoxEntry& entry, bool warn);
  // Tells the user that the broadcasts no window could show stay in the box.
  void TellBroadcastsKept();
  void OpenSelected();
  void OpenAll();
  void DismissSelected();
  void DismissAll();
  // After opening or dismissing a row: closes when it was the last row and nothing else waits.
  void CloseWhenLast(int rowsBefore);
  void DismissSelectedRequest(bool reopen);
  void DeleteAllRequests();
  PreviewContext Context() const;

  MessageBoxWindowHost& m_host;
  std::unique_ptr<RepeatingTick> m_tick;
  Page m_page = kRecentPage;
  int m_requestedSplitter;
  MessageBoxExLayout::Geometry m_geometry;
  std::array<CExControl, 10> m_elements;
  const QImage* m_form = nullptr;
  CMsgBoxListEx* m_recent = nullptr;
  CMsgBoxListEx* m_requests = nullptr;
  CRichEditCtrlEx* m_chatPreview = nullptr;
  CRichEditEx* m_plainPreview = nullptr;
  CRichEditCtrlEx* m_requestPreview = nullptr;
  // The skinned scroll bars of the two lists and the three previews (each its view's).
  std::array<CSkinScrollWnd*, 5> m_scrollFrames{};
  CSplitterDrag m_splitterDrag;
  bool m_initialised = false;
  bool m_closing = false;
  // What the last tick saw.
  std::uint64_t m_seenChanges = 0;
  bool m_rowsRead = false;
  std::vector<VerifyMessage> m_seenRequests;
  // The previewed recent row: its key and time, and the time its preview shows.
  struct PreviewKey {
    std::int32_t type = -1, peerId = -1, creatorId = -1, chatId = -1;
    std::int64_t lastTime = 0;
    int row = -1;
  };
  PreviewKey m_previewed;
  std::int64_t m_previewTime = 0;
  std::int32_t m_previewedRequestPeer = 0;
  std::int64_t m_previewedRequestTime = 0;
  int m_rowRefreshes = 0;
  int m_previewBuilds = 0;
};
