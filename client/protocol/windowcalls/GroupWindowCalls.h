#pragma once
// What the group routines ask of the windows that show groups, one narrow interface per kind
// of window (UpwardCalls.h): the public-group pane, the open group chat windows, the main
// window, the group administration window, the search dialog, the verification list and the
// contact-group pane. Every call runs on the user-interface thread.

#include "ContactGroupPaneCalls.h"
#include "GroupAdminWindowCalls.h"
#include "GroupChatWindowCalls.h"
#include "GroupMainWindowCalls.h"
#include "GroupSearchDialogCalls.h"
#include "GroupVerifyListCalls.h"
#include "PublicGroupPaneCalls.h"
