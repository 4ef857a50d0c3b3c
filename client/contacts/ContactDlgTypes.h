#pragma once
// The friend dialog's types: for each friend-verification type the dialog shows (10 to 41,
// and 51 the deletion of a friend) its title, message, button texts, the elements it shows
// beyond its header, its client size, its status icon and what each button does; and the
// wording of a stored friend-verification record.

#include <QSize>
#include <QString>

#include <cstdint>

// The drawn elements of the friend dialog, by element id.
enum ContactDlgElement : int {
  kContactClose = 1,
  kContactTitle = 2,
  kContactAvatar = 3,
  kContactName = 4,
  kContactAccount = 5,
  kContactLabel = 7,
  kContactMessage = 8,
  kContactFirst = 9,
  kContactSecond = 10,
  kContactSettings = 11,
  kContactCheck = 12,
  kContactAccept = 13,
  kContactMinimize = 30,
};

// What a button of the dialog does.
enum class ContactDlgAction {
  Close,             // closes as cancelled
  SendRequest,       // the friend request with the verification text; closes as done
  SendEmptyRequest,  // the friend request with an empty text; closes
  OpenChat,          // the one-to-one conversation; closes
  FileIntoGroup,     // the friend into the default friend group (184); closes as done
  AcceptAndAdd,      // answers the request with answer 0; closes
  DeleteFriend,      // the deletion (192) with the check box's flag; closes
};

struct ContactDlgType {
  int type = 0;
  QString title;
  QString message;      // empty: the message is hidden (type 30 shows the request's text)
  QString firstButton;  // empty: hidden
  QString secondButton;
  bool verification = false;  // the verification label and edit (type 10)
  bool requestText = false;   // the label "附加信息：" and the accept button (type 30)
  bool settingsLink = false;  // type 31
  bool checkBox = false;      // type 51
  QSize size{350, 185};
  int statusIcon = -1;  // source x in the menu icon strip (row y 48), -1 none
  ContactDlgAction first = ContactDlgAction::Close;
  ContactDlgAction second = ContactDlgAction::Close;

  // Whether the element shows in this type (the header always does).
  bool Shows(int element) const;
};

// The type's entry; a type without one gets an entry with its number, no texts, no
// buttons and the default size.
const ContactDlgType& ContactDlgTypeOf(int type);

// The wording of a friend-verification record: the type's text with the friend's display
// name (ContactDirectory) for "%s", then "\n附加消息：" and the request text when that is
// not empty.
QString FriendResultText(int type, std::int32_t friendId, const QString& requestText);

// The accept button's drop part: its rightmost 15 pixels.
inline constexpr int kAcceptArrowWidth = 15;
// The commands of the accept button and its menu, and the answer each sends.
inline constexpr int kAcceptAndAdd = 50000;
inline constexpr int kAcceptOnly = 50001;
inline constexpr int kRefuse = 50002;
// The answer (190) of an accept command; -1 for another command.
int AnswerOfCommand(int command);

// The verification text's limit in characters.
inline constexpr int kVerificationLimit = 64;
