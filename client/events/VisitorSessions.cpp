/*
 * Takes what the server reports about visitors and carries it to the visitor store, the main
 * window's map and then the views. The constructor routes each posted message to a handler; detail
 * and state lists are committed to the store before the map changes, while sessions opened or
 * ended here change the map first. A state for a visitor without a map entry waits in
 * PendingStates until OnVisitorDetails merges it. Changes to known visitors end in
 * ApplyVisitorNotices, which rebuilds contact records from the map, so the map must be up to date
 * before it is called.
 */
#include "VisitorSessions.h"

#include <QDateTime>

#include <unordered_map>
#include <unordered_set>

#include "AvatarCache.h"
#include "ChatLogWriter.h"
#include "ChatWindowRefresh.h"
#include "ChatWindows.h"
#include "CommandNumbers.h"
#include "ContactPaneCalls.h"
#include "ContactRecords.h"
#include "ContactStore.h"
#include "HistoryCalls.h"
#include "IncomingMessageHost.h"
#include "KivDlg.h"
#include "Log.h"
#include "NoticeLine.h"
#include "MainWindowTimers.h"
#include "MessageText.h"
#include "PostQueue.h"
#include "ReceivedMessageFields.h"
#include "SqlTransaction.h"
#include "StatementSupport.h"
#include "UiThread.h"
#include "UserFolders.h"
#include "VisitorContactRecord.h"
#include "VisitorDbHelper.h"
#include "VisitorMessages.h"
#include "VisitorPacketFields.h"
#include "VisitorRequests.h"

namespace {

// Sub-codes of the session notice (259).
constexpr std::uint16_t kAssigned = 0;
constexpr std::uint16_t kHandedOverHere = 1;
// Sub-codes 2 to 4 all end the session; this last one also clears the reply state.
constexpr std::uint16_t kEndedLast = 4;
// The codes of 290 that mean the visitor left or unsubscribed.
constexpr std::uint32_t kVisitorLeft = 4;
constexpr std::uint32_t kVisitorUnsubscribed = 5;
// The session state a session opened here takes.
constexpr std::uint32_t kServedHere = 2;
// A received message that is a notice line.
constexpr int kNoticeLine = 3;

// The visitor store with a transaction begun; null (logged) when either failed.
struct OpenStore {
  std::unique_ptr<VisitorDbHelper> store;
  // Declared after the store so that it is destroyed first, while the connection it was built on
  // still exists.
  std::unique_ptr<SqlTransaction> transaction;
};

// Gives both members or neither, so callers test just the store before using the transaction.
OpenStore BeginStore() {
  OpenStore open;
  open.store = std::make_unique<VisitorDbHelper>(MainDatabasePath());
  if (open.store->Open() != 0) {
    LogInfo(u"visitor store not opened: nothing applied\r\n");
    return {};
  }
  open.transaction = std::make_unique<SqlTransaction>(open.store->Connection());
  if (!open.transaction->IsOpen()) {
    LogInfo(u"visitor store transaction not begun: nothing applied\r\n");
    return {};
  }
  return open;
}

// The id is not copied: callers have already matched the state to the visitor by it.
void CopyState(const VisitorState& state, VisitorInfo& visitor) {
  visitor.session_state = state.sessionState;
  visitor.state = state.state;
  visitor.reply_state = state.replyState;
  visitor.state_update_time = state.stateUpdateTime;
  visitor.last_staff_if = state.lastStaff;
}

}  // namespace

// The main window is looked up at each call instead of being captured, so these functions may be
// made before it exists and called after it is gone. A record queued without a window or its
// timers is dropped.
CVisitorSessions::Environment CVisitorSessions::ProgramEnvironment() {
  Environment environment;
  environment.visitors = []() -> VisitorOperations* {
    CKivDlg* window = CKivDlg::Instance();
    return window ? &window->Visitors() : nullptr;
  };
  environment.queueIncoming = [](std::unique_ptr<ReceivedMessage> record) {
    CKivDlg* window = CKivDlg::Instance();
    if (CMainWindowTimers* timers = window ? window->ConnectionSide().Timers() : nullptr)
      timers->QueueIncoming(std::move(record));
  };
  environment.now = [] { return QDateTime::currentSecsSinceEpoch(); };
  return environment;
}

