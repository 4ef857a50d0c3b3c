#pragma once
// The drop list of the main window's search box: the matches of the typed text, visitors
// under the caption "访客" and colleagues under "客服", with the first match selected. The
// list only shows, selects, reports and hides: a click, Enter or Space reports the chosen
// contact to the main window, Escape hides the list, and the list hides itself as soon as
// another program's window comes to the foreground (checked every 100 ms while shown).
//
// It reaches the main window only through the two calls it is given (Picks), and asks who
// holds the foreground through a probe, so that tests drive it alone. Rows are reused from
// one filling to the next; each row carries its contact id (0 for a caption). UI thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "Dialog.h"
#include "QuickSearchListCalls.h"
#include "contactviews/trees/TreeCtrlEx.h"

class CSkinScrollWnd;

class CQSUserListDlg : public CDialog, public QuickSearchListCalls {
 public:
  // What the list reports to the main window.
  struct Picks {
    // A chosen contact: into the search box, and with open its conversation opened.
    std::function<void(std::int32_t id, bool open)> openChatForContact;
    // Enter while the list is hidden: the search box's own action.
    std::function<void()> startChatFromSearch;
  };
  // The top-level window that has the foreground now (null: another program's).
  using ForegroundProbe = std::function<QWidget*()>;

  static constexpr int kTextLeft = 5;
  static constexpr int kTreeTop = 22;
  static constexpr UINT_PTR kForegroundTimer = 1;
  static constexpr UINT kForegroundPeriodMs = 100;

  // owner is the main window (the list stays above it); probe defaults to the application's
  // active window.
  CQSUserListDlg(QWidget* owner, Picks picks, ForegroundProbe probe = {});
  ~CQSUserListDlg() override;

  // QuickSearchListCalls.
  void FillResults(const QuickSearchResults& results) override;
  void ShowAt(const QRect& screenRect) override;
  void HideList() override;
  bool IsHidden() const override { return m_bHidden; }
  void ReloadSkinColours() override;
  HWND ListHandle() const override { return GetSafeHwnd(); }

  // A key the list handles (Enter, Space, Escape) from the list or from the search box that
  // forwards it; true when the key was used.
  bool HandleKey(int key);
  // The foreground check of timer 1: hides the list when neither the owner nor the list has
  // the foreground.
  void CheckForeground();

  // The caption above the rows: "查找结果：", or "无搜索结果！" without rows.
  QString HeaderText() const;
  CTreeCtrlEx& Tree() { return m_tree; }
  // The contact id of a row (0 for a caption).
  std::int32_t RowId(HTREEITEM item) const;

 protected:
  void OnTimer(UINT_PTR id) override;
  // Keys that reach the list window itself: Enter as HandleKey, Escape (and closing) hides.
  void OnOK() override { HandleKey(Qt::Key_Return); }
  void OnCancel() override { HideList(); }
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  LRESULT OnClickTree(WPARAM wParam, LPARAM lParam);
  // A key the search box passed on (wparam the Qt key): the rows move with Up and Down, and
  // Enter, Space and Escape act as on the list itself.
  LRESULT OnForwardedKey(WPARAM wParam, LPARAM lParam);

 private:
  Picks m_picks;
  ForegroundProbe m_probe;
  CTreeCtrlEx m_tree;
  CSkinScrollWnd* m_pScrollWnd = nullptr;  // belongs to the tree
  QImage m_scrollImage;
  bool m_bHidden = true;

  DECLARE_MESSAGE_MAP()
};
