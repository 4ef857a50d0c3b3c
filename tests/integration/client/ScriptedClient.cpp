/*
 * Runs the chat client inside a test process and lets a driver operate it with lines on standard
 * input, answering on standard output. The static Run starts the program and puts a ScriptedClient
 * beside the main window; that object polls until the first peer's conversation opens, says
 * "ready" and from then on reads commands. Commands act on the current conversation window,
 * m_window, or on the main window and its services. Work that needs the event loop answers later,
 * from a timer or a callback, so a reply can come after the command's own call has returned. An
 * event filter and a probe timer report when messages are painted and how long the UI thread
 * stalls.
 */
#include "ScriptedClient.h"

#include <unistd.h>

#include <QApplication>
#include <QChildEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "BroadcastLog.h"
#include "BroadcastWindowCalls.h"
#include "BrowserControl.h"
#include "BubbleTipDlg.h"
#include "CallRecorder.h"
#include "ChatCalls.h"
#include "ChatComposer.h"
#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatFileDialogs.h"
#include "ChatFilePage.h"
#include "ChatFiles.h"
#include "ChatRemoteAssist.h"
#include "Clock.h"
#include "ColMainDlg.h"
#include "ColPublishDlg.h"
#include "CompressThread.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "DongTaiShowDlg.h"
#include "EmoticonFile.h"
#include "ExControl.h"
#include "FeedController.h"
#include "FeedForMainWindow.h"
#include "FeedMessages.h"
#include "FeedStore.h"
#include "FileControl.h"
#include "FileTransferItem.h"
#include "HtmlDialogEx.h"
#include "IncomingEventCalls.h"
#include "KivApp.h"
#include "KivDlg.h"
#include "MainPanelElements.h"
#include "MainWindowDesktop.h"
#include "MainWindowTabs.h"
#include "MessageBoxExDlg.h"
#include "MessageBoxExLayout.h"
#include "NewMailTipDlg.h"
#include "OwnPresence.h"
#include "PersonalBaseDlg.h"
#include "PersonalSetupDlg.h"
#include "PjsuaCallManager.h"
#include "PostQueue.h"
#include "ProgramModule.h"
#include "ProgramServices.h"
#include "RadioChatDlg.h"
#include "RadioMsgDlg.h"
#include "RichEditCtrlEx.h"
#include "RichEditEx.h"
#include "Scramble.h"
#include "SendPermission.h"
#include "SettingsCalls.h"
#include "SetupPrompts.h"
#include "SignedInPeriod.h"
#include "Sqlite.h"
#include "UserFolders.h"
#include "TimingMarks.h"
#include "UserSetup.h"
#include "WebEngineSetup.h"
#include "contactviews/dialogs/PanePrompts.h"

