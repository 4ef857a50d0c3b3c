#pragma once
// The votes window "投票": the user's votes under three tabs, "最近" (the open votes not voted
// in, then filled up to 10 with open voted and closed votes), "往期" (closed and voted votes)
// and "我发起的" (started by the user), 25 a page with the page label and the page buttons;
// on the right the shown vote (VoteShowDlg.h) or the start-vote form (VoteStartDlg.h) behind
// "发起新投票". It reads the votes through the vote model and follows the application centre's
// vote notices: lists changed, counts changed (after the user's own cast the window shows
// "往期" with that vote), comments stored, a vote deleted (by whoever, from whichever
// terminal: it leaves the lists, the shown vote stays unless it was the one), a start result,
// and the start right.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ExControl.h"
#include "ExDialog.h"
#include "VoteModel.h"
#include "VoteRecord.h"

class CVoteListDlg;
class CVoteShowDlg;
class CVoteStartDlg;
class VoteHost;

class CVoteDlg : public CExDialog {
 public:
  enum Element {
    kClose = 1,
    kMinimize,
    kTitle,
    kStart,
    kRecentTab,
    kPastTab,
    kMineTab,
    kPageText,
    kPrevious,
    kNext
  };
  enum Tab { kRecent = 0, kPast = 1, kMine = 2 };
  static constexpr int kPageSize = 25;
  static constexpr int kWidth = 802;
  static constexpr int kHeight = 580;

  CVoteDlg(VoteHost& host, std::int32_t ownId);
  ~CVoteDlg() override;

  void Create();

  void ReloadAll();
  void ReloadAfterVoting();
  // A notice of the application centre (kMsgVoteNotice codes).
  void OnNotice(WPARAM code, LPARAM value);
  void OnStartVoteResult(LPARAM value);
  void RemoveVote(std::int32_t sid);
  void ShowVote(std::int32_t sid);
  void OnVoteSelected(std::int32_t sid);
  void SelectTab(int tab);
  void NextPage(int step);
  void StartNew();

  int CurrentTab() const { return m_tab; }
  int Page(int tab) const { return m_pages[static_cast<std::size_t>(tab)]; }
  int PageCount(int tab) const;
  const std::vector<VoteRecord>& TabVotes(int tab) const {
    return m_lists[static_cast<std::size_t>(tab)];
  }
  CVoteListDlg* Pane(int tab) const { return m_panes[static_cast<std::size_t>(tab)]; }
  CVoteShowDlg* Detail() const { return m_detail; }
  CVoteStartDlg* StartForm() const { return m_start; }
  CExControl& ElementAt(int id) { return m_elements[static_cast<std::size_t>(id)]; }
  const VoteModel& Model() const { return m_model; }
  std::int32_t ShownVote() const { return m_shownVote; }

 protected:
  bool OnInitDialog() override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;
  void LoadSkin() override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  void CreateElements();
  void CreatePanes();
  void LoadAllVotes();
  void BuildRecentList();
  void BuildPastList();
  void BuildMineList();
  void ShowPage(int tab, bool showFirst);
  void UpdatePager(int tab);

  VoteHost& m_host;
  std::int32_t m_ownId;
  VoteModel m_model;
  std::vector<VoteRecord> m_all;
  std::array<std::vector<VoteRecord>, 3> m_lists;
  std::array<int, 3> m_pages{1, 1, 1};
  std::array<std::int32_t, 3> m_remembered{};
  std::array<CVoteListDlg*, 3> m_panes{};  // children, deleted with the window
  CVoteShowDlg* m_detail = nullptr;
  CVoteStartDlg* m_start = nullptr;
  int m_tab = kRecent;
  std::int32_t m_shownVote = 0;
  std::int32_t m_castVote = 0;
  bool m_reloading = false;
  const QImage* m_form = nullptr;
  std::array<CExControl, kNext + 1> m_elements;
};
