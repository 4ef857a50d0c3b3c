#pragma once
// Conversation windows for the main window's tests: each made window is a number with the
// facts it was set up with, and every call is written down as "<call> <window>". Registered
// for the fake's lifetime.

#include <QString>
#include <QStringList>

#include <map>
#include <set>
#include <vector>

#include "ChatDlgCalls.h"

class FakeChatDlgs : public ChatDlgCalls {
 public:
  FakeChatDlgs() { Register(this); }
  ~FakeChatDlgs() override { Register(nullptr); }
  FakeChatDlgs(const FakeChatDlgs&) = delete;
  FakeChatDlgs& operator=(const FakeChatDlgs&) = delete;

  HWND CreateChatDlg(const ChatDlgSetup& setup) override {
    const auto window = static_cast<HWND>(++m_lastWindow);
    m_setups[window] = setup;
    Note("create", window);
    return window;
  }
  std::optional<ChatDlgFacts> DescribeChatDlg(HWND window) override {
    ++describes;
    const auto found = m_setups.find(window);
    if (found == m_setups.end()) return std::nullopt;
    const ChatDlgSetup& s = found->second;
    ChatDlgFacts facts{s.peerId, s.multiPerson, s.creatorId, s.chatId};
    facts.isVisitor = s.isVisitor;
    facts.groupSid = groupSids.count(window) ? groupSids.at(window) : 0;
    facts.initialised = uninitialised.count(window) == 0;
    return facts;
  }
  void SetSessionKey(HWND window, const QString& key) override {
    m_keys[window] = key;
    Note("key", window);
  }
  void ShowAndActivate(HWND window) override { Note("show", window); }
  void BringToForeground(HWND window) override { Note("front", window); }
  void FocusInputSoon(HWND window) override { Note("focus", window); }
  void ChooseAndSendFiles(HWND window) override { Note("files", window); }
  void BlockTips(HWND window) override { Note("block", window); }
  void OnTempSessionRefused(HWND window) override { Note("refused", window); }
  void ShowVisitorTyping(HWND window, const QString& summary) override {
    Note("typing", window);
    typed.append(summary);
  }
  void ReloadQuickReplies(const std::vector<HWND>& windows) override {
    for (HWND window : windows)
      Note("replies", window);
  }
  std::vector<std::int32_t> InviteMembers(HWND window,
                                          const std::vector<std::uint32_t>& ids) override {
    Note("invite", window);
    invited[window] = ids;
    const auto answer = inviteAnswers.find(window);
    return answer == inviteAnswers.end() ? std::vector<std::int32_t>{} : answer->second;
  }
  QStringList typed;
  bool RemoteAssistancePanelOpen(HWND window) override { return assistPanels.count(window) > 0; }
  int RemoteAssistanceState(HWND window) override {
    const auto found = assistStates.find(window);
    return found == assistStates.end() ? -1 : found->second;
  }
  void SetRemoteAssistanceState(HWND window, int state) override { assistStates[window] = state; }

  // The window is closed for good (as if its object were gone).
  void Destroy(HWND window) { m_setups.erase(window); }

  QStringList calls;
  int describes = 0;  // the windows asked for their facts
  std::map<HWND, ChatDlgSetup> m_setups;
  std::map<HWND, QString> m_keys;
  std::map<HWND, std::uint32_t> groupSids;  // windows of public groups
  std::set<HWND> uninitialised;             // windows still initialising
  // Dropped contacts: the ids each window was given, and what it answers (default nothing).
  std::map<HWND, std::vector<std::uint32_t>> invited;
  std::map<HWND, std::vector<std::int32_t>> inviteAnswers;
  // Remote assistance: the windows with the panel open, and the request or session states.
  std::set<HWND> assistPanels;
  std::map<HWND, int> assistStates;

 private:
  void Note(const char* call, HWND window) {
    calls.append(QStringLiteral("%1 %2").arg(QLatin1String(call)).arg(static_cast<int>(window)));
  }

  std::uintptr_t m_lastWindow = 0;
};