// The handlers capture this. m_routes is the last member, so it is destroyed before the members
// the handlers use.
CVisitorSessions::CVisitorSessions(IncomingMessageHost& host, CContactStore& store,
                                   Environment environment)
    : m_host(host), m_store(store), m_environment(std::move(environment)) {
  m_routes.On(kMsgVisitorDetails, [this](WPARAM, std::unique_ptr<VisitorInfoList> visitors) {
    OnVisitorDetails(std::move(visitors));
  });
  m_routes.On(kMsgVisitorStates, [this](WPARAM, std::unique_ptr<VisitorStateList> states) {
    OnVisitorStates(std::move(states));
  });
  m_routes.On(kMsgVisitorStoredMessage, [this](WPARAM, std::unique_ptr<ReceivedMessage> message) {
    OnVisitorStoredMessage(std::move(message));
  });
  m_routes.On(kMsgVisitorPacket, [this](WPARAM command, std::unique_ptr<PacketCopy> copy) {
    OnVisitorPacket(command, std::move(copy));
  });
  m_routes.On(kMsgVisitorAvatar, [this](WPARAM visitorId, LPARAM) {
    OnVisitorAvatarReady(static_cast<std::int32_t>(visitorId));
  });
}

void CVisitorSessions::ApplyVisitorNotices(const std::vector<VisitorNotice>& notices) {
  PQ_ASSERT_UI_THREAD();
  LogInfo(u"访客通知\r\n");
  VisitorOperations* visitors = Visitors();
  if (!visitors || notices.empty()) return;
  const auto now = static_cast<std::int32_t>(Now());
  bool changed = false;
  // The first pass finishes every record before anything is shown, so the pane is refilled once
  // however many visitors the batch names.
  for (const VisitorNotice& notice : notices) {
    const auto session = visitors->Sessions().find(notice.visitorId);
    // A visitor missing from the map gets no new contact record, but the second pass still handles
    // its notice.
    if (session == visitors->Sessions().end()) continue;
    const ContactInfo* previous = m_store.FindCached(notice.visitorId);
    m_store.PutCached(VisitorContact::Make(session->second, previous, now));
    changed = true;
  }
  if (changed) ContactPaneCalls::Current().RefreshVisitorList();

  ChatWindows* windows = m_host.Windows();
  const bool userOnline = m_store.OwnRecord().m_nState != 0;
  for (const VisitorNotice& notice : notices) {
    // With notices {7, kNewVisitor} and {9, kDetailsChanged}, stored messages are requested for 7
    // alone, while both go on to the window and presence steps.
    if (notice.kind == kNewVisitor || notice.kind == kStateChanged)
      RequestVisitorMessages(0, static_cast<std::uint32_t>(notice.visitorId));
    if (windows)
      UpdateChatWindowsForContact(windows->Entries(), m_store, notice.visitorId, userOnline);
    // Looked up again because the first pass may have replaced the record; the presence posted is
    // the one just built.
    if (const ContactInfo* cached = m_store.FindCached(notice.visitorId)) {
      auto presence = std::make_unique<PresenceRecord>();
      presence->contactId = static_cast<std::uint32_t>(notice.visitorId);
      presence->presence = static_cast<std::uint32_t>(cached->m_nState);
      PostToWindow(GetMainWindowHandle(), kMsgPresenceChanged, 0, std::move(presence));
    }
  }
}

// Without a main window an empty list is still sent. The global function of the same name does the
// sending, hence the leading colons in the call.
void CVisitorSessions::SendVisitorSessionList() {
  VisitorOperations* visitors = Visitors();
  std::vector<VisitorTimePair> sessions;
  if (visitors) {
    sessions.reserve(visitors->Sessions().size());
    for (const auto& [id, session] : visitors->Sessions())
      sessions.emplace_back(static_cast<std::uint32_t>(id), session.state_update_time);
  }
  ::SendVisitorSessionList(sessions);
}

void CVisitorSessions::RequestVisitorDetails(const std::vector<std::int32_t>& ids) {
  VisitorOperations* visitors = Visitors();
  std::vector<VisitorTimePair> pairs;
  pairs.reserve(ids.size());
  for (const std::int32_t id : ids) {
    // Zero stays for an unknown visitor, and for all of them while there is no main window.
    std::uint32_t updated = 0;
    if (visitors) {
      if (const auto found = visitors->Sessions().find(id); found != visitors->Sessions().end())
        updated = found->second.update_time;
    }
    pairs.emplace_back(static_cast<std::uint32_t>(id), updated);
  }
  ::RequestVisitorDetails(pairs);
}

