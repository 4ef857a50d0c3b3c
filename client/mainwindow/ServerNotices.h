#pragma once
// Which sub-codes of the server notice message (ConnectionMessages.h) carry a posted record;
// the others carry a plain number in lparam.

#include "WinTypes.h"

bool ServerNoticeCarriesRecord(WPARAM subCode);
