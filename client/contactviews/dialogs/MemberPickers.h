#pragma once
// The member pickers opened for a public group, registered by group number and kind (1 the
// picker of an invitation). A second picker of the same group and kind closes the first, and a
// change, departure or dismissal of the group closes its pickers, so no picker goes on choosing
// people for a group that is gone or already being edited elsewhere. Only live dialogs are
// held: a dialog destroyed while registered drops out by itself. UI thread.

#include <QPointer>

#include <cstdint>
#include <vector>

class CSkinDialogBase;

// What a picker is opened for: a group number (0 for no group) and a kind.
struct MemberPickerKey {
  std::uint32_t groupNumber = 0;
  int kind = 0;
};

// Closing with this kind closes the group's pickers of every kind.
constexpr int kAnyPickerKind = 0;
// The kind of the picker that chooses people to invite into a group.
constexpr int kInvitationPicker = 1;
// The kind of pickers that a change of the group's name, synopsis or validation closes.
constexpr int kGroupDataPicker = 2;

struct MemberPickerEntry {
  QPointer<CSkinDialogBase> dialog;
  MemberPickerKey key;
};

// Registers the dialog under the key (again under a new key when it is registered already).
// A key with group number 0 registers nothing.
void RegisterMemberPicker(CSkinDialogBase* dialog, MemberPickerKey key);
// Closes and forgets the pickers of the group number whose kind is the given one, or of every
// kind for kind 0: each one still shown ends with result 2. Group number 0 closes nothing.
void CloseMemberPickers(std::uint32_t groupNumber, int kind);
// Forgets the dialog's entry without closing it; with no dialog, every entry of the group
// number (none for 0).
void ForgetGroupPickerWindow(std::uint32_t groupNumber, const CSkinDialogBase* dialog);
// The live registered pickers, in the order they were registered.
std::vector<MemberPickerEntry> RegisteredMemberPickers();
