/*
 * Holds the friend dialog's fixed content as one constant table and answers lookups on it. The
 * first call of ContactDlgTypeOf turns each table row into a ContactDlgType with its UTF-8 texts
 * converted and its extras split into flags, and later calls reuse that map. Shows then derives an
 * element's visibility from the entry's texts and flags, so the table alone decides what a type
 * displays. The wording of stored records comes from a second table, keyed by the same type
 * numbers but covering fewer of them.
 */
#include "ContactDlgTypes.h"

#include <map>

#include "ContactDirectory.h"
#include "ContactInfo.h"

namespace {

using A = ContactDlgAction;

// The elements a type shows beyond its header, its message and its buttons.
enum Extra : unsigned {
  // One bit per element, so a row may combine several with |; BuildTypes tests each bit
  // separately. A new element needs the next free power of two.
  kNoExtra = 0,
  kVerification = 1,  // the verification label and edit
  kRequestText = 2,   // the label "附加信息：" and the accept button
  kSettingsLink = 4,
  kCheckBox = 8,
};

constexpr const char* kAddContact = "添加联系人";
constexpr const char* kNotice = "提示";
constexpr const char* kFriendCheck = "好友验证";
constexpr const char* kDone = "完成";
constexpr const char* kChat = "发起会话";
constexpr const char* kOk = "确定";
constexpr const char* kCancel = "取消";
constexpr int kIconDone = 64;
constexpr int kIconNotice = 32;
// The same value as the default of ContactDlgType::statusIcon, so a type without a row has no icon
// either.
constexpr int kNoIcon = -1;
constexpr QSize kWide{350, 185};
constexpr QSize kSmall{310, 150};
constexpr QSize kAsk{350, 265};
constexpr QSize kRequest{350, 195};
constexpr QSize kDeletion{315, 190};

// One type: title, message and the two buttons' texts (empty: hidden), client size, status
// icon, what the two buttons do and the extra elements.
struct Row {
  int type;
  const char* title;
  const char* message;
  const char* first;
  const char* second;
  QSize size;
  int icon;
  ContactDlgAction firstAction;
  ContactDlgAction secondAction;
  unsigned extras;
};

// Each type number may appear only once, because BuildTypes would let a later row overwrite an
// earlier one. A hidden button still needs an action in its column; Close is used there. Type 30
// has no message of its own but carries kRequestText, which keeps its message element visible.
constexpr Row kRows[] = {
    {10, kAddContact, "", "添加", kCancel, kAsk, kNoIcon, A::SendRequest, A::Close, kVerification},
    {11, kAddContact, "您的添加联系人请求已经发送成功，正在等待对方确认。", "", kDone, kWide,
     kIconDone, A::Close, A::Close, kNoExtra},
    {12, kAddContact, "对方已经是您的好友，不能重复添加。", kDone, kChat, kWide, kIconNotice,
     A::Close, A::OpenChat, kNoExtra},
    {13, kAddContact, "对方已经通过您的好友验证！", kDone, kChat, kWide, kIconDone, A::Close,
     A::OpenChat, kNoExtra},
    {14, kAddContact, "您已接受其添加您为好友的请求并添加其为好友！", kDone, kChat, kWide,
     kIconDone, A::Close, A::OpenChat, kNoExtra},
    {15, kAddContact, "已添加您为好友！", kDone, kChat, kWide, kIconDone, A::Close, A::OpenChat,
     kNoExtra},
    {16, kAddContact, "接受了您的添加请求并添加您为好友！", kDone, kChat, kWide, kIconDone,
     A::Close, A::OpenChat, kNoExtra},
    {20, kNotice, "对方接受了您的添加好友请求！", kChat, kOk, kWide, kIconDone, A::OpenChat,
     A::FileIntoGroup, kNoExtra},
    {21, kNotice, "对方拒绝您添加好友的请求！", "", kOk, kWide, kIconNotice, A::Close, A::Close,
     kNoExtra},
    {22, kNotice, "您已接受其添加好友的请求！", "", "", kSmall, kIconDone, A::Close, A::Close,
     kNoExtra},
    {23, kNotice, "您已拒绝其添加好友的请求！", "", "", kSmall, kIconNotice, A::Close, A::Close,
     kNoExtra},
    {24, kNotice, "对方帐号被禁用！", "", "", kSmall, kIconNotice, A::Close, A::Close, kNoExtra},
    {28, kNotice, "添加失败，您的好友数量已达上限。", "", "", kSmall, kIconNotice, A::Close,
     A::Close, kNoExtra},
    {30, kFriendCheck, "", "", "忽略", kRequest, kNoIcon, A::Close, A::Close, kRequestText},
    {31, kFriendCheck, "对方已添加您为好友！", "加为好友", "关闭", kWide, kIconDone,
     A::SendEmptyRequest, A::Close, kSettingsLink},
    {41, kAddContact, "您已同意并添加对方为好友。", kChat, kOk, kWide, kIconDone, A::OpenChat,
     A::AcceptAndAdd, kNoExtra},
    // A question that deletes names its action on the button.
    {51, "删除联系人", "您确定要删除以下联系人吗？", "删除", kCancel, kDeletion, kNoIcon,
     A::DeleteFriend, A::Close, kCheckBox},
};

std::map<int, ContactDlgType> BuildTypes() {
  std::map<int, ContactDlgType> types;
  for (const Row& row : kRows) {
    // Creates the entry on first use of the number; every field is then set from the row, so none
    // of the struct's defaults survive for a listed type.
    ContactDlgType& entry = types[row.type];
    entry.type = row.type;
    entry.title = QString::fromUtf8(row.title);
    entry.message = QString::fromUtf8(row.message);
    entry.firstButton = QString::fromUtf8(row.first);
    entry.secondButton = QString::fromUtf8(row.second);
    entry.verification = (row.extras & kVerification) != 0;
    entry.requestText = (row.extras & kRequestText) != 0;
    entry.settingsLink = (row.extras & kSettingsLink) != 0;
    entry.checkBox = (row.extras & kCheckBox) != 0;
    entry.size = row.size;
    entry.statusIcon = row.icon;
    entry.first = row.firstAction;
    entry.second = row.secondAction;
  }
  return types;
}

// The record texts; "%s" is the friend's display name.
const std::map<int, QString>& ResultTexts() {
  // Types 10, 31, 41 and 51 have no text here, and FriendResultText then starts from an empty
  // string. The placeholder is a plain marker replaced by QString::replace, not a printf format,
  // so it may stand anywhere in the text.
  static const std::map<int, QString> texts = {
      {11, QStringLiteral("您的添加联系人请求已经发送成功，正在等待对方确认。")},
      {12, QStringLiteral("对方已经是您的好友，不能重复添加。")},
      {13, QStringLiteral("%s 接受了您的添加好友请求")},
      {14, QStringLiteral("您已接受%s添加您为好友的请求并添加其为好友")},
      {15, QStringLiteral("%s 已添加您为好友")},
      {16, QStringLiteral("%s 接受了您的添加请求并添加您为好友")},
      {20, QStringLiteral("%s 接受了您的添加好友请求")},
      {21, QStringLiteral("%s 拒绝了您的添加好友请求")},
      {22, QStringLiteral("您已接受%s添加您为好友的请求")},
      {23, QStringLiteral("您已拒绝%s添加您为好友的请求")},
      {24, QStringLiteral("%s 账户被禁用")},
      {28, QStringLiteral("添加失败，您的好友数量已达上限")},
      {30, QStringLiteral("%s 请求添加您为好友")},
  };
  return texts;
}

}  // namespace