namespace {

// InsertProbePicture counts from 0 up to this, so the picture folder has to hold large0.jpg to
// large4.jpg.
constexpr int kProbePictures = 5;
constexpr int kProbeTickMs = 5;
// The probe keeps measuring for half a second after the send, so that stalls while the sent
// message is shown still count.
constexpr std::int64_t kProbeTailNs = 500'000'000;
// A gap between two probe ticks above 50 ms counts as a stall; an undisturbed gap is about
// kProbeTickMs.
constexpr std::int64_t kStallNs = 50'000'000;
constexpr int kActivationWaitMs = 10000;
// Finds the number that MessageText puts between two hash signs; capture 1 holds the digits alone,
// 7 for "#7#".
const QRegularExpression kMarker(QStringLiteral("#(\\d+)#"));

// The steady clock does not jump when the system time is set. Its start point is arbitrary, so the
// stamps mean something as differences and not as a time of day.
std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The time this thread has been ready to run and waited for a processor (the scheduler's own
// count); -1 where the kernel does not keep it.
std::int64_t ThreadRunQueueNs() {
  // "thread-self" is the thread that reads the file, so this has to be called on the thread being
  // measured.
  QFile stats(QStringLiteral("/proc/thread-self/schedstat"));
  if (!stats.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> fields = stats.readAll().simplified().split(' ');
  bool ok = false;
  // The second field is the waiting time in nanoseconds: "900 350 12" gives 350. A missing field
  // comes back from value() as an empty array, fails to convert and ends as -1.
  const std::int64_t waited = fields.value(1).toLongLong(&ok);
  return ok ? waited : -1;
}

void Say(const QByteArray& line) {
  std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
  std::fputc('\n', stdout);
  // Standard output to a pipe is buffered in blocks; without the flush a reply would stay in this
  // process while the driver waits for it.
  std::fflush(stdout);
}

// Percent-encoding turns spaces and line breaks into %20 and %0A, so a text stays one field of a
// space-separated reply on one line. An empty text gives an empty field, which leaves two spaces
// in a row or one at the end.
QByteArray Encoded(const QString& text) {
  return text.toUtf8().toPercentEncoding();
}

QString Decoded(const QByteArray& text) {
  return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

// Runs the check every 10 ms until it holds or the time is out, then the action with whether it
// held. The timer belongs to the owner.
void WhenTrue(QObject* owner, std::function<bool()> check, std::function<void(bool)> then,
              int timeoutMs) {
  // A condition that already holds runs the action before WhenTrue returns, so callers must not
  // count on the reply coming later.
  if (check()) {
    then(true);
    return;
  }
  // As a child of the owner the timer dies with it; the action is then not run at all.
  auto* timer = new QTimer(owner);
  // Widened before multiplying: 30000 ms times 1,000,000 is 30,000,000,000 and would overflow a
  // 32-bit int.
  const std::int64_t end = NowNs() + std::int64_t{timeoutMs} * 1'000'000;
  QObject::connect(timer, &QTimer::timeout, owner, [=] {
    // The check comes before the deadline, so a condition that comes true just as the time runs
    // out still counts as held.
    const bool held = check();
    if (!held && NowNs() < end) return;
    // The timer is still emitting the signal that runs this lambda, so its deletion is left to the
    // event loop.
    timer->deleteLater();
    then(held);
  });
  timer->start(10);
}

// The save dialogs of the conversation windows, answered with a path the script gives.
class ScriptedDialogs final : public ChatFileDialogs {
 public:
  explicit ScriptedDialogs(QString path) : m_path(std::move(path)) {}
  QString ChooseSavePath(QWidget*, const QString&) override { return m_path; }

 private:
  QString m_path;
};

// The voice panel's button a command clicks; 0 for another command.
int PanelButton(const QByteArray& command) {
  // Adding a pair here is enough for a new click command: Run finds the element through this table
  // and does the clicking, the checks and the replies the same way for the whole group.
  static const std::pair<const char*, int> kButtons[] = {
      {"voiceaccept", CRadioChatDlg::kAccept},
      {"voicehangup", CRadioChatDlg::kHangUp},
      {"meetingjoin", CRadioChatDlg::kJoin},
      {"meetingexit", CRadioChatDlg::kExit},
      {"meetingdissolve", CRadioChatDlg::kDissolve}};
  for (const auto& [name, element] : kButtons) {
    if (command == name) return element;
  }
  // 0 stands for "no such command", so an element numbered 0 could not be listed in the table; Run
  // takes it as the sign to try its later branches.
  return 0;
}

// The name prompts of the conversation windows, cancelled: a meeting's host sets no password.
class CancelledPrompts final : public PanePrompts {
 public:
  std::optional<QString> EnterName(QWidget*, int, const QString&, bool, std::int32_t) override {
    return std::nullopt;
  }
};

// The settings' message boxes, answered "确定" at once and said as "told <text>": a refusal
// never leaves a command waiting in a box that nobody closes, with the next command run
// inside it on the same windows.
class SaidPrompts final : public SetupPrompts {
 public:
  // There is one registration for the process and the destructor resets it to null, so two of
  // these must not overlap: the end of the inner one would also unregister the outer one. Copies
  // are deleted for the same reason.
  SaidPrompts() { SetProgram(this); }
  ~SaidPrompts() override { SetProgram(nullptr); }
  SaidPrompts(const SaidPrompts&) = delete;
  SaidPrompts& operator=(const SaidPrompts&) = delete;
  int Tell(QWidget*, const QString& text, int, int) override {
    Say("told " + Encoded(text));
    return 1;
  }
  // The choosers answer as if cancelled, so a settings page that asks for a folder, a sound or
  // senders gets no choice.
  std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return std::nullopt; }
  std::optional<QString> ChooseWaveFile(QWidget*, const QString&) override { return std::nullopt; }
  std::optional<Senders> ChooseSenders(QWidget*, const QString&) override { return std::nullopt; }
};

}  // namespace

// Only the polling timer starts here. No command is read before OpenFirstWhenKnown succeeds, which
// is why the commands may use m_window without testing it. The probe timer is connected but stays
// idle until StartProbe.
ScriptedClient::ScriptedClient(SignedInPeriod& period, CKivDlg& main, std::int32_t peerId,
                               QString pictureFolder)
    : m_period(period),
      m_main(main),
      m_firstPeer(peerId),
      m_pictureFolder(std::move(pictureFolder)) {
  QObject::connect(&m_poll, &QTimer::timeout, this, [this] { OpenFirstWhenKnown(); });
  m_poll.start(50);
  QObject::connect(&m_probe, &QTimer::timeout, this, [this] { ProbeTick(); });
}

// The registries hold plain pointers to objects this client owns, so they are reset before the
// members are destroyed, and only where a command registered something.
ScriptedClient::~ScriptedClient() {
  if (m_dialogs) ChatFileDialogs::Register(nullptr);
  if (m_prompts) PanePrompts::Register(nullptr);
}

// Builds the program in this process, with the test's own function in place of the one that shows
// the main window, and returns the program's exit code once that window has closed.
int ScriptedClient::Run(int argc, char** argv, const QString& programFolder, const QString& account,
                        const QString& password, std::int32_t peerId,
                        const QString& pictureFolder) {
  // Comes before QApplication: Qt WebEngine has process-wide settings, such as shared OpenGL
  // contexts, that must be in place before the application object exists.
  PrepareWebEngine(ChromiumSandbox::WhenPossible);
  QApplication application(argc, argv);
  ProgramServices services;
  StartupEnvironment environment = DefaultStartupEnvironment(argc, argv);
  // Stands where the program does: its browser module too comes from the program folder.
  environment.executableFolder = programFolder;
  ProgramModule::SetFolder(programFolder);
  // Its start's arguments are made here, not taken from its command line.
  environment.arguments = {account, ScrambleString(account, password)};
  environment.blankArgument = nullptr;
  // The lambda refers to this function's arguments, so it has to run while this call is active.
  // Its locals end in reverse order: the client goes first, then the window and the period it
  // holds references to. DoModal blocks until "quit" or the end of the input calls EndDialog.
  environment.runMainWindow = [&] {
    SignedInPeriod period;
    CKivDlg window;
    ScriptedClient client(period, window, peerId, pictureFolder);
    window.DoModal();
  };
  CKivApp app(std::move(environment));
  app.InitInstance();
  return app.ExitInstance();
}

// Both places of %1 take the number, so 7 gives "第7条消息 #7# ...". The part between the hash signs
// is what the history watcher searches for; without it no "shown" line would follow.
QString ScriptedClient::MessageText(int n) {
  return QStringLiteral("第%1条消息 #%1# 下午三点开会，请带上报告").arg(n);
}

// Makes the peer's single conversation the current one. It returns false while the contact is
// unknown or the window has no history or input yet, and m_window then keeps its former value.
// That lets the start-up poll call it again and again, and a failed "open" leaves the script on
// its old window.
bool ScriptedClient::OpenConversation(std::int32_t peerId) {
  ContactInfo peer;
  ContactDirectory::Current().GetContactInfo(peerId, peer, true);
  // A record that carries another id than the one asked for means the directory does not have the
  // contact yet.
  if (peer.m_nId != peerId) return false;
  m_main.OpenChatWindows().OpenChatWindow(peerId, false);
  const ChatWindowEntry* entry = m_main.OpenChatWindows().FindSingleChatWindow(peerId);
  CChatDlg* window = entry ? m_period.ChatWindows().Window(entry->window) : nullptr;
  if (!window || !window->History() || !window->InputBox()) return false;
  // The watchers are attached when the window differs from the current one, so opening the current
  // conversation again does not add them a second time.
  if (window != m_window) {
    QTextDocument* document = window->History()->document();
    // Collects the numbers of messages as they enter the history. Only the changed stretch is
    // searched, so messages that were already there are not reported again.
    QObject::connect(document, &QTextDocument::contentsChange, this,
                     [this, document](int position, int, int added) {
                       QTextCursor cursor(document);
                       cursor.setPosition(position);
                       // The last cursor position is one less than the character count, which
                       // includes the closing paragraph mark. With a count of 21, a change at 0
                       // reported as 21 added characters is cut to 20; setPosition would refuse
                       // the larger value and select nothing.
                       cursor.setPosition(
                           std::min(position + added, document->characterCount() - 1),
                           QTextCursor::KeepAnchor);
                       auto matches = kMarker.globalMatch(cursor.selectedText());
                       while (matches.hasNext())
                         m_written.insert(matches.next().captured(1).toInt());
                     });
    // A text edit paints its contents on the viewport, so the paint events that matter arrive
    // there and not at the history widget itself.
    window->History()->viewport()->installEventFilter(this);
    // Its voice panels are watched from their first polish (when first shown).
    window->installEventFilter(this);
  }
  m_window = window;
  return true;
}

// Runs on each poll tick until the first conversation opens, then prepares what the commands need.
// "ready" comes last, when input is already being watched.
void ScriptedClient::OpenFirstWhenKnown() {
  if (!OpenConversation(m_firstPeer)) return;
  m_poll.stop();
  // Picks the first system emoticon that has both a picture and a code. If there is none,
  // m_emoticonFile stays empty and the "emoticon" command answers "failed".
  const EmoticonSetPaths set = EmoticonSetPaths::Of(EmoticonSetKind::System);
  for (const EmoticonEntry& entry : EmoticonFile::Read(set.iniFile, set.limit)) {
    if (entry.file.isEmpty() || entry.code.isEmpty()) continue;
    m_emoticonFile = set.pictureFolder + entry.file;
    m_emoticonCode = entry.code;
    break;
  }
  // Created only now, so lines the driver wrote earlier wait unread in the pipe and are handled
  // once the conversation is open.
  m_input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(m_input.get(), &QSocketNotifier::activated, this, [this] { ReadCommands(); });
  Say("ready");
}

// Watches without interfering: it returns false throughout, so the events go on to their widgets.
// It reports the first paint of a new voice panel and the paint that follows newly written
// messages.
bool ScriptedClient::eventFilter(QObject* watched, QEvent* event) {
  // The child is complete by the time it is polished. When it is merely added, its constructor may
  // still be running and the cast to the panel class would fail.
  if (event->type() == QEvent::ChildPolished) {
    QObject* child = static_cast<QChildEvent*>(event)->child();
    if (auto* panel = dynamic_cast<CRadioChatDlg*>(child); panel && panel != m_panel) {
      m_panel = panel;
      // Cleared for a new panel, so that "panelshown" comes once for each panel and not once for
      // the conversation.
      m_panelShown = false;
      panel->installEventFilter(this);
    }
  } else if (event->type() == QEvent::Paint && watched == m_panel && !m_panelShown) {
    // Reported once the turn that painted it ends.
    m_panelShown = true;
    QTimer::singleShot(0, this, [] { Say("panelshown " + QByteArray::number(NowNs())); });
  }
  // The report waits for the end of the turn that paints the view.
  if (event->type() == QEvent::Paint && !m_written.empty() && !m_reportQueued) {
    TimingMarks::Mark("view.paint");
    // Holds back further reports until this one is out. Several paints in one turn give one
    // report, and numbers added before it runs go out with it.
    m_reportQueued = true;
    QTimer::singleShot(0, this, [this] {
      // Taken once, so messages that became visible in the same turn carry the same time.
      const std::int64_t now = NowNs();
      for (int n : m_written)
        Say("shown " + QByteArray::number(n) + ' ' + QByteArray::number(now));
      m_written.clear();
      m_reportQueued = false;
    });
  }
  return false;
}

// Reads what is there and runs the complete lines. A read may end inside a line or bring several:
// after "open 5\nty" the command "open 5" runs and "ty" stays in m_pending until its rest arrives.
void ScriptedClient::ReadCommands() {
  char buffer[4096];
  const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
  // At the end of the input the descriptor stays readable for good, so the notifier must be
  // switched off as well, or it would fire without pause while the window closes.
  if (got <= 0) {
    // The driver went away: the client ends.
    m_input->setEnabled(false);
    m_main.EndDialog(IDOK);
    return;
  }
  m_pending.append(buffer, static_cast<qsizetype>(got));
  for (qsizetype end; (end = m_pending.indexOf('\n')) >= 0;) {
    const QByteArray line = m_pending.left(end).trimmed();
    // The line is taken out before it runs. A command that turns the event loop can lead back into
    // ReadCommands, which must not find the same line again.
    m_pending.remove(0, end + 1);
    Run(line);
  }
}

// Says "feed", the caption, 1 or 0 for visible, the page text and 1 or 0 for the badge. Without a
// loaded page the text is "-" and the visible field 0.
void ScriptedClient::SayFeedHome() {
  const QString caption = m_main.Element(MainElement::kFeedHome).GetText();
  // The badge is read from the tab's picture offset: above 0 counts as lit.
  const QByteArray badge =
      m_main.Element(MainElement::kAppCenterTab).m_nFrameOffset > 0 ? " 1" : " 0";
  CDongTaiShowDlg* home = m_period.Feed().View(0);
  IBrowserControl* browser = home ? home->PageHost().Browser() : nullptr;
  if (!browser || !home->PageHost().HasDocument()) {
    Say("feed " + Encoded(caption) + " 0 -" + badge);
    Say("done feedhome");
    return;
  }
  // The script answers through a callback, so "done feedhome" is said there, after its data line.
  // Caption, badge and visibility are those of the moment the command ran, not of the callback.
  browser->RunOwnScript(QStringLiteral("document.body.innerText"),
                        [this, caption, badge, shown = home->isVisible()](const QVariant& text) {
                          // Pages use non-breaking spaces (U+00A0); turned into plain ones, they
                          // let the driver compare with ordinary text.
                          Say("feed " + Encoded(caption) + ' ' + (shown ? "1 " : "0 ") +
                              Encoded(text.toString().replace(QChar(0xa0), u' ')) + badge);
                          Say("done feedhome");
                        });
}

// Shared end of the commands that read a feed page: runs the script, says its result after the
// given word and then "done" with the command. A null view or a page without a document gives "-"
// and still "done", so the driver can ask again until the page is there.
void ScriptedClient::SayFeedPage(CDongTaiShowDlg* view, const QString& script,
                                 const QByteArray& word, const QByteArray& command) {
  IBrowserControl* browser = view ? view->PageHost().Browser() : nullptr;
  if (!browser || !view->PageHost().HasDocument()) {
    Say(word + " -");
    Say("done " + command);
    return;
  }
  browser->RunOwnScript(script, [this, word, command](const QVariant& value) {
    Say(word + ' ' + Encoded(value.toString().replace(QChar(0xa0), u' ')));
    Say("done " + command);
  });
}

// Starts a post and answers when its preparation is over, after 30 seconds at most.
// StartFeedPublish succeeds only with an existing publish window, so the pointer fetched after it
// is not null.
void ScriptedClient::PublishFeed(const QString& text) {
  if (!StartFeedPublish(text)) {
    Say("failed feedpublish");
    return;
  }
  // The post goes once its pictures are compressed and the place is looked up.
  CColPublishDlg* window = m_period.Feed().PublishWindow();
  WhenTrue(
      this, [window] { return !window->Preparing(); },
      [window](bool held) {
        // Preparation can also end without a post going out, so the end of the wait alone is no
        // success; the window must be publishing by then.
        Say(held && window->Publishing() ? "done feedpublish" : "failed feedpublish");
      },
      30000);
}

// Fills the publish window and clicks its button. True means the click took effect, not that the
// post is out; PublishFeed waits for the rest.
bool ScriptedClient::StartFeedPublish(const QString& text) {
  // Two pictures of the user's own, chosen as the open-file dialog would give them.
  const QString folder = UserFolders::UserFolder() + QStringLiteral("/chosen");
  QStringList files;
  for (const QColor colour : {QColor(Qt::red), QColor(Qt::blue)}) {
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(colour);
    // The number comes from the list's size before the append, so the red picture is 1.png and the
    // blue one 2.png.
    const QString path = folder + QStringLiteral("/%1.png").arg(files.size() + 1);
    if (!QDir().mkpath(folder) || !picture.save(path, "PNG")) return false;
    files << path;
  }
  FeedCalls::Current().OpenFeedPublish();
  CColPublishDlg* window = m_period.Feed().PublishWindow();
  if (!window) return false;
  window->Input().setFocus();
  window->Input().ReplaceSelWithinLimit(text);
  window->AddPictureFiles(files);
  // Exactly the two new pictures are expected. A picture that was refused, or one left in the
  // window from before, makes the command fail before anything is posted.
  if (window->Pictures().size() != 2) return false;
  window->OnControlClick(CColPublishDlg::kPublish);
  // If neither state holds after the click, the window did not accept the post.
  return window->Preparing() || window->Publishing();
}

// Reads likes and comments of the first item of page 0 from the store and not from the page on
// screen. With an empty store "done feedrows" comes alone, without any "row" line.
void ScriptedClient::SayFeedRows() {
  std::vector<FeedItem> items;
  GetFeedPage(items, 0);
  if (!items.empty()) {
    std::vector<FeedComment> comments;
    std::vector<FeedAttachment> pictures;
    std::int32_t forwards = 0, likes = 0;
    GetFeedDetail(comments, items.front().sid, pictures, forwards, likes);
    Say("row likes " + QByteArray::number(likes));
    for (const FeedComment& comment : comments)
      Say("row comment " + Encoded(comment.content));
  }
  Say("done feedrows");
}

// Says "voice" with three flags and a text: panel present, connected, media connected, and the
// text the panel displays. "voice 1 0 0" plus the caption is a call whose panel is up but not yet
// connected.
void ScriptedClient::SayVoiceState() {
  auto* panel = dynamic_cast<CRadioChatDlg*>(m_window->Calls().VoiceCall().Panel());
  if (!panel) {
    Say("voice 0 0 0 -");
  } else {
    // A connected call displays its duration where the caption stood before, so the element to
    // read depends on the state.
    const int shown = panel->fields.connected ? CRadioChatDlg::kDuration : CRadioChatDlg::kCaption;
    const auto* text = qobject_cast<QLabel*>(panel->ElementWidget(shown));
    Say("voice 1 " + QByteArray(panel->fields.connected ? "1 " : "0 ") +
        QByteArray(panel->MediaConnected() ? "1 " : "0 ") +
        Encoded(text ? text->text() : QString()));
  }
  Say("done voicestate");
}

// Opens a group conversation and makes it the current window. The watchers of OpenConversation are
// not attached here, so messages and panels in it bring no "shown" or "panelshown" lines.
bool ScriptedClient::OpenGroup(std::int32_t creatorId, std::int32_t chatId,
                               const std::vector<std::int32_t>& members) {
  // Registered before the first group window opens and kept until the client ends, so a name
  // prompt that comes up later is cancelled as well.
  if (!m_prompts) {
    m_prompts = std::make_unique<CancelledPrompts>();
    PanePrompts::Register(m_prompts.get());
  }
  const HWND handle = m_main.OpenChatWindows().OpenGroupChat(creatorId, chatId, members, false);
  CChatDlg* window = m_period.ChatWindows().Window(handle);
  if (!window) return false;
  m_window = window;
  return true;
}

// Reports only a multi-person panel; a two-person call answers like no call at all. The fields are
// present, connected, media connected and the member ids.
void ScriptedClient::SayMeetingState() {
  auto* panel = dynamic_cast<CRadioChatDlg*>(m_window->Calls().VoiceCall().Panel());
  if (!panel || !panel->fields.multi) {
    Say("meeting 0 0 0 -");
  } else {
    QByteArray members;
    // Joins the ids with commas: 101 and 102 give "101,102". An empty list is said as "-" below,
    // so that the last field is never blank.
    for (std::int32_t id : panel->Members())
      members += (members.isEmpty() ? "" : ",") + QByteArray::number(id);
    // The meeting's call is established once the call manager told the panel so.
    const PjsuaCallManager* manager = PjsuaCallManager::Existing();
    // Looks up this panel's own record by its window handle, so another call's media does not
    // count. Without a call manager the answer is 0.
    const bool media =
        manager && std::ranges::any_of(manager->Records(), [panel](const auto& record) {
          return record.window == panel->GetSafeHwnd() && record.connectedNotified;
        });
    Say("meeting 1 " + QByteArray(panel->fields.connected ? "1 " : "0 ") +
        QByteArray(media ? "1 " : "0 ") + (members.isEmpty() ? QByteArray("-") : members));
  }
  Say("done meetingstate");
}

// Splits a line at its first space into command and argument, then acts on it. "group 7 31
// 101,102" gives "group" and "7 31 101,102", which that branch splits further. Missing or
// malformed numbers turn into 0 through value() and toInt(). A command that no branch knows
// answers "failed" and its name, so the driver does not wait in vain.
void ScriptedClient::Run(const QByteArray& line) {
  const qsizetype space = line.indexOf(' ');
  const QByteArray command = space < 0 ? line : line.left(space);
  const QByteArray argument = space < 0 ? QByteArray() : line.mid(space + 1);
  // Gives no reply; ending the dialog lets DoModal return, and the end of the process is the
  // answer.
  if (command == "quit") {
    m_main.EndDialog(IDOK);
  } else if (command == "open") {
    Say(OpenConversation(argument.toInt()) ? "done open" : "failed open");
  } else if (command == "type") {
    m_window->InputBox()->setPlainText(Decoded(argument));
    // Replacing the text leaves the cursor at the start. It is moved to the end so that an
    // emoticon or picture inserted next follows the text.
    QTextCursor end = m_window->InputBox()->textCursor();
    end.movePosition(QTextCursor::End);
    m_window->InputBox()->setTextCursor(end);
    Say("done type");
  } else if (command == "emoticon") {
    InsertEmoticon();
    Say(m_emoticonFile.isEmpty() ? "failed emoticon" : "done emoticon");
  } else if (command == "picture") {
    InsertPicture(Decoded(argument), "done picture");
  } else if (command == "send") {
    SendNow(argument.toInt());
    Say("done send");
  } else if (command == "shake") {
    m_window->Composer().SendShake();
    Say("done shake");
  } else if (command == "assist") {
    m_window->Calls().RemoteAssist().RequestRemoteControl();
    Say("done assist");
  } else if (command == "voice") {
    // The voice button, clicked left of its menu zone.
    const QRect button = m_window->Element(ChatElement::kVoice)->ClientRect();
    // Taken before the click and said after it, so the time includes everything the click does,
    // even when the call returns late.
    const std::int64_t clicked = NowNs();
    // The point is 3 pixels inside the left edge at half height: for a button 40 wide and 30 high
    // at the origin, (3, 15).
    m_window->Calls().VoiceCall().OnVoiceButtonAt(button.topLeft() +
                                                  QPoint(3, button.height() / 2));
    Say("clicked " + QByteArray::number(clicked));
    Say("done voice");
  } else if (command == "voicestate") {
    SayVoiceState();
  } else if (const int element = PanelButton(command); element != 0) {
    auto* panel = dynamic_cast<CRadioChatDlg*>(m_window->Calls().VoiceCall().Panel());
    auto* button = panel ? qobject_cast<QPushButton*>(panel->ElementWidget(element)) : nullptr;
    // click() would work on a hidden button too, so the state is checked first: the script can
    // press only what a user could. isHidden() asks about the button itself, not whether its
    // parents are on screen.
    if (!button || button->isHidden() || !button->isEnabled()) {
      Say("failed " + command);
    } else {
      const std::int64_t clicked = NowNs();
      button->click();
      Say("clicked " + QByteArray::number(clicked));
      Say("done " + command);
    }
  } else if (command == "group") {
    // A multi-person conversation: creator, number, the member ids (comma-separated).
    const QList<QByteArray> words = argument.split(' ');
    std::vector<std::int32_t> members;
    for (const QByteArray& id : words.value(2).split(','))
      members.push_back(id.toInt());
    Say(OpenGroup(words.value(0).toInt(), words.value(1).toInt(), members) ? "done group"
                                                                           : "failed group");
  } else if (command == "meetingstate") {
    SayMeetingState();
  } else if (command == "meetingkick") {
    auto* panel = dynamic_cast<CRadioChatDlg*>(m_window->Calls().VoiceCall().Panel());
    if (panel) panel->KickMember(argument.toInt());
    // "done" says that there was a panel to ask, not that the member has left; "meetingstate"
    // shows the outcome.
    Say(panel ? "done meetingkick" : "failed meetingkick");
  } else if (command == "voicegrab") {
    auto* panel = dynamic_cast<CRadioChatDlg*>(m_window->Calls().VoiceCall().Panel());
    Say(panel && panel->grab().save(Decoded(argument), "PNG") ? "done voicegrab"
                                                              : "failed voicegrab");
  } else if (command == "tools") {
    const auto enabled = [this](int element) {
      return QByteArray(m_window->Element(element)->m_bEnabled ? "1" : "0");
    };
    Say("tools " + QByteArray::number(m_window->Calls().RemoteAssist().RemoteAssistPanelState()) +
        ' ' + enabled(ChatElement::kShake) + ' ' + enabled(ChatElement::kRemoteAssist));
    Say("done tools");
  } else if (command == "still") {
    // A shake's first step brings its window to the front.
    WhenTrue(
        this, [this] { return !m_window->Composer().Shaking(); },
        [](bool held) { Say(held ? "done still" : "failed still"); }, kActivationWaitMs);
  } else if (command == "lines") {
    PrintLines();
  } else if (command == "singlelog") {
    const QList<QByteArray> words = argument.split(' ');
    // A second word limits the rows to messages with exactly that text; without it the whole
    // exchange with the peer is listed.
    PrintSingleLog(words.value(0).toInt(), words.size() > 1
                                               ? std::optional<QString>(Decoded(words.value(1)))
                                               : std::nullopt);
  } else if (command == "dataline") {
    PrintDataLineTexts();
  } else if (command == "activate") {
    m_window->ShowAndActivate();
    Activate(m_window, "activate");
  } else if (command == "deactivate") {
    // The user turns to a window of another program.
    if (!m_elsewhere) {
      m_elsewhere = std::make_unique<QWidget>();
      m_elsewhere->resize(200, 100);
    }
    m_elsewhere->show();
    Activate(m_elsewhere.get(), "deactivate");
  } else if (command == "away") {
    UserSetup::Instance().replayTate = 1;
    UserSetup::Instance().replyText = Decoded(argument);
    m_main.Desktop().OwnPresence().SetStatusAway();
    // The reply rests on the state read back from the user's own record, 1 for away and 2 in the
    // "online" branch.
    Say(ContactModelCalls::Current().OwnRecord().m_nState == 1 ? "done away" : "failed away");
  } else if (command == "online") {
    m_main.Desktop().OwnPresence().SetStatusOnline();
    Say(ContactModelCalls::Current().OwnRecord().m_nState == 2 ? "done online" : "failed online");
  } else if (command == "bubbles") {
    // The tray-corner bubbles open in the client.
    for (QWidget* window : QApplication::topLevelWidgets()) {
      const auto* bubble = dynamic_cast<CBubbleTipDlg*>(window);
      if (!bubble) continue;
      // A bubble without a text view gives its title and text joined by a line break, which the
      // encoding turns into %0A so that the reply stays on one line.
      const QString text =
          bubble->View() ? bubble->View()->toPlainText() : bubble->Title() + u'\n' + bubble->Text();
      Say("bubble " + QByteArray::number(bubble->Mode()) + ' ' +
          (bubble->isVisible() ? "shown" : "hidden") + ' ' + text.toUtf8().toPercentEncoding());
    }
    Say("done bubbles");
  } else if (command == "newmail") {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      const auto* tip = dynamic_cast<CNewMailTipDlg*>(window);
      if (!tip) continue;
      const MailEvent& shown = tip->Queue().Current();
      Say("newmail " + QByteArray(tip->isVisible() ? "shown" : "hidden") + ' ' +
          QByteArray::number(shown.kind) + ' ' +
          QByteArray::number(static_cast<qulonglong>(tip->Queue().Waiting())) + ' ' +
          shown.text.toUtf8().toPercentEncoding());
    }
    Say("done newmail");
  } else if (command == "stamp") {
    const std::int64_t stamp =
        ContactModelCalls::Current().FindMessageStamp(1, m_window->Conversation().PeerId(), 0);
    Say("stamp " + QByteArray::number(static_cast<qlonglong>(stamp)));
    Say("done stamp");
  } else if (command == "files") {
    PrintFiles();
  } else if (command == "button") {
    const QList<QByteArray> words = argument.split(' ');
    Say(PressFileButton(words.value(0).toUInt(), words.value(1).toInt()) ? "done button"
                                                                         : "failed button");
  } else if (command == "saveas") {
    // The path stays in force for later save dialogs until another "saveas" replaces it. The new
    // object is registered straight after the old one is destroyed, with no turn of the event loop
    // between.
    m_dialogs = std::make_unique<ScriptedDialogs>(Decoded(argument));
    ChatFileDialogs::Register(m_dialogs.get());
    Say("done saveas");
  } else if (command == "grab") {
    m_window->ShowAndActivate();
    Say(m_window->grab().save(Decoded(argument), "PNG") ? "done grab" : "failed grab");
  } else if (command == "boxopen") {
    OpenFromMessageBox();
  } else if (command == "scroll") {
    PrintScroll(argument.toInt());
  } else if (command == "probe") {
    StartProbe(argument.toInt());
  } else if (command == "broadcast") {
    const qsizetype split = argument.indexOf(' ');
    Say(SendBroadcast(argument.left(split), Decoded(argument.mid(split + 1))) ? "done broadcast"
                                                                              : "failed broadcast");
  } else if (command == "feedpost") {
    // A post of the text that mentions the peer at its start.
    FeedPost post;
    post.content = Decoded(argument);
    post.mentions = {{0, m_firstPeer}};
    FeedController* feed = m_period.Feed().Controller();
    Say(feed && feed->StoreOwnFeed(post) ? "done feedpost" : "failed feedpost");
  } else if (command == "feedtab") {
    m_main.ShowFeedTab(true);
    if (m_main.Panes().Tabs().CurrentTab() == MainWindowTabs::kFeedTab)
      m_main.Panes().Tabs().SelectFeedHome();
    else
      m_main.Panes().Tabs().SelectTab(MainWindowTabs::kFeedTab);
    Say("done feedtab");
  } else if (command == "feedhome") {
    SayFeedHome();
  } else if (command == "feedcaption") {
    Say("caption " + Encoded(m_main.Element(MainElement::kFeedHome).GetText()) + ' ' +
        QByteArray::number(NowNs()));
    Say("done feedcaption");
  } else if (command == "feeddelete") {
    // The newest stored item's delete asked for, whoever posted it.
    std::vector<FeedItem> items;
    GetFeedPage(items, 0);
    FeedController* feed = m_period.Feed().Controller();
    if (items.empty() || !feed) {
      Say("failed feeddelete");
    } else {
      feed->RequestFeedDelete(items.front().sid);
      Say("done feeddelete");
    }
  } else if (command == "feedlike" || command == "feedcomment") {
    // A like or a comment of the newest stored item, posted as its page posts them.
    std::vector<FeedItem> items;
    GetFeedPage(items, 0);
    if (items.empty()) {
      Say("failed " + command);
    } else if (command == "feedlike") {
      ::PostMessage(m_main.GetSafeHwnd(), kMsgFeedLike, 0, items.front().sid);
      Say("done feedlike");
    } else {
      // Ownership of the request travels with the posted message. Like the posted "feedlike", it
      // is handled in a later turn, so "done" means queued and the effect has to be looked up with
      // "feedrows".
      auto comment = std::make_unique<FeedCommentRequest>();
      comment->feedSid = items.front().sid;
      comment->content = Decoded(argument);
      PostToWindow(m_main.GetSafeHwnd(), Msg<FeedCommentRequest>{kMsgFeedComments},
                   kFeedActionComment, std::move(comment));
      Say("done feedcomment");
    }
  } else if (command == "feedrows") {
    SayFeedRows();
  } else if (command == "feedplace") {
    // The place stored with the newest item: its coordinates and its text.
    std::vector<FeedItem> items;
    GetFeedPage(items, 0);
    if (items.empty()) {
      Say("failed feedplace");
    } else {
      Say("place " + Encoded(items.front().position) + ' ' + Encoded(items.front().position_text));
      Say("done feedplace");
    }
  } else if (command == "feedpublish") {
    PublishFeed(Decoded(argument));
  } else if (command == "feedpictures") {
    // Counts received pictures that really loaded. A failed image also reports "complete", but its
    // natural width is 0, so both conditions are needed.
    SayFeedPage(m_period.Feed().View(0),
                QStringLiteral("[...document.querySelectorAll('img')].filter(i => "
                               "i.src.includes('/recvpic/') && i.complete && i.naturalWidth > "
                               "0).length.toString()"),
                "pictures", command);
  } else if (command == "feeddeletes") {
    // querySelectorAll returns every match although the items repeat the same id, where
    // getElementById would give just one.
    SayFeedPage(m_period.Feed().View(0),
                QStringLiteral("document.querySelectorAll('a#delete').length.toString()"),
                "deletes", command);
  } else if (command == "feeddetail") {
    // The detail window of the newest stored item, as a click on its text opens it.
    std::vector<FeedItem> items;
    GetFeedPage(items, 0);
    if (items.empty()) {
      Say("failed feeddetail");
    } else {
      PostToWindow(m_main.GetSafeHwnd(), Msg<QString>{kMsgFeedItem}, 0,
                   std::make_unique<QString>(QString::number(items.front().sid)));
      Say("done feeddetail");
    }
  } else if (command == "feeddetaillike") {
    CColMainDlg* detail = m_period.Feed().ExistingFeedWindow(CColMainDlg::kDetailMode);
    // A missing or hidden detail window is passed as a null view and answers "like -". In the
    // script the last alternative is an object with an empty outerHTML, so a page with neither
    // element gives an empty text and no script error.
    SayFeedPage(detail && detail->isVisible() ? &detail->View() : nullptr,
                QStringLiteral("(document.getElementById('zan_hui') || "
                               "document.getElementById('zan') || {outerHTML: ''}).outerHTML"),
                "like", command);
  } else if (command == "feedrelated") {
    m_main.Panes().Tabs().SelectFeedRelated();
    SayFeedPage(m_period.Feed().View(1), QStringLiteral("document.body.innerText"), "related",
                command);
  } else if (command == "broadcasts") {
    PrintBroadcasts();
  } else if (command == "reply") {
    Say(ReplyToBroadcast(Decoded(argument)) ? "done reply" : "failed reply");
  } else if (command == "broadcastlog") {
    PrintBroadcastLog();
  } else if (command == "profile") {
    const QString text = Decoded(argument);
    Say(ChangeProfile([&](CPersonalSetupDlg& frame) {
      frame.BasePage().SignatureBox()->setPlainText(text);
      return true;
    })
            ? "done profile"
            : "failed profile");
  } else if (command == "avatar") {
    const QString path = Decoded(argument);
    Say(ChangeProfile([&](CPersonalSetupDlg& frame) {
      CPersonalBaseDlg& base = frame.BasePage();
      // Replaces the step that would show the avatar chooser and wait for a user. The real chooser
      // is created and driven straight through: the picture tab, a file pick answered with the
      // given path, then the confirmation. Returning no value stands for a cancelled chooser.
      base.SetRunChooser([&](QWidget* parent, int id, int avatar) -> std::optional<AvatarChoice> {
        CHeaderSetupDlg chooser(parent, id, avatar);
        chooser.SetPickFile([&](QWidget*) { return path; });
        chooser.Create();
        chooser.ShowTab(2);
        chooser.Browse();
        chooser.Confirm();
        if (!chooser.HasCustomPicture()) return std::nullopt;
        return chooser.Choice();
      });
      base.ChooseAvatar();
      // Without a new avatar the change counts as failed, and ChangeProfile then does not confirm
      // the settings.
      return base.NewAvatar().has_value();
    })
            ? "done avatar"
            : "failed avatar");
  } else if (command == "signature") {
    ContactInfo contact;
    ContactDirectory::Current().GetContactInfo(argument.toInt(), contact, false);
    Say("signature " + Encoded(contact.m_strDescription));
    Say("done signature");
  } else if (command == "barred") {
    Say(CheckSendPermission({argument.toInt()}, false).forbidden ? "barred 1" : "barred 0");
    Say("done barred");
  } else {
    Say("failed " + command);
  }
}

// As the emoticon picker puts a system emoticon in.
void ScriptedClient::InsertEmoticon() {
  if (m_emoticonFile.isEmpty()) return;
  // The id links the picture in the box with its code in the composer. 0 means that nothing was
  // inserted, so no item is added.
  const std::int32_t id = m_window->InputBox()->InsertPicture(m_emoticonFile);
  if (id != 0)
    m_window->Composer().AddInputItem(id, InputItem{InputItem::kEmoticon, 0, {}, m_emoticonCode});
}

void ScriptedClient::InsertPicture(const QString& path, const QByteArray& reply) {
  // Read before the insertion: a quick worker could be done before the wait begins, and a count
  // taken afterwards would never be exceeded. With 4 here, the reply comes when the count reaches
  // 5.
  const int handled = CCompressThread::HandledCount();
  if (!m_window->Composer().InsertPictureFile(path)) {
    Say("failed picture");
    return;
  }
  WhenTrue(
      this, [handled] { return CCompressThread::HandledCount() > handled; },
      [reply](bool held) { Say(held ? reply : QByteArray("failed picture worker")); }, 30000);
}

// The number only labels the "sent" line and need not match the text in the box. The time is said
// before the send, so it lies before that of the message's "shown" line.
void ScriptedClient::SendNow(int n) {
  Say("sent " + QByteArray::number(n) + ' ' + QByteArray::number(NowNs()));
  m_window->Composer().SendChatMessage();
  TimingMarks::Mark("send.returned");
}

// Says one line for each paragraph of the history. Embedded pictures appear in the text as a
// single placeholder character, replaced by "[obj]" so that the driver can see and count them.
void ScriptedClient::PrintLines() {
  const QTextDocument* document = m_window->History()->document();
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    QString text = block.text();
    text.replace(QChar::ObjectReplacementCharacter, QStringLiteral("[obj]"));
    Say("line " + Encoded(text));
  }
  Say("done lines");
}

