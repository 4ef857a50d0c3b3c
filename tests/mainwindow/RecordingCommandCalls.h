/*
 * Replaces the window behind MainCommandHost so that commands run without any user interface.
 * State questions return public fields and leave no trace, while actions append one line to calls
 * through Note and change nothing else. Ask does both: it writes its line, then takes an answer
 * from the queue. A test therefore fills the fields first, runs a command, and compares calls,
 * whose order is the order of the calls.
 */
#pragma once
// The main window as its commands see it: the presence and flags set by the test, the answers
// of the message box taken in order, and every call written to a list.

#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

#include "MainCommandHost.h"

class RecordingCommandCalls : public MainCommandHost {
 public:
  int OwnPresence() override { return presence; }
  // The status calls leave presence alone: after SetStatusAway, OwnPresence still returns 2 until
  // the test sets the field.
  void SetStatusOnline() override { Note("SetStatusOnline"); }
  void SetStatusAway() override { Note("SetStatusAway"); }
  void SetStatusOffline() override { Note("SetStatusOffline"); }
  void UpdateOwnAvatar() override { Note("UpdateOwnAvatar"); }
  void LoadOwnContact() override { Note("LoadOwnContact"); }
  bool SignInRunning() override { return signInRunning; }
  // The parameter hides the field of the same name, so the line carries the presence asked for,
  // not the one held.
  void SignInAgain(int presence) override { Note(QStringLiteral("SignInAgain %1").arg(presence)); }
  void CancelReloginTimer() override { Note("CancelReloginTimer"); }
  bool OrganisationModeSwitched() override { return modeSwitched; }
  int AccountChanged() override { return accountChanged; }
  // Without a queued answer the box counts as closed by its cancel button.
  int Ask(const QString& text, int buttons) override {
    // Written before an answer is looked up, so an unanswered question is listed too. The text
    // goes in last, which keeps a %1 inside it from being replaced by the number; buttons 4 and
    // text "Quit?" give "Ask4 Quit?".
    Note(QStringLiteral("Ask%1 %2").arg(buttons).arg(text));
    if (answers.empty()) return 2;
    // Reached with at least one answer queued, since front() on an empty deque is undefined.
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void RestartProgram(const QString& argument) override { Note("RestartProgram " + argument); }
  void MarkQuitting() override { Note("MarkQuitting"); }
  void ShowFeedTab(bool shown) override { Note(shown ? "ShowFeedTab" : "HideFeedTab"); }
  void LayOutHeader() override { Note("LayOutHeader"); }
  void QuitApplication() override { Note("QuitApplication"); }
  bool RemoteAssistanceRunning() override { return remoteAssistance; }
  void EndRemoteAssistanceRequests() override { Note("EndRemoteAssistanceRequests"); }
  std::vector<std::int32_t> SearchBoxIds() override { return searchIds; }
  void StartChatFromSearch() override { Note("StartChatFromSearch"); }
  void OpenChatWindow(std::int32_t contactId, bool chooseFiles) override {
    // Contact 7 gives "OpenChatWindow 7", or "OpenChatWindow 7 files" when files are to be chosen.
    Note(QStringLiteral("OpenChatWindow %1%2").arg(contactId).arg(chooseFiles ? " files" : ""));
  }
  void ShowOrganisationTab(int viewType) override {
    Note(QStringLiteral("ShowOrganisationTab %1").arg(viewType));
  }
  void RequestSync() override { Note("RequestSync"); }
  void CreatePublicGroup() override { Note("CreatePublicGroup"); }
  void ShowMainWindow() override { Note("ShowMainWindow"); }
  void OpenSystemSetup(int page) override { Note(QStringLiteral("OpenSystemSetup %1").arg(page)); }
  void OpenPersonalSetup() override { Note("OpenPersonalSetup"); }
  void OpenMessageManager() override { Note("OpenMessageManager"); }
  void OpenFindDialog() override { Note("OpenFindDialog"); }
  void ShowAboutBox() override { Note("ShowAboutBox"); }

  void Note(const QString& call) { calls << call; }

  int presence = 2;
  bool signInRunning = false;
  bool modeSwitched = false;
  int accountChanged = 0;
  bool remoteAssistance = false;
  std::vector<std::int32_t> searchIds;
  // Used up from the front: with 6 and 7 queued, the third question gets 2.
  std::deque<int> answers;
  QStringList calls;
};
