#pragma once
// The request builders of contacts, presence, send restrictions, terminals and the password.
// Any thread.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

// Contacts and presence: 9, 67, 13, 15 and 11 (a profile record of at most 8,192 bytes;
// a larger one is refused and logged).
void RequestContactList(std::uint32_t since);
// The contact-list requests (9) of the current connection whose answer (10) the contact model
// has not taken yet, oldest first: the service answers each once, in order.
// WholeContactListAsked: one of them asks for the whole list (time 0).
bool WholeContactListAsked();
// The contact model took an answer: the oldest open request is closed; the time it asked
// from, nothing when no request was open.
std::optional<std::uint32_t> ContactListAnswered();
// A new connection: the contact-list and presence-list requests of the last one are not
// answered any more.
void ForgetContactListRequests();
void RequestContactIds(std::uint32_t since);
// The presence-list request (13); PresenceListAsked: one of the current connection is still
// unanswered (the service answers each), until the contact model took an answer
// (PresenceListAnswered).
void RequestPresenceList();
bool PresenceListAsked();
void PresenceListAnswered();
void SendPresence(std::uint32_t ownId, std::uint32_t presence);
void SendPersonalInfo(std::span<const std::uint8_t> data);
// Send restrictions, marked contacts, sign-in time window: 57, 59, 61, 63.
void RequestSendRestrictions();
void RequestFlaggedIds();
void RequestTimeWindow();
void RequestCmd63();
// Mail domains (78) and signed-in terminals (94, 96).
void RequestMailDomains(std::uint32_t since);
void RequestLoginTerminals();
void SendLoginManageRequest(std::uint32_t loginId);
// 278: the digests (32 hex digits) and the transport form of the new password
// (ScrambleNewPassword, which refuses a form wider than the field).
void ChangePassword(const QString& newDigest, const QString& oldDigest,
                    const QByteArray& protectedPassword);
