#pragma once
// The whole client in a process of its own, signed in and driven line by line from its
// standard input, for the checks and the benchmark that need two real clients talking through
// the stand-in service. Run() runs the client as the program does (the login window signs the
// account in at once, as a start with the account and its password does, then the main window
// with everything behind it) and
// ScriptedClient drives it once the main window runs.
//
// It opens the one-to-one conversation with its first peer as soon as the peer is known and
// prints "ready". Commands (one a line; <text> is percent-encoded UTF-8) and what they print:
//   open <id>          the conversation with that contact becomes the current window: "done open"
//   type <text>        the current window's input holds the text: "done type"
//   emoticon           the first system emoticon goes in as the picker puts it: "done emoticon"
//   picture <path>     the picture file goes in, and once the picture worker made its copy:
//                      "done picture"
//   send <n>           "sent <n> <ns>", then the window's send, then "done send"
//   shake              the window's shake button: "done shake"
//   assist             the window asks to control the peer's desktop: "done assist"
//   voice              the current window's voice button: "clicked <ns>", then "done voice"
//   voicestate         "voice <panel> <accepted> <established> <caption>": whether the window
//                      has a voice panel, whether its call was accepted and its sound
//                      established (1 or 0), and its caption or duration (percent-encoded);
//                      then "done voicestate"
//   voiceaccept        the voice panel's 接受: "clicked <ns>", then "done voiceaccept" (so
//                      too each button of the panel below)
//   voicehangup        the voice panel's 挂断: "done voicehangup"
//   voicegrab <path>   the voice panel drawn into this PNG file: "done voicegrab"
//   group <creator> <n> <ids>  the multi-person conversation (creator, n) with the members
//                      (comma-separated) opened as the current window; its name prompts are
//                      cancelled from then on (a meeting's host sets no password): "done group"
//   meetingstate       "meeting <panel> <in the meeting> <call established> <member ids>" (ids
//                      comma-separated, "-" for none); then "done meetingstate"
//   meetingjoin, meetingexit, meetingdissolve  the meeting panel's 加入, 退出 or 解散 (shown
//                      and enabled): "done meetingjoin" ...
//   meetingkick <id>   the host's "踢出会议" of the member: "done meetingkick"
//   tools              "tools <assistance state> <shake> <assistance>": the state of the
//                      current window's assistance panel (-1 for none) and whether its shake
//                      and assistance buttons are enabled (1 or 0); then "done tools"
//   still              once the current window's shake (sent or received) has ended: "done still"
//   lines              "line <text>" for each paragraph of the message view (an embedded
//                      picture or emoticon as "[obj]"), then "done lines"
//   singlelog <id> [<text>]  "row <sender> <receiver> <chat type> <text>" for each chat-log row
//                      of the conversation with the contact (only those with this text when
//                      one is given), oldest first, then "done singlelog"
//   dataline           "text shown <line>" for each data-line text the client showed (the
//                      recorded call, percent-encoded), then "text stored <device> <text>" for
//                      each text row of the dataline table, oldest first; then "done dataline"
//   activate           the current window in front: "done activate"
//   deactivate         a window of another program in front: "done deactivate"
//   away <text>        the user away with the automatic reply on and this text: "done away"
//   online             the user online again: "done online"
//   bubbles            "bubble <mode> <shown|hidden> <text>" for each tray-corner bubble open
//                      (the page text of a system or OA message, else the title, a line feed
//                      and the notice; percent-encoded); then
//                      "done bubbles"
//   newmail            "newmail <shown|hidden> <kind> <waiting> <text>": the new-mail tip, the
//                      kind and text of its event on show (0 and none before the first; the
//                      text percent-encoded) and the number of events queued behind it; then
//                      "done newmail"
//   stamp              "stamp <n>": the newest message stamp the main window keeps for the
//                      current conversation (0 for none); then "done stamp"
//   files              "file <id> <state> <bytes done> <size> <path> <status>" for each item of
//                      the current window's file list (path and status as the card shows
//                      them, percent-encoded), then "done files"
//   button <id> <code> the word of this code on the card of the file with this id, as a click
//                      on it: "done button"
//   saveas <path>      the save dialogs answer this path from now on: "done saveas"
//   grab <path>        the current window, shown, drawn into this PNG file: "done grab"
//   boxopen            the message box window opens and its selected row is opened, as the
//                      user's click on "打开" does: "done boxopen"
//   scroll <id>        "scroll <value> <maximum>" of the message view's scroll bar in the shown
//                      conversation window with that contact; then "done scroll"
//   probe <n>          the UI stall probe (below): "sent <n> <ns>", then "probe <longest gap ms>
//                      <gaps over 50 ms> <ms until the message went> <UI thread's processor ms
//                      in the longest gap> <before|after the message went> <most processor ms
//                      of the UI thread between two ticks> <ms of the longest gap it waited for
//                      a processor, -1 unknown>"
//   broadcast <ids> <rtf>  a broadcast window to the comma-separated contacts, its text this
//                      RTF, sent as its send button does: "done broadcast"
//   broadcasts         "window <sender> <compose|received|notice|failed> <action shown 1|0>
//                      <receivers> <text> <rtf>" for each broadcast window, shown or kept
//                      hidden, oldest first (texts percent-encoded); then "done broadcasts"
//   reply <text>       the newest received broadcast's window opens, turns into a reply, takes
//                      the text before its quote and sends: "done reply"
//   barred <id>        "barred 1" when the send restrictions the client holds bar messages to
//                      the contact, else "barred 0"; then "done barred"
//   broadcastlog       "row <sender> <partner> <plain text> <rtf>" for each row of the
//                      broadcast log read by its style and content convention (texts
//                      percent-encoded), oldest first; then "done broadcastlog"
//   profile <text>     the own profile frame opens, its signature box takes the text and its OK
//                      is confirmed: "done profile" once the frame closed after a save
//   avatar <path>      the own profile frame opens, the avatar chooser takes the picture file
//                      as its custom picture and is confirmed, then the frame: "done avatar"
//   signature <id>     "signature <text>": the contact's signature as the client holds it
//                      (percent-encoded); then "done signature"
//   feedpost <text>    a feed post of the text mentioning the first peer at its start, stored
//                      and queued by the feed: "done feedpost"
//   feedtab            the feed tab shown and opened on its home view (opened anew when it is
//                      the current tab): "done feedtab"
//   feeddelete         the delete of the newest stored feed item queued, whoever posted it:
//                      "done feeddelete"
//   feedhome           "feed <home tab caption> <home view shown 1|0> <page text> <application
//                      centre's button marked 1|0>" (texts percent-encoded; "0 -" in place of
//                      the shown flag and text before the page loaded); then "done feedhome"
//   feedcaption        "caption <home tab caption, percent-encoded> <steady clock ns when read>";
//                      then "done feedcaption"
//   feedlike           the newest stored feed item liked as its page likes it: "done feedlike"
//   feedcomment <text> the text commented on the newest stored item as its page comments:
//                      "done feedcomment"
//   feedrows           "row likes <n>" and "row comment <text>" for each live comment of the
//                      newest stored item (percent-encoded); then "done feedrows"
//   feedpublish <text> the text and two pictures of its own published through the publish
//                      window: "done feedpublish"
//   feedpictures       "pictures <n>": the received pictures the home page shows, loaded
//   feeddeletes        "deletes <n>": the delete links of the home page (the user's own items)
//   feeddetail         the detail window opened on the newest stored item: "done feeddetail"
//   feeddetaillike     "like <the detail page's like link>" ("-" without the window's page)
//   feedrelated        the related tab opened: "related <its page text>"
//   quit               the main window ends
// A voice panel of a window the script opened is reported as "panelshown <ns>" once the turn
// of the event loop that first painted it ends.
// With the timing marks on (TimingMarks.h) the send command marks "send.returned" when the
// window's send call has returned, and the first paint of the view after a marked body was
// written marks "view.paint".
// Each marked body ("#<n>#") written into the current window's message view is reported as
// "shown <n> <ns>" once the turn of the event loop that painted it ends (steady clock, shared by
// the processes of the machine). A command that cannot be carried out prints "failed <what>".
//
// The probe puts the text of message n and five pictures (<picture folder>/large0.jpg ...
// large4.jpg) into the input, each picture in its own turn of the event loop as a user would,
// and sends at once; a 5 ms timer measures the longest gap of the UI thread from the start
// until the message went and 500 ms more.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class CChatDlg;
class CDongTaiShowDlg;
class ChatFileDialogs;
class PanePrompts;
class CKivDlg;
class CPersonalSetupDlg;
class SignedInPeriod;

