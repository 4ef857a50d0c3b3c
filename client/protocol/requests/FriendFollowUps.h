#pragma once
// Follow-ups of the contact, friend and settings windows that combine a request with local
// bookkeeping: saving whether strangers may start a temporary chat, asking for a contact's
// validation type before adding it, acting on that type, and turning a friend result code
// into what the main window's verification handler shows. User-interface thread only.

#include <QString>

#include <cstdint>

// Sends the setting to the server and stores it in contactset with the current time.
void SaveAllowTempChat(std::uint32_t value);
// Notes the contact as waiting for its validation type and asks the server for it.
void AddPendingContactQuery(std::uint32_t contactId);
// Types 1 and 3 send a friend request at once; type 2 opens the add-friend dialog (event 10).
void AddFriendByValidationType(std::uint32_t contactId, std::uint32_t validationType);
// Hands the contact to the verification handler with code 51.
void ShowFriendVerifyCode51(std::uint32_t contactId);
// Adjusts the event's flags and text by the result code and hands it to the verification
// handler.
void ShowFriendLimitMessage(std::uint32_t contactId, std::uint32_t code, std::uint32_t requestId,
                            std::uint32_t time, bool storeRequest, const QString& text);
