#pragma once
// The viewer's reader of its frame connection: one message at a time, a frame message with
// its tile header and JPEG data, or a heartbeat. Every tile is checked before its data is
// read: column and row 0, the captured area within the size cap with the full-frame size it
// gives, the changed rectangle inside the area and no more JPEG data than a full frame. The
// bytes come through a read function with the contract of RemoteSockets::RecvExact, so the
// reader runs on a socket or, in tests, on a byte string.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "RemoteWire.h"

class FrameReader {
 public:
  // RecvExact's contract: length when complete, 0 when the wait ended first (done counts the
  // bytes so far), -1 on failure.
  using Read = std::function<long(std::uint8_t* buffer, std::size_t length, std::size_t& done,
                                  int timeoutSeconds)>;
  // Before and after the JPEG data of a tile is read (bandwidth measuring).
  using JpegTimed = std::function<void(bool before, std::size_t bytes)>;

  enum class Result {
    kFrame,    // a frame message: Tile() and Jpeg() when Valid()
    kOther,    // a heartbeat or another message, skipped
    kWaiting,  // no message began within the wait: read again
    kFailed,   // the connection failed or sent something unsound: the flow ends
  };

  FrameReader(Read read, RemoteWire::Order order);
  void SetJpegTimed(JpegTimed timed) { m_timed = std::move(timed); }
  Result Next();

  bool Valid() const { return m_valid; }
  const RemoteWire::TileHeader& Tile() const { return m_tile; }
  const std::vector<std::uint8_t>& Jpeg() const { return m_jpeg; }

 private:
  bool ReadWhole(std::uint8_t* buffer, std::size_t length);

  Read m_read;
  RemoteWire::Order m_order;
  JpegTimed m_timed;
  std::uint8_t m_head[RemoteWire::kSessionHeadSize] = {};
  std::size_t m_headDone = 0;
  bool m_valid = false;
  RemoteWire::TileHeader m_tile;
  std::vector<std::uint8_t> m_jpeg;
};
