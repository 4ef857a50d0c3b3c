#pragma once
// The message box window of the signed-in period: made by the first request to open it,
// restored and raised by later ones, gone when it closes, and the splitter position it was
// left with (300 at first) handed to the next one. It answers the window's questions from the
// store, the verification records, the main window's conversation windows and the contact
// directory. UI thread.

#include <QPointer>

#include <functional>
#include <memory>

#include "MessageBoxWindowHost.h"

class CGroupCheckRecords;
class CMessageBoxExDlg;
class IncomingMessageHost;
class MessageBoxHost;
class RepeatingTick;

class MessageBoxWindowHolder final : public MessageBoxWindowHost {
 public:
  // The program asks the user through the program's message box; tests put their own, and
  // their own tick.
  using AskUser = std::function<int(QWidget*, const QString&, const QString&, int)>;
  using MakeTick = std::function<std::unique_ptr<RepeatingTick>()>;

  MessageBoxWindowHolder(CMessageBoxStore& store, CGroupCheckRecords& records, MessageBoxHost& box,
                         IncomingMessageHost& incoming, AskUser ask = {}, MakeTick tick = {});
  ~MessageBoxWindowHolder() override;

  // Makes and shows the window, or restores and raises the one open.
  void OpenOrRestore();
  bool IsOpen() const { return m_window != nullptr; }
  CMessageBoxExDlg* Window() const { return m_window.get(); }
  int RememberedSplitter() const { return m_splitter; }

  // MessageBoxWindowHost
  CMessageBoxStore& Store() override { return m_store; }
  const std::vector<VerifyMessage>& Requests() override;
  MsgBoxNaming Naming() override;
  QString OwnName() override;
  QString UserFolder() override;
  bool OnlyOnPhone(std::int32_t contactId) override;
  bool ShownOffline(std::int32_t contactId) override;
  bool PublicGroupUsable(std::int32_t groupSid) override;
  void OpenChat(const MsgBoxEntry& entry) override;
  bool OpenBroadcast(const MsgBoxEntry& entry) override;
  void RefuseConversation(const MsgBoxEntry& entry) override;
  void DropConversationKey(const MsgBoxEntry& entry) override;
  QString RequestText(const MsgBoxEntry& request) override;
  void DismissRequest(const VerifyMessage& request) override;
  void DeleteAllRequests() override;
  void OpenRequest(const VerifyMessage& request) override;
  int Ask(QWidget* over, const QString& text, const QString& title, int buttons) override;
  void Closed(int splitter) override;

 private:
  void ClearPendingNotices();
  // The offers of a conversation without a window (kept in the box from an earlier sign-in),
  // refused to their senders from the box's own records.
  void RefuseStoredOffers(const MsgBoxEntry& entry);

  CMessageBoxStore& m_store;
  CGroupCheckRecords& m_records;
  MessageBoxHost& m_box;
  IncomingMessageHost& m_incoming;
  AskUser m_ask;
  MakeTick m_tick;
  std::unique_ptr<CMessageBoxExDlg> m_window;
  int m_splitter;
};
