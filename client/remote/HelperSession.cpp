/*
 * Runs the helped side of a remote session over a control connection to the relay. Control
 * registers there and then acts on what arrives: the input and frame connections are first offered
 * directly through two listeners, and opened through the relay when it asks for that. Either way
 * Input applies the viewer's events to the sink and StartFrames creates the single frame pipeline.
 * m_pipelineLock guards the pipeline and the enabling of capture, which may come in either order.
 * Shut unblocks the threads and can run on any of them; Close also joins them.
 */
#include "HelperSession.h"

#include <chrono>

#include "InputApplier.h"
#include "Log.h"
#include "RemoteSockets.h"
#include "ScreenSource.h"

namespace {

using namespace RemoteWire;
using namespace std::chrono_literals;

constexpr int kConnectMs = 5000;
constexpr int kFrameBuffers = 409600;
constexpr int kAckWaitSeconds = 10;
constexpr int kInputHeadWaitSeconds = 3;
constexpr int kInputBodyWaitSeconds = 10;

// One helped session at a time in the whole process.
std::atomic<bool> g_helpedRunning{false};

}  // namespace

HelperSession::HelperSession(RemoteEndpoint relay, std::uint64_t key, ScreenSource& source,
                             InputSink& sink, Events events)
    : m_relay(relay),
      m_key(SessionKey::From(key)),
      m_source(source),
      m_sink(sink),
      m_events(std::move(events)),
      m_firstSize(source.ScreenSize()) {}

HelperSession::~HelperSession() {
  Close();
}

bool HelperSession::Start() {
  if (m_closed || m_claimed) return false;
  if (g_helpedRunning.exchange(true)) {
    LogError(__FILE__, __LINE__, u"remote assistance: a helped session runs already\r\n");
    return false;
  }
  // Records that this object holds the global flag, so that Close on a session refused above does
  // not release another's claim.
  m_claimed = true;
  return m_threads.Start([this] { Control(); });
}

void HelperSession::Shut() {
  // Set first, so that loops woken by the shutdowns below see it. Taking the heartbeat lock once
  // afterwards makes sure the heartbeat thread is either asleep, and gets the notification, or has
  // yet to test the flag.
  m_closed = true;
  { std::lock_guard lock(m_heartbeatLock); }
  m_heartbeatCv.notify_all();
  for (RemoteConnection* connection :
       {&m_control, &m_directInput, &m_directFrame, &m_relayInput, &m_relayFrame})
    connection->Shutdown();
  m_state = kStateClosed;
  m_inputState = 0;
  m_frameState = 0;
}

// Shut comes first because the threads may be blocked on the connections it shuts down. The
// pipeline is stopped under m_pipelineLock, so SendGeometry and ReportEnd, which its hooks call,
// must not take that lock. Nor may this run on a pipeline thread, which would join itself.
void HelperSession::Close() {
  Shut();
  m_threads.JoinAll();
  m_inputListener.Stop();
  m_frameListener.Stop();
  {
    std::lock_guard lock(m_pipelineLock);
    if (m_pipeline) m_pipeline->Stop();
  }
  if (m_claimed.exchange(false)) g_helpedRunning = false;
}

// An end that follows Close is not reported. The exchange covers two threads that both pass the
// first test: one of them calls the event.
void HelperSession::ReportEnd() {
  if (m_closed) return;
  Shut();
  if (!m_endReported.exchange(true) && m_events.ended) m_events.ended();
}

std::uint64_t HelperSession::TilesSent() const {
  std::lock_guard lock(m_pipelineLock);
  return m_pipeline ? m_pipeline->TilesSent() : 0;
}

std::uint64_t HelperSession::FrameHeartbeatsSent() const {
  std::lock_guard lock(m_pipelineLock);
  return m_pipeline ? m_pipeline->HeartbeatsSent() : 0;
}

void HelperSession::Control() {
  const int fd = RemoteSockets::CreateSocket();
  m_control.Reset(fd);
  if (fd < 0 || !RemoteSockets::ConnectWithin(fd, m_relay.address, m_relay.port, kConnectMs)) {
    LogError(__FILE__, __LINE__, u"remote assistance: the relay cannot be reached\r\n");
    ReportEnd();
    return;
  }
  m_state = kStateRegistered;
  if (!m_control.Send(Register(m_key, kControl, kHelped))) {
    ReportEnd();
    return;
  }
  m_threads.Start([this] { Heartbeats(); });
  ControlReader reader;
  Bytes message;
  while (!m_closed) {
    const ControlReader::Result result = reader.Next(fd, message);
    if (result == ControlReader::Result::kFailed) break;
    if (result == ControlReader::Result::kWaiting) continue;
    const Prefix prefix = ReadPrefix(message, Order::kLittle);
    if (prefix.channel == kPeerSignal) {
      if (ReadCommand(message, Order::kLittle) == kSignalStart) {
        // The lock is released while the geometry is sent, so a slow send does not block its other
        // users. Capture is enabled only afterwards, because the viewer needs the geometry before
        // the first frame.
        std::unique_lock lock(m_pipelineLock);
        const ScreenSource::Size size = m_pipeline ? m_pipeline->Size() : m_firstSize;
        lock.unlock();
        SendGeometry(size);
        lock.lock();
        // Kept for a pipeline that does not exist yet: StartFrames reads it under the same lock,
        // so whichever comes second enables the capture.
        m_captureEnabled = true;
        if (m_pipeline) m_pipeline->EnableCapture();
      }
    } else if (prefix.channel == kRelayControl) {
      if (const auto fields = ReadRelayControl(message, Order::kLittle);
          fields && fields->key == m_key)
        OnRelayControl(*fields);
    } else if (prefix.channel == kSession) {
      if (const auto quality = ReadQuality(message)) {
        // Stored as well as passed on, since a pipeline created later starts with m_quality.
        m_quality = *quality;
        std::lock_guard lock(m_pipelineLock);
        if (m_pipeline) m_pipeline->SetQuality(*quality);
      }
    }
  }
  m_state = kStateClosed;
}