bool CVisitorSessions::SaveState(const VisitorInfo& visitor) {
  OpenStore open = BeginStore();
  // The chain stops at the first failure, so a state that could not be saved is never committed.
  return open.store && open.store->SaveVisitorState(&visitor) && open.transaction->Commit();
}

void CVisitorSessions::OpenVisitorSession(std::int32_t visitorId) {
  VisitorOperations* visitors = Visitors();
  if (!visitors) return;
  if (const auto found = visitors->Sessions().find(visitorId);
      found != visitors->Sessions().end()) {
    VisitorInfo& visitor = found->second;
    visitor.state = kServedHere;
    // SendVisitorSessionList sends this value, so the visitor goes out with 0 until a state from
    // the server replaces it.
    visitor.state_update_time = 0;
    visitor.session_state = 1;
    visitor.reply_state = 1;
    // The result is not used: the map and the views take the new state even when the store does
    // not.
    SaveState(visitor);
    ApplyVisitorNotices({{visitorId, kStateChanged}});
  } else {
    // Without a map entry there is no record to change or show. The state is parked, replacing one
    // parked earlier, and OnVisitorDetails copies it into the record when the details come.
    VisitorState state;
    state.visitorId = static_cast<std::uint32_t>(visitorId);
    state.sessionState = 1;
    state.state = kServedHere;
    state.replyState = 1;
    state.lastStaff = static_cast<std::uint32_t>(m_store.OwnRecord().m_nId);
    visitors->PendingStates()[visitorId] = state;
  }
  // Done in both cases: a known visitor goes out with the update time of its details, an unknown
  // one with 0.
  RequestVisitorDetails({visitorId});
}

void CVisitorSessions::EndVisitorSession(std::int32_t visitorId, bool clearReply) {
  VisitorOperations* visitors = Visitors();
  if (!visitors) return;
  const auto found = visitors->Sessions().find(visitorId);
  if (found == visitors->Sessions().end()) return;
  // The entry stays in the map with its session closed. OnTransferResult relies on this to name
  // the visitor afterwards, and OpenVisitorSession can reopen it.
  found->second.session_state = 0;
  if (clearReply) found->second.reply_state = 0;
  SaveState(found->second);
  // This kind refreshes the views without asking for stored messages.
  ApplyVisitorNotices({{visitorId, kSessionEnded}});
}

void CVisitorSessions::SetVisitorRemark(std::int32_t visitorId, const QString& remark) {
  SendStreamBody(static_cast<std::uint32_t>(visitorId), remark);
  {
    // The braces close the store before the map and the views are updated.
    OpenStore open = BeginStore();
    // A store that did not open was logged by BeginStore, so this reports just a failed update or
    // commit.
    if (open.store &&
        !(open.store->UpdateVisitorRemark(visitorId, remark) && open.transaction->Commit())) {
      LogInfo(u"remark of visitor %d not stored\r\n", visitorId);
    }
  }
  if (VisitorOperations* visitors = Visitors()) {
    if (const auto found = visitors->Sessions().find(visitorId);
        found != visitors->Sessions().end())
      found->second.remark = remark;
  }
  // ApplyVisitorNotices rebuilds records of visitors in the map only; this gives the remark to a
  // cached contact that has no map entry. The cached record is const, so a changed copy is put
  // back.
  if (const ContactInfo* cached = m_store.FindCached(visitorId)) {
    ContactInfo record = *cached;
    record.m_strDescription = remark;
    m_store.PutCached(record);
  }
  ApplyVisitorNotices({{visitorId, kDetailsChanged}});
  HistoryCalls::Current().VisitorRemarkChanged();
}

