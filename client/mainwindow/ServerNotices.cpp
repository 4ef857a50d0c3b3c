#include "ServerNotices.h"

#include "ConnectionMessages.h"

bool ServerNoticeCarriesRecord(WPARAM subCode) {
  switch (subCode) {
    case kNoticeDatabaseUpdate:
    case kNoticeMessageId:
    case kNoticeVisitorSeen:
    case kNoticeRemoteAssistRequest:
    case kNoticeRemoteAssistReply:
      return true;
    default:
      // The voice calls and meetings.
      return subCode >= kNoticeVoiceInvite && subCode <= kNoticeMeetingRemoved;
  }
}
