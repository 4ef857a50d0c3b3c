#pragma once
// The quick-reply panel of a visitor conversation: a child of the conversation window whose
// whole area is the quick-reply tree with three groups, "我的回复", "公共回复" and "常用资料".
// A double-clicked reply or file goes to the conversation window (3173, wParam 4 a reply, 5 a
// file) for its input; the tree's edit, add and order buttons open the my-reply editor and
// the ordering window (one of each at a time). The panel never reads the tables itself: every
// open panel is loaded with the same lists (QuickReplyLists.h) when anything changed, and a
// change made here (3172) goes to the main window, which reloads them all. The group open
// when the conversation closes is kept in setup.ini ([QuickReplyTree] value, 1 by default) and
// opened at the first load; later loads keep the group the user opened. UI thread.

#include <QPointer>

#include <array>
#include <memory>

#include "ExDialog.h"
#include "PrivateReplyDlg.h"
#include "QuickReplyLists.h"
#include "QuickReplyTree.h"
#include "ReplyOrderDlg.h"

class CQuickReplyDlg : public CExDialog {
 public:
  // The groups by their number in setup.ini.
  enum Group { kNoGroup = 0, kMyReplies = 1, kPublicReplies = 2, kPublicFiles = 3 };
  static constexpr int kMaxOwnReplies = 100;

  CQuickReplyDlg(QWidget* parent, HWND chatWindow);
  ~CQuickReplyDlg() override;

  // Builds the tree (once) and loads it with the lists.
  void Create(std::shared_ptr<const QuickReplyLists> lists);
  bool IsCreated() const { return m_created; }
  // Rebuilds the tree from the lists (kept, shared with the other panels); an open ordering
  // window takes the new own replies.
  void LoadTree(std::shared_ptr<const QuickReplyLists> lists);
  // Writes the open group into setup.ini (the conversation window closes).
  void SaveTreeState() const;
  // The open group: public replies before public files before own replies.
  Group OpenGroup() const;
  HTREEITEM GroupItem(Group group) const;

  CQuickReplyTree& Tree() { return m_tree; }
  const QuickReplyLists& Lists() const { return *m_lists; }
  CPrivateReplyDlg* Editor() const { return m_editor; }
  CReplyOrderDlg* OrderWindow() const { return m_order; }
  // Opens the editor, empty or for one of the own replies (the add and edit buttons).
  void OpenEditor(const QuickReplyPhraseRecord* change);
  void OpenOrderWindow();

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  DECLARE_MESSAGE_MAP()
  LRESULT OnTreeClick(WPARAM wParam, LPARAM lParam);
  LRESULT OnTreeDoubleClick(WPARAM wParam, LPARAM lParam);
  LRESULT OnRepliesChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnAddRefused(WPARAM wParam, LPARAM lParam);
  QString SetupFile() const;

  HWND m_chatWindow;
  CQuickReplyTree m_tree;
  std::shared_ptr<const QuickReplyLists> m_lists;  // never null
  std::array<HTREEITEM, 4> m_groups{};  // by Group; [0] unused
  int m_rememberedGroup = -1;           // -1 before the first load
  QPointer<CPrivateReplyDlg> m_editor;
  QPointer<CReplyOrderDlg> m_order;
  bool m_created = false;
};
