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
    QStringList ids;
    for (const ContactInfo& recipient : recipients)
      ids << QString::number(recipient.m_nId);
    CallRecorder::Record(
        u"broadcast windows",
        QStringLiteral("open a broadcast from %1 to %2").arg(ownId).arg(ids.join(u',')));
  }
  void StoreBroadcast(std::int32_t senderId, const QString& partnerText, const QString&,
                      std::int64_t time, const QString& content) override {
    CallRecorder::Record(u"broadcast windows",
                         QStringLiteral("log the broadcast of %1 to %2 at %3: %4")
                             .arg(senderId)
                             .arg(partnerText)
                             .arg(time)
                             .arg(content));
  }
  HWND CreateBroadcastShown(const BroadcastShown& broadcast, bool show) override {
    CallRecorder::Record(u"broadcast windows",
                         QStringLiteral("%1 the broadcast of %2%3: %4")
                             .arg(show ? QStringLiteral("show") : QStringLiteral("keep hidden"))
                             .arg(broadcast.senderId)
                             .arg(broadcast.failed ? QStringLiteral(" (not sent)") : QString())
                             .arg(broadcast.body));
    return HWND{};
  }
  void DestroyBroadcastShown(HWND) override {
    CallRecorder::Record(u"broadcast windows", u"close a hidden broadcast window");
  }
};
