/*
 * Writes the main window's calls on conversation windows to CallRecorder as text under
 * "conversation windows". Since no window exists, the handles passed in are ignored, and a line
 * tells what was asked but not of which window. Calls that need an answer get an empty one.
 */
#pragma once
// The recording stand-in of the conversation windows for the main window tests, which do not
// link the chat windows (CallRecorder.h): a window is never made, so CreateChatDlg gives the
// null handle.

#include "CallRecorder.h"
#include "ChatDlgCalls.h"

class ChatDlgStandIn final : public ChatDlgCalls {
 public:
  // A one-to-one setup is recorded by its peer alone, a multi-person one by its chat id and a head
  // count one above the member list: three entries read as "4 people".
  HWND CreateChatDlg(const ChatDlgSetup& setup) override {
    Record(setup.multiPerson ? QStringLiteral("open a conversation of %1 people (chat %2)")
                                   .arg(setup.members.size() + 1)
                                   .arg(setup.chatId)
                             : QStringLiteral("open a conversation with %1").arg(setup.peerId));
    return HWND{};
  }
  void SetSessionKey(HWND, const QString& key) override {
    Record(QStringLiteral("keep the session key %1").arg(key));
  }
  void ShowAndActivate(HWND) override { Record(u"show and activate a conversation window"); }
  void BringToForeground(HWND) override { Record(u"bring a conversation window forward"); }
  void FocusInputSoon(HWND) override { Record(u"focus the input of a conversation window"); }
  void ChooseAndSendFiles(HWND) override { Record(u"choose files and send them"); }
  void ShowVisitorTyping(HWND, const QString& summary) override {
    Record(QStringLiteral("show that the visitor types \"%1\"").arg(summary));
  }
  // Gives one line for the whole call, however many windows the list holds, even none.
  void ReloadQuickReplies(const std::vector<HWND>&) override {
    Record(u"reload the quick replies");
  }
  void OnTempSessionRefused(HWND) override {
    Record(u"tell that the peer refuses the temporary conversation");
  }
  void BlockTips(HWND) override { Record(u"show that the conversation's tips are blocked"); }
  // Only the number of ids is recorded, and the empty answer is the same for whatever was dragged
  // in.
  std::vector<std::int32_t> InviteMembers(HWND, const std::vector<std::uint32_t>& ids) override {
    Record(QStringLiteral("take %1 dragged contacts").arg(ids.size()));
    return {};
  }
  void SetRemoteAssistanceState(HWND, int state) override {
    Record(QStringLiteral("set the remote-assistance state to %1").arg(state));
  }

 private:
  static void Record(QStringView what) { CallRecorder::Record(u"conversation windows", what); }
};