// Each file says its id, state, bytes done, size, path and the status text of its card. A
// conversation without a file list gives "done files" alone, and rows without a transfer record
// are left out.
void ScriptedClient::PrintFiles() {
  CFileControl* list = m_window->Files().FilePage().FileList();
  for (HTREEITEM item : list ? list->ItemsInOrder() : std::vector<HTREEITEM>{}) {
    const FileTransferItem* r = list->Record(item);
    if (!r) continue;
    Say("file " + QByteArray::number(r->fileId) + ' ' + QByteArray::number(r->state) + ' ' +
        QByteArray::number(static_cast<qlonglong>(r->bytesDone)) + ' ' +
        QByteArray::number(static_cast<qlonglong>(r->size)) + ' ' + Encoded(r->path) + ' ' +
        Encoded(DescribeFileCard(*r, true).status));
  }
  Say("done files");
}

bool ScriptedClient::PressFileButton(std::uint32_t fileId, int code) {
  CFileControl* list = m_window->Files().FilePage().FileList();
  if (!list) return false;
  for (HTREEITEM item : list->ItemsInOrder()) {
    const FileTransferItem* r = list->Record(item);
    if (!r || r->fileId != fileId) continue;
    // The call below names the list and the button code but no row, so the file's row is selected
    // first.
    list->SelectItem(item);
    // The handler is called directly and not through a posted message, so a payload on the stack
    // outlives its use, and its address can go in as the message parameter.
    PostedPayload word(std::make_unique<FileCardWord>(FileCardWord{code}));
    m_window->Files().OnFileButton(reinterpret_cast<WPARAM>(list), reinterpret_cast<LPARAM>(&word));
    return true;
  }
  return false;
}

