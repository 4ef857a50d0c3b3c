/*
 * Turns the structs of a peer transfer into datagrams and back, with each field at a fixed byte
 * offset that a command's builder and reader must share. Builders zero the header or the whole
 * datagram, write length and command through Head, then add the fields, so gaps and unused text
 * bytes travel as zero. Readers check size and command before they touch a field and return
 * nothing on a mismatch. Registration, addresses and relay request have a reader each; the
 * messages between peers share ReadPeerMessage, which picks the layout by command. No state is
 * kept between calls.
 */
#include "PeerDatagrams.h"

#include <algorithm>
#include <cstring>

#include "ByteOrder.h"

namespace {

// The length counts these four bytes too. Narrowing it to 16 bits loses nothing here, as the
// largest datagram built is a data part of 16 + 1400 = 1416 bytes.
void Head(std::uint8_t* p, std::size_t length, std::uint16_t command) {
  StoreU16BE(p, static_cast<std::uint16_t>(length));
  StoreU16BE(p + 2, command);
}

bool HeadIs(std::span<const std::uint8_t> d, std::size_t length, std::uint16_t command) {
  // The size comparison must stay first: it guarantees that the four bytes read by the two loads
  // have arrived.
  return d.size() == length && LoadU16BE(d.data()) == length && LoadU16BE(d.data() + 2) == command;
}

void StoreLan(std::uint8_t* p, const PeerLanList& lan) {
  // Twenty addresses of four bytes take 80 bytes, so a list stored at offset 24 ends at 104, where
  // the LAN port begins.
  for (std::size_t i = 0; i < kPeerLanCount; ++i)
    StoreU32BE(p + 4 * i, lan[i]);
}

PeerLanList LoadLan(const std::uint8_t* p) {
  PeerLanList lan{};
  for (std::size_t i = 0; i < kPeerLanCount; ++i)
    lan[i] = LoadU32BE(p + 4 * i);
  return lan;
}

// The text of a fixed field before its NUL; nothing when the field holds no NUL.
std::optional<std::string> FieldText(const std::uint8_t* p, std::size_t field) {
  // The search is bounded by the field, so a text without its NUL cannot run on into the next
  // field.
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(p, 0, field));
  if (end == nullptr) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));
}

// Copies at most field - 1 bytes and writes no NUL itself: the caller's buffer must already be
// zeroed. A longer text is cut by bytes, not refused, unlike the paths in FolderControl.
void StoreText(std::uint8_t* p, const std::string& text, std::size_t field) {
  std::memcpy(p, text.data(), std::min(text.size(), field - 1));
}

std::optional<std::vector<std::uint8_t>> FolderControl(std::uint16_t command, std::uint32_t control,
                                                       const std::string& path, std::size_t field) {
  // A path must leave room for its NUL, so a field of 1024 takes at most 1023 bytes. A path with a
  // NUL inside is refused because FieldText would read it back shortened.
  if (path.size() >= field || path.find('\0') != std::string::npos) return std::nullopt;
  std::vector<std::uint8_t> d(kPeerFolderControlBytes, 0);
  Head(d.data(), d.size(), command);
  StoreU32BE(d.data() + 4, control);
  std::memcpy(d.data() + 12, path.data(), path.size());
  return d;
}

}  // namespace

std::array<std::uint8_t, kPeerRegisterBytes> BuildPeerRegistration(const PeerRegistration& r) {
  std::array<std::uint8_t, kPeerRegisterBytes> d{};
  Head(d.data(), d.size(), kPeerRegister);
  StoreU32BE(d.data() + 4, 1);
  StoreU32BE(d.data() + 12, r.ownId);
  StoreU32BE(d.data() + 16, r.peerId);
  StoreU32BE(d.data() + 20, r.transferId);
  StoreLan(d.data() + 24, r.lan);
  StoreU16BE(d.data() + 104, r.lanPort);
  return d;
}

std::optional<PeerRegistration> ReadPeerRegistration(std::span<const std::uint8_t> d) {
  if (!HeadIs(d, kPeerRegisterBytes, kPeerRegister)) return std::nullopt;
  PeerRegistration r;
  r.ownId = LoadU32BE(d.data() + 12);
  r.peerId = LoadU32BE(d.data() + 16);
  r.transferId = LoadU32BE(d.data() + 20);
  r.lan = LoadLan(d.data() + 24);
  r.lanPort = LoadU16BE(d.data() + 104);
  return r;
}

