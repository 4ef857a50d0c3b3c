#pragma once
// The bookmarks window ("网络书签"): the user's web bookmarks in a list, and in the same place
// an embedded page view with back, forward and refresh. A click on a bookmark opens it: in the
// view, or in the user's own browser when the setting [BookMark] opentype is not 0. Only web
// addresses open ("http://" put in front of one without a scheme); another scheme is refused
// with a notice in the window. The list's menu opens, marks or unmarks the default, modifies and
// deletes; the add button runs the editor. The first opening in a process opens the default
// bookmark (the last marked one the list had when loaded).

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "BookmarkAddress.h"
#include "BookmarkStore.h"
#include "TenSileDialog.h"

class IBrowserControl;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;

class CBookMarkListDlg : public CTenSileDialog {
 public:
  // Menu commands of the list.
  enum Command : int {
    kOpen = 43012,
    kSetDefault = 43013,
    kCancelDefault = 43014,
    kModify = 43015,
    kDelete = 43016
  };

  CBookMarkListDlg(BookmarkStore store, std::unique_ptr<IUrlOpener> opener);
  ~CBookMarkListDlg() override;

  // Opens the default bookmark found at loading; nothing without one.
  void OpenUrlInBrowser();
  // Leaves the list for the view (blank) or comes back to it.
  void ToggleList();
  // Shows the window the way the application centre does: the first time with the default
  // bookmark opened, later back in list mode and raised.
  void ShowFromLauncher();

  // Opens the bookmark of the row.
  void OpenBookmark(int row);
  // Runs a menu command on the selected row.
  void RunCommand(int command);
  // The menu of the selected row (nullptr without one).
  std::unique_ptr<QMenu> CreateRowMenu();
  // Runs the editor for a new bookmark (the editor is given to edit before it runs, for
  // tests; null: the user edits).
  std::function<bool(class CEditBookMarkDlg&)> runEditor;
  void AddBookmark();

  bool ListMode() const { return m_listMode; }
  const QString& CurrentAddress() const { return m_currentAddress; }
  const std::vector<BookmarkRecord>& Records() const { return m_records; }
  QListWidget& List() { return *m_list; }
  QLabel& Notice() { return *m_notice; }
  QPushButton& CloseButton() { return *m_close; }
  IBrowserControl* Browser() { return m_browser; }

 protected:
  void DrawDialog(QPainter* dc) override;
  void resizeEvent(QResizeEvent* event) override;
  void OnCancel() override;

 private:
  void LoadBookmarks();
  QString Label(const BookmarkRecord& record) const;
  void Relabel();
  void UnmarkOthers(int row);
  void LayoutControls();
  bool RunModalEditor(CEditBookMarkDlg& editor);

  BookmarkStore m_store;
  std::unique_ptr<IUrlOpener> m_opener;
  std::vector<BookmarkRecord> m_records;  // one per list row, in row order
  QListWidget* m_list;
  IBrowserControl* m_browser = nullptr;  // a child widget, owned by this window
  QLabel* m_title;
  QLabel* m_notice;
  QPushButton* m_add;
  QPushButton* m_toList;
  QPushButton* m_forward;
  QPushButton* m_back;
  QPushButton* m_refresh;
  QPushButton* m_minimise;
  QPushButton* m_maximise;
  QPushButton* m_close;
  QString m_currentAddress;
  bool m_listMode = true;
  bool m_pageLoaded = false;
  bool m_firstOpen = true;
};
