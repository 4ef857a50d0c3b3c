#pragma once
// The notification area as tests see it: every call in order, with the icon and tip it
// carried, and the last record; refuses everything while accept is false; the notification
// area is there while available is true.

#include <QIcon>
#include <QString>

#include <vector>

#include "TrayBackend.h"

class RecordingTrayBackend : public TrayBackend {
 public:
  struct Call {
    char op;  // 'A' add, 'M' modify, 'D' delete
    qint64 icon;
    QString tip;
  };
  bool Add(const TrayNotifyData& data) override { return Record('A', data); }
  bool Modify(const TrayNotifyData& data) override { return Record('M', data); }
  bool Delete(const TrayNotifyData& data) override { return Record('D', data); }
  bool AreaAvailable() const override { return available; }

  // The operations in order, one letter each.
  QString Ops() const {
    QString ops;
    for (const Call& call : calls)
      ops += QLatin1Char(call.op);
    return ops;
  }

  std::vector<Call> calls;
  TrayNotifyData last;
  bool accept = true;
  bool available = true;

 private:
  bool Record(char op, const TrayNotifyData& data) {
    calls.push_back({op, data.icon.cacheKey(), data.tip});
    last = data;
    return accept;
  }
};