void HelperSession::SendGeometry(ScreenSource::Size size) {
  m_control.Send(
      Geometry(static_cast<std::uint16_t>(size.height), static_cast<std::uint16_t>(size.width)));
}

// Runs on the control thread. Registration leads to Listen, which tells the addresses; once they
// are received the listeners start accepting. A failed direct attempt closes them, and the relayed
// pair is opened on the relay's request.
void HelperSession::OnRelayControl(const RelayControlFields& fields) {
  switch (fields.sub) {
    case kRegistered:
      if (fields.kind == kControl) Listen();
      break;
    case kAddressesReceived: {
      // The accepted connection gets a thread of its own, which must see the key before it applies
      // any input.
      const bool input = m_inputListener.Listen([this](int fd) {
        m_directInput.Reset(fd);
        m_threads.Start([this] { Input(m_directInput, true); });
      });
      const bool frame = m_frameListener.Listen([this](int fd) {
        RemoteSockets::SetBuffers(fd, kFrameBuffers, kFrameBuffers);
        m_directFrame.Reset(fd);
        m_threads.Start([this] { StartFrames(m_directFrame, true); });
      });
      // The viewer is told to connect only when both ports accept.
      if (input && frame) {
        m_inputState = 1;
        m_frameState = 1;
        m_control.Send(RelayControl(m_key, kListening));
      }
      break;
    }
    case kDirectFailed:
      m_inputListener.Stop();
      m_frameListener.Stop();
      // Whatever reached the ports meanwhile is not the viewer.
      m_directInput.Shutdown();
      m_directFrame.Shutdown();
      m_control.Send(PeerSignal(kSignalDirectFailed, m_key));
      break;
    case kRelayedOpen:
      OpenRelayed();
      break;
    case kRelayedReady:
      m_state = kStateRunning;
      break;
    case kIncompatible:
      if (m_events.incompatible) m_events.incompatible();
      break;
    default:
      break;
  }
}

// Only binds the two ports and tells their numbers; accepting starts with kAddressesReceived.
void HelperSession::Listen() {
  const std::uint32_t address = RemoteSockets::HostAddress();
  if (!m_inputListener.Bind(address) || !m_frameListener.Bind(address)) {
    LogError(__FILE__, __LINE__, u"remote assistance: no listening ports\r\n");
    return;
  }
  RemoteSockets::SetBuffers(m_frameListener.Fd(), kFrameBuffers, kFrameBuffers);
  RemoteSockets::SetNoDelay(m_frameListener.Fd());
  m_control.Send(PeerAddresses(m_key, address, m_inputListener.Port(), m_frameListener.Port()));
}

void HelperSession::OpenRelayed() {
  const auto open = [this](RemoteConnection& connection, std::uint16_t kind) {
    const int fd = RemoteSockets::CreateSocket();
    if (fd < 0) return;
    if (kind == kFrame) {
      // Set before connecting, because TCP settles its window scaling during the handshake.
      RemoteSockets::SetBuffers(fd, kFrameBuffers, kFrameBuffers);
      RemoteSockets::SetNoDelay(fd);
    }
    if (!RemoteSockets::ConnectWithin(fd, m_relay.address, m_relay.port, kConnectMs)) {
      int closing = fd;
      RemoteSockets::CloseSocket(closing);
      return;
    }
    connection.Reset(fd);
    connection.Send(Register(m_key, kind, kHelped));
  };
  open(m_relayInput, kInput);
  open(m_relayFrame, kFrame);
  // Set after both connections were tried: from now on Heartbeats sends on the relayed input
  // connection too.
  m_relayed = true;
  // Replaces the quality before the frame thread starts, so the pipeline begins with it.
  m_quality = kRelayedQuality;
  m_threads.Start([this] {
    if (Acknowledged(m_relayInput, kInput)) Input(m_relayInput, false);
  });
  m_threads.Start([this] {
    if (!Acknowledged(m_relayFrame, kFrame)) return;
    StartFrames(m_relayFrame, false);
    // Follows StartFrames, so the relay hears of readiness after the pipeline has been set up.
    m_control.Send(RelayControl(m_key, kRelayedReady));
  });
}