class ScriptedClient : public QObject {
 public:
  ScriptedClient(SignedInPeriod& period, CKivDlg& main, std::int32_t peerId, QString pictureFolder);
  ~ScriptedClient() override;

  // Runs the client of the program folder signed in as the account with the password; argc
  // and argv go to the Qt application. The process's exit code.
  static int Run(int argc, char** argv, const QString& programFolder, const QString& account,
                 const QString& password, std::int32_t peerId, const QString& pictureFolder);

  // The text of message n with its marker.
  static QString MessageText(int n);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool OpenConversation(std::int32_t peerId);
  void OpenFirstWhenKnown();
  void ReadCommands();
  void Run(const QByteArray& line);
  void InsertEmoticon();
  // Says "voice ..." of the current window's voice panel (voicestate).
  void SayVoiceState();
  // Opens the multi-person conversation as the current window; its name prompts are cancelled.
  bool OpenGroup(std::int32_t creatorId, std::int32_t chatId,
                 const std::vector<std::int32_t>& members);
  // Says "meeting <panel> <in the meeting> <call established> <member ids>" (meetingstate).
  void SayMeetingState();
  // The home tab's caption, whether the home view is shown, and the text of its page.
  void SayFeedHome();
  // The likes and comments of the newest stored feed item.
  void SayFeedRows();
  // Says "<word> <the script's result over the view's page>" ("-" without a page), then
  // "done <command>".
  void SayFeedPage(CDongTaiShowDlg* view, const QString& script, const QByteArray& word,
                   const QByteArray& command);
  // Publishes the text with two pictures through the publish window; says "done feedpublish"
  // once the post has been handed over.
  void PublishFeed(const QString& text);
  // Fills the publish window and presses its publish button; false when it did not start.
  bool StartFeedPublish(const QString& text);
  void InsertPicture(const QString& path, const QByteArray& reply);
  void SendNow(int n);
  void PrintLines();
  // Every row when text is null.
  void PrintSingleLog(std::int32_t peerId, const std::optional<QString>& text);
  void PrintDataLineTexts();
  bool SendBroadcast(const QByteArray& ids, const QString& rtf);
  void PrintBroadcasts();
  bool ReplyToBroadcast(const QString& text);
  void PrintBroadcastLog();
  // Opens the own profile frame, lets the change run on it and confirms it; false when the
  // frame did not save and close. The message boxes told meanwhile are said ("told <text>")
  // and answered "确定".
  bool ChangeProfile(const std::function<bool(CPersonalSetupDlg&)>& change);
  void PrintFiles();
  bool PressFileButton(std::uint32_t fileId, int code);
  void OpenFromMessageBox();
  void PrintScroll(std::int32_t peerId);
  void Activate(QWidget* window, const QByteArray& reply);
  void StartProbe(int n);
  void InsertProbePicture(int index);
  void ProbeTick();

