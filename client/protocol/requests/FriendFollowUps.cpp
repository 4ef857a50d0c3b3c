/*
 * Carries out what follows a friend-related answer or setting: it sends the next request, or fills
 * a FriendVerifyEvent and passes it to the main window's current call object. The numeric code
 * decides which flags and text the event carries; the window receives the finished event and does
 * the rest.
 */
#include "FriendFollowUps.h"

#include <ctime>

#include "ContactSettings.h"
#include "FriendMainWindowCalls.h"
#include "FriendPendingState.h"
#include "FriendRequests.h"
#include "Log.h"
#include "SettingsRequests.h"
#include "StatementSupport.h"
#include "TransactionIds.h"

namespace {

const QString kOwnLimitText =
    QStringLiteral("您的好友数量已经达到上限，请先清理一些好友再继续添加。");
const QString kOtherFullText = QStringLiteral("操作失败，对方好友数量已达上限。");
const QString kOwnFullText = QStringLiteral("操作失败，您的好友数量已达上限。");

// Short form for events that need just a contact, a code and the show flag; the other fields keep
// their defaults.
void Hand(std::uint32_t contactId, std::uint32_t code, bool show) {
  FriendVerifyEvent event;
  event.contactId = contactId;
  event.type = code;
  event.showText = show;
  FriendMainWindowCalls::Current().OnFriendVerifyMessage(event);
}

}  // namespace

void SaveAllowTempChat(std::uint32_t value) {
  SendPersonalSettings({1, value});
  const auto now = static_cast<std::uint32_t>(std::time(nullptr));
  // The server is told first and the local row follows; a failed update is logged and does not
  // take back the request.
  if (!ExecuteSqlOnFile(u"update contactset set allow_temp_chat=?,update_time=? where id=1;"_qs,
                        MainDatabasePath(), {value, now}))
    LogError(__FILE__, __LINE__, u"更新个人设置更新失败\r\n");
}

void AddPendingContactQuery(std::uint32_t contactId) {
  // The id is listed before the search is sent, so that the answer can find it there.
  FriendPendingState::Instance().pendingValidation.push_back(contactId);
  SearchContacts({contactId});
}

void AddFriendByValidationType(std::uint32_t contactId, std::uint32_t validationType) {
  // Types 1 and 3 send the request at once with an empty text, type 2 reports code 10 to the
  // window, and other types do nothing.
  if (validationType == 1 || validationType == 3) {
    SendFriendRequestBody(NextTimedTransactionId(), contactId, 0, QString());
  } else if (validationType == 2) {
    Hand(contactId, 10, true);
  }
}

void ShowFriendVerifyCode51(std::uint32_t contactId) {
  Hand(contactId, 51, true);
}

void ShowFriendLimitMessage(std::uint32_t contactId, std::uint32_t code, std::uint32_t requestId,
                            std::uint32_t time, bool storeRequest, const QString& text) {
  FriendVerifyEvent event;
  event.contactId = contactId;
  event.type = code;
  event.requestId = requestId;
  event.time = time;
  event.storeRequest = storeRequest;
  event.text = text;
  switch (code) {
    case 11:
    case 12:
    case 14:
    case 22:
    case 23:
    case 24:
      // Overrides the caller's argument: code 12 with storeRequest true arrives as false, whereas
      // code 13 below keeps true. Both are marked handled.
      event.storeRequest = false;
      event.handled = true;
      break;
    case 13:
    case 15:
    case 16:
    case 20:
    case 21:
    case 28:
    case 31:
    case 41:
      event.handled = true;
      break;
    case 25:
      // Codes 25 to 27 replace the text passed in with a fixed one and ask for it to be shown;
      // storeRequest stays as given.
      event.text = kOwnLimitText;
      event.showText = true;
      break;
    case 26:
      event.text = kOtherFullText;
      event.showText = true;
      break;
    case 27:
      event.text = kOwnFullText;
      event.showText = true;
      break;
    case 30:
      event.answered = true;
      break;
    // Unlisted codes still reach the window, with the caller's values unchanged.
    default:
      break;
  }
  FriendMainWindowCalls::Current().OnFriendVerifyMessage(event);
}
