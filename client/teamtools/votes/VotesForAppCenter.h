#pragma once
// The votes window of the signed-in period as the application centre reaches it through the
// votes calls of AppToolCalls.h: opened from the votes launcher (raised when it is open
// already), told the vote notices the centre does not act on itself, the start results and the
// list reloads. It runs on the system's clock, asks through the skinned message box, picks
// participants through the contact views' picker and queues its requests on the application
// channel.

#include <memory>

#include "WinTypes.h"

class CVoteDlg;
class VoteHost;

class VotesForAppCenter {
 public:
  VotesForAppCenter();
  ~VotesForAppCenter();
  VotesForAppCenter(const VotesForAppCenter&) = delete;
  VotesForAppCenter& operator=(const VotesForAppCenter&) = delete;

  bool IsVotesOpen();
  void RaiseVotes();
  void CreateVotes();
  void OnStartVoteResult(LPARAM value);
  void ReloadVotes();
  void OnVoteEvent(WPARAM code, LPARAM value);

  CVoteDlg* Window() const { return m_window.get(); }

 private:
  std::unique_ptr<VoteHost> m_host;
  std::unique_ptr<CVoteDlg> m_window;
};
