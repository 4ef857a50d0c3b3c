#pragma once
// Who a new conversation is with: the contacts picked, in the order picked, without the own
// id and without repeats.

#include <cstdint>
#include <vector>

std::vector<std::int32_t> PickedPartners(const std::vector<std::int32_t>& picked,
                                         std::int32_t ownId);
