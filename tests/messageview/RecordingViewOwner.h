#pragma once
// What a message view asks of its conversation window, recorded (CallRecorder) instead of
// done: the input-item table and the notice strip. Registered while it lives.

#include "CallRecorder.h"
#include "RichEditOwnerCalls.h"

class RecordingViewOwner final : public RichEditOwnerCalls {
 public:
  RecordingViewOwner() { Register(this); }
  ~RecordingViewOwner() override {
    if (&Current() == this) Register(nullptr);
  }
  RecordingViewOwner(const RecordingViewOwner&) = delete;
  RecordingViewOwner& operator=(const RecordingViewOwner&) = delete;

  void AddInputItem(HWND, std::int32_t itemId, int kind, const QString& text) override {
    Record(QStringLiteral("record input item %1 of kind %2 (%3)").arg(itemId).arg(kind).arg(text));
  }
  void ShowNoShakeTip(HWND, const QString& text) override {
    Record(QStringLiteral("show the tip \"%1\"").arg(text));
  }

 private:
  static void Record(const QString& what) { CallRecorder::Record(u"conversation window", what); }
};