// Visibility is worked out from the entry rather than stored. For type 22, whose button texts are
// both empty, elements 9 and 10 are hidden while the header elements 1 to 5 stay.
bool ContactDlgType::Shows(int element) const {
  switch (element) {
    case kContactClose:
    case kContactTitle:
    case kContactAvatar:
    case kContactName:
    case kContactAccount:
      return true;
    case kContactLabel:
      // Types 10 and 30 share this one label element, each for its own caption.
      return verification || requestText;
    case kContactMessage:
      // For type 30 the table's message is empty, yet the element must show because it carries the
      // request's text. Type 10 has neither, so its message is hidden.
      return !message.isEmpty() || requestText;
    case kContactFirst:
      return !firstButton.isEmpty();
    case kContactSecond:
      return !secondButton.isEmpty();
    case kContactSettings:
      return settingsLink;
    case kContactCheck:
      return checkBox;
    case kContactAccept:
      return requestText;
    default:
      // Ids without a case, kContactMinimize among them, are reported as not shown.
      return false;
  }
}

const ContactDlgType& ContactDlgTypeOf(int type) {
  static const std::map<int, ContactDlgType> types = BuildTypes();
  // Entries made up for unlisted types are kept apart from the table's. A std::map does not move
  // its elements on insertion, so references returned earlier stay valid as more numbers are
  // added.
  static std::map<int, ContactDlgType> others;
  if (const auto found = types.find(type); found != types.end()) return found->second;
  ContactDlgType& other = others[type];
  other.type = type;
  return other;
}

// For type 21, a friend named Li and the request text "hi", the result is "Li 拒绝了您的添加好友请求", a line
// break and "附加消息：hi".
QString FriendResultText(int type, std::int32_t friendId, const QString& requestText) {
  QString text;
  if (const auto found = ResultTexts().find(type); found != ResultTexts().end()) {
    ContactInfo info;
    // The directory is asked only when the type has a text, since the name serves only to fill the
    // placeholder.
    ContactDirectory::Current().GetContactInfo(friendId, info, true);
    text = found->second;
    text.replace(QStringLiteral("%s"), info.m_strName);
  }
  // Appended after the name was filled in, so a "%s" typed in the request text is left as it is.
  if (!requestText.isEmpty()) text += QStringLiteral("\n附加消息：") + requestText;
  return text;
}

int AnswerOfCommand(int command) {
  switch (command) {
    case kAcceptAndAdd:
      return 0;
    case kAcceptOnly:
      return 1;
    case kRefuse:
      return 2;
    default:
      // 0 is a real answer (accept and add), so callers must test for -1 and not for zero.
      return -1;
  }
}