// The first record on a relayed connection must confirm the registration of this key and this
// kind; anything else, or 10 seconds without it, leaves the connection unused.
bool HelperSession::Acknowledged(RemoteConnection& connection, std::uint16_t kind) {
  std::uint8_t answer[24];
  if (!RemoteSockets::RecvRecord(connection.Fd(), answer, sizeof answer, kAckWaitSeconds))
    return false;
  const auto fields = ReadRelayControl(answer, Order::kLittle);
  return fields && fields->key == m_key && fields->sub == kRegistered && fields->kind == kind;
}

// A direct peer must open with a viewer's registration for the same key and kind. The connection
// is shut down otherwise, before any input or frame passes.
bool HelperSession::ProvesKey(RemoteConnection& connection, std::uint16_t kind) {
  std::uint8_t message[28];
  const bool read =
      RemoteSockets::RecvRecord(connection.Fd(), message, sizeof message, kAckWaitSeconds);
  const auto fields = read ? ReadRegister(message) : std::nullopt;
  if (fields && fields->key == m_key && fields->kind == kind && fields->role == kViewer)
    return true;
  LogError(__FILE__, __LINE__, u"remote assistance: a direct connection without the key\r\n");
  connection.Shutdown();
  return false;
}

// Used for direct connections only; relayed ones become running through kRelayedReady. Input
// accepted without frames leaves the state as it is.
void HelperSession::UpdateDirectState() {
  if (m_closed) return;
  if (m_frameState == 2 && m_inputState == 2)
    m_state = kStateRunning;
  else if (m_frameState == 2)
    m_state = kStateFrameAccepted;
}

void HelperSession::StartFrames(RemoteConnection& connection, bool verify) {
  if (verify && !ProvesKey(connection, kFrame)) return;
  std::lock_guard lock(m_pipelineLock);
  // The first frame connection to get here keeps the pipeline; a later one finds it set and does
  // nothing.
  if (m_pipeline || m_closed) return;
  HelperFramePipeline::Hooks hooks;
  hooks.resized = [this](ScreenSource::Size size) { SendGeometry(size); };
  hooks.ended = [this] { ReportEnd(); };
  m_pipeline = std::make_unique<HelperFramePipeline>(m_source, connection, std::move(hooks));
  m_pipeline->SetQuality(m_quality);
  m_pipeline->Start();
  if (m_captureEnabled) m_pipeline->EnableCapture();
  m_frameState = 2;
  if (verify) UpdateDirectState();
}

// Messages are 16 bytes for a heartbeat and 32 for an input event, so the first half decides
// whether a second is read. done keeps a partly read half across time-outs.
void HelperSession::Input(RemoteConnection& connection, bool verify) {
  if (verify && !ProvesKey(connection, kInput)) return;
  m_inputState = 2;
  if (verify) UpdateDirectState();
  const int fd = connection.Fd();
  std::uint8_t message[32];
  std::size_t done = 0;
  while (!m_closed) {
    const long got = RemoteSockets::RecvExact(fd, message, 16, done, kInputHeadWaitSeconds);
    if (got < 0) break;
    if (got == 0) continue;
    done = 0;
    if (ReadCommand(message, Order::kNetwork) == kHeartbeat) continue;
    if (!RemoteSockets::RecvRecord(fd, message + 16, 16, kInputBodyWaitSeconds)) break;
    const auto event = ReadInput(message);
    // All 32 bytes are already read, so an event that cannot be understood is skipped without
    // losing the place in the stream.
    if (!event) continue;
    ScreenSource::Size size = m_firstSize;
    {
      std::lock_guard lock(m_pipelineLock);
      // The pipeline's size follows changes of the screen; the size from construction serves until
      // there is one.
      if (m_pipeline) size = m_pipeline->Size();
    }
    ApplyInputEvent(*event, size.width, size.height, m_sink);
  }
}

void HelperSession::Heartbeats() {
  const Bytes heartbeat = Heartbeat();
  std::unique_lock lock(m_heartbeatLock);
  // Wakes once a second, or at once when the session closes, which ends the loop.
  while (!m_heartbeatCv.wait_for(lock, 1000ms, [this] { return m_closed.load(); })) {
    if (m_state != kStateRunning) continue;
    // Shut takes this lock before it shuts the connections down, so holding it during a blocked
    // send would keep Shut from ending that send.
    lock.unlock();
    const bool sent = m_control.Send(heartbeat) && (!m_relayed || m_relayInput.Send(heartbeat));
    lock.lock();
    if (!sent) {
      // ReportEnd calls Shut, which locks the same mutex; keeping it here would deadlock.
      lock.unlock();
      ReportEnd();
      return;
    }
  }
}
