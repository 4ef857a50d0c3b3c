#pragma once
// The votes window of the signed-in period as the application centre reaches it
// (AppToolCalls.h): opened from the votes launcher (raised when it is open already), told the
// vote notices the centre does not act on itself, the start results and the list reloads. It
// runs on the system's clock, asks through the skinned message box, picks participants through
// the contact views' picker and queues its requests on the application channel. The tools of
// the interface that are not built yet keep their recording stand-in.

#include <memory>

#include "AppToolStandIn.h"

class CVoteDlg;
class VoteHost;

class VotesForAppCenter final : public AppToolStandIn {
 public:
  VotesForAppCenter();
  ~VotesForAppCenter() override;
  VotesForAppCenter(const VotesForAppCenter&) = delete;
  VotesForAppCenter& operator=(const VotesForAppCenter&) = delete;

  bool IsVotesOpen() override;
  void RaiseVotes() override;
  void CreateVotes() override;
  void OnStartVoteResult(LPARAM value) override;
  void ReloadVotes() override;
  void OnVoteEvent(WPARAM code, LPARAM value) override;

  CVoteDlg* Window() const { return m_window.get(); }

 private:
  std::unique_ptr<VoteHost> m_host;
  std::unique_ptr<CVoteDlg> m_window;
};
