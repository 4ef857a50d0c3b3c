#pragma once
// What the main window and its conversations ask of the contact list views above them apart
// from the panes: the contact picker, the profile card and visitor remark that a
// conversation's user card reaches, and the hand-over of a visitor to a colleague. The views
// register their implementation when they exist (UpwardCalls.h). UI thread.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "UpwardCalls.h"
#include "WinTypes.h"

class QWidget;

class ContactViewWindowCalls : public UpwardCalls<ContactViewWindowCalls> {
 public:
  // Runs the contact picker modally with the own contact already picked; the ids picked in
  // their order, or nothing when the picker was cancelled.
  virtual std::optional<std::vector<std::int32_t>> PickContacts(std::int32_t /*ownId*/) {
    return std::nullopt;
  }
  // Runs the contact picker modally with the given people chosen already; the ids picked, the
  // preset ones first, or nothing when the picker was cancelled.
  virtual std::optional<std::vector<std::int32_t>> PickParticipants(
      const std::vector<std::int32_t>& /*preset*/) {
    return std::nullopt;
  }
  // Starts a new multi-person conversation with the people (the main window's own rule), or
  // opens the one-to-one conversation with a contact; chooseFiles opens the new window's file
  // chooser at once.
  virtual void StartMultiChat(const std::vector<std::int32_t>& /*ids*/, bool /*chooseFiles*/) {}
  // The same without the file chooser, giving the conversation's window (the null handle
  // when none was made or a one-to-one one was opened).
  virtual HWND StartMultiChatWindow(const std::vector<std::int32_t>& /*ids*/) { return HWND{}; }
  virtual void OpenChatWindow(std::int32_t /*contactId*/, bool /*chooseFiles*/) {}
  // The contact's profile card, as the contact lists open it.
  virtual void ShowContactCard(std::int32_t /*contactId*/) {}
  // Saves a visitor's new remark, as the visitor list saves it.
  virtual void SetVisitorRemark(std::int32_t /*visitorId*/, const QString& /*remark*/) {}
  // Hands a visitor of the user's sessions to the colleague chosen in the transfer dialog,
  // shown modally over the parent.
  virtual void TransferVisitor(std::int32_t /*visitorId*/, QWidget* /*parent*/) {}
};
