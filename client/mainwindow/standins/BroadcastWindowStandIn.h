/*
 * Writes each broadcast-window request to the call record as one line and opens no window. The
 * handles passed in are ignored, and the one handed back is null.
 */
#pragma once
// The recording stand-in of the broadcast windows (CallRecorder.h).

#include <QStringList>
#include "BroadcastWindowCalls.h"

#include "CallRecorder.h"

class BroadcastWindowStandIn final : public BroadcastWindowCalls {
 public:
  void OpenWindow(HWND) override {
    CallRecorder::Record(u"broadcast windows", u"show the broadcast window");
  }
  void CreateBroadcastWindow(const QString&, std::int32_t ownId,
                             const std::vector<ContactInfo>& recipients) override {
    // Only the recipients' ids reach the line: sender 3 with recipients 5 and 9 gives "open a
    // broadcast from 3 to 5,9".
    QStringList ids;
    for (const ContactInfo& recipient : recipients)
      ids << QString::number(recipient.m_nId);
    CallRecorder::Record(
        u"broadcast windows",
        QStringLiteral("open a broadcast from %1 to %2").arg(ownId).arg(ids.join(u',')));
  }
  HWND CreateBroadcastShown(const BroadcastShown& broadcast, bool show) override {
    CallRecorder::Record(u"broadcast windows",
                         QStringLiteral("%1 the broadcast of %2%3")
                             .arg(show ? QStringLiteral("show") : QStringLiteral("keep hidden"))
                             .arg(broadcast.senderId)
                             .arg(broadcast.failed ? QStringLiteral(" (not sent)") : QString()),
                         broadcast.body);
    // Null even when show is true, so a caller cannot take the result as proof that a window
    // exists.
    return HWND{};
  }
  void DestroyBroadcastShown(HWND) override {
    CallRecorder::Record(u"broadcast windows", u"close a hidden broadcast window");
  }
};
