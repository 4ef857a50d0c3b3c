/*
 * Turns the main window's calls on the application tools into lines of text and hands them to
 * CallRecorder under the name "application tools", so a test can compare what was asked for with
 * no tool window open. The overrides keep no state and answer nothing. Opening the bulletin
 * launcher is the exception: it is passed on to the current BulletinWindowCalls and leaves no line
 * under this name.
 */
#pragma once
// A recording stand-in of the application centre's tool windows for the main window tests
// (CallRecorder.h).

#include "AppToolCalls.h"
#include "BulletinWindowCalls.h"
#include "CallRecorder.h"
#include "DataLineItem.h"

class AppToolStandIn : public AppToolCalls {
 public:
  void CreateHiddenTools(const QString&) override { Record(u"create the data-line window hidden"); }
  // Launcher 5 returns before Record is reached; launcher 6, for example, gives "open the tool of
  // launcher 6".
  void OpenTool(int launcherId) override {
    // The bulletin board's launcher opens the bulletin window.
    if (launcherId == kBulletinLauncher) return BulletinWindowCalls::Current().Open();
    Record(QStringLiteral("open the tool of launcher %1").arg(launcherId));
  }
  void CloseStartVote() override { Record(u"close the start-a-vote window"); }
  void RaiseVotes() override { Record(u"raise the votes window"); }
  void CreateVotes() override { Record(u"open the votes window"); }
  void ShowStartVoteAnswer(const QString& text, int icon, int buttons) override {
    Record(QStringLiteral("tell \"%1\" over the start-a-vote window (%2, %3)")
               .arg(text)
               .arg(icon)
               .arg(buttons));
  }
  void FinishStartVote() override { Record(u"close the start-a-vote window after its vote"); }
  void EnableStartVoteSubmit() override { Record(u"enable the start-a-vote window's submit"); }
  void OnStartVoteResult(LPARAM value) override {
    Record(QStringLiteral("tell the votes window the start result %1").arg(value));
  }
  void ReloadVotes() override { Record(u"list the votes again"); }
  void OnVoteEvent(WPARAM code, LPARAM value) override {
    Record(QStringLiteral("handle vote notice %1 (%2)").arg(code).arg(value));
  }
  void UpdateAppCenterBadge(bool seen) override {
    Record(seen ? QStringLiteral("take the mark off the application-centre tab")
                : QStringLiteral("mark the application-centre tab"));
  }
  // The file record is ignored and only the two flags shape the line: a logged picture gives "show
  // a picture from the data line (logged)", and without logging the empty string removes the
  // ending.
  void OnDataLineFile(const DataLineFileRecord&, bool picture, bool logged) override {
    Record(QStringLiteral("show a %1 from the data line%2")
               .arg(picture ? QStringLiteral("picture") : QStringLiteral("file"))
               .arg(logged ? QStringLiteral(" (logged)") : QString()));
  }
  // Calls CallRecorder itself, since the private Record has no parameter for the item's content,
  // which goes along as a separate third argument.
  void OnDataLineText(const DataLineItem& item) override {
    CallRecorder::Record(u"application tools",
                         QStringLiteral("show a text from data-line device %1").arg(item.device),
                         item.content);
  }

 private:
  static constexpr int kBulletinLauncher = 5;
  // The view may refer to a temporary string built in the call's argument, which lives until the
  // call has returned.
  static void Record(QStringView what) { CallRecorder::Record(u"application tools", what); }
};
