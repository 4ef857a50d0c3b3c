/*
 * Answers from the sub-code alone, by a list of single codes and one closed range, so a code added
 * inside that range counts as carrying a record.
 */
#include "ServerNotices.h"

#include "ChatWindows.h"
#include "ConnectionMessages.h"

bool ServerNoticeCarriesRecord(WPARAM subCode) {
  switch (subCode) {
    case kNoticeDatabaseUpdate:
    case kNoticeMessageId:
    case kNoticeVisitorSeen:
    case kNoticeShowText:
    case kNoticeShownDepartments:
    case kNoticeRemoteAssistRequest:
    case kNoticeRemoteAssistReply:
      return true;
    default:
      // The voice calls and meetings.
      return subCode >= kNoticeVoiceInvite && subCode <= kNoticeMeetingRemoved;
  }
}