// Opens the message box and presses its third action in the same turn. Hidden boxes are skipped,
// so only one that is on screen is pressed.
void ScriptedClient::OpenFromMessageBox() {
  IncomingEventCalls::Current().OpenMessageBox(0);
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = dynamic_cast<CMessageBoxExDlg*>(widget); box && box->isVisible()) {
      box->OnControlClick(MessageBoxExLayout::kThirdAction);
      Say("done boxopen");
      return;
    }
  }
  Say("failed boxopen");
}

// Looks at the given peer's window, which need not be the current one, and opens nothing: a
// conversation that is not open or not visible answers "failed". The two numbers are the position
// and its maximum; equal values mean the history is scrolled to its end.
void ScriptedClient::PrintScroll(std::int32_t peerId) {
  const ChatWindowEntry* entry = m_main.OpenChatWindows().FindSingleChatWindow(peerId);
  CChatDlg* window = entry ? m_period.ChatWindows().Window(entry->window) : nullptr;
  if (!window || !window->isVisible() || !window->History()) {
    Say("failed scroll");
    return;
  }
  const QScrollBar* bar = window->History()->verticalScrollBar();
  Say("scroll " + QByteArray::number(bar->value()) + ' ' + QByteArray::number(bar->maximum()));
  Say("done scroll");
}

