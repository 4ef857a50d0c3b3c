#pragma once
// The contacts whose automatic replies the user chose not to see again (the link "不再提醒"
// under a reply); a contact leaves the list when the user sees the reply's cause change. For
// the run only. UI thread.

#include <cstdint>

namespace HiddenAutoReplies {

void Hide(std::int32_t contactId);
void Show(std::int32_t contactId);
bool IsHidden(std::int32_t contactId);

}  // namespace HiddenAutoReplies
