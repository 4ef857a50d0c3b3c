#pragma once
// Which sub-codes of the server notice message (ConnectionMessages.h) that the main window
// hands on to the incoming events carry a posted record; the others carry a plain number in
// lparam. (The organisation configuration's record stays with the main window.)

#include "WinTypes.h"

bool ServerNoticeCarriesRecord(WPARAM subCode);
