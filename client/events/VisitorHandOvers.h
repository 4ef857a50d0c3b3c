#pragma once
// The transfers of visitor sessions that the user asked for (250) and their answers (251): a
// request is kept by its transaction id until its answer; a success ends the session here and,
// for a hand-over, tells the user in the visitor's shown conversation window (and its chat log)
// or in a bubble tip. The main window forgets requests at sign-off and re-login. UI thread.

#include <QString>

#include <cstdint>

#include "ConnectionMessages.h"

class CVisitorSessions;
struct VisitorInfo;

// The line that tells of a hand-over: by the visitor's remark, WeChat name, or place of the
// last sign-in; by the id alone for a visitor not known (null) or without any of them.
QString TransferSuccessLine(const VisitorInfo* visitor, std::int32_t visitorId);

class CVisitorHandOvers {
 public:
  explicit CVisitorHandOvers(CVisitorSessions& sessions) : m_sessions(sessions) {}

  // The copy of a request the user sent (own id, transaction id, staff id, visitor, action).
  void OnTransferRequest(const PacketCopy& copy);
  // The server's answer (transaction id, result).
  void OnTransferResult(const PacketCopy& copy);

 private:
  void AnnounceHandOver(std::int32_t visitorId, const QString& line);

  CVisitorSessions& m_sessions;
};
