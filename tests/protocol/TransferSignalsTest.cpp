// File offers, offline files, folder transfers, remote assistance and voice signalling: the
// request bytes as the layouts give them, and what the handlers post for received packets,
// including short, inconsistent and path-bearing ones.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "CallRequests.h"
#include "CommandDispatch.h"
#include "CommandHandlers.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "DatabaseUpdateRecord.h"
#include "FriendTestSupport.h"
#include "InboundPacket.h"
#include "KeptMessages.h"
#include "PacketBuilder.h"
#include "QueuedRequests.h"
#include "RecordingWindow.h"
#include "SignalRecords.h"
#include "TestSupport.h"
#include "TransferCommands.h"
#include "TransferRecords.h"
#include "TransferRequests.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Concat(std::initializer_list<Bytes> pieces) {
  Bytes all;
  for (const auto& piece : pieces)
    all.insert(all.end(), piece.begin(), piece.end());
  return all;
}

// The NUL is added before padding, so padTo counts it: the six UTF-8 bytes of a two-character
// Chinese password padded to 33 get one NUL and 26 more zeros. Text longer than padTo is not cut.
Bytes Text(const std::string& text, std::size_t padTo = 0) {
  Bytes bytes(text.begin(), text.end());
  bytes.push_back(0);
  if (bytes.size() < padTo) bytes.resize(padTo, 0);
  return bytes;
}

