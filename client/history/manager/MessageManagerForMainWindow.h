#pragma once
// The message manager of the signed-in period as the main window and the conversation windows
// reach it (HistoryCalls.h): the one window of the process, made on the first request and
// brought back by later ones, hidden when closed and kept until the period ends. It answers
// the window's questions from the contact store, the connection's sign-in values, the main
// window's conversation windows and the program's message box. UI thread.

#include <functional>
#include <memory>

#include "HistoryCalls.h"

class CContactStore;
class CMsgRecordDlg;
class MessageManagerHost;

class MessageManagerForMainWindow final : public HistoryCalls {
 public:
  explicit MessageManagerForMainWindow(CContactStore& store);
  ~MessageManagerForMainWindow() override;

  CMsgRecordDlg* Window() const { return m_window.get(); }

  void OpenMessageManager() override;
  void OpenHistoryFor(int kind, std::int32_t id, bool group) override;
  bool HasPartner(int kind, std::int32_t id) override;
  void PartnerGainedHistory(int kind, std::int32_t id) override;
  void MultiPersonLogAdded(const MultiPersonLogRow& row) override;
  void OwnAvatarChanged() override;
  void VisitorRemarkChanged() override;

 private:
  // Makes the window when there is none yet and opens it; false while an opening runs.
  bool OpenWindow(std::int32_t initialSelectId, const std::function<void(CMsgRecordDlg&)>& open);

  std::unique_ptr<MessageManagerHost> m_host;
  std::unique_ptr<CMsgRecordDlg> m_window;
  bool m_creating = false;
};
