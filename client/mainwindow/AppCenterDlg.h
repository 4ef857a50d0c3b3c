#pragma once
// The application centre: the main window's page of six large launchers for the collaboration
// tools (address book, web bookmarks, notes, votes, bulletin board, data line), laid out in a
// grid that reflows with the page's width. It opens the tools' windows (AppToolCalls), marks
// the vote launcher while new votes wait, gathers the notices for the timed tip near the tray,
// and receives the vote channel's answers and notices and the files of the data line. A child
// of the main window, shown on its tab (MainWindowPane). UI thread.

#include <QString>

#include <array>
#include <functional>
#include <vector>

#include "ExControl.h"
#include "ExDialog.h"
#include "MainWindowPane.h"

class CAppCenterDlg : public CExDialog, public MainWindowPane {
  DECLARE_MESSAGE_MAP()

 public:
  enum Launcher {
    kAddressBook = 1,
    kBookmarks = 2,
    kNotes = 3,
    kVotes = 4,
    kBulletin = 5,
    kDataLine = 6
  };
  static constexpr UINT_PTR kNoticeTimer = 1;
  static constexpr UINT kNoticeTimerMs = 10000;
  // Notices waiting for the tip.
  static constexpr int kNewVoteNotice = 0;
  static constexpr int kBulletinNotice = 1;
  // The vote notice that opens the votes window as the launcher does.
  static constexpr WPARAM kOpenVotesEvent = 3138;

  // Asks the user (the message box over this page: text, caption) and gives the button's
  // result (1 OK); tests put their own.
  using Ask = std::function<int(const QString& text)>;

  // Created hidden as a child of the main window; Create() builds it.
  explicit CAppCenterDlg(QWidget* parent);
  ~CAppCenterDlg() override;

  // Hides or shows a launcher; the others reflow.
  void SetLauncherShown(int id, bool shown);
  CExControl& LauncherElement(int id) { return m_launchers[id - 1]; }
  // seen false marks the vote launcher (new votes wait) and keeps it in setup.ini [Vote]
  // NewCom; true takes the mark off. The main window's tab mark follows.
  void SetNewVoteFlag(bool seen);
  bool HasNewVoteMark() const;
  // The votes launcher: asks to close an open start-a-vote window first, then raises the votes
  // window or opens it (which takes the new-vote mark off).
  void OpenVotes();
  // The notices gathered since the last tip, at most one tip of each kind.
  void ShowPendingNotices();
  const std::vector<int>& PendingNotices() const { return m_pendingNotices; }
  void SetAsk(Ask ask) { m_ask = std::move(ask); }

  // Whether a received file's local name is a picture: by its extension, in any case.
  static bool IsPictureFile(const QString& name);
  // The folder the data line receives into (created when missing).
  static QString MobileFileFolder();

  // MainWindowPane.
  QWidget* Widget() override { return this; }
  void SetPaneTimer(bool running) override { m_bPaneTimer = running; }
  bool IsPaneTimerRunning() const override { return m_bPaneTimer; }
  void TakeFocus() override { RestoreFocus(); }
  void ReloadSkinIfBehind(const QString& skinDir) override;
  std::vector<std::uint32_t> SelectedIds() const override { return {}; }
  int ItemCount() const override { return 0; }

 protected:
  bool OnInitDialog() override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  void OnTimer(UINT_PTR id) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void LayoutLaunchers();
  LRESULT OnAppCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnVoteEvent(WPARAM wParam, LPARAM lParam);
  LRESULT OnDataLineFile(WPARAM wParam, LPARAM lParam);
  LRESULT OnDataLineFileLogged(WPARAM wParam, LPARAM lParam);

  bool m_bInitialised = false;
  std::array<CExControl, 6> m_launchers;  // by id - 1
  std::vector<int> m_pendingNotices;
  QString m_strSkinFolder;  // the skin folder of the last load
  bool m_bPaneTimer = false;
  Ask m_ask;
};
