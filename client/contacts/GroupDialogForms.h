#pragma once
// The faces of the public-group dialogs as data, and the checks of what the user types into
// them. Every face (group creation, the creation prompt, the group data window in view and
// in modify mode, the join window's view and join faces, the verification list) has one row
// of the table: window title, the heading drawn as element 1, the prompt's message, the
// buttons, the labels, the elements shown and the size. The windows lay themselves out from
// their row; tests read the table as a whole.
//
// Texts are limited in UTF-16 units, the unit the edits count in: the name to 20, the
// synopsis to 256, the verification text to 64. Each limit fits the request's fixed byte
// field (61, 769, 193) in UTF-8 with its terminating zero, so what the user sees is what the
// server stores. A cut never splits a surrogate pair.

#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

enum class GroupDialogFace {
  CreateGroup,
  CreatedPrompt,
  GroupDataView,
  GroupDataModify,
  JoinView,
  JoinForm,
  CheckList,
};

struct GroupDialogForm {
  GroupDialogFace face;
  // The window title; null: the prompt's message (CreatedPrompt) or the group name.
  const char16_t* windowTitle;
  // Element 1; null: the group name.
  const char16_t* heading;
  // The prompt's message with %1 for the group name; null for the other faces.
  const char16_t* message;
  // Button element ids and their texts, in the order the face shows them.
  std::vector<std::pair<int, const char16_t*>> buttons;
  // Label element ids and their texts.
  std::vector<std::pair<int, const char16_t*>> labels;
  // Every element the face shows (the people slots of the data window come on top).
  std::vector<int> shown;
  QSize size;
};

// The row of a face.
const GroupDialogForm& GroupDialogFormOf(GroupDialogFace face);
// Every row, in the order of GroupDialogFace.
const std::vector<GroupDialogForm>& GroupDialogForms();
// Whether the face shows the element.
bool FaceShows(GroupDialogFace face, int element);
// The text of a button or label element of the face; empty when the face has none.
QString FaceText(GroupDialogFace face, int element);

// Join validation: 0 anyone may join, 1 identity verification required, 2 nobody may join.
inline constexpr std::array<const char16_t*, 3> kValidationNames = {u"允许任何人", u"需身份验证",
                                                                    u"不允许任何人"};
inline constexpr std::uint16_t kDefaultValidationType = 1;
// The type a dialog shows and saves: a type above 2 is taken as 1.
std::uint16_t ShownValidationType(std::uint16_t type);

inline constexpr int kGroupNameLimit = 20;
inline constexpr int kGroupSynopsisLimit = 256;
inline constexpr int kVerificationTextLimit = 64;
// The text cut to limit UTF-16 units; a cut that would split a surrogate pair drops its
// first half too.
QString LimitGroupText(const QString& text, int limit);

// The notices of the dialogs, titled "提示".
inline constexpr char16_t kEmptyGroupName[] = u"群名称不能为空！";
inline constexpr char16_t kGroupRefusesEveryone[] = u"该群拒绝任何人的加入。";

// A group's name and synopsis as a dialog saves them: trimmed at both ends and limited;
// nothing when the name is empty then.
struct GroupTexts {
  QString name;
  QString synopsis;
};
std::optional<GroupTexts> CheckGroupTexts(const QString& name, const QString& synopsis);

// What "加入" does on the join window.
enum class JoinStep {
  SendText,      // the join face: send the typed text (trimmed)
  SendEmpty,     // a group open to anyone: send an empty text at once
  Refuse,        // a group that accepts nobody: tell the user, send nothing
  ShowJoinForm,  // a group that verifies: turn into the join face
};
JoinStep JoinStepOf(bool joinFace, std::uint16_t validateType);
