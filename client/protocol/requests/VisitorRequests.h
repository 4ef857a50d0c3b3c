#pragma once
// The request builders of visitors. Any thread.

#include <QString>

#include <cstdint>

// Visitors (VisitorRequests.cpp): the waiting count (248), a transfer (250; mode 0 gives
// the visitor back, 1 hands it to the member), a remark (246), a page of a visitor's stored
// messages (282; the transaction id taken).
void RequestPendingVisitors();
void TransferVisitor(std::uint32_t mode, std::uint32_t memberId, std::uint32_t visitorId);
void SendStreamBody(std::uint32_t visitorId, const QString& remark);
std::uint32_t RequestVisitorMessages(std::uint32_t page, std::uint32_t visitorId);
void RequestVisitorMessagesBody(std::uint32_t transactionId, std::uint32_t visitorId,
                                std::uint32_t page);
