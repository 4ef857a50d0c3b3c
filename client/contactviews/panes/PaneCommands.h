#pragma once
// The commands every contact pane carries out the same way, after its list type had the
// first chance (ContactPaneList::OnCommand): the main window's view commands, sending to
// the selection, history, profile, settings. UI thread.

#include "WinTypes.h"

class CUserListDlg;

// False when the command is not one of the shared ones.
bool RunSharedCommand(CUserListDlg& pane, UINT id);
