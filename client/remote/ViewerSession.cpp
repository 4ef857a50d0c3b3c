/*
 * Runs the viewer's end of a session on several threads. Control connects to the relay, registers
 * and reacts to messages: it starts ConnectDirect or opens the relayed pair itself, and the first
 * geometry starts ReceiveFrames, which starts Decode. Frames pass from receiver to decoder through
 * a single slot guarded by m_slotLock and end up in the screen buffer. Shut stops the work without
 * waiting and can run on the session's own threads; Close also joins them, so it must be called
 * from outside.
 */
#include "ViewerSession.h"

#include <chrono>

#include "ControlReader.h"
#include "FrameReader.h"
#include "JpegCoder.h"
#include "Log.h"
#include "RemoteSockets.h"
#include "ScreenBuffer.h"

namespace {

using namespace RemoteWire;
using Clock = std::chrono::steady_clock;

constexpr int kConnectMs = 5000;
constexpr int kDataTimeoutMs = 6000;
constexpr int kFrameBuffers = 1 << 20;
constexpr int kAckWaitSeconds = 10;

// One viewer session per process: Start claims this flag and Close gives it back.
std::atomic<bool> g_viewerRunning{false};

std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(Clock::now().time_since_epoch()).count();
}

}  // namespace

ViewerSession::ViewerSession(RemoteEndpoint relay, std::uint64_t key, ScreenBuffer& screen,
                             Events events)
    : m_relay(relay), m_key(SessionKey::From(key)), m_screen(screen), m_events(std::move(events)) {}

ViewerSession::~ViewerSession() {
  Close();
}

// Works once per object. m_claimed is set only after the process-wide flag was won, so a refused
// session cannot release the flag of the one that runs.
bool ViewerSession::Start() {
  if (m_closed || m_claimed) return false;
  if (g_viewerRunning.exchange(true)) {
    LogError(__FILE__, __LINE__, u"remote assistance: a viewer session runs already\r\n");
    return false;
  }
  m_claimed = true;
  return m_threads.Start([this] { Control(); });
}

void ViewerSession::Shut() {
  // Goes first, so that threads whose connections break during the shutdown do not report a
  // failure.
  m_closed = true;
  {
    // Set under the lock so that a thread about to wait on the slot cannot miss the wake-up.
    std::lock_guard lock(m_slotLock);
    m_decoderEnded = true;
  }
  m_slotCv.notify_all();
  for (RemoteConnection* connection :
       {&m_control, &m_directInput, &m_directFrame, &m_relayInput, &m_relayFrame})
    connection->Shutdown();
  m_state = kStateClosed;
  m_inputState = 0;
  m_frameState = 0;
}

void ViewerSession::End() {
  const bool registered = m_state != kStateClosed;
  // The relay ends every connection on the end command: what breaks from now on is the end.
  m_closed = true;
  // Has to go out before Close, since Shut shuts down the control connection.
  if (registered) m_control.Send(RemoteWire::End());
  Close();
}

void ViewerSession::Close() {
  Shut();
  m_threads.JoinAll();
  // The exchange releases the flag once: the destructor's Close after an earlier one must not
  // clear a claim another session has made since.
  if (m_claimed.exchange(false)) g_viewerRunning = false;
}

// Shut sets m_closed, so failures that follow from it return at the first line, and the exchange
// lets one caller through when two threads fail together. The event runs on the failing thread,
// which may be one of the session's own, where calling Close would make it join itself.
void ViewerSession::ReportFailure() {
  if (m_closed) return;
  Shut();
  if (!m_failureReported.exchange(true) && m_events.failed) m_events.failed();
}

double ViewerSession::Rate() const {
  std::lock_guard lock(m_meterLock);
  return m_meter.Rate();
}

// Input is held back until a first frame was drawn and the input connection is ready (state 2).
// Unlike a failed heartbeat, a failed send here does not end the session.
bool ViewerSession::SendInput(const InputEvent& event) {
  if (m_state != kStateRunning || m_inputState != 2 || !m_firstDrawn) return false;
  RemoteConnection& input = m_relayed ? m_relayInput : m_directInput;
  if (input.Send(Input(event))) return true;
  LogError(__FILE__, __LINE__, u"send mouse event error\r\n");
  return false;
}

