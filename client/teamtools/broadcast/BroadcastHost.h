#pragma once
// What the broadcast window needs of the program: the clock, the message box, the signed-in
// user and the account's sending switch, the contact directory and its send restrictions, the
// contact picker, the colour and font dialogs, the send, the main window's refusal notice,
// the read reports and the unread lists. The program's implementation is
// BroadcastWindowsForMainWindow; tests give a fake. UI thread.

#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "ContactInfo.h"
#include "SendPermission.h"
#include "WinTypes.h"

class QWidget;
struct OutgoingBroadcast;

class BroadcastHost {
 public:
  virtual ~BroadcastHost() = default;

  virtual std::int64_t Now() = 0;
  // The program's message box with one "确定" button, titled "提示", with the icon code.
  virtual void Tell(QWidget* parent, const QString& text, int sizeCode) = 0;
  // The signed-in user's record (id, display name, presence: 0 offline).
  virtual ContactInfo Own() = 0;
  // The account's sending is disabled by the administrator.
  virtual bool SendingDisabled() = 0;
  // A contact's record; id -1 when nobody has the id.
  virtual ContactInfo Contact(std::int32_t id) = 0;
  // The display names of the ids joined by ";".
  virtual QString NameList(const std::vector<std::int32_t>& ids) = 0;
  // Which receivers the send restrictions bar for messages.
  virtual SendPermission Permission(const std::vector<std::int32_t>& receivers) = 0;
  // The contact picker over the organisation, preselecting the records; the chosen persons'
  // records, nothing when the user cancelled.
  virtual std::optional<std::vector<ContactInfo>> PickReceivers(
      QWidget* parent, const std::vector<ContactInfo>& preset) = 0;
  virtual std::optional<QColor> PickColour(QWidget* parent, const QColor& initial) = 0;
  virtual std::optional<QFont> PickFont(QWidget* parent, const QFont& initial) = 0;
  // Queues the broadcast and logs it (SendAndLogBroadcast); the message manager learns of the
  // sender's logged broadcast. False when nothing was queued.
  virtual bool Send(const OutgoingBroadcast& broadcast) = 0;
  // Hands the refusal notice to the main window, which stores and shows it.
  virtual void TellRefused(const QString& notice) = 0;
  // Reports one read item of kind 8 with the stamp to the server.
  virtual void ReportRead(std::int64_t stamp) = 0;
  // The main window's stamp of kind 8 (0 when none).
  virtual std::int64_t BroadcastStamp() = 0;
  // The window closed: its unread key (the one the opener gave it, else the one the main
  // window's list of open windows holds for its handle) leaves the main window's lists.
  virtual void WindowClosed(HWND window, const QString& unreadKey) = 0;
};
