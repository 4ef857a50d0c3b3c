/*
 * Turns every tips request into one line of text in CallRecorder under the name "tips", so a test
 * reads them back in call order. The line names the request and its short values, while longer
 * text travels separately as content. Nothing is shown on screen.
 */
#pragma once
// The recording stand-in of the tips, whose library lies above the main window (CallRecorder.h).

#include "CallRecorder.h"
#include "TipsCalls.h"

class TipsStandIn final : public TipsCalls {
 public:
  void CreateNewMailTip() override { Record(u"create the new-mail tip"); }
  void PrepareNewFeatureShow() override { Record(u"prepare the show of new features"); }
  void ShowBindAccountGuide() override { Record(u"show the account-binding guide"); }
  void ShowMessageBubble(const BubbleMessage& message) override {
    // Title and read mark go into one arg call, so a title that itself contains %2 is not filled
    // in again.
    Record(QStringLiteral("show the bubble \"%1\"%2")
               .arg(message.title, message.alreadyRead ? QStringLiteral(" (read)") : QString()),
           message.subject + QStringLiteral(" / ") + message.text);
  }
  void ShowNoticeBubble(const QString& title, const QString& text) override {
    Record(QStringLiteral("show the notice bubble \"%1\"").arg(title), text);
  }
  void QueueNewMailEvent(int kind, const QString& text) override {
    Record(QStringLiteral("queue the new-mail event %1").arg(kind), text);
  }
  void ShowAppTip(int type, const QString& text) override {
    Record(QStringLiteral("show the timed tip %1 \"%2\"").arg(type).arg(text));
  }
  QWidget* OpenSkinChooser(QPoint topLeft) override {
    Record(QStringLiteral("open the skin chooser at %1,%2").arg(topLeft.x()).arg(topLeft.y()));
    // There is no window to hand out, so callers get null.
    return nullptr;
  }

 private:
  static void Record(QStringView what, QStringView content = {}) {
    CallRecorder::Record(u"tips", what, content);
  }
};