bool ViewerSession::SendHeartbeat() {
  const Bytes heartbeat = Heartbeat();
  bool sent = m_control.Send(heartbeat);
  if (sent && m_state == kStateRunning) {
    sent = (m_relayed ? m_relayInput : m_directInput).Send(heartbeat);
    if (!sent) LogError(__FILE__, __LINE__, u"send heartbeat error\r\n");
    if (sent && m_relayed) sent = m_relayFrame.Send(heartbeat);
  }
  if (!sent) ReportFailure();
  return sent;
}

bool ViewerSession::SetHighDefinition(bool on) {
  m_highDefinition = on;
  if (m_state == kStateClosed) return false;
  // Off gives 20 on either route; on gives 40 relayed and 80 direct.
  const std::uint16_t quality = !on ? kFluentQuality : m_relayed ? kRelayedQuality : kDirectQuality;
  return m_control.Send(Quality(quality));
}

void ViewerSession::Control() {
  const int fd = RemoteSockets::CreateSocket();
  // Handed over before connecting, so that Shut can reach the socket while the connect is still in
  // progress.
  m_control.Reset(fd);
  if (fd < 0 || !RemoteSockets::ConnectWithin(fd, m_relay.address, m_relay.port, kConnectMs)) {
    LogError(__FILE__, __LINE__, u"remote assistance: the relay cannot be reached\r\n");
    ReportFailure();
    return;
  }
  m_state = kStateRegistered;
  if (!m_control.Send(Register(m_key, kControl, kViewer))) {
    ReportFailure();
    return;
  }
  ControlReader reader;
  Bytes message;
  while (!m_closed) {
    const ControlReader::Result result = reader.Next(fd, message);
    if (result == ControlReader::Result::kFailed) break;
    if (result == ControlReader::Result::kWaiting) continue;
    const Prefix prefix = ReadPrefix(message, Order::kLittle);
    if (prefix.channel == kRelayControl) {
      if (const auto fields = ReadRelayControl(message, Order::kLittle);
          fields && fields->key == m_key)
        OnRelayControl(*fields);
      continue;
    }
    if (prefix.channel != kSession) continue;
    switch (ReadCommand(message, Order::kLittle)) {
      case kPeerAddresses:
        if (const auto fields = ReadPeerAddresses(message); fields && fields->key == m_key) {
          // Stored before the answer goes out, because ConnectDirect reads them on another thread
          // once kListening arrives.
          m_peerAddress = fields->address;
          m_inputPort = fields->inputPort;
          m_framePort = fields->framePort;
          m_control.Send(RelayControl(m_key, kAddressesReceived));
        }
        break;
      case kGeometry:
        if (const auto geometry = ReadGeometry(message)) {
          m_screen.Resize(geometry->width, geometry->height);
          // Geometry may come again, but the exchange starts one receiver only. The receiver picks
          // its connection by m_relayed when it starts, so the route has to be settled by then.
          if (!m_receiving.exchange(true)) m_threads.Start([this] { ReceiveFrames(); });
          if (m_relayed) m_control.Send(RelayControl(m_key, kRelayedReady));
        }
        break;
      case kEnd:
        // Shut and not Close, because this is the control thread, which Close would try to join.
        Shut();
        if (m_events.ended) m_events.ended();
        break;
      default:
        break;
    }
  }
  m_state = kStateClosed;
}

void ViewerSession::OnRelayControl(const RelayControlFields& fields) {
  switch (fields.sub) {
    case kListening:
      // Gets its own thread so that control messages are still read while it connects;
      // ConnectRelayed runs on the control thread and holds up its loop until both connections
      // were tried.
      m_threads.Start([this] { ConnectDirect(); });
      break;
    case kRelayedReady:
      m_control.Send(PeerSignal(kSignalStart, m_key));
      m_state = kStateRunning;
      break;
    case kUseRelay:
      ConnectRelayed();
      break;
    case kIncompatible:
      if (m_events.incompatible) m_events.incompatible();
      break;
    default:
      break;
  }
}

