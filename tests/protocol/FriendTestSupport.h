#pragma once
// Helpers of the friend, settings and quick-reply tests: a signed-in account whose main
// database is made from the template, a recording stand-in for the windows those routines
// call, the copies the main window receives, and the requests taken from the send queue.

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "ByteOrder.h"
#include "ChatWindowCalls.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "ContactModelState.h"
#include "ContactSettings.h"
#include "FriendMainWindowCalls.h"
#include "FriendPendingState.h"
#include "FriendSearchDialogCalls.h"
#include "InboundPacket.h"
#include "OfflineFileReceiver.h"
#include "PacketBuilder.h"
#include "PartAssembler.h"
#include "RecordingAttachments.h"
#include "SessionPaths.h"
#include "SignInValues.h"
#include "Sqlite.h"
#include "TestSupport.h"

namespace friendtests {

// Big-endian u32 values, then appended raw bytes.
inline std::vector<std::uint8_t> U32s(std::initializer_list<std::uint32_t> values) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t value : values) {
    bytes.resize(bytes.size() + 4);
    StoreU32BE(bytes.data() + bytes.size() - 4, value);
  }
  return bytes;
}

inline std::vector<std::uint8_t> U16s(std::initializer_list<std::uint16_t> values) {
  std::vector<std::uint8_t> bytes;
  for (std::uint16_t value : values) {
    bytes.resize(bytes.size() + 2);
    StoreU16BE(bytes.data() + bytes.size() - 2, value);
  }
  return bytes;
}

inline std::vector<std::uint8_t> Cat(std::initializer_list<std::vector<std::uint8_t>> pieces) {
  std::vector<std::uint8_t> bytes;
  for (const auto& piece : pieces)
    bytes.insert(bytes.end(), piece.begin(), piece.end());
  return bytes;
}

inline std::vector<std::uint8_t> Text(const std::string& text, std::size_t width) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  bytes.resize(width, 0);
  return bytes;
}

// The copy the main window gets of a single packet: its first size bytes, zero-filled
// (size 0: the whole packet), with the sequence number given.
inline PacketCopy FixedCopy(std::uint16_t command, const std::vector<std::uint8_t>& body,
                            std::size_t size = 0, std::uint32_t seqNum = 1) {
  const PacketBytes packet = BuildPacket(command, seqNum, 0, body);
  const auto inbound = InboundPacket::FromPacket(packet.data(), packet.size());
  PacketCopy copy;
  copy.bytes.assign(inbound->Data(), inbound->Data() + inbound->Size());
  if (size != 0) copy.bytes.resize(size, 0);
  return copy;
}

// The copy of a reassembled message.
inline PacketCopy MessageCopy(std::uint16_t command, const std::vector<std::uint8_t>& body) {
  const InboundPacket message = InboundPacket::FromMessage(command, body);
  PacketCopy copy;
  copy.bytes.assign(message.Data(), message.Data() + message.Size());
  return copy;
}

struct SentRequest {
  std::uint16_t command = 0;
  std::vector<std::uint8_t> body;
};

// Takes every queued request; the parts of the part commands are put together.
inline std::vector<SentRequest> TakeSent(const std::set<std::uint16_t>& partCommands = {}) {
  std::vector<SentRequest> sent;
  CPartAssembler parts;
  for (const PacketBytes& packet : SendQueue.TakeAll()) {
    const std::uint16_t command = LoadU16BE(packet.data() + 2);
    if (partCommands.count(command) == 0) {
      sent.push_back({command, std::vector<std::uint8_t>(packet.begin() + 12, packet.end())});
      continue;
    }
    auto result = parts.Add(packet.data(), packet.size());
    if (result.message)
      sent.push_back({command, std::vector<std::uint8_t>(
                                   result.message->Body(),
                                   result.message->Body() + result.message->BodySize())});
  }
  return sent;
}