std::array<std::uint8_t, kPeerRegisterBytes> BuildPeerAddresses(const PeerAddresses& a) {
  std::array<std::uint8_t, kPeerRegisterBytes> d{};
  Head(d.data(), d.size(), kPeerAddresses);
  StoreU32BE(d.data() + 4, a.relayFlag);
  StoreLan(d.data() + 24, a.lan);
  StoreU16BE(d.data() + 104, a.lanPort);
  StoreU32BE(d.data() + 108, a.publicAddress);
  StoreU16BE(d.data() + 112, a.publicPort);
  return d;
}

std::optional<PeerAddresses> ReadPeerAddresses(std::span<const std::uint8_t> d) {
  // Only a minimum size is asked for here, so bytes after the first 116 are ignored and the length
  // word is not compared, unlike in HeadIs.
  if (d.size() < kPeerRegisterBytes || LoadU16BE(d.data() + 2) != kPeerAddresses) {
    return std::nullopt;
  }
  PeerAddresses a;
  a.relayFlag = LoadU32BE(d.data() + 4);
  a.lan = LoadLan(d.data() + 24);
  a.lanPort = LoadU16BE(d.data() + 104);
  a.publicAddress = LoadU32BE(d.data() + 108);
  a.publicPort = LoadU16BE(d.data() + 112);
  return a;
}

std::array<std::uint8_t, kPeerRelayRequestBytes> BuildPeerRelayRequest(const PeerRelayRequest& r) {
  std::array<std::uint8_t, kPeerRelayRequestBytes> d{};
  Head(d.data(), d.size(), kPeerProbe);
  StoreU32BE(d.data() + 12, r.ownId);
  StoreU32BE(d.data() + 16, r.peerId);
  StoreU32BE(d.data() + 20, r.transferId);
  // The 64-bit size travels as two words, high word first: 4294967301 (2^32 + 5) is stored as 1
  // and then 5.
  StoreU32BE(d.data() + 24, static_cast<std::uint32_t>(r.size >> 32));
  StoreU32BE(d.data() + 28, static_cast<std::uint32_t>(r.size));
  // The text fields adjoin: 32 + 260 = 292 is where the digest starts, and 292 + 36 = 328 is the
  // end of the datagram. Changing one width moves everything after it, here and in
  // ReadPeerRelayRequest.
  StoreText(d.data() + 32, r.account, 260);
  StoreText(d.data() + 292, r.digest, 36);
  return d;
}

std::optional<PeerRelayRequest> ReadPeerRelayRequest(std::span<const std::uint8_t> d) {
  if (!HeadIs(d, kPeerRelayRequestBytes, kPeerProbe)) return std::nullopt;
  auto account = FieldText(d.data() + 32, 260);
  auto digest = FieldText(d.data() + 292, 36);
  // An empty text passes, since its NUL is the first byte; only a field without any NUL refuses
  // the request.
  if (!account || !digest) return std::nullopt;
  PeerRelayRequest r;
  r.ownId = LoadU32BE(d.data() + 12);
  r.peerId = LoadU32BE(d.data() + 16);
  r.transferId = LoadU32BE(d.data() + 20);
  // The high word is widened before the shift; shifting a 32-bit value by 32 would be undefined.
  r.size = (std::uint64_t{LoadU32BE(d.data() + 24)} << 32) | LoadU32BE(d.data() + 28);
  r.account = std::move(*account);
  r.digest = std::move(*digest);
  return r;
}

// The eight bytes after the head stay zero, so ReadPeerMessage reports number 0 for a notice built
// here.
std::array<std::uint8_t, kPeerNoticeBytes> BuildPeerNotice(std::uint16_t command) {
  std::array<std::uint8_t, kPeerNoticeBytes> d{};
  Head(d.data(), d.size(), command);
  return d;
}

std::array<std::uint8_t, kPeerAckBytes> BuildPeerAck(std::uint16_t command, std::uint32_t number,
                                                     std::uint32_t result, std::uint32_t file) {
  std::array<std::uint8_t, kPeerAckBytes> d{};
  Head(d.data(), d.size(), command);
  StoreU32BE(d.data() + 4, number);
  // The wire order differs from the parameter order: the file word goes at 8, before the result at
  // 12. ReadPeerMessage reads them the same way.
  StoreU32BE(d.data() + 8, file);
  StoreU32BE(d.data() + 12, result);
  return d;
}

