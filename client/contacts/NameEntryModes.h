#pragma once
// The name entry dialog's modes (1 contact group, 2 address-book group, 3 voice-meeting
// password, 4 friend group, 5 remark name): title, label, length limit and whether the name
// must differ from its sibling groups; and the check that runs when the user confirms.

#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <utility>

struct NameEntryMode {
  QString title;
  QString label;
  int limit = 60;          // characters
  bool checkName = true;   // compared with the sibling groups' names
  bool password = false;   // the text is a secret: never shown in clear
};

// The mode's entry (the new flag chooses between adding and renaming); any other mode has no
// title or label, the limit 60 and the name check.
NameEntryMode NameEntryModeOf(int mode, bool isNew);

// Whether a name is free among the top-level groups (id, name) of a tree: with isNew every
// group counts, otherwise the group with the given id is skipped. Exact, case-sensitive.
bool IsNameFree(const QString& name, bool isNew, std::int32_t id,
                std::span<const std::pair<std::int32_t, QString>> groups);

enum class NameEntryOutcome { NotSignedIn, NameTaken, Done };

// Confirming the dialog: refused while signed out; otherwise text becomes the trimmed edit
// text, and in the modes with the name check a taken name is refused.
NameEntryOutcome ConfirmNameEntry(int mode, bool isNew, bool signedIn, const QString& editText,
                                  const std::function<bool(const QString&)>& isUnique,
                                  QString& text);