// High byte first, as in BigEndian's words: 0x1234 becomes 12 34. Two of these in a row fill one
// 4-byte word of a layout.
Bytes U16(std::uint16_t value) {
  return {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// Sequence number 7 and user id 1002 go into the header, and the assistance test expects to find
// them in its record. The result is dereferenced unchecked, so the body must make a packet that
// FromPacket accepts.
InboundPacket Single(std::uint16_t command, const Bytes& body) {
  const PacketBytes packet = BuildPacket(command, 7, 1002, body);
  return *InboundPacket::FromPacket(packet.data(), packet.size());
}

// Builds the message from a command and a bare body, with no packet header in front. The notices
// and conference messages, whose lists vary in length, are fed to the handlers this way.
InboundPacket Message(std::uint16_t command, const Bytes& body) {
  return InboundPacket::FromMessage(command, body);
}

// The 1044 bytes after the header of an offer, written from the layout.
Bytes OfferBody(std::uint32_t sender, std::uint32_t receiver, std::uint32_t id, std::uint32_t high,
                std::uint32_t low, const std::string& name) {
  // Five 4-byte words and the 1024-byte name field make 1044 bytes; with the 12-byte header that
  // is the 1056 the request tests pass to OnePacket.
  return Concat({BigEndian({sender, receiver, id, high, low}), Text(name, 1024)});
}

// A conversation notice: sender, receivers, block length, second list, five u32, name.
Bytes NoticeBody(std::uint32_t sender, const std::vector<std::uint32_t>& receivers,
                 const std::vector<std::uint32_t>& second, std::uint32_t id,
                 const std::string& name, std::optional<std::uint32_t> blockLength = {}) {
  Bytes body = BigEndian({sender, static_cast<std::uint32_t>(receivers.size())});
  for (std::uint32_t r : receivers)
    body = Concat({body, BigEndian({r})});
  // The name length on the wire includes the NUL, so "plan.txt" counts as 9.
  const auto nameBytes = static_cast<std::uint32_t>(name.size() + 1);
  // The length covers what follows it: the second count, its ids, six words and the name. One id
  // and "plan.txt" give 4 + 4 + 24 + 9 = 41. A blockLength passed in replaces the written number
  // alone and leaves the bytes after it as they are, which is how the tests make a block that
  // contradicts its contents.
  const std::uint32_t length =
      blockLength.value_or(4 + 4 * static_cast<std::uint32_t>(second.size()) + 24 + nameBytes);
  body = Concat({body, BigEndian({length, static_cast<std::uint32_t>(second.size())})});
  for (std::uint32_t s : second)
    body = Concat({body, BigEndian({s})});
  // Creator 1002, conversation 31 and the size, high word 0 and low word 4096, are fixed here.
  // Tests that compare sent or received notices with this body must use the same values.
  return Concat({body, BigEndian({1002, 31, id, 0, 4096, nameBytes}), Text(name)});
}

// Takes every record type these handlers post.
void AcceptTransferRecords(CRecordingWindow& window) {
  for (const Msg<FileOfferRecord>& message : {kMsgFileRefused, kMsgFileAccepted, kMsgFileOffer,
                                               kMsgOfflineFileOffer, kMsgFileSwitchedOffline})
    window.AcceptRecord(message);
  for (const Msg<FileNoticeRecord>& message : {kMsgGroupFileNotice, kMsgGroupOfflineFileNotice})
    window.AcceptRecord(message);
  for (const Msg<FolderOfferRecord>& message :
       {kMsgFolderOffer, kMsgFolderRefused, kMsgFolderAccepted})
    window.AcceptRecord(message);
  window.AcceptRecord(kMsgGroupFolderNotice);
  // One message number carries several record types, and wParam tells which. Each must be unpacked
  // by the matching Take. Sub-codes not named here fall through to the voice record, so a new
  // notice with another payload needs its own branch.
  window.Accept(kMsgServerNotice, [](RecordedMessage& r, WPARAM w, LPARAM l) {
    if (w == kNoticeMessageId) {
      r.payload = *kMsgMessageIdNotice.Take(l);
    } else if (w == kNoticeVisitorRow) {
      // The visitor row is kept as text, not as payload, so tests read it through Find and not
      // through Posted.
      r.text = *kMsgVisitorNotice.Take(l);
    } else if (w == kNoticeRemoteAssistRequest || w == kNoticeRemoteAssistReply) {
      r.payload = *kMsgRemoteAssistNotice.Take(l);
    } else {
      r.payload = *kMsgVoiceNotice.Take(l);
    }
  });
}

// Fixture for both directions. Request tests call a send function and inspect what it left in
// SendQueue; receive tests pass a message to Run and inspect what the recording window got. Both
// work on process-wide state (LoginKey, OwnUserId, SendQueue), which SetUp fills and TearDown
// resets so that nothing leaks into the next test.
class TransferSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    LoginKey = 0x5A5A;
    // OnePacket expects this id at byte 8 of the header, even for requests such as
    // CreateConference that are not given the user's id.
    OwnUserId = 1001;
    SendQueue.Clear();
    AcceptTransferRecords(main.window());
    ASSERT_TRUE(m_dir.isValid());
  }
  void TearDown() override {
    SendQueue.Clear();
    LoginKey = 0;
    OwnUserId = 0;
  }
  // Handlers post their results, so the queue is drained before returning. Without that, a check
  // that the window stayed empty could pass simply because the message had not arrived yet.
  void Run(const InboundPacket& message) {
    DispatchCommand(message, 1);
    EXPECT_TRUE(DrainPostQueue());
  }
  // Waits up to two seconds for the message. A missing one is reported and yields a default
  // Record, so the caller's comparisons still run. Record must be the type AcceptTransferRecords
  // stored for this message, or any_cast throws.
  template <class Record>
  Record Posted(UINT message, std::optional<WPARAM> wParam = {}) {
    const auto found = main.window().WaitFor(message, wParam, 2000);
    EXPECT_TRUE(found) << "message " << message;
    return found ? std::any_cast<Record>(found->payload) : Record{};
  }
  // A file of this size in a sub-folder of the temporary folder.
  QString MakeFile(const QString& name, qint64 size) {
    // The extra folders give the path something that must not show up in an offer's name.
    QDir(m_dir.path()).mkpath(QStringLiteral("deep/inside"));
    QFile file(m_dir.filePath(QStringLiteral("deep/inside/") + name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // Sets the length without writing contents, which is what makes a 5,000,000,000-byte file
    // practical in a test.
    EXPECT_TRUE(file.resize(size));
    return file.fileName();
  }
  // The one packet queued since the last call: its header checked, its body returned.
  Bytes OnePacket(std::uint16_t command, std::size_t length) {
    const auto packets = TakeQueuedPackets();
    EXPECT_EQ(packets.size(), 1u);
    // Any other count has already failed the check above; returning here keeps front() from being
    // called on an empty vector.
    if (packets.size() != 1) return {};
    const PacketBytes& packet = packets.front();
    // Header layout: total length at byte 0, command at 2, user id at 8, body from 12. The length
    // includes the header, so three words of body are announced as 24.
    EXPECT_EQ(LoadU16BE(packet.data()), length);
    EXPECT_EQ(LoadU16BE(packet.data() + 2), command);
    EXPECT_EQ(LoadU32BE(packet.data() + 8), 1001u);
    return Bytes(packet.begin() + 12, packet.end());
  }

  QTemporaryDir m_dir;
  // Kept messages record their ids in the account's own database.
  friendtests::SignedInAccount account;
  // Members are destroyed in reverse order, so the window goes away before the account and the
  // temporary folder.
  ScopedMainWindow main;
};

// ---- Requests ------------------------------------------------------------------------------

TEST_F(TransferSignals, OfferCarriesTheBaseNameAndTheSizeInTwoWords) {
  const QString path = MakeFile(QStringLiteral("报告.bin"), 5'000'000'000LL);
  ASSERT_TRUE(SendFileRequest(path, 1001, 1002, 77));
  // 5,000,000,000 = 1 × 2^32 + 705,032,704; the folders of the path stay on this machine.
  EXPECT_EQ(OnePacket(CMDG_FILE_REQUEST, 1056),
            OfferBody(1001, 1002, 77, 1, 705'032'704, "报告.bin"));

  // A file that is gone is offered with size 0; other commands take the same layout.
  ASSERT_TRUE(
      SendFileInfo(m_dir.filePath(QStringLiteral("gone.txt")), 1001, 1002, 78, CMDG_OFFLINE_FILE));
  EXPECT_EQ(OnePacket(CMDG_OFFLINE_FILE, 1056), OfferBody(1001, 1002, 78, 0, 0, "gone.txt"));

  // The trailing slash does not leave the name empty: "photos" is still the last part. The size
  // comes from the caller, and 5 × 2^30 splits into a high word of 1 and a low word of 2^30.
  ASSERT_TRUE(SendFolderRequest(QStringLiteral("/home/u/photos/"), 5ULL * 1024 * 1024 * 1024, 1001,
                                1002, 7));
  EXPECT_EQ(OnePacket(CMDG_FOLDER_REQUEST, 1056),
            OfferBody(1001, 1002, 7, 1, 1'073'741'824, "photos"));
}

TEST_F(TransferSignals, OffersThatCannotBeNamedAreNotSent) {
  EXPECT_FALSE(SendFileRequest(QString(), 1001, 1002, 1));
  EXPECT_FALSE(SendFolderRequest(QString(), 10, 1001, 1002, 1));
  // 1024 bytes of UTF-8 do not fit the field with its NUL; 1023 do.
  EXPECT_FALSE(SendFileRequest(QStringLiteral("/x/") + QString(1024, u'a'), 1001, 1002, 1));
  EXPECT_TRUE(TakeQueuedPackets().empty());
  // This file does not exist either, but a missing file is offered with size 0, so the length of
  // the name alone decides. 1023 bytes and the NUL fill the 1024-byte field exactly.
  EXPECT_TRUE(SendFileRequest(QStringLiteral("/x/") + QString(1023, u'a'), 1001, 1002, 1));
  EXPECT_EQ(OnePacket(CMDG_FILE_REQUEST, 1056).size(), 1044u);
}

TEST_F(TransferSignals, AnswersCarryTheOffersThreeIds) {
  // Command numbers are written out instead of taken from the constants, so a constant changed by
  // mistake fails here. All five answers share one layout: sender, receiver and id, 12 bytes after
  // the header.
  const struct {
    std::function<void()> send;
    std::uint16_t command;
  } cases[] = {
      {[] { AcceptFile(1002, 1001, 9); }, 29},           {[] { CancelFile(1002, 1001, 9); }, 27},
      {[] { SwitchToOfflineFile(1002, 1001, 9); }, 113}, {[] { AcceptFolder(1002, 1001, 9); }, 53},
      {[] { CancelFolder(1002, 1001, 9); }, 51},
  };
  for (const auto& c : cases) {
    c.send();
    EXPECT_EQ(OnePacket(c.command, 24), BigEndian({1002, 1001, 9})) << c.command;
  }
}

TEST_F(TransferSignals, NoticesListReceiversMembersAndTheName) {
  const QString path = MakeFile(QStringLiteral("plan.txt"), 4096);
  ASSERT_TRUE(SendFileNotice({1002, 1003}, {1004}, path, 12, 1002, 31, 1001));
  auto sent = JoinParts(TakeQueuedPackets());
  EXPECT_EQ(sent.command, CMDG_FILE_NOTICE);
  EXPECT_EQ(sent.flags, std::vector<std::uint16_t>{3});
  // 41 + 4A + 4B + 8 name bytes.
  EXPECT_EQ(sent.data.size(), 41u + 8 + 4 + 8);
  // The arguments come in another order than the fields: the sender, 1001, is passed last but
  // leads the body, while the id 12, creator 1002 and conversation 31 go into the block behind the
  // lists.
  EXPECT_EQ(sent.data, NoticeBody(1001, {1002, 1003}, {1004}, 12, "plan.txt"));

  // With its flag the offline notice leaves the member list empty: L = 28 + name bytes.
  ASSERT_TRUE(SendOfflineFileNotice({1002}, {1004, 1005}, path, 13, 1002, 31, 1001, true));
  sent = JoinParts(TakeQueuedPackets());
  EXPECT_EQ(sent.command, CMDG_OFFLINE_FILE_NOTICE);
  EXPECT_EQ(sent.data, NoticeBody(1001, {1002}, {}, 13, "plan.txt"));
  // With one receiver the block length sits at byte 12, after the sender, the receiver count and
  // the receiver. Its value is 37: 4 for the empty list's count, 24 for six words and 9 for the
  // name.
  EXPECT_EQ(LoadU32BE(sent.data.data() + 12), 28u + 9);

  // A missing file or an empty path sends nothing.
  EXPECT_FALSE(SendFileNotice({1002}, {}, m_dir.filePath(QStringLiteral("no")), 1, 1002, 31, 1001));
  EXPECT_FALSE(SendOfflineFileNotice({1002}, {}, QString(), 1, 1002, 31, 1001, false));
  EXPECT_TRUE(TakeQueuedPackets().empty());
}

TEST_F(TransferSignals, FolderNoticeNamesTheOfflineMembers) {
  ASSERT_TRUE(
      SendFolderNotice(QStringLiteral("photos"), 4096, 5, 1002, 31, 1001, {}, {1004, 1005}));
  const auto sent = JoinParts(TakeQueuedPackets());
  EXPECT_EQ(sent.command, CMDG_FOLDER_NOTICE);
  // L = 4 + 4k + 20 + 4 + N; the whole body 12 + 4n + L.
  EXPECT_EQ(sent.data, NoticeBody(1001, {}, {1004, 1005}, 5, "photos"));
  // With n = 0, k = 2 and N = 7 ("photos" and its NUL), L is 43 and the body 55 bytes.
  EXPECT_EQ(sent.data.size(), 12u + (4 + 8 + 20 + 4 + 7));
}

TEST_F(TransferSignals, AssistanceAndCallRequestsFollowTheirLayouts) {
  const Bytes zero4 = BigEndian({0});
  // A new request leaves the two id words zero. The type is a u16, followed by a zero u16 that
  // fills the word: 12 + 16 + 4 = 32 bytes.
  SendRemoteAssistRequest(1, 1001, 1002);
  EXPECT_EQ(OnePacket(CMDG_REMOTE_ASSIST_REQUEST, 32),
            Concat({BigEndian({0, 0, 1001, 1002}), U16(1), U16(0)}));
  // The code is the first argument but the last word; the two id words lead, in the order in which
  // a received request delivers them.
  SendRemoteAssistReply(3, 1001, 1002, 0xAABBCCDD, 0x11223344);
  EXPECT_EQ(OnePacket(CMDG_REMOTE_ASSIST_REPLY, 32),
            BigEndian({0xAABBCCDD, 0x11223344, 1001, 1002, 3}));

  // The invitation goes out with its id words and time at zero. Received invitations use the same
  // 28-byte body, with those three words filled in.
  SendVoiceInvite(1001, 1002);
  EXPECT_EQ(OnePacket(CMDG_VOICE_INVITE, 40),
            Concat({BigEndian({0, 0, 0, 1001, 1002, 0}), U16(0), U16(0)}));
  // The last two arguments go out first and in reverse order: 0x11111111, passed last, is the
  // leading word. Distinct values in every position make a swap visible.
  SendVoiceControl(1001, 1002, 22, 0xCAFE, 0xBEEF, 0x22222222, 0x11111111);
  EXPECT_EQ(
      OnePacket(CMDG_VOICE_CONTROL, 40),
      Concat({BigEndian({0x11111111, 0x22222222, 1001, 1002, 22, 0xCAFE}), U16(0xBEEF), U16(0)}));
  SendConferenceRequest(1002, 31, 5);
  EXPECT_EQ(OnePacket(CMDG_CONFERENCE_REQUEST, 24),
            Concat({BigEndian({1002, 31}), U16(5), U16(0)}));
  CreateConference(1002, 31);
  EXPECT_EQ(OnePacket(CMDG_CONFERENCE_CREATE, 20), BigEndian({1002, 31}));
  JoinConference(1002, 31, 1);
  EXPECT_EQ(OnePacket(CMDG_CONFERENCE_JOIN, 24), Concat({BigEndian({1002, 31}), U16(1), U16(0)}));
  // The member id, passed last, goes in front of the creator and the conversation.
  EndConference(1002, 31, 1004);
  EXPECT_EQ(OnePacket(CMDG_CONFERENCE_END, 24), BigEndian({1004, 1002, 31}));

  // Two lists follow, each behind its own count. The fixed part is 8 bytes of ids, a u16 and two
  // 4-byte counts, 18 in all; the four listed ids add 16. Because of the u16, the counts and ids
  // after it do not start on a multiple of four.
  SendConferenceMembers(1002, 31, {1001, 1003}, {1001, 1003});
  auto sent = JoinParts(TakeQueuedPackets());
  EXPECT_EQ(sent.command, CMDG_CONFERENCE_MEMBERS);
  EXPECT_EQ(sent.data, Concat({BigEndian({1002, 31}), U16(0), BigEndian({2, 1001, 1003}),
                               BigEndian({2, 1001, 1003})}));
  EXPECT_EQ(sent.data.size(), 18u + 4 * 4);
  SendConferenceUpdate(1002, 31, {1003});
  sent = JoinParts(TakeQueuedPackets());
  EXPECT_EQ(sent.command, CMDG_CONFERENCE_UPDATE);
  EXPECT_EQ(sent.data, BigEndian({1002, 31, 1, 1003}));
}

TEST_F(TransferSignals, MeetingPasswordMustFitItsField) {
  const std::string fits(32, 'p');
  ASSERT_TRUE(SendConferencePassword(1002, 31, QString::fromStdString(fits)));
  // 32 password bytes and the NUL fill a 33-byte field, and 3 zeros round it up to 36. With two id
  // words and the header that is 12 + 8 + 36 = 56.
  EXPECT_EQ(OnePacket(CMDG_CONFERENCE_REQUEST, 56),
            Concat({BigEndian({1002, 31}), Text(fits, 33), Bytes(3, 0)}));
  // 33 bytes of UTF-8 (11 three-byte characters) would lose the password: nothing is sent.
  EXPECT_FALSE(SendConferencePassword(1002, 31, QString(11, u'密')));
  EXPECT_TRUE(TakeQueuedPackets().empty());
}

// ---- Received file and folder signalling ----------------------------------------------------

TEST_F(TransferSignals, ReceivedOfferIsPostedWithAConfinedName) {
  // The shown name is what follows the last separator, and both slash and backslash count as one.
  // A name from another system therefore cannot bring folders along.
  const struct {
    std::string sent;
    QString shown;
  } names[] = {
      {"report.doc", QStringLiteral("report.doc")},
      {"../../../../home/u/.bashrc", QStringLiteral(".bashrc")},
      {"C:\\Users\\u\\Desktop\\年报.xls", QStringLiteral("年报.xls")},
  };
  for (const auto& name : names) {
    // Clearing first makes Posted wait for this round's offer; otherwise it could return the one
    // left by the previous name.
    main.window().Clear();
    Run(Single(CMDG_FILE_REQUEST, OfferBody(1002, 1001, 5, 1, 705'032'704, name.sent)));
    const auto offer = Posted<FileOfferRecord>(kMsgFileOffer);
    EXPECT_EQ(offer.name, name.shown);
    EXPECT_EQ(offer.senderId, 1002u);
    EXPECT_EQ(offer.receiverId, 1001u);
    EXPECT_EQ(offer.fileId, 5u);
    EXPECT_EQ(offer.size, 5'000'000'000ULL);
    EXPECT_EQ(offer.accepted, 0);
  }
}

TEST_F(TransferSignals, OffersThatAreShortOrLeaveTheirFolderAreDropped) {
  const Bytes good = OfferBody(1002, 1001, 5, 0, 10, "a.txt");
  // In the offer for "a.txt" the five words take bytes 0 to 19, the name 20 to 24 and its NUL byte
  // 25. A cut at 19 breaks the last word; a cut at 25 leaves the whole name but no NUL.
  const std::vector<Bytes> bodies = {
      Bytes(good.begin(), good.begin() + 19),                         // ids cut
      Bytes(good.begin(), good.begin() + 25),                         // name without its NUL
      Concat({BigEndian({1002, 1001, 5, 0, 10}), Bytes(1030, 'x')}),  // no NUL in 1024 bytes
      OfferBody(1002, 1001, 5, 0, 10, "/tmp/.."),                     // nothing left of the name
      OfferBody(1002, 1001, 5, 0, 10, ""),
      OfferBody(1002, 1001, 5, 0, 10, "\xff\xfe.txt"),  // not UTF-8
  };
  for (const Bytes& body : bodies) {
    Run(Single(CMDG_FILE_REQUEST, body));
    Run(Single(CMDG_FOLDER_REQUEST, body));
  }
  // This command puts a two-word id and a time in front of the offer. Here the offer stops after
  // its five words, so the name is missing altogether.
  Run(Single(CMDG_OFFLINE_FILE,
             Concat({BigEndian({0, 1, 2}), Bytes(good.begin(), good.begin() + 20)})));
  // One check covers all the messages above, as Run drained the queue after each of them.
  EXPECT_TRUE(main.window().Messages().empty());
}

TEST_F(TransferSignals, AnswersPostTheirIdsToTheirMessages) {
  // The flag is the expected value of accepted in file records and of direction in folder records:
  // 1 for an acceptance, 0 for the other answers.
  const struct {
    std::uint16_t command;
    UINT message;
    std::uint8_t flag;
  } cases[] = {{27, kMsgFileRefused, 0},
               {29, kMsgFileAccepted, 1},
               {113, kMsgFileSwitchedOffline, 0},
               {51, kMsgFolderRefused, 0},
               {53, kMsgFolderAccepted, 1}};
  for (const auto& c : cases) {
    Run(Single(c.command, BigEndian({1001, 1002})));  // 20 bytes: the id is missing
    EXPECT_EQ(main.window().Count(c.message), 0u);
    Run(Single(c.command, BigEndian({1001, 1002, 7})));
    // Folder and file answers post different record types, and Posted has to be asked for the type
    // that was stored.
    if (c.command == CMDG_FOLDER_CANCEL || c.command == CMDG_FOLDER_ACCEPT) {
      const auto record = Posted<FolderOfferRecord>(c.message);
      EXPECT_EQ(record.senderId, 1001u);
      EXPECT_EQ(record.receiverId, 1002u);
      EXPECT_EQ(record.transferId, 7u);
      EXPECT_EQ(record.direction, c.flag);
    } else {
      const auto record = Posted<FileOfferRecord>(c.message);
      EXPECT_EQ(record.senderId, 1001u);
      EXPECT_EQ(record.receiverId, 1002u);
      EXPECT_EQ(record.fileId, 7u);
      EXPECT_EQ(record.accepted, c.flag);
    }
  }
}

TEST_F(TransferSignals, FileNoticeKeepsTheMembersAndAtMost259NameBytes) {
  Run(Message(CMDG_FILE_NOTICE,
              NoticeBody(1002, {1001, 1003}, {1004, 1005}, 8, std::string(300, 'n'))));
  const auto notice = Posted<FileNoticeRecord>(kMsgGroupFileNotice);
  EXPECT_EQ(notice.senderId, 1002u);
  EXPECT_EQ(notice.creatorId, 1002u);
  EXPECT_EQ(notice.conversationId, 31u);
  EXPECT_EQ(notice.fileId, 8u);
  EXPECT_EQ(notice.size, 4096u);
  EXPECT_EQ(notice.name, QString(259, u'n'));
  // These come from the second list, inside the block; the receivers 1001 and 1003 are not what
  // ends up here.
  EXPECT_EQ(notice.memberIds, (std::vector<std::uint32_t>{1004, 1005}));

  // A cut never splits a character: 86 three-byte characters are 258 bytes, the 87th would
  // end at byte 261.
  main.window().Clear();
  Run(Message(CMDG_FILE_NOTICE,
              NoticeBody(1002, {1001}, {}, 8, QString(100, u'文').toStdString())));
  EXPECT_EQ(Posted<FileNoticeRecord>(kMsgGroupFileNotice).name, QString(86, u'文'));
}

TEST_F(TransferSignals, InconsistentNoticesAreDropped) {
  const Bytes good = NoticeBody(1002, {1001}, {1004}, 8, "a.txt");
  // The true block length is 4 + 4 + 24 + 6 = 38, so 30 cuts into the fields and 400 runs past the
  // end. The receiver count 0x40000000 times 4 is 2^32, which is 0 in 32-bit arithmetic: a size
  // check computed that way would let it pass.
  const std::vector<Bytes> bodies = {
      NoticeBody(1002, {1001}, {1004}, 8, "a.txt", 3),    // block length below 4
      NoticeBody(1002, {1001}, {1004}, 8, "a.txt", 30),   // block too short for its fields
      NoticeBody(1002, {1001}, {1004}, 8, "a.txt", 400),  // block beyond the body
      Concat({BigEndian({1002, 0x40000000}), Bytes(good.begin() + 8, good.end())}),  // A
      Bytes(good.begin(), good.end() - 1),                                           // name cut
      NoticeBody(1002, {1001}, {1004}, 8, ".."),
  };
  for (const Bytes& body : bodies) {
    Run(Message(CMDG_FILE_NOTICE, body));
    Run(Message(CMDG_FOLDER_NOTICE, body));
    // The offline form has 8 id bytes and a 4-byte time in front, 12 in all. They are complete
    // here, so the drop is due to the notice itself.
    Run(Message(CMDG_OFFLINE_FILE_NOTICE, Concat({Bytes(8, 1), BigEndian({5}), body})));
  }
  // One byte short of that 12-byte prefix.
  Run(Message(CMDG_OFFLINE_FILE_NOTICE, Bytes(11, 1)));
  EXPECT_TRUE(main.window().Messages().empty());
}

TEST_F(TransferSignals, OfflineFileNoticeRecordsItsLittleEndianId) {
  // The low word is the first four bytes read backwards, 11 22 33 44 giving 0x44332211, and the
  // high word the next four. The rest of the message is big-endian, including the time right after
  // the id.
  const Bytes id = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x08};
  Run(Message(CMDG_OFFLINE_FILE_NOTICE,
              Concat({id, BigEndian({1700000000}), NoticeBody(1002, {1001}, {}, 8, "x.pdf")})));
  const auto stamp = Posted<MessageIdRecord>(kMsgServerNotice, kNoticeMessageId);
  EXPECT_EQ(stamp.messageType, 5u);
  EXPECT_EQ(stamp.numberLow, 0x44332211u);
  EXPECT_EQ(stamp.numberHigh, 0x08776655u);
  EXPECT_EQ(stamp.creatorId, 1002u);
  EXPECT_EQ(stamp.chatId, 31u);
  EXPECT_EQ(stamp.updateTime, 1700000000u);
  const auto notice = main.window().WaitFor(kMsgGroupOfflineFileNotice);
  ASSERT_TRUE(notice);
  // A live notice is posted with the current time, not with the 1700000000 it carries, which goes
  // into the message-id record. Five seconds allow for a slow run.
  EXPECT_NEAR(static_cast<double>(notice->wParam), std::time(nullptr), 5);
  EXPECT_EQ(std::any_cast<FileNoticeRecord>(notice->payload).name, QStringLiteral("x.pdf"));
}

TEST_F(TransferSignals, OfflineFileEventsRecordTheirIdAndVisitorsGetARowFirst) {
  for (std::uint16_t command : {41, 289, 294, 295}) {
    main.window().Clear();
    // Id high word, id low word and time come before an ordinary offer. Unlike the group notice,
    // the id here is big-endian.
    Run(Single(command, Concat({BigEndian({0x01020304, 0x05060708, 1700000002}),
                                OfferBody(1009, 1001, 3, 0, 99, "../x.zip")})));
    // The file is posted after the notices, so once it has arrived the snapshot taken below
    // contains them all.
    const auto file = main.window().WaitFor(kMsgOfflineFileOffer);
    ASSERT_TRUE(file);
    EXPECT_EQ(std::any_cast<FileOfferRecord>(file->payload).name, QStringLiteral("x.zip"));
    const auto messages = main.window().Messages();
    std::vector<WPARAM> notices;
    for (const auto& m : messages)
      if (m.message == kMsgServerNotice) notices.push_back(m.wParam);
    if (command == CMDG_OFFLINE_FILE) {
      EXPECT_EQ(notices, std::vector<WPARAM>{kNoticeMessageId});
    } else {
      // Order matters: the visitor's row has to be announced before the record and the file that
      // refer to that sender. Its text joins the sender id and the command, as in "1009,289".
      EXPECT_EQ(notices, (std::vector<WPARAM>{kNoticeVisitorRow, kNoticeMessageId}));
      EXPECT_EQ(main.window().Find(kMsgServerNotice, kNoticeVisitorRow)->text,
                QStringLiteral("1009,%1").arg(command));
    }
    EXPECT_EQ(messages.back().message, kMsgOfflineFileOffer);  // the file comes last
    const auto stamp = Posted<MessageIdRecord>(kMsgServerNotice, kNoticeMessageId);
    EXPECT_EQ(stamp.messageType, 4u);
    EXPECT_EQ(stamp.numberHigh, 0x01020304u);  // high word first in these commands
    EXPECT_EQ(stamp.numberLow, 0x05060708u);
    EXPECT_EQ(stamp.creatorId, 1009u);
    // The offer names two users and no conversation, so the chat id stays 0; group notices put 31
    // here.
    EXPECT_EQ(stamp.chatId, 0u);
  }
}

TEST_F(TransferSignals, FolderOfferAndNotice) {
  // A high word of 1 and a low word of 2^30 are 2^32 + 2^30 = 5 × 2^30 bytes, the value compared
  // below as 5 << 30.
  Run(Single(CMDG_FOLDER_REQUEST, OfferBody(1002, 1001, 7, 1, 1'073'741'824, "photos")));
  const auto offer = Posted<FolderOfferRecord>(kMsgFolderOffer);
  EXPECT_EQ(offer.size, 5ULL << 30);
  EXPECT_EQ(offer.name, QStringLiteral("photos"));
  EXPECT_EQ(offer.direction, 0);

  // n = 0 members offered, k = 2 offline: both reach the record.
  Run(Message(CMDG_FOLDER_NOTICE, NoticeBody(1002, {}, {1004, 1005}, 7, "photos")));
  const auto notice = Posted<FolderNoticeRecord>(kMsgGroupFolderNotice);
  EXPECT_EQ(notice.offlineIds, (std::vector<std::uint32_t>{1004, 1005}));
  EXPECT_EQ(notice.transferId, 7u);
  EXPECT_EQ(notice.name, QStringLiteral("photos"));
}

// ---- Received remote assistance and voice signalling -------------------------------------------

TEST_F(TransferSignals, AssistanceRecordsEchoTheId) {
  // The two id words must come through unchanged and in this order, because the reply sends them
  // back as its first two words.
  Run(Single(CMDG_REMOTE_ASSIST_REQUEST,
             Concat({BigEndian({0xA1A2A3A4, 0xB1B2B3B4, 1002, 1001}), U16(1), U16(0)})));
  const auto request = Posted<RemoteAssistRecord>(kMsgServerNotice, kNoticeRemoteAssistRequest);
  EXPECT_EQ(request.idHigh, 0xA1A2A3A4u);
  EXPECT_EQ(request.idLow, 0xB1B2B3B4u);
  EXPECT_EQ(request.senderId, 1002u);
  EXPECT_EQ(request.peerId, 1001u);
  EXPECT_EQ(request.type, 1);
  // Sequence number and user id are taken from the packet header that Single built, not from the
  // body.
  EXPECT_EQ(request.seqNum, 7u);
  EXPECT_EQ(request.userId, 1002u);

  Run(Single(CMDG_REMOTE_ASSIST_REPLY, BigEndian({0xA1A2A3A4, 0xB1B2B3B4, 1002, 1001, 2})));
  const auto reply = Posted<RemoteAssistRecord>(kMsgServerNotice, kNoticeRemoteAssistReply);
  EXPECT_EQ(reply.code, 2u);
  EXPECT_EQ(reply.idLow, 0xB1B2B3B4u);

  main.window().Clear();
  // The body stops after four words. A request needs the type and a reply the code that would
  // follow, so neither may be posted with a made-up value.
  Run(Single(CMDG_REMOTE_ASSIST_REQUEST, BigEndian({1, 2, 1002, 1001})));  // no type
  Run(Single(CMDG_REMOTE_ASSIST_REPLY, BigEndian({1, 2, 1002, 1001})));    // no code
  EXPECT_TRUE(main.window().Messages().empty());
}

// Words are id high, id low, time, sender, receiver and one more, then two u16. The time is a
// parameter because the later tests decide by it whether a call is still shown.
Bytes Invitation(std::uint32_t time) {
  return Concat(
      {BigEndian({0x0000000A, 0x0000000B, time, 1002, 1001, 0x1234}), U16(0x55), U16(0x66)});
}

TEST_F(TransferSignals, LiveInvitationRecordsTheCallIdOnce) {
  Run(Single(CMDG_VOICE_INVITE, Invitation(1700000000)));
  // The invitation is posted after its message-id record, so waiting for it guarantees that both
  // are in the list read next.
  ASSERT_TRUE(main.window().WaitFor(kMsgServerNotice, kNoticeVoiceInvite));
  const auto messages = main.window().Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].wParam, kNoticeMessageId);
  const auto stamp = std::any_cast<MessageIdRecord>(messages[0].payload);
  EXPECT_EQ(stamp.messageType, 12u);
  EXPECT_EQ(stamp.numberHigh, 0x0Au);
  EXPECT_EQ(stamp.numberLow, 0x0Bu);
  EXPECT_EQ(stamp.updateTime, 1700000000u);
  EXPECT_EQ(stamp.creatorId, 1002u);
  const auto call = std::any_cast<VoiceSignalRecord>(messages[1].payload);
  EXPECT_EQ(call.command, CMDG_VOICE_INVITE);
  // The record keeps the six words and two halves in wire order, id and time included.
  EXPECT_EQ(call.words, (std::array<std::uint32_t, 6>{0x0A, 0x0B, 1700000000, 1002, 1001, 0x1234}));
  EXPECT_EQ(call.halves, (std::array<std::uint16_t, 2>{0x55, 0x66}));
}

TEST_F(TransferSignals, StoredInvitationIsShownOnlyWhenRecent) {
  const std::uint32_t stored = 1700000000;
  const struct {
    std::uint32_t time;
    bool shown;
  } cases[] = {{stored + 179, true}, {stored + 180, false}, {stored - 1, false}, {stored, true}};
  // Shown means that the invitation's time is 0 to 179 seconds after the stored time: 179 passes,
  // 180 does not, and one second before is refused too. The words are unsigned, so that last
  // difference prints as 4294967295 in a failure message.
  for (const auto& c : cases) {
    main.window().Clear();
    // Called directly because the stored time is a second argument, which a live packet does not
    // supply.
    CommandHandlers::OnVoiceInvite(Invitation(c.time), stored);
    EXPECT_TRUE(DrainPostQueue());
    // A stored invitation is already recorded: no message-id record.
    EXPECT_EQ(main.window().Count(kMsgServerNotice), c.shown ? 1u : 0u) << c.time - stored;
  }
}

TEST_F(TransferSignals, FixedSizeSignalsCopyTheirFields) {
  // The fourth word's upper half is where 162 reads its u16.
  const Bytes fields = BigEndian({11, 12, 13, 0x00140015, 15, 16, 0x00170018});
  // Expected values follow from the length. For 159 and 161, 36 - 12 leaves 24 bytes: five words,
  // then the sixth word, 16, read as the halves 0 and 16. For 162, 14 bytes are three words and
  // the upper half of 0x00140015, which is 0x14. In 156 the seventh word, 0x00170018, gives 0x17
  // and 0x18. Fields a command does not carry stay 0.
  const struct {
    std::uint16_t command;
    WPARAM subCode;
    std::size_t length;  // what the handler reads
    std::array<std::uint32_t, 6> words;
    std::array<std::uint16_t, 2> halves;
  } cases[] = {
      {156, kNoticeVoiceControl, 40, {11, 12, 13, 0x00140015, 15, 16}, {0x17, 0x18}},
      {159, kNoticeMeetingAnswer, 36, {11, 12, 13, 0x00140015, 15, 0}, {0, 16}},
      {161, kNoticeMeetingMembership, 36, {11, 12, 13, 0x00140015, 15, 0}, {0, 16}},
      {162, kNoticeMeetingMemberState, 26, {11, 12, 13, 0, 0, 0}, {0x14, 0}},
      {163, kNoticeMeetingChanged, 20, {11, 12, 0, 0, 0, 0}, {0, 0}},
      {164, kNoticeMeetingRemoved, 24, {11, 12, 13, 0, 0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    main.window().Clear();
    // Lengths in the table include the 12-byte header, so subtracting 13 makes a body one byte too
    // short and subtracting 12 one that just suffices. The pair pins the minimum from both sides.
    Run(Single(c.command, Bytes(fields.begin(), fields.begin() + (c.length - 13))));
    EXPECT_EQ(main.window().Count(kMsgServerNotice), 0u) << c.command;  // one byte short
    Run(Single(c.command, Bytes(fields.begin(), fields.begin() + (c.length - 12))));
    const auto record = Posted<VoiceSignalRecord>(kMsgServerNotice, c.subCode);
    EXPECT_EQ(record.command, c.command);
    EXPECT_EQ(record.words, c.words) << c.command;
    EXPECT_EQ(record.halves, c.halves) << c.command;
  }
}

TEST_F(TransferSignals, MeetingRequestCarriesItsPassword) {
  // Same layout as SendConferencePassword produces: two ids, a 33-byte field and 3 bytes of
  // padding.
  Run(Single(CMDG_CONFERENCE_REQUEST,
             Concat({BigEndian({1002, 31}), Text("秘密", 33), Bytes(3, 0)})));
  const auto record = Posted<VoiceSignalRecord>(kMsgServerNotice, kNoticeMeetingPassword);
  EXPECT_EQ(record.words[0], 1002u);
  EXPECT_EQ(record.words[1], 31u);
  EXPECT_EQ(record.text, QStringLiteral("秘密"));
  // The short request: the value 0 reads as no password; 40 bytes without a NUL give 32.
  main.window().Clear();
  Run(Single(CMDG_CONFERENCE_REQUEST, Concat({BigEndian({1002, 31}), U16(0), U16(0)})));
  EXPECT_TRUE(Posted<VoiceSignalRecord>(kMsgServerNotice, kNoticeMeetingPassword).text.isEmpty());
  main.window().Clear();
  // Only the 33-byte field counts, and its last byte is reserved for the NUL, so 32 of the 40
  // characters are taken.
  Run(Single(CMDG_CONFERENCE_REQUEST, Concat({BigEndian({1002, 31}), Bytes(40, 'q')})));
  EXPECT_EQ(Posted<VoiceSignalRecord>(kMsgServerNotice, kNoticeMeetingPassword).text,
            QString(32, u'q'));
}

TEST_F(TransferSignals, MeetingMembersNeedAtLeastOneWholeId) {
  Run(Message(CMDG_CONFERENCE_MEMBERS,
              Concat({BigEndian({1002, 31}), U16(0), BigEndian({0, 0})})));  // n = 0
  // A count of 2 promises 8 bytes of ids, but 4 follow.
  Run(Message(CMDG_CONFERENCE_MEMBERS,
              Concat({BigEndian({1002, 31}), U16(0), BigEndian({2, 1001})})));  // cut
  Run(Message(CMDG_CONFERENCE_MEMBERS, Concat({BigEndian({1002}), U16(0)})));
  EXPECT_TRUE(main.window().Messages().empty());
  // The trailing 0 is the count of an empty second list, and it must not show up among the ids.
  Run(Message(CMDG_CONFERENCE_MEMBERS,
              Concat({BigEndian({1002, 31}), U16(4), BigEndian({2, 1003, 1001, 0})})));
  const auto record = Posted<VoiceSignalRecord>(kMsgServerNotice, kNoticeMeetingInvite);
  // Putting the id in front moves the creator and the conversation to words 1 and 2; in the
  // password record they are words 0 and 1.
  EXPECT_EQ(record.words[0], 1003u);  // the first listed id, repeated in front
  EXPECT_EQ(record.words[1], 1002u);
  EXPECT_EQ(record.words[2], 31u);
  EXPECT_EQ(record.halves[0], 4);
  EXPECT_EQ(record.ids, (std::vector<std::uint32_t>{1003, 1001}));
}

TEST_F(TransferSignals, MeetingCreatedReadsTheRestOnlyOnSuccess) {
  // The third word is the result. Any answer but 0 ends there, so these 12 bytes are a complete
  // message and are posted.
  Run(Message(CMDG_CONFERENCE_CREATE, BigEndian({1002, 31, 2})));
  auto record = Posted<VoiceSignalRecord>(kMsgServerNotice, kNoticeMeetingInfo);
  EXPECT_EQ(record.words[2], 2u);
  EXPECT_TRUE(record.ids.empty());

  // After six words and two halves, the text length stands at byte 28 and counts the NUL. "room"
  // takes 5 bytes, then come a count and two ids: 49 bytes in all.
  const Bytes success =
      Concat({BigEndian({1002, 31, 0, 1001, 1700000000, 9}), U16(1), U16(2), BigEndian({5}),
              Bytes{'r', 'o', 'o', 'm', 0}, BigEndian({2, 1001, 1003})});
  main.window().Clear();
  Run(Message(CMDG_CONFERENCE_CREATE, success));
  record = Posted<VoiceSignalRecord>(kMsgServerNotice, kNoticeMeetingInfo);
  EXPECT_EQ(record.words, (std::array<std::uint32_t, 6>{1002, 31, 0, 1001, 1700000000, 9}));
  EXPECT_EQ(record.halves, (std::array<std::uint16_t, 2>{1, 2}));
  EXPECT_EQ(record.text, QStringLiteral("room"));
  EXPECT_EQ(record.ids, (std::vector<std::uint32_t>{1001, 1003}));

  // Every cut of a successful answer, and a text longer than the body, posts nothing.
  main.window().Clear();
  // Among the cuts is the one at 12 bytes, as long as the failure answer above but with result 0.
  // Success requires the rest, so it has to be dropped. The Run below drains the queue for these
  // dispatches as well.
  for (std::size_t length = 0; length < success.size(); ++length)
    DispatchCommand(
        Message(CMDG_CONFERENCE_CREATE, Bytes(success.begin(), success.begin() + length)), 1);
  Bytes longText = success;
  // Overwrites the text length, 5, with one far beyond the end of the body.
  StoreU32BE(longText.data() + 28, 500);
  Run(Message(CMDG_CONFERENCE_CREATE, longText));
  EXPECT_TRUE(main.window().Messages().empty());
}

// Shortened forms are read without reading past their end (the sanitizers watch) and post
// nothing: offers cut before their name's NUL, notices cut anywhere.
TEST_F(TransferSignals, TruncatedSignalsPostNothing) {
  const Bytes offer = OfferBody(1002, 1001, 5, 0, 10, "a.txt");  // the NUL is byte 25
  for (std::size_t length = 0; length < 26; ++length) {
    const Bytes cut(offer.begin(), offer.begin() + length);
    for (std::uint16_t command : {25, 49})
      Run(Single(command, cut));
    // The id and time stay whole, so the cut falls inside the offer here as well.
    Run(Single(CMDG_OFFLINE_FILE, Concat({BigEndian({1, 2, 3}), cut})));
  }
  const Bytes notice = NoticeBody(1002, {1001}, {1004}, 8, "a.txt");
  // Stops one byte before the full 54-byte notice, which is valid and would be posted.
  for (std::size_t length = 0; length < notice.size(); ++length) {
    const Bytes cut(notice.begin(), notice.begin() + length);
    for (std::uint16_t command : {33, 55})
      DispatchCommand(Message(command, cut), 1);
    DispatchCommand(Message(CMDG_OFFLINE_FILE_NOTICE, Concat({Bytes(8, 1), BigEndian({5}), cut})),
                    1);
  }
  // The dispatches in the loop above do not drain the queue, so it is done once here before the
  // window is checked.
  EXPECT_TRUE(DrainPostQueue());
  EXPECT_TRUE(main.window().Messages().empty());
}

// ---- Kept while the user was offline --------------------------------------------------------

TEST_F(TransferSignals, KeptOfflineFilesAreShownWithTheirOwnTime) {
  // The event has its own id, 77, and its own time, 1600000000. Both differ from the values of the
  // envelopes below, so the assertions show which source was used.
  const Bytes event = Concat({BigEndian({0, 77, 1600000000}), OfferBody(1009, 1001, 3, 0, 9, "f")});

  // Stored 294: the visitor row, a type-4 record and the file with the stored time.
  Run(StoredMessage(CMDG_STORED_MESSAGE, 294, 1650000000, event));
  auto file = main.window().WaitFor(kMsgOfflineFileOffer);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->wParam, 1650000000u);
  EXPECT_TRUE(main.window().Find(kMsgServerNotice, kNoticeVisitorRow));
  EXPECT_EQ(Posted<MessageIdRecord>(kMsgServerNotice, kNoticeMessageId).messageType, 4u);

  // Missed type 29 (a WeChat visitor's file, command 295): no visitor row, a type-29 record.
  main.window().Clear();
  Run(MissedMessage(29, 0x51, 1650000001, false,
                    WholePacket(CMDG_WECHAT_VISITOR_OFFLINE_FILE, event)));
  file = main.window().WaitFor(kMsgOfflineFileOffer);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->wParam, 1650000001u);
  EXPECT_FALSE(main.window().Find(kMsgServerNotice, kNoticeVisitorRow));
  const auto stamp = Posted<MessageIdRecord>(kMsgServerNotice, kNoticeMessageId);
  EXPECT_EQ(stamp.messageType, 29u);
  // The id comes from the enclosed event, not from the envelope's 0x51.
  EXPECT_EQ(stamp.numberLow, 77u);

  // The user's own offline file and notice are skipped.
  main.window().Clear();
  // The fourth argument marks the message as the user's own; apart from type, id and time, that is
  // what sets these two apart from messages that are shown.
  Run(MissedMessage(4, 0x52, 1650000002, true, WholePacket(CMDG_OFFLINE_FILE, event)));
  Run(MissedMessage(5, 0x53, 1650000002, true, NoticeBody(1002, {1001}, {}, 8, "n.txt")));
  EXPECT_TRUE(main.window().Messages().empty());
}

TEST_F(TransferSignals, KeptOfflineFileNotices) {
  const Bytes notice = NoticeBody(1002, {1001}, {}, 8, "n.txt");
  // Stored 43: no message-id record, the stored time as wparam.
  Run(StoredMessage(CMDG_STORED_MESSAGE, 43, 1650000003,
                    Concat({Bytes(8, 9), BigEndian({5}), notice})));
  const auto stored = main.window().WaitFor(kMsgGroupOfflineFileNotice);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->wParam, 1650000003u);
  EXPECT_EQ(main.window().Count(kMsgServerNotice), 0u);

  // Missed type 5: recorded under the 210's message id.
  main.window().Clear();
  // A missed notice is passed without the 12-byte id and time prefix, so the record takes both
  // from the envelope: low word 0x54 and time 1650000004.
  Run(MissedMessage(5, 0x54, 1650000004, false, notice));
  ASSERT_TRUE(main.window().WaitFor(kMsgGroupOfflineFileNotice));
  const auto stamp = Posted<MessageIdRecord>(kMsgServerNotice, kNoticeMessageId);
  EXPECT_EQ(stamp.messageType, 5u);
  EXPECT_EQ(stamp.numberLow, 0x54u);
  EXPECT_EQ(stamp.numberHigh, 0x10u);
  EXPECT_EQ(stamp.chatId, 31u);
  EXPECT_EQ(stamp.updateTime, 1650000004u);
}

TEST_F(TransferSignals, MissedInvitationIsRecordedAndShownWhileRecent) {
  // The invitation's time is 100 seconds after the envelope's, inside the 180-second limit, so it
  // is both recorded and shown.
  Run(MissedMessage(12, 0x55, 1700000000, false,
                    WholePacket(CMDG_VOICE_INVITE, Invitation(1700000100))));
  ASSERT_TRUE(main.window().WaitFor(kMsgServerNotice, kNoticeVoiceInvite));
  EXPECT_EQ(Posted<MessageIdRecord>(kMsgServerNotice, kNoticeMessageId).messageType, 12u);

  main.window().Clear();
  Run(MissedMessage(12, 0x56, 1700000000, false,
                    WholePacket(CMDG_VOICE_INVITE, Invitation(1700000180))));
  EXPECT_EQ(main.window().Count(kMsgServerNotice), 1u);  // only the record: too old to ring
  // The window is not cleared first, so the count stays at the 1 left by the call before. One
  // second of age would be recent enough to show; the own-message flag alone suppresses both the
  // record and the call.
  Run(MissedMessage(12, 0x57, 1700000000, true,
                    WholePacket(CMDG_VOICE_INVITE, Invitation(1700000001))));
  EXPECT_EQ(main.window().Count(kMsgServerNotice), 1u);  // the user's own invitation
}

}  // namespace
