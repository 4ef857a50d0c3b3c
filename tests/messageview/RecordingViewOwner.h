#pragma once
// What a message view asks of its conversation window, recorded (CallRecorder) instead of
// done: the input-item table, the picture ticket, the notice strip and the data line's paste;
// `left` answers whether the user left the conversation. Registered while it lives.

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
  void SetPackTicket(HWND, int ticket) override {
    Record(QStringLiteral("wait for picture ticket %1").arg(ticket));
  }
  bool HasLeftConversation(HWND) override { return left; }
  void ShowNoShakeTip(HWND, const QString& text) override {
    Record(QStringLiteral("show the tip \"%1\"").arg(text));
  }
  void PasteIntoDataLine(HWND) override { Record(QStringLiteral("paste into the data line")); }

  bool left = false;

 private:
  static void Record(const QString& what) { CallRecorder::Record(u"conversation window", what); }
};
