/*
 * Follows a transfer from the user's request to the server's answer. OnTransferRequest files the
 * request under its transaction id in the main window's VisitorOperations, and OnTransferResult
 * takes it out again, so an answer without a filed request does nothing. On success the session is
 * ended through CVisitorSessions, which updates the map, the store and the views. For a hand-over,
 * TransferSuccessLine then words the message and AnnounceHandOver picks where it appears.
 */
#include "VisitorHandOvers.h"

#include <variant>

#include "ChatDlgCalls.h"
#include "ChatLogWriter.h"
#include "ChatWindows.h"
#include "IncomingMessageHost.h"
#include "Log.h"
#include "NoticeLine.h"
#include "PostQueue.h"
#include "TipMessage.h"
#include "VisitorInfo.h"
#include "VisitorOperations.h"
#include "VisitorPacketFields.h"
#include "VisitorSessions.h"

namespace {

constexpr std::uint32_t kWeChat = 1;

QString LineFor(const QString& name) {
  return QStringLiteral("访客<%1>转移成功！\r\n").arg(name);
}

// The line by the rules for a known visitor; empty when none of them gives one.
QString KnownVisitorLine(const VisitorInfo& visitor, const QString& remark) {
  const auto* weixin = std::get_if<VisitorWeixinInfo>(&visitor.details);
  // Both the type and the held details must be WeChat's. Type 1 with other details falls through
  // to the remark and place rules.
  if (visitor.type == kWeChat && weixin) return LineFor(remark.isEmpty() ? weixin->name : remark);
  if (!remark.isEmpty()) return LineFor(remark);
  const QString province = visitor.last_login_province.trimmed();
  const QString city = visitor.last_login_city.trimmed();
  if (province.isEmpty() && city.isEmpty()) return {};
  // Equal names are written once: 北京 and 北京 with id 123 give 北京的访客123. If one of the two is empty,
  // the line below shows just the other.
  if (province == city) return LineFor(QStringLiteral("%1的访客%2").arg(province).arg(visitor.id));
  return LineFor(QStringLiteral("%1%2的访客%3").arg(province, city).arg(visitor.id));
}

}  // namespace

QString TransferSuccessLine(const VisitorInfo* visitor, std::int32_t visitorId) {
  const QString remark = visitor ? visitor->remark.trimmed() : QString();
  if (visitor) {
    // An empty result means no remark and no place, so the line falls back to the id.
    if (QString line = KnownVisitorLine(*visitor, remark); !line.isEmpty()) return line;
  }
  return LineFor(remark.isEmpty() ? QStringLiteral("访客%1").arg(visitorId) : remark);
}

void CVisitorHandOvers::OnTransferRequest(const PacketCopy& copy) {
  VisitorOperations* visitors = m_sessions.Visitors();
  const auto transaction = VisitorPacket::U32At(copy, VisitorPacket::kBody);
  const auto staff = VisitorPacket::U32At(copy, VisitorPacket::kBody + 4);
  const auto visitor = VisitorPacket::U32At(copy, VisitorPacket::kBody + 8);
  const auto action = VisitorPacket::U32At(copy, VisitorPacket::kBody + 12);
  if (!visitors || !transaction || !staff || !visitor || !action) return;
  // A second request with the same transaction id replaces the first.
  visitors->PendingTransfers()[*transaction] = {*transaction, *staff,
                                                static_cast<std::int32_t>(*visitor), *action};
}

void CVisitorHandOvers::OnTransferResult(const PacketCopy& copy) {
  VisitorOperations* visitors = m_sessions.Visitors();
  const auto transaction = VisitorPacket::U32At(copy, VisitorPacket::kBody);
  const auto result = VisitorPacket::U32At(copy, VisitorPacket::kBody + 4);
  if (!visitors || !transaction || !result) return;
  auto& pending = visitors->PendingTransfers();
  const auto found = pending.find(*transaction);
  if (found == pending.end()) return;
  // Copied because the erase below destroys the entry, while the request is needed to the end.
  const VisitorOperations::TransferRequest request = found->second;
  pending.erase(found);
  // The request is already forgotten here, so a refusal leaves the session as it was.
  if (*result != 0) {
    LogInfo(u"transfer of visitor %d refused (%d)\r\n", request.visitorId,
            static_cast<std::int32_t>(*result));
    return;
  }
  // Any other action ends the session quietly and leaves the visitor's reply state alone.
  if (request.action != VisitorOperations::kHandOver) {
    m_sessions.EndVisitorSession(request.visitorId, false);
    return;
  }
  m_sessions.EndVisitorSession(request.visitorId, true);
  // Ending a session keeps its map entry, so the remark and place can still be read.
  const auto session = visitors->Sessions().find(request.visitorId);
  const VisitorInfo* known = session == visitors->Sessions().end() ? nullptr : &session->second;
  AnnounceHandOver(request.visitorId, TransferSuccessLine(known, request.visitorId));
}

void CVisitorHandOvers::AnnounceHandOver(std::int32_t visitorId, const QString& line) {
  ChatWindows* windows = m_sessions.Host().Windows();
  const ChatWindowEntry* entry = windows ? windows->FindSingleChatWindow(visitorId) : nullptr;
  // A shown window gets the line and a chat log row; otherwise the tip is the only trace.
  if (entry && ChatWindows::IsShown(entry->window)) {
    ChatDlgCalls::Current().AppendHistoryLine(entry->window, line, kNoticeColour, kNoticeHeight);
    ChatLogWriter::SaveNoticeToSingleLog(visitorId, QString::fromUtf16(kNoticeStyle),
                                         line, m_sessions.Now());
    return;
  }
  PostToWindow(GetMainWindowHandle(), kMsgShowTip, 0,
               std::make_unique<TipText>(TipText{QStringLiteral("提示消息"), line}));
}
