#pragma once
// Answers that carry a list: the number of entries, then the entries as written.

#include <cstdint>

class BodyBytes;
class ServiceHub;

// Answers {count, entries} to the terminal that asked.
void SendCountedList(ServiceHub& hub, std::uint16_t command, std::uint32_t count,
                     const BodyBytes& entries);
