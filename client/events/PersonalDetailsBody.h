#pragma once
// The body of the personal details request (11): all integers big-endian, each text as a
// 32-bit byte length and its UTF-8 bytes: transaction id, own id, display name, full name,
// signature, avatar index (u32), sex (u16), e-mail, mobile, telephone.

#include <QString>

#include <cstdint>
#include <vector>

struct ContactInfo;

std::vector<std::uint8_t> BuildPersonalDetailsBody(std::uint32_t transactionId,
                                                   const ContactInfo& own,
                                                   const QString& signature);