// Opens the input connection, then the frame connection, and sets the session running only when
// both work. A state is 1 while connecting and 2 once the registration was sent. If either fails,
// both are dropped and the relay is told; the relayed route begins only when kUseRelay arrives.
void ViewerSession::ConnectDirect() {
  m_inputState = 1;
  m_frameState = 1;
  const auto connect = [this](RemoteConnection& connection, std::uint16_t port,
                              std::uint16_t kind) {
    const int fd = RemoteSockets::CreateSocket();
    if (fd < 0) return false;
    connection.Reset(fd);
    // Buffer sizes go in before the connect, because TCP settles its window scale in the
    // handshake.
    if (kind == kFrame)
      RemoteSockets::SetBuffers(fd, kFrameBuffers, kFrameBuffers);
    else
      RemoteSockets::SetNoDelay(fd);
    // The helped side takes the connection only with the session's key.
    return RemoteSockets::SetTimeouts(fd, kDataTimeoutMs) &&
           RemoteSockets::ConnectWithin(fd, m_peerAddress, port, kConnectMs) &&
           connection.Send(Register(m_key, kind, kViewer));
  };
  const bool input = connect(m_directInput, m_inputPort, kInput);
  if (input) m_inputState = 2;
  if (input && connect(m_directFrame, m_framePort, kFrame)) {
    m_frameState = 2;
    m_state = kStateRunning;
    m_control.Send(PeerSignal(kSignalStart, m_key));
    return;
  }
  LogError(__FILE__, __LINE__, u"remote assistance: the direct connection failed\r\n");
  m_inputState = 0;
  m_frameState = 0;
  m_directInput.Shutdown();
  m_directFrame.Shutdown();
  m_control.Send(RelayControl(m_key, kDirectFailed));
  m_control.Send(PeerSignal(kSignalDirectFailed, m_key));
}

void ViewerSession::ConnectRelayed() {
  const auto open = [this](RemoteConnection& connection, std::uint16_t kind,
                           std::atomic<int>& state) {
    const int fd = RemoteSockets::CreateSocket();
    if (fd < 0) return;
    RemoteSockets::SetTimeouts(fd, kDataTimeoutMs);
    if (kind == kFrame)
      RemoteSockets::SetBuffers(fd, kFrameBuffers, kFrameBuffers);
    else
      RemoteSockets::SetNoDelay(fd);
    if (!RemoteSockets::ConnectWithin(fd, m_relay.address, m_relay.port, kConnectMs)) {
      int closing = fd;
      RemoteSockets::CloseSocket(closing);
      return;
    }
    connection.Reset(fd);
    if (!connection.Send(Register(m_key, kind, kViewer))) return;
    state = 1;
    // Read here, before anything else can come on the connection.
    Acknowledge(connection, kind, state);
  };
  // Set before opening, since the senders and the receiver choose their connection by it.
  m_relayed = true;
  open(m_relayInput, kInput, m_inputState);
  open(m_relayFrame, kFrame, m_frameState);
  m_control.Send(RelayControl(m_key, kRelayedOpen));
}

// Only kRegistered with this session's key and the same kind raises the state to 2. A timeout or
// another answer leaves it at 1, and SendInput stays refused.
void ViewerSession::Acknowledge(RemoteConnection& connection, std::uint16_t kind,
                                std::atomic<int>& state) {
  std::uint8_t answer[24];
  if (!RemoteSockets::RecvRecord(connection.Fd(), answer, sizeof answer, kAckWaitSeconds)) return;
  const auto fields = ReadRelayControl(answer, Order::kLittle);
  if (fields && fields->key == m_key && fields->sub == kRegistered && fields->kind == kind)
    state = 2;
}

