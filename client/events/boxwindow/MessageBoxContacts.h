#pragma once
// How the windows of waiting messages (the message box window and the tray pop-up) name the
// people and groups of their rows, whether a contact is reachable only on a phone (offline
// on the desktop, online on a phone) and whether it shows as offline. UI thread.

#include <cstdint>

#include "MsgBoxRowBuilder.h"

class IncomingMessageHost;
class MessageBoxHost;

MsgBoxNaming MessageBoxNaming(MessageBoxHost& box, IncomingMessageHost& incoming);
bool OnlyOnPhone(IncomingMessageHost& incoming, std::int32_t contactId);
// A known contact offline on the desktop: the rows show the grey form of the picture.
bool ShownOffline(IncomingMessageHost& incoming, std::int32_t contactId);
