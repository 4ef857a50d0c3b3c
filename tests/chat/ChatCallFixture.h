#pragma once
// The fixture of the call, remote-assistance and presence tests of conversation windows: alice
// signed in with her known people, the generated skin, the windows, the recording call panels,
// prompts that answer as told, a recording sound player, and the requests read off the send
// queue, and lock files in a runtime folder of the test's own.

#include <gtest/gtest.h>

#include <QStringList>

#include <deque>
#include <optional>

#include "ChatClock.h"
#include "ChatDlg.h"
#include "ChatWindowsForMainWindow.h"
#include "FakeCallPanels.h"
#include "GeneratedSkin.h"
#include "KnownPeople.h"
#include "QueuedRequests.h"
#include "RecordingSoundPlayer.h"
#include "RichEditCtrlEx.h"
#include "ScopedRuntimeFolder.h"
#include "SignInValues.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "StatementSupport.h"
#include "contactviews/dialogs/PanePrompts.h"

// Questions answer as the test queued them (yes when nothing is queued), the name entry as the
// test says (cancelled when nothing is queued).
class CallPrompts : public PanePrompts {
 public:
  CallPrompts() { PanePrompts::Register(this); }
  ~CallPrompts() override { PanePrompts::Register(nullptr); }
  void Notify(QWidget*, const QString& text, int) override { shown << text; }
  bool Ask(QWidget*, const QString& text, int) override {
    shown << text;
    if (answers.empty()) return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::optional<QString> EnterName(QWidget*, int mode, const QString&, bool isNew,
                                   std::int32_t) override {
    shown << QStringLiteral("name entry %1%2").arg(mode).arg(isNew ? " new" : "");
    if (names.empty()) return std::nullopt;
    std::optional<QString> name = names.front();
    names.pop_front();
    return name;
  }
  QStringList shown;
  std::deque<bool> answers;
  std::deque<std::optional<QString>> names;
};

class ChatCallFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    SendQueue.Clear();
    LoginResultCode.store(1);
    ChatClock::Set([this] { return m_now; });
    ChatClock::SetMonotonic([this] { return m_ms; });
  }
  void TearDown() override {
    ChatClock::Set({});
    ChatClock::SetMonotonic({});
    SendQueue.Clear();
    LoginResultCode.store(0);
  }

  CChatDlg* Open(std::int32_t peer, bool hidden = false) {
    ChatDlgSetup setup;
    setup.peerId = peer;
    setup.ownId = kAlice;
    setup.hidden = hidden;
    return m_windows.Window(m_windows.CreateChatDlg(setup));
  }
  // A multi-person conversation created by alice (chat id 77) with the members.
  CChatDlg* OpenMulti(std::vector<std::int32_t> members, std::int32_t creator = kAlice) {
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.multiPerson = true;
    setup.creatorId = creator;
    setup.chatId = 77;
    setup.members = {creator, 77};
    setup.members.insert(setup.members.end(), members.begin(), members.end());
    return m_windows.Window(m_windows.CreateChatDlg(setup));
  }
  static std::vector<QueuedRequest> Sent() { return TakeQueuedRequests(); }
  static std::vector<std::uint16_t> Commands(const std::vector<QueuedRequest>& requests) {
    std::vector<std::uint16_t> commands;
    for (const QueuedRequest& request : requests)
      commands.push_back(request.command);
    return commands;
  }
  // A big-endian 32-bit field of a request's body.
  static std::uint32_t Field(const QueuedRequest& request, std::size_t offset) {
    return offset + 4 <= request.body.size() ? LoadU32BE(request.body.data() + offset) : 0xFFFFFFFF;
  }
  static QString ViewText(CChatDlg* window) { return window->History()->toPlainText(); }
  QStringList TakeCalls() {
    QStringList calls = m_panels.calls;
    m_panels.calls.clear();
    return calls;
  }

  // The computer's remote-assistance locks of this test alone.
  ScopedRuntimeFolder m_runtime;
  std::int64_t m_now = 2'000'000'000;
  std::uint64_t m_ms = 1'000'000;
  SignedInAccount m_account;
  GeneratedSkin m_skin;
  KnownPeople m_people;
  CallPrompts m_prompts;
  RecordingSoundPlayer m_sounds;
  FakeCallPanels m_panels;
  ChatWindowsForMainWindow m_windows;
};
