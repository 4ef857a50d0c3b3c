#pragma once
// What the main window and the conversation windows ask of the message history above them:
// the message manager window. The history registers its implementation when it exists
// (UpwardCalls.h). UI thread.

#include <QString>

#include <cstdint>

#include "UpwardCalls.h"

// A multi-person conversation's log row as a conversation window made it.
struct MultiPersonLogRow {
  std::int32_t id = 0;  // multilog id
  std::int32_t creatorId = 0;
  std::int32_t chatId = 0;
  QString members;  // ids, comma-separated
  QString subject;
  std::int64_t time = 0;
};

class HistoryCalls : public UpwardCalls<HistoryCalls> {
 public:
  // Opens the message manager (its window created once, with no partner chosen), or brings
  // the open one back; then raises it. The creation may run the event loop.
  virtual void OpenMessageManager() {}
  // Opens the message manager on one conversation: kind 1 a contact, 8 to 10 a visitor by
  // source, with group set a multi-person conversation's log id or a public group; brings the
  // manager forward.
  virtual void OpenHistoryFor(int /*kind*/, std::int32_t /*id*/, bool /*group*/) {}
  // Whether the manager's tree lists the partner under the category of kind 1, 3 or 5.
  virtual bool HasPartner(int /*kind*/, std::int32_t /*id*/) { return false; }
  // A partner gained stored history (kind 1, 3 or 5): the manager lists it when missing.
  virtual void PartnerGainedHistory(int /*kind*/, std::int32_t /*id*/) {}
  // A multi-person conversation's log row was made.
  virtual void MultiPersonLogAdded(const MultiPersonLogRow& /*row*/) {}
  // The own avatar changed: an open manager shows the new one.
  virtual void OwnAvatarChanged() {}
  // A visitor's remark changed: an open manager builds its tree again, so the visitor is
  // listed under the new remark.
  virtual void VisitorRemarkChanged() {}
};
