#pragma once
// Feeds one input to every parser that reads bytes from the network: packets, parts,
// reassembly, TCP framing, SOCKS answers and datagram headers, the HTTP CONNECT answer and
// the body field routines. check(condition, what) is called for each invariant; the
// sanitizers catch any read beyond the input.

#include <cstddef>
#include <cstdint>

#include "FieldRoutines.h"
#include "InboundPacket.h"
#include "MessagePacket.h"
#include "PacketCommands.h"
#include "PartAssembler.h"
#include "SocksMessages.h"

template <typename Check>
void FeedPacketParsers(const std::uint8_t* data, std::size_t size, CPartAssembler& assembler,
                       Check&& check) {
  if (auto header = DecodePacket(data, size)) {
    check(InboundPacket::FromPacket(data, size).has_value(), "accepted packet copies");
    if (IsServerPartCommand(header->mCmd)) {
      auto result = assembler.Add(data, size);
      if (result.message) {
        check(result.message->SeqNum() == result.message->Size(), "length at offset 4");
        check(result.message->Size() <= CPartAssembler::kMaxMessageBytes + 16, "message cap");
      }
    }
  }
  if (auto part = DecodePart(data, size)) {
    check(part->data + part->mPartLen <= data + size, "part data inside the packet");
  }
  const TcpFrame frame = FindTcpFrame(data, size);
  if (frame.status == TcpFrame::kComplete) check(frame.frameLength <= size, "frame inside input");
  if (auto reply = ParseSocksReply(data, size)) {
    check(*SocksReplyLength(data, size) <= size, "SOCKS answer inside input");
  }
  if (auto udp = ParseSocksUdpHeader(data, size)) {
    check(udp->dataOffset <= size, "datagram data inside input");
  }
  IsHttpConnectAccepted(data, size);

  const std::uint8_t* cursor = data;
  std::size_t remaining = size;
  for (;;) {
    std::uint16_t length = 0;
    QString text;
    std::uint32_t value = 0;
    if (!ReadU16(length, remaining, cursor) ||
        !ReadUtf8Field(length % 64, cursor, remaining, text) ||
        !ReadU32(value, remaining, cursor)) {
      break;
    }
  }
  check(cursor + remaining == data + size, "field cursor and count agree");
}
