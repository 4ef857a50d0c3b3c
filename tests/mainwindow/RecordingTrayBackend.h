#pragma once
// A notification area that keeps the icon it was last given.

#include "TrayBackend.h"

class RecordingTrayBackend : public TrayBackend {
 public:
  bool Add(const TrayNotifyData& data) override { return Keep(data, 'A'); }
  bool Modify(const TrayNotifyData& data) override { return Keep(data, 'M'); }
  bool Delete(const TrayNotifyData& data) override { return Keep(data, 'D'); }

  TrayNotifyData last;
  QString ops;  // 'A' add, 'M' modify, 'D' delete, in order
  bool accept = true;

 private:
  bool Keep(const TrayNotifyData& data, char op) {
    last = data;
    ops += QLatin1Char(op);
    return accept;
  }
};
