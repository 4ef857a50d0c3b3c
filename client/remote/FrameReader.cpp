/*
 * Takes messages apart in the order their bytes arrive: head, rest of the message, tile header,
 * JPEG data. A length is checked before the bytes it covers are read. Only the head's progress
 * survives between calls; a later part that stops short is a failure, because the place in the
 * stream would be lost.
 */
#include "FrameReader.h"

#include "Log.h"

namespace {

constexpr int kHeadWaitSeconds = 3;
constexpr int kBodyWaitSeconds = 10;
// No message of the frame connection is longer than this before its tiles.
constexpr std::size_t kLongestMessage = 64;

}  // namespace

FrameReader::FrameReader(Read read, RemoteWire::Order order)
    : m_read(std::move(read)), m_order(order) {}

bool FrameReader::ReadWhole(std::uint8_t* buffer, std::size_t length) {
  std::size_t done = 0;
  // A time-out (0) and a failure (-1) both differ from length, so either one ends the read as
  // failed.
  return m_read(buffer, length, done, kBodyWaitSeconds) == static_cast<long>(length);
}

FrameReader::Result FrameReader::Next() {
  using namespace RemoteWire;
  const long got = m_read(m_head, kSessionHeadSize, m_headDone, kHeadWaitSeconds);
  if (got < 0) return Result::kFailed;
  // A wait that ended in the middle of the head keeps what came: the next call goes on.
  if (got == 0) return Result::kWaiting;
  m_headDone = 0;
  const std::size_t length = LoadU16(m_head, m_order);
  const std::uint16_t command = LoadU16(m_head + 12, m_order);
  if (length < kSessionHeadSize || length > kLongestMessage) {
    LogError(__FILE__, __LINE__, u"frame connection: message of length %u refused\r\n",
             static_cast<unsigned>(length));
    return Result::kFailed;
  }
  std::uint8_t body[kLongestMessage];
  const std::size_t rest = length - kSessionHeadSize;
  if (rest > 0 && !ReadWhole(body, rest)) return Result::kFailed;
  // The body has been read by now, so a skipped message leaves the stream at the next head.
  if (command != kFrameMessage) return Result::kOther;
  if (rest < 4) return Result::kFailed;
  // These two fields are little-endian whatever m_order says.
  const std::uint16_t tiles = LoadU16(body, Order::kLittle);
  const std::uint16_t headerSize = LoadU16(body + 2, Order::kLittle);
  // A frame without tiles returns with Valid() false, while Tile() and Jpeg() still hold the
  // earlier tile.
  m_valid = false;
  if (tiles == 0) return Result::kFrame;
  if (tiles > 1 || headerSize != kTileHeaderSize) {
    LogError(__FILE__, __LINE__, u"frame connection: %u tiles of %u bytes refused\r\n",
             static_cast<unsigned>(tiles), static_cast<unsigned>(headerSize));
    return Result::kFailed;
  }
  std::uint8_t header[kTileHeaderSize];
  if (!ReadWhole(header, kTileHeaderSize)) return Result::kFailed;
  m_tile = ReadTileHeader(std::span<const std::uint8_t, kTileHeaderSize>(header));
  if (!TileIsSound(m_tile)) {
    LogError(__FILE__, __LINE__, u"frame connection: unsound tile refused\r\n");
    return Result::kFailed;
  }
  m_jpeg.resize(m_tile.jpegLength);
  // The second call comes only after a complete read, so a failed one is not timed.
  if (m_timed) m_timed(true, m_jpeg.size());
  if (!ReadWhole(m_jpeg.data(), m_jpeg.size())) return Result::kFailed;
  if (m_timed) m_timed(false, m_jpeg.size());
  m_valid = true;
  return Result::kFrame;
}