void ViewerSession::ReceiveFrames() {
  RemoteConnection& frame = m_relayed ? m_relayFrame : m_directFrame;
  const int fd = frame.Fd();
  if (!m_threads.Start([this] { Decode(); })) return;
  FrameReader reader(
      [fd](std::uint8_t* buffer, std::size_t length, std::size_t& done, int timeout) {
        return RemoteSockets::RecvExact(fd, buffer, length, done, timeout);
      },
      m_relayed ? Order::kLittle : Order::kNetwork);
  Clock::time_point readStart;
  // Expects one call before a JPEG is read and one after it, with readStart carrying the time
  // between them. bandwidthLow runs while m_meterLock is held, the lock Rate takes too.
  reader.SetJpegTimed([&](bool before, std::size_t bytes) {
    std::lock_guard lock(m_meterLock);
    if (before) {
      m_meter.BeginRead(NowSeconds());
      readStart = Clock::now();
      return;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - readStart).count();
    const int limit = m_relayed ? BandwidthMeter::kRelayedLimit : BandwidthMeter::kDirectLimit;
    if (m_meter.EndRead(bytes, ms, NowSeconds(), limit, m_highDefinition) && m_events.bandwidthLow)
      m_events.bandwidthLow();
  });
  while (!m_closed) {
    const FrameReader::Result result = reader.Next();
    if (result == FrameReader::Result::kFailed) break;
    if (result != FrameReader::Result::kFrame || !reader.Valid()) continue;
    // While the slot is full nothing more is read, so a slow decoder slows the sender through TCP.
    std::unique_lock lock(m_slotLock);
    // One message waits for the decoder; a stopped decoder drops it.
    m_slotCv.wait(lock, [this] { return !m_slotFull || m_decoderEnded; });
    // Reading goes on without a decoder, so the connection keeps being emptied.
    if (m_decoderEnded) continue;
    m_slot.tile = reader.Tile();
    m_slot.jpeg = reader.Jpeg();
    m_slotFull = true;
    m_slotCv.notify_all();
  }
  ReportFailure();
}

void ViewerSession::Decode() {
  JpegCoder coder;
  if (!coder.Load()) LogError(__FILE__, __LINE__, u"remote assistance: no JPEG coder\r\n");
  std::vector<std::uint8_t> bits;
  while (coder.IsLoaded()) {
    Slot slot;
    {
      std::unique_lock lock(m_slotLock);
      m_slotCv.wait(lock, [this] { return m_slotFull || m_decoderEnded; });
      if (m_decoderEnded) break;
      // Moved out under the lock and decoded outside it, so the next message can fill the slot
      // meanwhile.
      slot = std::move(m_slot);
      m_slotFull = false;
      m_slotCv.notify_all();
    }
    const TileHeader& tile = slot.tile;
    bits.resize(tile.rectSize);
    int width = 0;
    int height = 0;
    // The decoded size must match the header, because Draw derives the row length of bits from the
    // tile's width.
    if (!coder.Decompress(slot.jpeg.data(), bits.data(), slot.jpeg.size(), bits.size(), &width,
                          &height) ||
        width != tile.width || height != tile.height) {
      LogError(__FILE__, __LINE__, u"remote assistance: a frame cannot be decoded\r\n");
      continue;
    }
    const int areaWidth = tile.right - tile.left;
    const int areaHeight = tile.bottom - tile.top;
    // The tile's own area, checked and capped by the reader, sizes the screen: frames of a new
    // size may come before their geometry.
    m_screen.Resize(areaWidth, areaHeight);
    // firstRow counts from the bottom and Draw from the top: in an area 1080 high, a tile of
    // height 50 at firstRow 100 goes to y 930.
    if (!m_screen.Draw(tile.firstColumn, areaHeight - tile.firstRow - tile.height, tile.width,
                       tile.height, bits.data()))
      continue;
    m_firstDrawn = true;
    if (m_events.frameDrawn) m_events.frameDrawn();
  }
  // Also reached when no coder was loaded; without it the receiver would wait forever on a full
  // slot.
  std::lock_guard lock(m_slotLock);
  m_decoderEnded = true;
  m_slotCv.notify_all();
}
