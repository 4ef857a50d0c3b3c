/*
 * Keeps a process-wide list of open dialogs with the group number and kind each was opened for, so
 * that they can be found and closed by key. Entries hold guarded pointers, and each public
 * function that gets past its argument checks first sweeps out those whose dialog is gone. Closing
 * removes the matching entries before it messages any dialog, so code run by a closing dialog
 * meets an up-to-date list.
 */
#include "contactviews/dialogs/MemberPickers.h"

#include <algorithm>

#include "SkinDialogBase.h"
#include "SkinGlobals.h"

namespace {

std::vector<MemberPickerEntry>& Entries() {
  static std::vector<MemberPickerEntry> entries;
  return entries;
}

// A QPointer turns null when its object is destroyed, but the entry around it stays until this
// sweep.
void DropDestroyed() {
  std::erase_if(Entries(), [](const MemberPickerEntry& entry) { return entry.dialog.isNull(); });
}

}  // namespace

void RegisterMemberPicker(CSkinDialogBase* dialog, MemberPickerKey key) {
  if (dialog == nullptr || key.groupNumber == 0) return;
  DropDestroyed();
  // Removes an earlier entry of the same dialog, so it is listed once, at the end, under its new
  // key.
  std::erase_if(Entries(),
                [dialog](const MemberPickerEntry& entry) { return entry.dialog == dialog; });
  Entries().push_back({dialog, key});
}

void CloseMemberPickers(std::uint32_t groupNumber, int kind) {
  if (groupNumber == 0) return;
  DropDestroyed();
  // Guarded copies, because closing one dialog may destroy another that is still waiting in this
  // list.
  std::vector<QPointer<CSkinDialogBase>> closing;
  std::erase_if(Entries(), [&](const MemberPickerEntry& entry) {
    const bool matches =
        entry.key.groupNumber == groupNumber && (kind == kAnyPickerKind || entry.key.kind == kind);
    if (matches) closing.push_back(entry.dialog);
    return matches;
  });
  // Closed after the registry is consistent: a dialog that ends may open or register others.
  for (const QPointer<CSkinDialogBase>& dialog : closing) {
    // A picker that is hidden or already destroyed gets no message; its entry is gone either way.
    if (dialog && dialog->isVisible()) dialog->SendMessage(WM_CHILD_ACTIVATE, 0, 1);
  }
}

void ForgetGroupPickerWindow(std::uint32_t groupNumber, const CSkinDialogBase* dialog) {
  DropDestroyed();
  if (dialog != nullptr) {
    std::erase_if(Entries(),
                  [dialog](const MemberPickerEntry& entry) { return entry.dialog == dialog; });
    return;
  }
  // Zero stands for no group, so it must not be used as a number to match.
  if (groupNumber == 0) return;
  std::erase_if(Entries(), [groupNumber](const MemberPickerEntry& entry) {
    return entry.key.groupNumber == groupNumber;
  });
}

std::vector<MemberPickerEntry> RegisteredMemberPickers() {
  DropDestroyed();
  return Entries();
}
