#pragma once
// The broadcast windows as the main window, the contact panes, the conversation windows and
// the incoming events reach them (BroadcastWindowCalls.h): a compose window opened in front, a
// received, failed or system broadcast shown at once or kept hidden until the user opens it
// from the message box or the tray. It is also the windows' host over the program: the
// system's clock, the skinned message box, the signed-in user, the contact directory with its
// send restrictions, the contact picker, the send queue and the main window's unread lists.
// Each window deletes itself; this object only finds them by handle. UI thread.

#include <QPointer>

#include <map>

#include "BroadcastHost.h"
#include "BroadcastWindowCalls.h"

class CContactStore;
class CRadioMsgDlg;

class BroadcastWindowsForMainWindow final : public BroadcastWindowCalls, public BroadcastHost {
 public:
  explicit BroadcastWindowsForMainWindow(const CContactStore& store);
  ~BroadcastWindowsForMainWindow() override;
  BroadcastWindowsForMainWindow(const BroadcastWindowsForMainWindow&) = delete;
  BroadcastWindowsForMainWindow& operator=(const BroadcastWindowsForMainWindow&) = delete;

  // BroadcastWindowCalls
  void OpenWindow(HWND window) override;
  void CreateBroadcastWindow(const QString& ownName, std::int32_t ownId,
                             const std::vector<ContactInfo>& recipients) override;
  void CreateBroadcastWindowTo(const QString& ownName, std::int32_t ownId,
                               const std::vector<std::int32_t>& ids,
                               const std::vector<ContactInfo>& recipients) override;
  HWND CreateBroadcastShown(const BroadcastShown& broadcast, bool show) override;
  void DestroyBroadcastShown(HWND window) override;

  // The live window of a handle, or null.
  CRadioMsgDlg* Find(HWND window) const;

  // BroadcastHost
  std::int64_t Now() override;
  void Tell(QWidget* parent, const QString& text, int sizeCode) override;
  ContactInfo Own() override;
  bool SendingDisabled() override;
  ContactInfo Contact(std::int32_t id) override;
  QString NameList(const std::vector<std::int32_t>& ids) override;
  SendPermission Permission(const std::vector<std::int32_t>& receivers) override;
  std::optional<std::vector<ContactInfo>> PickReceivers(
      QWidget* parent, const std::vector<ContactInfo>& preset) override;
  std::optional<QColor> PickColour(QWidget* parent, const QColor& initial) override;
  std::optional<QFont> PickFont(QWidget* parent, const QFont& initial) override;
  bool Send(const OutgoingBroadcast& broadcast) override;
  void TellRefused(const QString& notice) override;
  void ReportRead(std::int64_t stamp) override;
  std::int64_t BroadcastStamp() override;
  void WindowClosed(HWND window, const QString& unreadKey) override;

 private:
  CRadioMsgDlg* Make();

  const CContactStore& m_store;
  std::map<HWND, QPointer<CRadioMsgDlg>> m_windows;
};
