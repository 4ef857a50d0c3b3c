#pragma once
// What the application centre asks of the tool windows it launches (address book, votes,
// bulletin board, data line; the notes window has NoteWindowCalls, the bookmarks window
// BookmarkWindowCalls) and of the main window's mark on its tab. The tools register their
// implementation when they exist (UpwardCalls.h). UI thread.

#include <QString>

#include "UpwardCalls.h"
#include "WinTypes.h"

struct DataLineFileRecord;
struct DataLineItem;

class AppToolCalls : public UpwardCalls<AppToolCalls> {
 public:
  // The data-line window, created hidden when the page initialises; it receives into the
  // folder.
  virtual void CreateHiddenTools(const QString& /*dataLineFolder*/) {}
  // Launchers 1 and 5 (address book, bulletin board): creates the
  // tool's window, or brings the existing one back to the front; 6 opens the data line with its
  // history.
  virtual void OpenTool(int /*launcherId*/) {}
  // The start-a-vote window: whether it is open, and closing it for good.
  virtual bool IsStartVoteOpen() { return false; }
  virtual void CloseStartVote() {}
  // The votes window: whether it is open; raising it; creating and showing it.
  virtual bool IsVotesOpen() { return false; }
  virtual void RaiseVotes() {}
  virtual void CreateVotes() {}
  // The start-a-vote window's answer from the server: the message box over it (text, icon,
  // button set), its closing after a started vote, its submit button enabled again.
  virtual void ShowStartVoteAnswer(const QString& /*text*/, int /*icon*/, int /*buttons*/) {}
  virtual void FinishStartVote() {}
  virtual void EnableStartVoteSubmit() {}
  // The answer when only the votes window is open.
  virtual void OnStartVoteResult(LPARAM /*value*/) {}
  // The open votes window lists the votes again.
  virtual void ReloadVotes() {}
  // A notice of the vote answers and windows the page does not act on itself.
  virtual void OnVoteEvent(WPARAM /*code*/, LPARAM /*value*/) {}
  // The main window's mark of new items on the application-centre tab: seen takes it off.
  virtual void UpdateAppCenterBadge(bool /*seen*/) {}
  // A file that came over the data line (picture or other file), live or from the log.
  virtual void OnDataLineFile(const DataLineFileRecord& /*file*/, bool /*picture*/,
                              bool /*logged*/) {}
  // A text that came over the data line from one of the user's devices: the data line opens
  // with its history and shows it.
  virtual void OnDataLineText(const DataLineItem& /*item*/) {}
};
