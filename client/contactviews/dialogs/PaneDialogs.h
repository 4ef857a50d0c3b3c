#pragma once
// The questions and notices of the contact panes' commands, and the modal dialogs they open
// (name entry, contact picker). The pane answers them with the program's message box and
// dialogs; tests register answers of their own. UI thread.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "ContactInfo.h"
#include "contactviews/dialogs/MemberPickers.h"

class PaneDialogs {
 public:
  virtual ~PaneDialogs() = default;

  // A question titled title with the buttons of the button set; 2 when the user cancels or
  // closes it.
  virtual int Ask(const QString& text, const QString& title, int buttons) = 0;
  // A notice titled title with one button.
  virtual void Tell(const QString& text, const QString& title) = 0;
  // The name entry dialog (mode 1 contact group, 4 friend group) with the current name, for a
  // new group (id 0) or to rename the group of the id; the entered name, or nothing when the
  // user cancelled.
  virtual std::optional<QString> AskName(const QString& current, int mode, std::int32_t id) = 0;
  // The contact picker (mode 1 everybody, 2 the own mail domain) with the given entries
  // chosen already, registered under the key when it is opened for a public group; the ids
  // chosen, or nothing when the user cancelled or the picker was closed from outside.
  virtual std::optional<std::vector<std::int32_t>> PickContacts(
      int mode, const std::vector<ContactInfo>& preset, MemberPickerKey forGroup) = 0;
};