void CVisitorSessions::OnVisitorDetails(std::unique_ptr<VisitorInfoList> list) {
  PQ_ASSERT_UI_THREAD();
  VisitorOperations* visitors = Visitors();
  if (!visitors || !list) return;
  OpenStore open = BeginStore();
  if (!open.store) return;
  // Each record is merged and written as it will stand in the map; the map, the pending
  // states and the pictures take the records only once the store committed them, so a failed
  // commit leaves everything as it was. A visitor named twice merges with its first record.
  struct Merged {
    VisitorInfo record;
    bool added = false;
    bool pictureChanged = false;
  };
  // Const on purpose: nothing may change in either map until the commit has succeeded.
  const auto& sessions = visitors->Sessions();
  const auto& pending = visitors->PendingStates();
  std::vector<Merged> merged;
  merged.reserve(list->size());
  std::unordered_map<std::int32_t, std::size_t> mergedAt;
  for (VisitorInfo& received : *list) {
    // Points to the newest record of this visitor, looked up in this batch first and then in the
    // map, and is used only before the push_back that could move the batch's records.
    const VisitorInfo* known = nullptr;
    if (const auto at = mergedAt.find(received.id); at != mergedAt.end())
      known = &merged[at->second].record;
    else if (const auto found = sessions.find(received.id); found != sessions.end())
      known = &found->second;
    Merged entry;
    if (!known) {
      // A state parked by OpenVisitorSession or OnVisitorStates goes into the record before it is
      // saved. It stays parked until the commit, so a failure does not lose it.
      if (const auto state = pending.find(received.id); state != pending.end())
        CopyState(state->second, received);
      open.store->SaveVisitor(&received);
      entry.added = true;
      entry.pictureChanged = true;
    } else {
      const auto* oldWeixin = std::get_if<VisitorWeixinInfo>(&known->details);
      const auto* newWeixin = std::get_if<VisitorWeixinInfo>(&received.details);
      // For a known visitor the picture counts as changed when WeChat details arrive with another
      // address, or where there were none. Other details leave the picture alone.
      entry.pictureChanged =
          newWeixin && (!oldWeixin || oldWeixin->avatar_url != newWeixin->avatar_url);
      // The details message does not decide the session: these four fields keep their known
      // values. The other fields, last_staff_if among them, come from the message.
      received.session_state = known->session_state;
      received.state = known->state;
      received.reply_state = known->reply_state;
      received.state_update_time = known->state_update_time;
      open.store->UpdateVisitor(&received);
    }
    entry.record = std::move(received);
    // Set before the push, when the size is still the index the entry will get. The id is read
    // from entry because received has been moved from.
    mergedAt[entry.record.id] = merged.size();
    merged.push_back(std::move(entry));
  }
  list.reset();
  if (!open.transaction->Commit()) {
    LogInfo(u"visitor details not committed: nothing applied\r\n");
    return;
  }
  std::vector<VisitorNotice> notices;
  notices.reserve(merged.size());
  std::vector<const VisitorInfo*> pictures;
  // If new visitor 7 is listed twice, the first entry is inserted and noted as kNewVisitor; the
  // second, merged with it, overwrites it and is noted as kDetailsChanged.
  for (Merged& entry : merged) {
    // Taken first, because the record is moved into the map below.
    const std::int32_t id = entry.record.id;
    if (entry.added) visitors->PendingStates().erase(id);
    VisitorInfo& stored =
        visitors->Sessions().insert_or_assign(id, std::move(entry.record)).first->second;
    notices.push_back({id, entry.added ? kNewVisitor : kDetailsChanged});
    // The pointer is kept while later entries are inserted, so the map must not move its elements
    // on insertion.
    if (entry.pictureChanged) pictures.push_back(&stored);
  }
  visitors->ReplacePictures(pictures, UserFolders::UserFolder());
  ApplyVisitorNotices(notices);
}

