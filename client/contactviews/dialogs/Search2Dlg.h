#pragma once
// The find dialog "查找": three tabs ("找人", "找部门", "找群") over one search box, and the
// results nine to a page in a grid of three columns and three rows, the keyword highlighted;
// each cell offers its actions (profile, add as friend, send a message, join the group).
// People and departments are searched in the local contact store, groups through the server,
// whose answer (GroupSearchDialogCalls) and friend-validation settings
// (FriendSearchDialogCalls) reach the dialog while it exists. At most one exists: its opener
// keeps a guarded reference, and the dialog deletes itself when it closes. The state lives in
// CSearch2Model; the countdown of a group search runs on a timer host that tests replace.
// UI thread.

#include <QImage>

#include <array>
#include <memory>

#include "ExControl.h"
#include "ExDialog.h"
#include "FriendSearchDialogCalls.h"
#include "GroupSearchDialogCalls.h"
#include "Search2Model.h"
#include "SharedAnimation.h"

class CExEdit;
class ContactPaneHost;
class PaneDialogs;
class TimerHost;

class CSearch2Dlg : public CExDialog,
                    public GroupSearchDialogCalls,
                    public FriendSearchDialogCalls {
 public:
  enum Element {
    kClose = 1,
    kMinimise = 2,
    kSearch = 3,
    kCaption = 4,
    kPersonTab = 5,
    kKindLabel = 6,
    kDepartmentTab = 7,
    kResultCaption = 8,
    kPageText = 9,
    kPrevious = 10,
    kNext = 11,
    kStatus = 12,
    kGroupTab = 13,
    kFirstCell = 14,  // cell k, position j: 14 + 6k + j
  };
  // The positions of a cell's elements.
  enum CellPart {
    kPicture = 0,
    kName = 1,
    kSecondLine = 2,
    kAddFriend = 3,
    kSendMessage = 4,
    kJoin = 5
  };
  static constexpr int kWidth = 570;
  static constexpr int kHeight = 472;
  static constexpr int kCountdownTimer = 2;
  // The id of a cell's element.
  static constexpr int CellElement(int cell, int part) { return kFirstCell + 6 * cell + part; }

  // countdown: where timer 2 (the group search's seconds) runs; null: the window's timers.
  CSearch2Dlg(CContactStore& store, ContactPaneHost& host, PaneDialogs& dialogs,
              TimerHost* countdown = nullptr);
  ~CSearch2Dlg() override;

  CSearch2Model& Model() { return m_model; }
  CExControl& ElementAt(int id);
  CExEdit& SearchBox() { return *m_editSearch; }
  bool Typing() const { return m_bTyping; }
  int HoverCell() const { return m_nHoverCell; }
  // The rectangle of a grid cell (its hover area).
  static QRect CellRect(int cell);

  // Runs a search with the box's text (the search button, Enter).
  void StartSearch();
  // One tick of timer 2.
  void CountdownTick();
  // Restores and raises the window.
  void BringForward();

  // GroupSearchDialogCalls
  bool PendingSearch(std::uint32_t& transactionId) override;
  void ClearSearchResults() override;
  void AppendSearchResult(const GroupApplyInfo& info) override;
  void SearchAnswered() override;
  // FriendSearchDialogCalls
  void RedrawSearchResults() override;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void OnTimer(UINT_PTR id) override;
  // Closing (the close element, Escape, the window manager) ends the dialog for good.
  void OnCancel() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateElements();
  void CreateRowElements();
  void SwitchKind(int kind);
  void ShowResultPage();
  void RefreshAll();  // page, caption, page buttons, status, page text
  void UpdateResultCaption();
  void UpdatePageButtons();
  void UpdateStatusLine();
  void UpdatePageText();
  void UpdateKindLabel();
  void MovePage(int delta);
  void OnSetFocusSearch();
  void OnKillFocusSearch();
  void UpdateSearchBoxColour();
  void SetHover(int cell);
  void OnCellAction(int cell, int part);
  void JoinGroup(std::uint32_t sid);
  QImage AvatarPicture(std::int32_t id, std::int32_t avatar) const;
  const QString& Placeholder() const;
  void StartCountdown();
  // The turning progress mark beside the waiting text: runs while a group search waits.
  void ShowSpinner(bool on);

  ContactPaneHost& m_host;
  PaneDialogs& m_dialogs;
  std::unique_ptr<TimerHost> m_ownTimers;
  TimerHost* m_countdown;
  CSearch2Model m_model;
  std::array<CExControl, kGroupTab + 1> m_frame;  // by element id; 0 unused
  std::array<std::array<CExControl, 6>, kFindCellsPerPage> m_rows;
  CExEdit* m_editSearch = nullptr;  // child widget
  std::vector<FindCell> m_cells;    // the cells of the page shown
  const QImage* m_pFormImage = nullptr;
  const QImage* m_pCircleImage = nullptr;
  const QImage* m_pHintImage = nullptr;
  std::shared_ptr<SharedAnimation> m_spinner;
  int m_nSpinnerToken = -1;
  bool m_bSpinning = false;
  QImage m_groupPicture;
  bool m_bTyping = false;
  int m_nHoverCell = -1;
  bool m_bFirstShow = true;
};
