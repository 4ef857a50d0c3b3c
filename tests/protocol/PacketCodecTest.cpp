/*
 * Checks the packet codec from both ends: bytes written out by hand are compared with what the
 * builders produce and fed to the decoders. Bodies longer than 1400 bytes are split into numbered,
 * flagged parts, and an assembler joins them again into one message that carries its total length
 * in the sequence number field. Broken input must be refused and yield no message. The assembler
 * holds parts from one call to the next, so the order of calls within a test matters, and nothing
 * may stay held once a message is complete or refused for its size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <vector>

#include "CommandNumbers.h"
#include "InboundPacket.h"
#include "MessagePacket.h"
#include "PacketBuilder.h"
#include "PacketCommands.h"
#include "PartAssembler.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The factor 7 makes neighbouring bytes differ, and the pattern repeats after 256 bytes. Full
// parts start 1400 bytes apart, which is no multiple of 256, so swapped parts show as well.
Bytes Body(std::size_t length) {
  Bytes body(length);
  for (std::size_t i = 0; i < length; ++i)
    body[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return body;
}

// A part packet written byte by byte.
Bytes PartPacket(std::uint16_t cmd, std::uint16_t flags, const Bytes& data, std::uint16_t partLen) {
  // The length field follows the data, while flags and part length are taken as given, so a test
  // can make them contradict each other. The sequence number 9 and user id 1 are fixed.
  const std::size_t len = 16 + data.size();
  Bytes packet = {static_cast<std::uint8_t>(len >> 8),
                  static_cast<std::uint8_t>(len),
                  static_cast<std::uint8_t>(cmd >> 8),
                  static_cast<std::uint8_t>(cmd),
                  0,
                  0,
                  0,
                  9,
                  0,
                  0,
                  0,
                  1,
                  static_cast<std::uint8_t>(flags >> 8),
                  static_cast<std::uint8_t>(flags),
                  static_cast<std::uint8_t>(partLen >> 8),
                  static_cast<std::uint8_t>(partLen)};
  packet.insert(packet.end(), data.begin(), data.end());
  return packet;
}

TEST(PacketHeader, EncodesFieldsBigEndian) {
  SMessagePacket header{0x0123, 0x0045, 0x89ABCDEF, 0x00112233};
  std::uint8_t out[12];
  EncodeHeader(header, out);
  const Bytes expected = {0x01, 0x23, 0x00, 0x45, 0x89, 0xAB, 0xCD, 0xEF, 0x00, 0x11, 0x22, 0x33};
  EXPECT_EQ(Bytes(out, out + 12), expected);

  auto decoded = DecodeHeader(expected.data(), expected.size());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->mLen, 0x0123);
  EXPECT_EQ(decoded->mCmd, 0x45);
  EXPECT_EQ(decoded->mSeqNum, 0x89ABCDEFu);
  EXPECT_EQ(decoded->mUserId, 0x00112233u);
  EXPECT_FALSE(DecodeHeader(expected.data(), 11));
}

TEST(PacketHeader, FixedPacketsMatchTheirLayouts) {
  const std::uint32_t key = 0x5A5A0F0F;
  // Acknowledgement of the server's packet 3: seq 3 XOR K.
  EXPECT_EQ(BuildAck(3, key, 0x01020304), (Bytes{0, 12, 0, 0, 0x5A, 0x5A, 0x0F, 0x0C, 1, 2, 3, 4}));
  // Heartbeat: command 7 carrying K itself; its acknowledgement carries K XOR K = 0.
  EXPECT_EQ(BuildHeartbeat(key, 7), (Bytes{0, 12, 0, 7, 0x5A, 0x5A, 0x0F, 0x0F, 0, 0, 0, 7}));
  // The first request after login (counter 1) carries 1 XOR K; the server acks it with 1.
  const Bytes request =
      BuildPacket(CMDG_GROUP_ADMINS_REQUEST, 1 ^ key, 7, Bytes{0xDE, 0xAD, 0xBE, 0xEF});
  EXPECT_EQ(request,
            (Bytes{0, 16, 0, 151, 0x5A, 0x5A, 0x0F, 0x0E, 0, 0, 0, 7, 0xDE, 0xAD, 0xBE, 0xEF}));
  EXPECT_EQ(DecodeHeader(request.data(), request.size())->mSeqNum ^ key, 1u);
}

TEST(PacketDecode, RefusesWhatDidNotArriveWhole) {
  struct Case {
    const char* name;
    Bytes bytes;
    PacketError error;
  };
  // Commands are accepted up to 295 (0x0127), and 296 is the first one refused. The length field
  // has to equal the byte count exactly, in both directions.
  const Case cases[] = {
      {"empty", {}, PacketError::kTooShort},
      {"11 bytes", Bytes(11, 0), PacketError::kTooShort},
      {"mLen larger", {0, 13, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, PacketError::kLengthMismatch},
      {"mLen smaller", {0, 12, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 9}, PacketError::kLengthMismatch},
      {"command 296", {0, 12, 0x01, 0x28, 0, 0, 0, 1, 0, 0, 0, 1}, PacketError::kBadCommand},
      {"command 295", {0, 12, 0x01, 0x27, 0, 0, 0, 1, 0, 0, 0, 1}, PacketError::kNone},
  };
  for (const auto& c : cases) {
    // Starts from an error none of the cases expects, so a decoder that leaves it untouched on
    // success fails too.
    PacketError error = PacketError::kTcpLength;
    auto header = DecodePacket(c.bytes.data(), c.bytes.size(), &error);
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(header.has_value(), c.error == PacketError::kNone) << c.name;
  }
  EXPECT_EQ(PacketErrorText(PacketError::kBadCommand), u"message->mCmd >= CMDS_MAX\r\n");
}

TEST(PacketDecode, PartChecks) {
  struct Case {
    const char* name;
    Bytes bytes;
    PacketError error;
  };
  // Both the length field and the buffer shrink to 14, so the two agree and the failure comes from
  // the 16-byte minimum of a part.
  Bytes shortHeader = PartPacket(CMDG_CONTACT_LIST, 3, {}, 0);
  shortHeader[1] = 14;  // mLen 14 < 16
  shortHeader.resize(14);
  // Length field and part length agree here; the one byte over 1400 is what gets refused.
  Bytes big = PartPacket(CMDG_CONTACT_LIST, 3, Body(1401), 1401);
  // The part length may fall short of the data but not exceed it: with 4 data bytes, 3 is accepted
  // and 5 is not.
  const Case cases[] = {
      {"mLen below 16", shortHeader, PacketError::kPartTooShort},
      {"partLen 0", PartPacket(CMDG_CONTACT_LIST, 3, Body(4), 0), PacketError::kBadPartLength},
      {"partLen beyond mLen-16", PartPacket(CMDG_CONTACT_LIST, 3, Body(4), 5),
       PacketError::kBadPartLength},
      {"partLen 1401", big, PacketError::kBadPartLength},
      {"partLen below mLen-16", PartPacket(CMDG_CONTACT_LIST, 3, Body(4), 3), PacketError::kNone},
      {"full", PartPacket(CMDG_CONTACT_LIST, 3, Body(1400), 1400), PacketError::kNone},
  };
  for (const auto& c : cases) {
    PacketError error = PacketError::kNone;
    auto part = DecodePart(c.bytes.data(), c.bytes.size(), &error);
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(part.has_value(), c.error == PacketError::kNone) << c.name;
  }
  // Fewer bytes than mLen claims.
  Bytes truncated = PartPacket(CMDG_CONTACT_LIST, 3, Body(8), 8);
  EXPECT_FALSE(DecodePart(truncated.data(), truncated.size() - 1));
}

TEST(PacketParts, SplitsBodiesWithFlagsAndConsecutiveNumbers) {
  struct Case {
    std::size_t length;
    std::vector<std::uint16_t> flags;
    std::vector<std::uint16_t> lengths;
  };
  // Flag 3 marks a message in one part, 5 the first of several, 4 a middle one and 2 the last. An
  // exact multiple of 1400 adds no empty part, and an empty body gives no part at all.
  const Case cases[] = {
      {0, {}, {}},
      {1, {3}, {1}},
      {1400, {3}, {1400}},
      {1401, {5, 2}, {1400, 1}},
      {2800, {5, 2}, {1400, 1400}},
      {2801, {5, 4, 2}, {1400, 1400, 1}},
      {5000, {5, 4, 4, 2}, {1400, 1400, 1400, 800}},
  };
  const std::uint32_t key = 0xA1B2C3D4;
  for (const auto& c : cases) {
    const Bytes body = Body(c.length);
    auto parts = BuildParts(CMDG_BROADCAST, body, 41, key, 0x10203040);
    ASSERT_EQ(parts.size(), c.flags.size()) << c.length;
    EXPECT_EQ(PartCount(c.length), c.flags.size());
    Bytes joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const Bytes& p = parts[i];
      ASSERT_EQ(p.size(), c.lengths[i] + 16u);
      EXPECT_EQ((p[0] << 8) | p[1], static_cast<int>(p.size()));
      EXPECT_EQ((p[2] << 8) | p[3], 17);
      auto header = DecodeHeader(p.data(), p.size());
      // Parts take consecutive numbers from 41, XORed with the key one by one: the four parts of
      // 5000 bytes get 41 to 44. Counting up after the XOR could give other values.
      EXPECT_EQ(header->mSeqNum ^ key, 41u + i) << c.length << " part " << i;
      EXPECT_EQ(header->mUserId, 0x10203040u);
      EXPECT_EQ((p[12] << 8) | p[13], c.flags[i]) << c.length << " part " << i;
      EXPECT_EQ((p[14] << 8) | p[15], c.lengths[i]);
      joined.insert(joined.end(), p.begin() + 16, p.end());
    }
    EXPECT_EQ(joined, body);
  }
}

TEST(PacketParts, ReassemblesWhatWasSplit) {
  for (std::size_t length : {1u, 1400u, 1401u, 5000u}) {
    const Bytes body = Body(length);
    CPartAssembler assembler;
    auto parts = BuildParts(CMDG_MISSED_MESSAGE, body, 1, 0, 0);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      auto result = assembler.Add(parts[i].data(), parts[i].size());
      EXPECT_EQ(result.error, PacketError::kNone);
      ASSERT_EQ(result.message.has_value(), i + 1 == parts.size());
      if (!result.message) continue;
      const InboundPacket& message = *result.message;
      EXPECT_TRUE(message.IsReassembled());
      EXPECT_EQ(message.Command(), CMDG_MISSED_MESSAGE);
      EXPECT_EQ(message.SeqNum(), 16u + length);  // total length at offset 4
      EXPECT_EQ(message.MessageLength(), 16u + length);
      EXPECT_EQ(Bytes(message.Body(), message.Body() + message.BodySize()), body);
    }
    EXPECT_EQ(assembler.HeldParts(), 0u);
  }
}

// One assembler takes message after message (each handed over whole when its last part
// comes): each is, byte for byte, the reassembled form of its data joined plainly.
TEST(PacketParts, EachMessageIsItsDataJoined) {
  CPartAssembler assembler;
  std::uint32_t number = 1;
  // Lengths lie around the part limit, and short messages follow long ones, so bytes left over
  // from a longer message would show. 70001 needs 51 parts and exceeds what a 16-bit length field
  // can hold.
  for (std::size_t length : {1u, 1399u, 1400u, 1401u, 2800u, 2801u, 1u, 70001u, 4200u, 3u}) {
    const Bytes body = Body(length);
    const auto parts = BuildParts(CMDG_CONTACT_LIST, body, number, 0, 0);
    // The next message starts behind the numbers its predecessor used, as its parts take one each.
    number += static_cast<std::uint32_t>(parts.size());
    std::optional<InboundPacket> message;
    for (const Bytes& part : parts) {
      ASSERT_FALSE(message) << length;
      auto result = assembler.Add(part.data(), part.size());
      ASSERT_EQ(result.error, PacketError::kNone) << length;
      // Stays empty until the last part; the assertion at the top of the loop fails if a message
      // comes early.
      message = std::move(result.message);
    }
    ASSERT_TRUE(message) << length;
    const InboundPacket plain = InboundPacket::FromMessage(CMDG_CONTACT_LIST, body);
    EXPECT_EQ(Bytes(message->Data(), message->Data() + message->Size()),
              Bytes(plain.Data(), plain.Data() + plain.Size()))
        << length;
    EXPECT_EQ(message->BodySize(), length);
    EXPECT_EQ(assembler.HeldParts(), 0u);
  }
}

// A message's buffer grown in parts across the size from which it is mapped, given room at
// once beyond it, copied and shrunk, keeps every byte it held.
TEST(PacketParts, BuffersKeepTheirBytesAcrossTheMappedSize) {
  constexpr std::size_t kMapped = MessageBufferMemory::kMappedFrom;
  // Bytes that do not repeat every 256, so that a shifted copy shows.
  Bytes pattern(2 * kMapped + 5);
  for (std::size_t i = 0; i < pattern.size(); ++i)
    pattern[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  // One byte below the limit, on it, one above and well beyond it, so growth in steps of 1400
  // reaches or passes it in the last three.
  for (std::size_t length : {kMapped - 1, kMapped, kMapped + 1, 2 * kMapped + 5}) {
    InboundPacket::Buffer buffer;
    for (std::size_t at = 0; at < length; at += 1400)
      buffer.insert(buffer.end(), pattern.begin() + at,
                    pattern.begin() + std::min(at + 1400, length));
    // More than the largest length needs, so the room lies beyond the limit even for the case one
    // byte below it.
    buffer.reserve(4 * kMapped);
    InboundPacket::Buffer copy = buffer;
    // Shrinking can move the bytes to a smaller block; the copy was taken before and must not
    // depend on the original's memory.
    buffer.shrink_to_fit();
    for (const InboundPacket::Buffer* bytes : {&buffer, &copy}) {
      EXPECT_TRUE(
          std::equal(bytes->begin(), bytes->end(), pattern.begin(), pattern.begin() + length))
          << length;
    }
  }
}

TEST(PacketParts, ReassemblyRefusals) {
  const Bytes a = Body(10);
  CPartAssembler assembler;
  // A middle or a last part with nothing held is refused.
  for (std::uint16_t flags : {4, 2}) {
    Bytes p = PartPacket(CMDG_BROADCAST, flags, a, 10);
    auto result = assembler.Add(p.data(), p.size());
    EXPECT_EQ(result.error, PacketError::kOrphanPart);
    EXPECT_FALSE(result.message);
  }
  // A new first part discards the parts held of an unfinished message.
  Bytes first = PartPacket(CMDG_BROADCAST, 5, Body(10), 10);
  ASSERT_EQ(assembler.Add(first.data(), first.size()).error, PacketError::kNone);
  const Bytes other = {1, 2, 3};
  Bytes restart = PartPacket(CMDG_BROADCAST, 5, other, 3);
  Bytes last = PartPacket(CMDG_BROADCAST, 2, other, 3);
  EXPECT_EQ(assembler.Add(restart.data(), restart.size()).error, PacketError::kNone);
  // A broken part in between is dropped and leaves the held parts alone.
  Bytes broken = PartPacket(CMDG_BROADCAST, 4, other, 200);
  // It states 200 data bytes and has 3. The refusal must leave the restarted message held, or the
  // last part below would be an orphan.
  EXPECT_EQ(assembler.Add(broken.data(), broken.size()).error, PacketError::kBadPartLength);
  auto done = assembler.Add(last.data(), last.size());
  ASSERT_TRUE(done.message);
  EXPECT_EQ(Bytes(done.message->Body(), done.message->Body() + done.message->BodySize()),
            (Bytes{1, 2, 3, 1, 2, 3}));
}

TEST(PacketParts, ReassemblyCapsTheHeldMessage) {
  CPartAssembler assembler;
  Bytes first = PartPacket(CMDG_CONTACT_LIST, 5, Body(1400), 1400);
  Bytes middle = PartPacket(CMDG_CONTACT_LIST, 4, Body(1400), 1400);
  ASSERT_EQ(assembler.Add(first.data(), first.size()).error, PacketError::kNone);
  PacketError error = PacketError::kNone;
  // Counts the first part, and the loop also counts the refused one, so added - 1 parts were
  // accepted.
  std::size_t added = 1;
  // The second condition ends the loop if the limit does not take effect.
  while (error == PacketError::kNone && added < CPartAssembler::kMaxParts + 10) {
    error = assembler.Add(middle.data(), middle.size()).error;
    ++added;
  }
  EXPECT_EQ(error, PacketError::kMessageTooLarge);
  EXPECT_LE((added - 1) * 1400, CPartAssembler::kMaxMessageBytes);
  // Going over the limit drops the parts held so far, so no memory stays tied up by a message that
  // was refused.
  EXPECT_EQ(assembler.HeldParts(), 0u);
}

TEST(InboundPacket, SinglePacketHasHostOrderHeaderAndBodyAsReceived) {
  const Bytes wire = {0, 16, 0, 9, 0, 0, 1, 2, 0xAA, 0xBB, 0xCC, 0xDD, 0, 0, 0, 42};
  auto packet = InboundPacket::FromPacket(wire.data(), wire.size());
  ASSERT_TRUE(packet);
  EXPECT_FALSE(packet->IsReassembled());
  EXPECT_EQ(packet->Command(), CMDG_CONTACT_LIST_REQUEST);
  EXPECT_EQ(packet->SeqNum(), 0x0102u);
  EXPECT_EQ(packet->MessageLength(), 16u);
  EXPECT_EQ(packet->UserId(), 0xAABBCCDDu);
  EXPECT_EQ(Bytes(packet->Body(), packet->Body() + packet->BodySize()), (Bytes{0, 0, 0, 42}));
  EXPECT_FALSE(InboundPacket::FromPacket(wire.data(), 15));
}

TEST(PacketCommands, ListsOfPartCommands) {
  int server = 0, client = 0;
  for (int cmd = 0; cmd < CMDS_MAX; ++cmd) {
    server += IsServerPartCommand(static_cast<std::uint16_t>(cmd));
    client += IsClientPartCommand(static_cast<std::uint16_t>(cmd));
    // Held commands must be a subset of those the client sends in parts.
    if (IsHeldPartCommand(static_cast<std::uint16_t>(cmd))) {
      EXPECT_TRUE(IsClientPartCommand(static_cast<std::uint16_t>(cmd))) << cmd;
    }
  }
  // Fixed totals, so adding or removing a command in a list means changing these numbers as well.
  EXPECT_EQ(server, 50);
  EXPECT_EQ(client, 31);
  // 23 and 163 go to the server in parts but come back as single packets.
  EXPECT_TRUE(IsClientPartCommand(23));
  EXPECT_FALSE(IsServerPartCommand(23));
  EXPECT_FALSE(IsServerPartCommand(163));
  EXPECT_TRUE(IsServerPartCommand(292));
}

TEST(TcpFraming, FindsFramesAndRefusesBrokenStreams) {
  Bytes stream = BuildPacket(CMDG_CONTACT_LIST_REQUEST, 1, 2, Bytes{1, 2});
  stream.push_back('\r');
  stream.push_back('\n');
  // Runs from no bytes up to 15, where just the line feed is missing; a partial frame is a reason
  // to wait, not an error.
  for (std::size_t cut = 0; cut < stream.size(); ++cut) {
    EXPECT_EQ(FindTcpFrame(stream.data(), cut).status, TcpFrame::kNeedMore) << cut;
  }
  auto frame = FindTcpFrame(stream.data(), stream.size());
  EXPECT_EQ(frame.status, TcpFrame::kComplete);
  // 12 header bytes and 2 of body; the frame length adds the carriage return and line feed, so the
  // next frame starts at 16.
  EXPECT_EQ(frame.packetLength, 14u);
  EXPECT_EQ(frame.frameLength, 16u);

  Bytes noCrLf = stream;
  noCrLf[14] = 'x';
  EXPECT_EQ(FindTcpFrame(noCrLf.data(), noCrLf.size()).error, PacketError::kBadTcpFrame);
  // The two length bytes are enough to refuse the stream, before more data arrives.
  const Bytes tooLong = {0x08, 0x01};  // 2049
  EXPECT_EQ(FindTcpFrame(tooLong.data(), 2).error, PacketError::kTcpLength);
  // A packet cannot be shorter than its 12-byte header.
  const Bytes tooShort = {0, 11};
  EXPECT_EQ(FindTcpFrame(tooShort.data(), 2).status, TcpFrame::kBad);
}

}  // namespace