void CVisitorSessions::OnVisitorStates(std::unique_ptr<VisitorStateList> list) {
  PQ_ASSERT_UI_THREAD();
  VisitorOperations* visitors = Visitors();
  if (!visitors || !list) return;
  auto& sessions = visitors->Sessions();
  std::vector<VisitorNotice> notices;
  // An empty list has nothing to store but still leads to the details request for every known
  // visitor.
  if (!list->empty()) {
    OpenStore open = BeginStore();
    // Nothing is requested when the store does not open. A failed commit, by contrast, is logged
    // and the request below still goes out.
    if (!open.store) return;
    for (const VisitorState& state : *list) {
      open.store->UpdateVisitorState(static_cast<std::int32_t>(state.visitorId), state.state,
                                     state.sessionState, state.replyState, state.stateUpdateTime,
                                     state.lastStaff);
    }
    if (open.transaction->Commit()) {
      for (const VisitorState& state : *list) {
        const auto id = static_cast<std::int32_t>(state.visitorId);
        // A known visitor takes the state at once and is announced; an unknown one has it parked
        // until its details arrive.
        if (const auto found = sessions.find(id); found != sessions.end()) {
          CopyState(state, found->second);
          notices.push_back({id, kStateChanged});
        } else {
          visitors->PendingStates()[id] = state;
        }
      }
    } else {
      LogInfo(u"visitor states not committed\r\n");
    }
  }
  // Known visitors come first, then the unknown ones. With 5 and 9 known and a list of 9, 12, 12,
  // the ids asked for are 5, 9 and 12.
  std::vector<std::int32_t> ids;
  ids.reserve(sessions.size() + list->size());
  for (const auto& [id, session] : sessions)
    ids.push_back(id);
  // Each unknown id once, in the order of the list (a set: the list may name thousands).
  std::unordered_set<std::int32_t> unknown;
  for (const VisitorState& state : *list) {
    const auto id = static_cast<std::int32_t>(state.visitorId);
    if (!sessions.contains(id) && unknown.insert(id).second) ids.push_back(id);
  }
  // Sent before the notices, whose kStateChanged kind asks for stored messages, so the details
  // request goes out first.
  RequestVisitorDetails(ids);
  list.reset();
  if (!notices.empty()) ApplyVisitorNotices(notices);
}

void CVisitorSessions::OnVisitorPacket(WPARAM command, std::unique_ptr<PacketCopy> copy) {
  PQ_ASSERT_UI_THREAD();
  if (!copy) return;
  switch (command) {
    case CMDG_PENDING_VISITORS:
      OnWaitingCount(*copy);
      break;
    case CMDG_VISITOR_TRANSFER:
      m_handOvers.OnTransferRequest(*copy);
      break;
    case CMDG_VISITOR_TRANSFER_ANSWER:
      m_handOvers.OnTransferResult(*copy);
      break;
    case CMDG_VISITOR_SESSION_EVENT:
      OnSessionNotice(*copy);
      break;
    case CMDG_VISITOR_MESSAGES:
      // The bytes belong to copy, which lives until this handler returns.
      OnVisitorMessages(copy->bytes.data(), copy->bytes.size());
      break;
    case CMDG_APP_VISITOR_SEND_RESULT:
      OnLeftNotice(*copy);
      break;
    default:  // 247: the remark was taken
      break;
  }
}

void CVisitorSessions::OnWaitingCount(const PacketCopy& copy) {
  const auto count = VisitorPacket::U32At(copy, VisitorPacket::kBody);
  VisitorOperations* visitors = Visitors();
  // A packet too short for the count leaves the shown number as it is.
  if (!count || !visitors) return;
  visitors->SetWaitingCount(static_cast<std::int32_t>(*count));
  // The count's area is known once it was drawn; before, the whole window paints it.
  if (CKivDlg* window = CKivDlg::Instance()) {
    const QRect area = window->WaitingVisitorArea();
    area.isEmpty() ? window->update() : window->update(area);
  }
}

void CVisitorSessions::OnSessionNotice(const PacketCopy& copy) {
  // Former staff member, visitor, a u16 not used, the sub-code.
  const auto former = VisitorPacket::U32At(copy, VisitorPacket::kBody);
  const auto visitor = VisitorPacket::U32At(copy, VisitorPacket::kBody + 4);
  // The body starts at byte 12, so this is bytes 22 and 23, after the two ids and the unused u16.
  // A packet under 24 bytes is ignored.
  const auto subCode = VisitorPacket::U16At(copy, VisitorPacket::kBody + 10);
  if (!former || !visitor || !subCode) return;
  const auto visitorId = static_cast<std::int32_t>(*visitor);
  const auto formerId = static_cast<std::int32_t>(*former);
  if (*subCode == kAssigned) {
    LogInfo(u"新分配访客：访客ID=%d\r\n", visitorId);
    OpenVisitorSession(visitorId);
  } else if (*subCode == kHandedOverHere) {
    LogInfo(u"转接过来的新会话：访客ID=%d  旧客服ID=%d\r\n", visitorId, formerId);
    OpenVisitorSession(visitorId);
    QueueHandedOverNotice(visitorId, formerId);
  } else if (*subCode <= kEndedLast) {
    LogInfo(u"会话结束：访客ID=%d  type=%d\r\n", visitorId, static_cast<std::int32_t>(*subCode));
    // Sub-codes 2 and 3 leave the reply state as it was and 4 clears it. Codes above 4 do nothing.
    EndVisitorSession(visitorId, *subCode == kEndedLast);
  }
}