void ScriptedClient::PrintSingleLog(std::int32_t peerId, const std::optional<QString>& text) {
  const std::int32_t own = ContactModelCalls::Current().OwnRecord().m_nId;
  // The order follows the question marks of the query. For own id 10 and peer 20 they become 10 to
  // 20 or 20 to 10, both directions of the exchange. The optional text comes last, as the fifth
  // value, and must be appended exactly when the query gets its "content" condition.
  std::vector<SqlValue> params{own, peerId, peerId, own};
  if (text) params.emplace_back(*text);
  CSqlite db;
  // Open and ExecuteQuery report success as 0, and NextRow gives 0 while there is a row. Without
  // matching rows only "done singlelog" is said.
  if (db.Open(UserFolders::MainDbPath()) != 0 ||
      db.ExecuteQuery(QStringLiteral("SELECT sender,recver,chat_type,content FROM singlelog "
                                     "WHERE ((sender=? AND recver=?) OR (sender=? AND recver=?))") +
                          (text ? QStringLiteral(" AND content=?") : QString()) +
                          QStringLiteral(" ORDER BY id"),
                      params) != 0) {
    Say("failed singlelog");
    return;
  }
  while (db.NextRow() == 0) {
    Say("row " + QByteArray::number(db.GetIntAt(0)) + ' ' + QByteArray::number(db.GetIntAt(1)) +
        ' ' + QByteArray::number(db.GetIntAt(2)) + ' ' + Encoded(db.GetTextAt(3)));
  }
  Say("done singlelog");
}

