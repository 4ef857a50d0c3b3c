#pragma once
// The request builders of visitors. Any thread.

#include <QString>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// Visitors (VisitorRequests.cpp): the waiting count (248), a transfer (250; mode 0 gives
// the visitor back, 1 hands it to the member), a remark (246), a page of a visitor's stored
// messages (282; the transaction id taken). Every request takes the connection's next
// transaction id.
void RequestPendingVisitors();
void TransferVisitor(std::uint32_t mode, std::uint32_t memberId, std::uint32_t visitorId);
void SendStreamBody(std::uint32_t visitorId, const QString& remark);
std::uint32_t RequestVisitorMessages(std::uint32_t page, std::uint32_t visitorId);
void RequestVisitorMessagesBody(std::uint32_t transactionId, std::uint32_t visitorId,
                                std::uint32_t page);

// A visitor id with one of its times (details update time or state change time).
using VisitorTimePair = std::pair<std::uint32_t, std::uint32_t>;
// The body of the two synchronisation requests: the transaction id, the count, then each pair;
// all big-endian, in a buffer sized from the count.
std::vector<std::uint8_t> VisitorPairsBody(std::uint32_t transactionId,
                                           std::span<const VisitorTimePair> pairs);
// 244: the details of these visitors (id, update time of the details known here, 0 unknown).
// 256: the sessions known here (id, time of the last state change) in ascending id order.
// Both go out in parts; the transaction id taken is returned.
std::uint32_t RequestVisitorDetails(std::span<const VisitorTimePair> visitors);
std::uint32_t SendVisitorSessionList(std::span<const VisitorTimePair> sessions);
