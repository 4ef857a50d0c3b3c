#include "ContactDlgTypes.h"

#include <map>

#include "ContactDirectory.h"
#include "ContactInfo.h"

namespace {

using A = ContactDlgAction;

const QString kAddContact = QStringLiteral("添加联系人");
const QString kNotice = QStringLiteral("提示");
const QString kFriendCheck = QStringLiteral("好友验证");
const QString kDone = QStringLiteral("完成");
const QString kChat = QStringLiteral("发起会话");
const QString kOk = QStringLiteral("确定");
constexpr int kIconDone = 16;
constexpr int kIconNotice = 0;

// A result notice of the "添加联系人" family: "完成" closes, "发起会话" opens the conversation.
ContactDlgType Result(int type, const char* message, int icon) {
  ContactDlgType entry;
  entry.type = type;
  entry.title = kAddContact;
  entry.message = QString::fromUtf8(message);
  entry.firstButton = kDone;
  entry.secondButton = kChat;
  entry.statusIcon = icon;
  entry.second = A::OpenChat;
  return entry;
}

// A small notice without buttons (310 x 150).
ContactDlgType Notice(int type, const char* message, int icon) {
  ContactDlgType entry;
  entry.type = type;
  entry.title = kNotice;
  entry.message = QString::fromUtf8(message);
  entry.size = QSize(310, 150);
  entry.statusIcon = icon;
  return entry;
}

std::map<int, ContactDlgType> BuildTypes() {
  std::map<int, ContactDlgType> types;
  const auto put = [&types](ContactDlgType entry) { types[entry.type] = std::move(entry); };

  ContactDlgType ask;
  ask.type = 10;
  ask.title = kAddContact;
  ask.firstButton = QStringLiteral("添加");
  ask.secondButton = QStringLiteral("取消");
  ask.verification = true;
  ask.size = QSize(350, 265);
  ask.first = A::SendRequest;
  put(ask);

  ContactDlgType sent;
  sent.type = 11;
  sent.title = kAddContact;
  sent.message = QStringLiteral("您的添加联系人请求已经发送成功，正在等待对方确认。");
  sent.secondButton = kDone;
  sent.statusIcon = kIconDone;
  put(sent);

  put(Result(12, "对方已经是您的好友，不能重复添加。", kIconNotice));
  put(Result(13, "对方已经通过您的好友验证！", kIconDone));
  put(Result(14, "您已接受其添加您为好友的请求并添加其为好友！", kIconDone));
  put(Result(15, "已添加您为好友！", kIconDone));
  put(Result(16, "接受了您的添加请求并添加您为好友！", kIconDone));

  ContactDlgType accepted;
  accepted.type = 20;
  accepted.title = kNotice;
  accepted.message = QStringLiteral("对方接受了您的添加好友请求！");
  accepted.firstButton = kChat;
  accepted.secondButton = kOk;
  accepted.statusIcon = kIconDone;
  accepted.first = A::OpenChat;
  accepted.second = A::FileIntoGroup;
  put(accepted);

  ContactDlgType refused;
  refused.type = 21;
  refused.title = kNotice;
  refused.message = QStringLiteral("对方拒绝您添加好友的请求！");
  refused.secondButton = kOk;
  refused.statusIcon = kIconNotice;
  put(refused);

  put(Notice(22, "您已接受其添加好友的请求！", kIconDone));
  put(Notice(23, "您已拒绝其添加好友的请求！", kIconNotice));
  put(Notice(24, "对方帐号被禁用！", kIconNotice));
  put(Notice(28, "添加失败，您的好友数量已达上限。", kIconNotice));

  ContactDlgType request;
  request.type = 30;
  request.title = kFriendCheck;
  request.secondButton = QStringLiteral("忽略");
  request.requestText = true;
  request.size = QSize(350, 195);
  put(request);

  ContactDlgType added;
  added.type = 31;
  added.title = kFriendCheck;
  added.message = QStringLiteral("对方已添加您为好友！");
  added.firstButton = QStringLiteral("加为好友");
  added.secondButton = QStringLiteral("关闭");
  added.settingsLink = true;
  added.statusIcon = kIconDone;
  added.first = A::SendEmptyRequest;
  put(added);

  ContactDlgType agreed;
  agreed.type = 41;
  agreed.title = kAddContact;
  agreed.message = QStringLiteral("您已同意并添加对方为好友。");
  agreed.firstButton = kChat;
  agreed.secondButton = kOk;
  agreed.statusIcon = kIconDone;
  agreed.first = A::OpenChat;
  agreed.second = A::AcceptAndAdd;
  put(agreed);

  ContactDlgType remove;
  remove.type = 51;
  remove.title = QStringLiteral("删除联系人");
  remove.message = QStringLiteral("您确定要删除以下联系人吗？");
  remove.firstButton = kOk;
  remove.secondButton = QStringLiteral("取消");
  remove.checkBox = true;
  remove.size = QSize(315, 190);
  remove.first = A::DeleteFriend;
  put(remove);
  return types;
}

// The record texts; "%s" is the friend's display name.
const std::map<int, QString>& ResultTexts() {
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

bool ContactDlgType::Shows(int element) const {
  switch (element) {
    case kContactClose:
    case kContactTitle:
    case kContactAvatar:
    case kContactName:
    case kContactAccount:
      return true;
    case kContactLabel:
      return verification || requestText;
    case kContactMessage:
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
      return false;
  }
}

const ContactDlgType& ContactDlgTypeOf(int type) {
  static const std::map<int, ContactDlgType> types = BuildTypes();
  static std::map<int, ContactDlgType> others;
  if (const auto found = types.find(type); found != types.end()) return found->second;
  ContactDlgType& other = others[type];
  other.type = type;
  return other;
}

QString FriendResultText(int type, std::int32_t friendId, const QString& requestText) {
  QString text;
  if (const auto found = ResultTexts().find(type); found != ResultTexts().end()) {
    ContactInfo info;
    ContactDirectory::Current().GetContactInfo(friendId, info, true);
    text = found->second;
    text.replace(QStringLiteral("%s"), info.m_strName);
  }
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
      return -1;
  }
}
