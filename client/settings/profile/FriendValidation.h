#pragma once
// How others may add the signed-in user as a friend (friend_validate_type of contactset row
// 1): 1 anyone, 2 only with a verification message, 3 nobody. UI thread.

#include <cstdint>

// The stored type; 2 without a row or a readable database.
int LoadFriendValidationType();
// Sends the type to the server (personal settings, item 2) and stores it with the current
// time; false for a type outside 1 to 3 (nothing sent) or when the row could not be written.
bool SaveFriendValidationType(int type);