// Writes into the caller's memory, which must have room for the 16 header bytes and up to 1400
// data bytes. The return value is the datagram's size, to be used as the length to send.
std::size_t BuildPeerDataPart(std::uint32_t number, std::span<const std::uint8_t> data,
                              std::uint8_t* out, std::uint32_t file) {
  // Data beyond 1400 bytes is left out without an error: 3000 bytes given still make one datagram
  // of 1416, so the caller has to cut its data into parts beforehand.
  const std::size_t n = std::min(data.size(), kPeerPartBytes);
  // The caller's buffer may hold an earlier part, so the header is cleared first; bytes 12 and 13
  // are not written afterwards.
  std::memset(out, 0, kPeerDataHeader);
  Head(out, kPeerDataHeader + n, kPeerData);
  StoreU32BE(out + 4, number);
  StoreU32BE(out + 8, file);
  StoreU16BE(out + 14, static_cast<std::uint16_t>(n));
  // An empty span may have a null pointer, which memcpy must not be given even for zero bytes.
  if (n != 0) std::memcpy(out + kPeerDataHeader, data.data(), n);
  return kPeerDataHeader + n;
}

std::optional<std::vector<std::uint8_t>> BuildPeerFolderEntry(std::uint32_t control,
                                                              const std::string& path) {
  return FolderControl(kPeerFolderEntry, control, path, kPeerFolderEntryPathField);
}

std::optional<std::vector<std::uint8_t>> BuildPeerFolderFile(std::uint32_t control,
                                                             const std::string& path,
                                                             std::uint64_t size) {
  auto d = FolderControl(kPeerFolderFile, control, path, kPeerFolderFilePathField);
  // The path field runs from 12 to 12 + 1024 = 1036, so the size fills the last eight bytes of the
  // 1044. The entry form has no size, and its 1032-byte path field reaches the end.
  if (d) {
    StoreU32BE(d->data() + 1036, static_cast<std::uint32_t>(size >> 32));
    StoreU32BE(d->data() + 1040, static_cast<std::uint32_t>(size));
  }
  return d;
}

std::optional<PeerMessage> ReadPeerMessage(std::span<const std::uint8_t> d) {
  // At least twelve bytes are required before the command is known, which covers the number read
  // below for every layout.
  if (d.size() < kPeerNoticeBytes || LoadU16BE(d.data()) != d.size()) return std::nullopt;
  PeerMessage m;
  m.command = LoadU16BE(d.data() + 2);
  m.number = LoadU32BE(d.data() + 4);
  switch (m.command) {
    // The 328-byte relay request shares this command number but is refused here by its size;
    // ReadPeerRelayRequest takes it.
    case kPeerProbe:
    case kPeerEnd:
    case kPeerFileDone:
    case kPeerLanGivenUp:
    case kPeerWanGivenUp:
      if (d.size() != kPeerNoticeBytes) return std::nullopt;
      return m;
    case kPeerProbeAnswer:
    case kPeerDataAck:
    case kPeerFolderEntryAck:
    case kPeerFolderFileAck:
      if (d.size() != kPeerAckBytes) return std::nullopt;
      m.file = LoadU32BE(d.data() + 8);
      m.result = LoadU32BE(d.data() + 12);
      return m;
    case kPeerData: {
      // The header must be complete before its data length at offset 14 can be read. A length of 0
      // is accepted and gives an empty part.
      if (d.size() < kPeerDataHeader) return std::nullopt;
      const std::size_t n = LoadU16BE(d.data() + 14);
      if (n > kPeerPartBytes || d.size() != kPeerDataHeader + n) return std::nullopt;
      m.file = LoadU32BE(d.data() + 8);
      // This is a view into the caller's datagram, not a copy: it holds only while that buffer
      // stays alive and unchanged.
      m.data = d.subspan(kPeerDataHeader, n);
      return m;
    }
    case kPeerFolderEntry:
    case kPeerFolderFile: {
      if (d.size() != kPeerFolderControlBytes) return std::nullopt;
      // Both folder messages have the same total size, so the command alone decides how far the
      // path may reach and whether a size follows it.
      const bool file = m.command == kPeerFolderFile;
      auto path =
          FieldText(d.data() + 12, file ? kPeerFolderFilePathField : kPeerFolderEntryPathField);
      if (!path) return std::nullopt;
      m.path = std::move(*path);
      if (file)
        m.size = (std::uint64_t{LoadU32BE(d.data() + 1036)} << 32) | LoadU32BE(d.data() + 1040);
      return m;
    }
    default:
      return std::nullopt;
  }
}