// Compares two sources: the recorded calls that showed a text, and the texts stored in the
// database. The "text shown" lines are out before the database is opened, so they also precede a
// "failed dataline".
void ScriptedClient::PrintDataLineTexts() {
  for (const QString& line : CallRecorder::Lines()) {
    if (line.contains(u"show a text from data-line device")) Say("text shown " + Encoded(line));
  }
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0 ||
      db.ExecuteQuery(
          QStringLiteral("SELECT device,content FROM dataline WHERE logtype=1 ORDER BY id")) != 0) {
    Say("failed dataline");
    return;
  }
  while (db.NextRow() == 0)
    Say("text stored " + QByteArray::number(db.GetIntAt(0)) + ' ' + Encoded(db.GetTextAt(1)));
  Say("done dataline");
}

namespace {

// The broadcast windows of the process, shown or kept hidden, oldest first.
std::vector<CRadioMsgDlg*> BroadcastWindows() {
  std::vector<CRadioMsgDlg*> windows;
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* window = dynamic_cast<CRadioMsgDlg*>(widget)) windows.push_back(window);
  // allWidgets() promises no order, so age is taken from the window handles: a later window is
  // expected to have the larger one. SendBroadcast and ReplyToBroadcast rely on this to find the
  // newest at the end.
  std::sort(windows.begin(), windows.end(),
            [](CRadioMsgDlg* a, CRadioMsgDlg* b) { return a->GetSafeHwnd() < b->GetSafeHwnd(); });
  return windows;
}

}  // namespace

