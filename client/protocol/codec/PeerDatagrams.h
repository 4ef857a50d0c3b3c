#pragma once
// The datagrams of a peer file or folder transfer: the address registration with the login
// server (31) and its answer (32), the relay request to the file relay (36, 328 bytes), and
// the messages between the two peers (probes, data parts, acknowledgements, folder control).
// Numbers are big-endian; every datagram starts with its total length (u16) and command
// (u16). IPv4 addresses are kept here in host order and travel as their four bytes in network
// order. Every reader checks the datagram against the bytes that arrived and gives nothing
// when it does not fit its layout exactly.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

inline constexpr std::uint16_t kPeerRegister = 31;
inline constexpr std::uint16_t kPeerAddresses = 32;
inline constexpr std::uint16_t kPeerProbe = 36;  // also the relay request (328 bytes)
inline constexpr std::uint16_t kPeerProbeAnswer = 37;
inline constexpr std::uint16_t kPeerData = 38;
inline constexpr std::uint16_t kPeerDataAck = 39;
inline constexpr std::uint16_t kPeerEnd = 40;
inline constexpr std::uint16_t kPeerFolderEntry = 42;
inline constexpr std::uint16_t kPeerFolderEntryAck = 43;
inline constexpr std::uint16_t kPeerFolderFile = 44;
inline constexpr std::uint16_t kPeerFolderFileAck = 45;
inline constexpr std::uint16_t kPeerFileDone = 46;
inline constexpr std::uint16_t kPeerLanGivenUp = 48;
inline constexpr std::uint16_t kPeerWanGivenUp = 49;

inline constexpr std::size_t kPeerPartBytes = 1400;
inline constexpr std::size_t kPeerDataHeader = 16;
inline constexpr std::size_t kPeerNoticeBytes = 12;
inline constexpr std::size_t kPeerAckBytes = 16;
inline constexpr std::size_t kPeerRegisterBytes = 116;
inline constexpr std::size_t kPeerFolderControlBytes = 1044;
inline constexpr std::size_t kPeerFolderEntryPathField = 1032;
inline constexpr std::size_t kPeerFolderFilePathField = 1024;
inline constexpr std::size_t kPeerRelayRequestBytes = 328;
inline constexpr std::size_t kPeerMaxDatagram = 2048;
inline constexpr std::size_t kPeerLanCount = 20;

using PeerLanList = std::array<std::uint32_t, kPeerLanCount>;

// 31: one side of a transfer tells the server its LAN addresses and transfer port.
struct PeerRegistration {
  std::uint32_t ownId = 0;
  std::uint32_t peerId = 0;
  std::uint32_t transferId = 0;
  PeerLanList lan{};
  std::uint16_t lanPort = 0;
};
std::array<std::uint8_t, kPeerRegisterBytes> BuildPeerRegistration(const PeerRegistration& r);
std::optional<PeerRegistration> ReadPeerRegistration(std::span<const std::uint8_t> datagram);

// 32: the server tells one side the other's addresses.
struct PeerAddresses {
  std::uint32_t relayFlag = 0;
  PeerLanList lan{};
  std::uint16_t lanPort = 0;
  std::uint32_t publicAddress = 0;
  std::uint16_t publicPort = 0;
};
std::array<std::uint8_t, kPeerRegisterBytes> BuildPeerAddresses(const PeerAddresses& a);
// A datagram shorter than 116 bytes or of another command gives nothing.
std::optional<PeerAddresses> ReadPeerAddresses(std::span<const std::uint8_t> datagram);

// 36 (328 bytes): a client asks the file relay to forward its transfer.
struct PeerRelayRequest {
  std::uint32_t ownId = 0;
  std::uint32_t peerId = 0;
  std::uint32_t transferId = 0;
  std::uint64_t size = 0;
  std::string account;  // UTF-8, at most 259 bytes
  std::string digest;   // at most 35 bytes
};
std::array<std::uint8_t, kPeerRelayRequestBytes> BuildPeerRelayRequest(const PeerRelayRequest& r);
std::optional<PeerRelayRequest> ReadPeerRelayRequest(std::span<const std::uint8_t> datagram);

// 36, 40, 46, 48, 49: twelve bytes, no fields.
std::array<std::uint8_t, kPeerNoticeBytes> BuildPeerNotice(std::uint16_t command);
// 37, 39, 43, 45: the number acknowledged and a result (1); a 39 gives back in its reserved word
// the file word of the part it answers.
std::array<std::uint8_t, kPeerAckBytes> BuildPeerAck(std::uint16_t command, std::uint32_t number,
                                                     std::uint32_t result = 1,
                                                     std::uint32_t file = 0);
// 38: a data part of at most 1400 bytes, numbered from 1; writes 16 + data.size() bytes to out.
// file goes in the reserved word: within a folder, the file the part belongs to (0: not said).
std::size_t BuildPeerDataPart(std::uint32_t number, std::span<const std::uint8_t> data,
                              std::uint8_t* out, std::uint32_t file = 0);
// 42 and 44: a relative path (UTF-8, '\' between its components); nothing when it does not fit
// its field with the terminating NUL.
std::optional<std::vector<std::uint8_t>> BuildPeerFolderEntry(std::uint32_t control,
                                                              const std::string& path);
std::optional<std::vector<std::uint8_t>> BuildPeerFolderFile(std::uint32_t control,
                                                             const std::string& path,
                                                             std::uint64_t size);

// One datagram between the peers, checked: its length field equals its size, and its size is
// that of its command's layout (a data part: 16 + its data length, at most 1400).
struct PeerMessage {
  std::uint16_t command = 0;
  std::uint32_t number = 0;            // part, control or acknowledged number
  std::uint32_t result = 0;            // 37, 39, 43, 45
  std::span<const std::uint8_t> data;  // 38
  std::uint32_t file = 0;              // 38, 39: the reserved word (BuildPeerDataPart)
  std::string path;                    // 42, 44: the text before the field's NUL
  std::uint64_t size = 0;              // 44
};
std::optional<PeerMessage> ReadPeerMessage(std::span<const std::uint8_t> datagram);
