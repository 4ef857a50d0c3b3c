#pragma once
// Answers that carry a list: the number of entries, then the entries as written.

#include <cstdint>

class BodyBytes;
class ServiceHub;

// Sends {count, entries} to every session of the user.
void SendCountedList(ServiceHub& hub, std::uint32_t userId, std::uint16_t command,
                     std::uint32_t count, const BodyBytes& entries);