void CVisitorSessions::QueueHandedOverNotice(std::int32_t visitorId, std::int32_t formerStaffId) {
  const ContactInfo* former = m_store.FindCached(formerStaffId);
  // The line names the former staff member, so without a cached contact there is no notice; the
  // session has been opened all the same.
  if (!former) return;
  auto notice = std::make_unique<ReceivedMessage>();
  notice->kind = 1;
  notice->chatType = 11;
  notice->contentType = kNoticeLine;
  // The visitor is given as the sender and the user as the receiver, so the line is queued as part
  // of their conversation.
  notice->sender = QString::number(visitorId);
  notice->receivers = QString::number(m_store.OwnRecord().m_nId);
  notice->content = QStringLiteral("该访客由<%1>客服转换！").arg(former->m_strName);
  notice->time = static_cast<std::uint32_t>(Now());
  m_environment.queueIncoming(std::move(notice));
}

void CVisitorSessions::OnLeftNotice(const PacketCopy& copy) {
  // Staff member, visitor, a word not used, the code.
  const auto visitor = VisitorPacket::U32At(copy, VisitorPacket::kBody + 4);
  // Byte 24 of the packet, so one under 28 bytes is ignored.
  const auto code = VisitorPacket::U32At(copy, VisitorPacket::kBody + 12);
  if (!visitor || !code) return;
  // Either code clears the reply state along with the session; all others are ignored.
  if (*code == kVisitorLeft || *code == kVisitorUnsubscribed)
    EndVisitorSession(static_cast<std::int32_t>(*visitor), true);
}

void CVisitorSessions::OnVisitorStoredMessage(std::unique_ptr<ReceivedMessage> message) {
  PQ_ASSERT_UI_THREAD();
  if (!message) return;
  const std::int64_t serverId = ServerIdOf(*message);
  // The id is claimed before the write, and a repeat stops here. A message with server id 0 cannot
  // be recognised again, so it is written each time it comes.
  if (serverId != 0 && !m_loggedMessages.insert(serverId).second) return;
  const std::int32_t sender = SenderIdOf(*message);
  // The first of the comma-separated receivers; text that is not a number gives 0.
  const std::int32_t receiver = message->receivers.section(u',', 0, 0).toInt();
  const bool notice = message->contentType == kNoticeLine;
  const QString style =
      notice ? QString::fromUtf16(kNoticeStyle) : StyleOf(*message);
  // A notice keeps its plain text and gets a line break; other content is turned into log text
  // first, and its pictures into tags.
  const QString text = notice ? message->content + QStringLiteral("\r\n")
                              : ConvertInsPic2Tags(LogTextOf(message->content, sender));
  // A notice is logged under kOwnNotice instead of its chat type, and a content type of 0 is
  // logged as 1.
  const LogWrite written = ChatLogWriter::SaveToSingleLog(
      sender, receiver, notice ? ChatLogWriter::kOwnNotice : message->chatType,
      message->contentType == 0 ? 1 : message->contentType, style, text, message->time);
  // Releases the id so that the message can be written when it comes again. For id 0 this does
  // nothing, since 0 is never inserted.
  if (written == LogWrite::Failed) m_loggedMessages.erase(serverId);
}

void CVisitorSessions::OnVisitorAvatarReady(std::int32_t visitorId) {
  // The picture the download left (or none after a failure) replaces the one kept.
  AvatarCache& cache = AvatarCache::Instance();
  // The old picture must go first, or the next call could return it again.
  cache.Remove(visitorId);
  cache.Picture(visitorId);
  // The session itself is not touched. This kind just refreshes the record and the windows and,
  // unlike kNewVisitor or kStateChanged, requests no stored messages.
  ApplyVisitorNotices({{visitorId, kSessionEnded}});
}