// Opens the personal settings, lets the caller change them and confirms. The prompts object must
// live until Confirm has returned, since a refusal speaks through it, and the driver then sees a
// "told" line before the "failed" one.
bool ScriptedClient::ChangeProfile(const std::function<bool(CPersonalSetupDlg&)>& change) {
  const SaidPrompts prompts;
  SettingsCalls::Current().OpenPersonalSetup();
  CPersonalSetupDlg* frame = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* profile = dynamic_cast<CPersonalSetupDlg*>(window); profile && profile->isVisible())
      frame = profile;
  // A window that only displays a profile cannot be changed. If the change itself fails, nothing
  // is confirmed.
  if (!frame || frame->ViewMode() || !change(*frame)) return false;
  // Confirming can close and delete the window. The guarded pointer becomes null in that case, so
  // the line below does not touch a deleted object.
  const QPointer<CPersonalSetupDlg> open = frame;
  // A window that is still visible after confirming means the change was not accepted.
  return frame->Confirm() && (open.isNull() || !open->isVisible());
}

// Opens a broadcast window for the comma-separated receivers, puts the rich text in and sends it.
// True means the send was asked for; the outcome shows in "broadcasts" and "broadcastlog".
bool ScriptedClient::SendBroadcast(const QByteArray& ids, const QString& rtf) {
  std::vector<ContactInfo> receivers;
  for (const QByteArray& id : ids.split(',')) {
    ContactInfo contact;
    ContactDirectory::Current().GetContactInfo(id.toInt(), contact, false);
    // One unknown receiver stops the command before a window is opened, so a broadcast does not go
    // to only part of the list.
    if (contact.m_nId == -1) return false;
    receivers.push_back(contact);
  }
  const ContactInfo& own = ContactModelCalls::Current().OwnRecord();
  BroadcastWindowCalls::Current().CreateBroadcastWindow(own.m_strName, own.m_nId, receivers);
  const std::vector<CRadioMsgDlg*> windows = BroadcastWindows();
  // The newest window should be the one just created. If it shows a received broadcast, no compose
  // window came up, and its text must not be overwritten.
  if (windows.empty() || windows.back()->m_bShowRecv) return false;
  CRadioMsgDlg* window = windows.back();
  window->Editor()->SetRtf(rtf);
  window->SendBroadcast();
  return true;
}

void ScriptedClient::PrintBroadcasts() {
  for (CRadioMsgDlg* window : BroadcastWindows()) {
    // A window that was not yet created has no edit fields to read, so its stored strings are said
    // in their place.
    const bool created = window->m_bCreated;
    const CExControl& action = window->ElementAt(CRadioMsgDlg::kAction);
    // The flags can be set together, so their order decides: a failed send comes before a notice,
    // a notice before a received broadcast, and no flag at all means composing.
    const QByteArray mode = window->m_bResend         ? "failed"
                            : window->m_bSystemNotice ? "notice"
                            : window->m_bShowRecv     ? "received"
                                                      : "compose";
    Say("window " + QByteArray::number(window->m_nSenderId) + ' ' + mode + ' ' +
        (action.m_bVisible ? "1 " : "0 ") +
        Encoded(created ? window->ReceiversEdit()->text() : window->m_strRecvNames) + ' ' +
        Encoded(created ? window->Editor()->toPlainText() : window->m_strText) + ' ' +
        Encoded(created ? window->Editor()->GetRtf() : window->m_strRtf));
  }
  Say("done broadcasts");
}