// Records what the routines ask of the windows and of the file transfer: the main window, the
// search dialog, the chat windows, the attachment receiver and the offline-file receiver. Each
// interface is registered for the recorder's lifetime.
class RecordingFriendWindows : public FriendMainWindowCalls,
                               public FriendSearchDialogCalls,
                               public ChatWindowCalls,
                               public OfflineFileReceiver {
 public:
  RecordingFriendWindows() { RegisterAll(this); }
  ~RecordingFriendWindows() override { RegisterAll(nullptr); }

  void OnFriendVerifyMessage(const FriendVerifyEvent& event) override { events.push_back(event); }
  void RefreshContactEntry(std::uint32_t contactId) override { refreshed.push_back(contactId); }
  void RemoveContactItem(std::uint32_t contactId) override { removed.push_back(contactId); }
  void RequestSync() override { ++syncRequests; }
  void RedrawSearchResults() override { ++searchRedraws; }
  void BlockChatTips(int kind, std::uint32_t id) override { blocked.emplace_back(kind, id); }
  void Download(const OfflineFileTask& task) override { files.push_back(task); }

  std::vector<FriendVerifyEvent> events;
  std::vector<std::uint32_t> refreshed;
  std::vector<std::uint32_t> removed;
  int syncRequests = 0;
  int searchRedraws = 0;
  std::vector<std::pair<int, std::uint32_t>> blocked;
  RecordingAttachments attachments;
  std::vector<OfflineFileTask> files;

 private:
  void RegisterAll(RecordingFriendWindows* recorder) {
    FriendMainWindowCalls::Register(recorder);
    FriendSearchDialogCalls::Register(recorder);
    ChatWindowCalls::Register(recorder);
    OfflineFileReceiver::Register(recorder);
  }
};

// A signed-in account on a fresh data folder with kiv_new.db made from the template, in an
// organisation of type 2; the friend state and the do-not-notify lists start empty.
class SignedInAccount {
 public:
  SignedInAccount() {
    SessionPaths::SetAccount(QStringLiteral("tester@example.com"));
    QDir().mkpath(SessionPaths::UserFolder());
    QFile file(SourcePath(QStringLiteral("resources/templates/kiv_new.sql")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    CSqlite db;
    EXPECT_EQ(db.Open(MainDb()), 0);
    EXPECT_EQ(sqlite3_exec(db.Handle(), file.readAll().constData(), nullptr, nullptr, nullptr),
              SQLITE_OK);
    ContactModelState::Instance().orgType = 2;
    Reset();
  }
  ~SignedInAccount() {
    Reset();
    SessionPaths::SetAccount(QString());
  }
  SignedInAccount(const SignedInAccount&) = delete;
  SignedInAccount& operator=(const SignedInAccount&) = delete;

  QString MainDb() const { return SessionPaths::UserFolder() + QStringLiteral("/kiv_new.db"); }
  void Exec(const QString& sql) {
    CSqlite db;
    ASSERT_EQ(db.Open(MainDb()), 0);
    ASSERT_EQ(db.Execute(sql, std::vector<SqlValue>{}), 0) << sql.toStdString();
  }
  // Every row of a query, each as its first columns' integers.
  std::vector<std::vector<std::int64_t>> Rows(const QString& sql, int columns) {
    std::vector<std::vector<std::int64_t>> rows;
    CSqlite db;
    if (db.Open(MainDb()) != 0 || db.ExecuteQuery(sql, std::vector<SqlValue>{}) != 0) return rows;
    while (db.NextRow() == 0) {
      std::vector<std::int64_t> row;
      for (int i = 0; i < columns; ++i)
        row.push_back(db.GetInt64At(i));
      rows.push_back(std::move(row));
    }
    return rows;
  }
  QString Text(const QString& sql) {
    CSqlite db;
    if (db.Open(MainDb()) != 0 || db.ExecuteQuery(sql, std::vector<SqlValue>{}) != 0 ||
        db.NextRow() != 0)
      return {};
    return db.GetTextAt(0);
  }

 private:
  ScopedDataFolder m_data;

  static void Reset() {
    FriendPendingState::Instance() = FriendPendingState();
    NoHintList(0).clear();
    NoHintList(1).clear();
    SendQueue.Clear();
  }
};

}  // namespace friendtests
