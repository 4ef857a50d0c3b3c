#pragma once
// What the friend dialog does, apart from its window: the requests of its buttons and of
// the accept button's commands (each queued on the connection), how the dialog closes after
// each, and the tick count of the tray pop-up that closes itself. UI thread.

#include <QString>

#include <cstdint>

#include "ContactDlgTypes.h"

class CContactDlgModel {
 public:
  // The window styles.
  enum Style { kTrayPopup = 0, kModal = 1, kModeless = 2 };
  enum class Close { Cancelled, Done };
  struct Outcome {
    Close close = Close::Cancelled;
    bool openChat = false;  // the one-to-one conversation with the friend opens
  };
  enum class Tick { None, Repaint, Close };

  CContactDlgModel(std::int32_t friendId, int type, std::uint32_t requestId, int style);

  std::int32_t FriendId() const { return m_friendId; }
  int Type() const { return m_type; }
  std::uint32_t RequestId() const { return m_requestId; }
  int Style() const { return m_style; }
  const ContactDlgType& Entry() const { return ContactDlgTypeOf(m_type); }

  // The first (9) or second (10) button: verificationText is the edit's text (sent as it
  // is), removeMe the deletion's check box.
  Outcome PressButton(int element, const QString& verificationText, bool removeMe);
  // An accept command (50000 to 50002) answers the request; false for another command.
  bool AcceptCommand(int command);

  // Opening reports friend verification read: the first stamp of kind 11 in the stamp list,
  // unless it is 0 (request 215). True when the report went out.
  bool ReportVerificationRead() const;

  // One half-second tick of the tray pop-up: the third repaints the window; from the 21st
  // on the pop-up closes once the cursor is outside it.
  Tick PopupTick(bool cursorInside);

 private:
  Outcome Perform(ContactDlgAction action, const QString& verificationText, bool removeMe);

  std::int32_t m_friendId;
  int m_type;
  std::uint32_t m_requestId;
  int m_style;
  int m_ticks = 0;
};