  SignedInPeriod& m_period;
  CKivDlg& m_main;
  std::int32_t m_firstPeer;
  QString m_pictureFolder;
  CChatDlg* m_window = nullptr;
  // The save dialogs' answers ("saveas").
  std::unique_ptr<ChatFileDialogs> m_dialogs;
  // The name prompts' answers, once a multi-person conversation opened ("group").
  std::unique_ptr<PanePrompts> m_prompts;
  // The voice panel last polished in a window of the script's, until its first paint.
  QPointer<QWidget> m_panel;
  bool m_panelShown = false;
  // A window of "another program" that takes the front from the client's.
  std::unique_ptr<QWidget> m_elsewhere;
  QString m_emoticonFile;
  QString m_emoticonCode;
  QTimer m_poll;
  std::unique_ptr<QSocketNotifier> m_input;
  QByteArray m_pending;
  // The marked bodies written since the last paint of the view.
  std::set<int> m_written;
  bool m_reportQueued = false;
  QTimer m_probe;
  int m_probeNumber = 0;
  std::int64_t m_probeStart = 0;
  std::int64_t m_lastTick = 0;
  std::int64_t m_longestGap = 0;
  // The UI thread's processor time at the last tick, within the longest gap, and the most it
  // used between two ticks.
  std::int64_t m_lastTickCpu = 0;
  std::int64_t m_longestGapCpu = 0;
  std::int64_t m_longestRun = 0;
  // The scheduler's count of the UI thread's waiting for a processor, at the last tick and
  // within the longest gap (-1 unknown).
  std::int64_t m_lastTickQueue = 0;
  std::int64_t m_longestGapQueue = -1;
  bool m_longestGapBeforeSent = false;
  std::int64_t m_probeSent = 0;
  int m_gapsOverAim = 0;
};
