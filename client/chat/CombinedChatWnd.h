#pragma once
// The tabbed container: a top-level window that gathers up to five conversation windows as
// tabs. The windows become its children below a 35-pixel tab strip (a small icon, the title
// and a close mark per tab, and the container's own minimise, maximise and close buttons at
// the right); only the selected tab's window shows. Windows are gathered only while the gather
// flag is on; it is off by default and no setting turns it on. A container deletes itself
// when it is closed or when one conversation would remain, which then stands alone again.
// Containers never hold a window that is gone: a window closed from anywhere leaves its
// container laid out with a tab selected, dissolved at one tab. UI thread.

#include <QPointer>

#include <vector>

#include "ChatTabHost.h"
#include "TenSileDialog.h"

class CChatDlg;

class CCombinedChatWnd : public CTenSileDialog, public ChatTabHost {
 public:
  static constexpr int kStripHeight = 35;
  static constexpr int kMaxTabs = 5;
  static constexpr int kWidth = 709;
  static constexpr int kHeight = 591;

  // Whether new conversation windows are gathered (off by default).
  static bool& GatherEnabled();
  // The containers in order of creation.
  static const std::vector<CCombinedChatWnd*>& Containers();
  // The container that holds the window, or null.
  static CCombinedChatWnd* ContainerOf(const CChatDlg* window);

  // A new window joins the first container with room, or forms a new one with the first of
  // the open windows that is shown, stands alone and is not the new one. False when it stays
  // alone.
  static bool AddChatWindow(CChatDlg* window, const std::vector<CChatDlg*>& openWindows);

  // Tab widths: a title up to 76 pixels wide gives its width + 28, a wider one 105 at first;
  // spare width (available less the sum) then goes to the wide tabs, narrowest first, each
  // never wider than its title needs, what one does not need carried to the next.
  static std::vector<int> ComputeTabWidths(int available, const std::vector<int>& textWidths);
  // The tab selected after the closing one goes: the visible one when another closes, else
  // the one to the right, or to the left for the last tab. Indexes after the removal.
  static int TabAfterClose(int count, int visible, int closing);

  int Count() const { return static_cast<int>(m_tabs.size()); }
  CChatDlg* TabWindow(int index) const;
  int SelectedIndex() const { return m_selected; }
  bool TabFlashing(int index) const;
  QRect TabRect(int index) const;
  QRect TabCloseRect(int index) const;

  // Shows the window's tab (hiding the others), with its title in the caption.
  void UpdateTitle(CChatDlg* window);
  void SelectTabByIndex(int index);
  // Closes the tab's window without its questions; two tabs dissolve the container.
  void CloseTab(int index);
  void CloseTabOf(CChatDlg* window) override;
  // Closes every conversation and the container.
  void CloseAll();
  // A message for the window: the container asks for attention and, unless the tab is the
  // selected one, the tab shows its flashing look until it is selected (on false: stop).
  void FlashTab(CChatDlg* window, bool on) override;
  // The window's calls on its container (ChatTabHost); a closing window leaves the container
  // consistent (see above).
  void ShowTab(CChatDlg* window) override;
  void RemoveTab(CChatDlg* window) override;
  void DropDeletedTab(const CChatDlg* window) override;
  bool FlashFlag() const { return m_flashFlag; }

 protected:
  bool OnInitDialog() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  QRect OnSizing(Qt::Edges edges, const QRect& rect) override;
  void OnCancel() override { CloseAll(); }

 private:
  CCombinedChatWnd();
  ~CCombinedChatWnd() override;
  // The window becomes a child below the tab strip, its caption buttons hidden.
  void Adopt(CChatDlg* window);
  // The window stands alone again at rect.
  static void Release(CChatDlg* window, const QRect& rect);
  void LayoutControls();
  // Takes the window's entry out; then re-lays out, reselects, dissolves or goes.
  void Forget(CChatDlg* window);
  // One tab left: it stands alone where the container's client area was; the container goes.
  void Dissolve();
  void Destroy();
  std::vector<int> TabWidths() const;

  std::vector<QPointer<CChatDlg>> m_tabs;
  std::vector<bool> m_flashing;
  int m_selected = -1;
  bool m_flashFlag = false;
  bool m_closingAll = false;
};
