// The readers of remote assistance as fuzz targets: the viewer's frame reader, the clients'
// readers of control and input messages, and the stand-in relay's readers.

#include <algorithm>
#include <cstring>

#include "AssistRelayWire.h"
#include "FrameReader.h"
#include "FuzzTarget.h"
#include "RemoteWire.h"

namespace {

using namespace RemoteWire;

// Feeds raw bytes to the readers of both ends of a remote session and of the relay between them.
// The seeds are well-formed messages from the protocol's own writers, joined into streams where a
// reader expects several. The stream feeds serve the input piece by piece through a callback and
// stop at the first failed read or after 64 messages, while the others hand the whole input over
// as one message. Readers may refuse an input, but what they accept must lie within the protocol's
// ranges.
const SessionKey kKey{0x01020304, 0x05060708};

FuzzBytes Concat(std::initializer_list<Bytes> parts) {
  FuzzBytes out;
  for (const Bytes& part : parts)
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Builds a tile that covers its whole frame, which is why the rectangle's size equals the frame's.
// The announced length of 12 must match the 12 filler bytes appended below, or the messages after
// it in a seed would be read from the wrong place.
Bytes Tile(int width, int height) {
  TileHeader tile;
  tile.right = static_cast<std::uint16_t>(width);
  tile.bottom = static_cast<std::uint16_t>(height);
  tile.width = tile.right;
  tile.height = tile.bottom;
  tile.frameSize = static_cast<std::uint32_t>(FrameSize(width, height));
  tile.rectSize = tile.frameSize;
  tile.jpegLength = 12;
  const auto header = WriteTileHeader(tile);
  Bytes out(header.begin(), header.end());
  out.insert(out.end(), 12, 0xD8);
  return out;
}

std::vector<FuzzBytes> FrameSeeds() {
  // FrameMessage(1) is followed by a tile and FrameMessage(0) stands alone. The last seed has a
  // heartbeat between two tiles of different sizes, so the reader must find the next message after
  // each kind.
  return {Concat({Heartbeat(), FrameMessage(0)}), Concat({FrameMessage(1), Tile(8, 8)}),
          Concat({FrameMessage(1), Tile(3, 5), Heartbeat(), FrameMessage(1), Tile(16, 2)})};
}

// The first byte chooses the order the reader expects; the rest is the stream, whose end is a
// closed connection.
void FeedFrames(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  if (input.empty()) return;
  const Order order = input[0] & 1 ? Order::kLittle : Order::kNetwork;
  std::span<const std::uint8_t> rest = input.subspan(1);
  // The callback holds the remaining input by reference, so each call goes on where the last one
  // stopped.
  FrameReader reader(
      [&rest](std::uint8_t* buffer, std::size_t length, std::size_t& done, int) -> long {
        // Done may already be above 0, so only the missing part is copied. If 16 bytes are asked
        // for and 10 are left, all 10 are copied, done becomes 10 and the result is -1, as when a
        // connection closes in the middle of a message.
        const std::size_t take = std::min(length - done, rest.size());
        std::memcpy(buffer + done, rest.data(), take);
        rest = rest.subspan(take);
        done += take;
        return done == length ? static_cast<long>(length) : -1;
      },
      order);
  for (int messages = 0; messages < 64; ++messages) {
    const FrameReader::Result result = reader.Next();
    if (result == FrameReader::Result::kFailed) return;
    // Tile and JPEG data are looked at only for a frame that the reader calls valid; an invalid
    // one doesn't end the stream.
    if (result == FrameReader::Result::kFrame && reader.Valid()) {
      check(TileIsSound(reader.Tile()), "a tile handed on is sound");
      check(reader.Jpeg().size() == reader.Tile().jpegLength, "the JPEG data is as announced");
    }
  }
}

std::vector<FuzzBytes> ControlSeeds() {
  return {Geometry(768, 1366),
          Quality(80),
          PeerAddresses(kKey, 0x7F000001, 1, 2),
          RelayControl(kKey, kListening),
          Input({kWheel, 1, 2, -120}),
          Register(kKey, kFrame, kViewer)};
}

void FeedControl(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  // Both byte orders are tried on the same input. These results carry no rule to check, so the
  // calls only have to return.
  for (const Order order : {Order::kNetwork, Order::kLittle}) {
    ReadPrefix(input, order);
    ReadCommand(input, order);
    ReadRelayControl(input, order);
  }
  if (const auto geometry = ReadGeometry(input))
    check(geometry->width > 0 && geometry->width <= kMaxScreenSide && geometry->height > 0 &&
              geometry->height <= kMaxScreenSide,
          "geometry within the cap");
  if (const auto quality = ReadQuality(input))
    check(*quality >= 1 && *quality <= 100, "quality 1 to 100");
  if (const auto event = ReadInput(input))
    check(event->code >= kFirstInput && event->code <= kLastInput, "an input code");
  ReadPeerAddresses(input);
  ReadRegister(input);
}

std::vector<FuzzBytes> RelaySeeds() {
  return {Register(kKey, kControl, kHelped), PeerSignal(kSignalDirectFailed, kKey),
          RelayControl(kKey, kDirectFailed), Concat({FrameMessage(1), Tile(4, 4)}),
          Concat({Heartbeat(), FrameMessage(0)})};
}

void FeedRelay(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  using namespace AssistRelayWire;
  if (const auto registration = ReadRegistration(input))
    check(registration->kind <= 2 && registration->role <= 1, "a known kind and role");
  if (const auto control = ReadControl(input))
    check(control->delivered.size() == input.size(), "a control message keeps its length");
  std::span<const std::uint8_t> rest = input;
  const Read read = [&rest](std::uint8_t* buffer, std::size_t length) {
    // Unlike the callback in FeedFrames, a read here is all or nothing: if 16 bytes are asked for
    // and 10 are left, nothing is copied or used up.
    if (length > rest.size()) return false;
    std::memcpy(buffer, rest.data(), length);
    rest = rest.subspan(length);
    return true;
  };
  Bytes delivered;
  for (int messages = 0; messages < 64; ++messages) {
    if (ReadFrameMessage(read, delivered) != FrameResult::kMessage) return;
    // This length must hold before the first two bytes are looked at below.
    check(delivered.size() >= 16, "a whole message head");
    // The low byte comes first: the bytes 0x10 0x00 mean 16, while the same bytes in network order
    // would mean 4096.
    check(static_cast<std::size_t>(delivered[0] | delivered[1] << 8) <= kLongestControl,
          "the delivered length is little-endian");
  }
}

}  // namespace

const std::vector<FuzzTarget>& RemoteFuzzTargets() {
  static const std::vector<FuzzTarget> targets = {
      {"RemoteFrameReader", FrameSeeds, FeedFrames},
      {"RemoteControlReaders", ControlSeeds, FeedControl},
      {"AssistRelayReaders", RelaySeeds, FeedRelay},
  };
  return targets;
}