bool ScriptedClient::ReplyToBroadcast(const QString& text) {
  const std::vector<CRadioMsgDlg*> windows = BroadcastWindows();
  // Searches from the newest back to the oldest and passes over notices and failed sends, which
  // are not answered.
  const auto received = std::find_if(windows.rbegin(), windows.rend(), [](CRadioMsgDlg* window) {
    return window->m_bShowRecv && !window->m_bSystemNotice && !window->m_bResend;
  });
  if (received == windows.rend()) return false;
  CRadioMsgDlg* window = *received;
  // The window may have been kept hidden so far; it is opened before its editor is used.
  window->OpenWindow();
  window->SendBroadcast();  // the reply's compose
  // The first SendBroadcast turns the received window into a compose window and clears this flag.
  // If it is still set, the second call would not send a reply.
  if (window->m_bShowRecv) return false;
  // A new cursor stands at position 0, so the reply goes in front of whatever the editor already
  // holds.
  QTextCursor start(window->Editor()->document());
  start.insertText(text);
  window->SendBroadcast();
  return true;
}

// Each stored row keeps style and content apart; ReadBroadcastRow makes the plain and the rich
// text from the two, and both are said so that the driver can check either.
void ScriptedClient::PrintBroadcastLog() {
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0 ||
      db.ExecuteQuery(QStringLiteral(
          "SELECT sender,partner,style,content FROM broadcastlog ORDER BY id")) != 0) {
    Say("failed broadcastlog");
    return;
  }
  while (db.NextRow() == 0) {
    const BroadcastLogText text = ReadBroadcastRow(db.GetTextAt(2), db.GetTextAt(3));
    Say("row " + QByteArray::number(db.GetIntAt(0)) + ' ' + Encoded(db.GetTextAt(1)) + ' ' +
        Encoded(text.plain) + ' ' + Encoded(text.rtf));
  }
  Say("done broadcastlog");
}

// Brings a window to the front and replies once it is active. The check has an effect of its own:
// while the window is not active, each pass asks for the activation again, every 10 ms for up to
// 10 seconds.
void ScriptedClient::Activate(QWidget* window, const QByteArray& reply) {
  window->raise();
  window->activateWindow();
  // Another window of the program may come up meanwhile and take the activation (the offscreen
  // platform activates every window it shows, the corner notice of a sign-in on the phone
  // among them): the user turns to the window again until it stays in front.
  WhenTrue(
      this,
      [window] {
        if (window->isActiveWindow()) return true;
        window->activateWindow();
        return false;
      },
      [reply](bool held) { Say((held ? "done " : "failed ") + reply); }, kActivationWaitMs);
}

// Measures how long the UI thread is held up while a message with pictures is put together, sent
// and shown. It only starts the work; the result is the "probe" line that ProbeTick says at the
// end.
void ScriptedClient::StartProbe(int n) {
  m_probeNumber = n;
  m_longestGap = 0;
  m_gapsOverAim = 0;
  m_probeSent = 0;
  m_longestGapCpu = 0;
  m_longestRun = 0;
  m_longestGapBeforeSent = false;
  // The starting values are taken before the text and the first picture go in, so the first gap
  // already includes that work.
  m_probeStart = m_lastTick = NowNs();
  m_lastTickCpu = ThreadCpuNs();
  m_lastTickQueue = ThreadRunQueueNs();
  m_probe.start(kProbeTickMs);
  m_window->InputBox()->setPlainText(MessageText(n));
  InsertProbePicture(0);
}

// Inserts one picture in each turn of the event loop: index 0 to 4 are pictures, and 5 sends the
// message. In a single loop the ticks could not run between the pictures, and all of them would
// count as one long gap.
void ScriptedClient::InsertProbePicture(int index) {
  if (index == kProbePictures) {
    SendNow(m_probeNumber);
    return;
  }
  if (!m_window->Composer().InsertPictureFile(m_pictureFolder +
                                              QStringLiteral("/large%1.jpg").arg(index)))
    Say("failed probe picture");
  // Goes on even after a picture failed, so the probe still sends and reaches its result.
  QTimer::singleShot(0, this, [this, index] { InsertProbePicture(index + 1); });
}

// The timer runs on the UI thread, so a late tick shows that the thread was busy or waiting. With
// 80 ms since the last tick, the gap is 80 ms and counts as one stall over the 50 ms limit.
void ScriptedClient::ProbeTick() {
  const std::int64_t now = NowNs();
  const std::int64_t cpu = ThreadCpuNs();
  const std::int64_t queue = ThreadRunQueueNs();
  const std::int64_t gap = now - m_lastTick;
  // Kept apart from the longest gap, because the interval with the most processor time need not be
  // the longest one.
  m_longestRun = std::max(m_longestRun, cpu - m_lastTickCpu);
  if (gap > m_longestGap) {
    // What the UI thread itself ran in the gap, and whether the message was still being made.
    m_longestGap = gap;
    // Tells why the longest gap was long: of 80 ms with 20 ms of processor time and 50 ms in the
    // run queue, the other 10 ms were spent blocked. If either queue reading is unknown, the queue
    // share is -1.
    m_longestGapCpu = cpu - m_lastTickCpu;
    m_longestGapQueue = queue < 0 || m_lastTickQueue < 0 ? -1 : queue - m_lastTickQueue;
    m_longestGapBeforeSent = m_probeSent == 0;
  }
  m_lastTick = now;
  m_lastTickCpu = cpu;
  m_lastTickQueue = queue;
  if (gap > kStallNs) ++m_gapsOverAim;
  // The message went when the input emptied after the send.
  if (m_probeSent == 0 && !m_window->Composer().SendWaitsForPictures() &&
      m_window->InputBox()->document()->isEmpty())
    m_probeSent = now;
  // m_probeSent of 0 means not sent yet, so there is no time limit here: if the message does not
  // leave the input, no "probe" line follows.
  if (m_probeSent == 0 || now - m_probeSent < kProbeTailNs) return;
  m_probe.stop();
  // The fields are the longest gap, the number of gaps over the limit, the time from start to
  // send, the processor time in the longest gap, whether that gap began before or after the send
  // was seen, the longest run and the queue time. Times are in milliseconds with one decimal:
  // 83,400,000 ns is said as 83.4.
  Say("probe " + QByteArray::number(static_cast<double>(m_longestGap) / 1e6, 'f', 1) + ' ' +
      QByteArray::number(m_gapsOverAim) + ' ' +
      QByteArray::number(static_cast<double>(m_probeSent - m_probeStart) / 1e6, 'f', 1) + ' ' +
      QByteArray::number(static_cast<double>(m_longestGapCpu) / 1e6, 'f', 1) + ' ' +
      (m_longestGapBeforeSent ? "before" : "after") + ' ' +
      QByteArray::number(static_cast<double>(m_longestRun) / 1e6, 'f', 1) + ' ' +
      QByteArray::number(static_cast<double>(m_longestGapQueue) / 1e6, 'f', 1));
}
