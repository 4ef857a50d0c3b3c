#pragma once
// The helped side of one remote-assistance session: the user whose screen is shown and whose
// mouse and keyboard the viewer drives. It registers with the relay, offers two listening
// ports for a direct connection (or connects to the relay when the direct attempt fails), runs
// the frame pipeline once the frame connection is ready and applies the viewer's input events
// to the input sink. A direct connection counts only once it has sent the register message
// with the session's key; each listening port takes one connection. One helped session runs
// in a process at a time. Start it only from the user's own accept.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "ControlReader.h"
#include "HelperFramePipeline.h"
#include "RemoteConnection.h"
#include "RemoteEndpoint.h"
#include "RemoteWire.h"
#include "SessionThreads.h"
#include "TcpListener.h"

class InputSink;
class ScreenSource;

class HelperSession {
 public:
  struct Events {
    // The session broke by itself (relay unreachable, a failed heartbeat, the frames ended);
    // once, from a session thread. The owner then closes it.
    std::function<void()> ended;
    // The relay judged the peer's version incompatible.
    std::function<void()> incompatible;
  };
  enum ControlState {
    kStateClosed = 0,
    kStateRegistered = 1,
    kStateFrameAccepted = 2,
    kStateRunning = 3
  };

  HelperSession(RemoteEndpoint relay, std::uint64_t key, ScreenSource& source, InputSink& sink,
                Events events);
  ~HelperSession();
  HelperSession(const HelperSession&) = delete;
  HelperSession& operator=(const HelperSession&) = delete;

  // Starts the control thread. False when another helped session runs in the process.
  bool Start();
  // Closes the connections and joins every thread; the session cannot start again. Not from
  // an event.
  void Close();
  bool Closed() const { return m_closed; }

  int State() const { return m_state; }
  bool Relayed() const { return m_relayed; }
  std::uint16_t Quality() const { return m_quality; }
  // The pipeline's counts; 0 before the frame connection is ready.
  std::uint64_t TilesSent() const;
  std::uint64_t FrameHeartbeatsSent() const;

 private:
  void Control();
  void OnRelayControl(const RemoteWire::RelayControlFields& fields);
  void Listen();
  void OpenRelayed();
  void Heartbeats();
  // Reads and applies input events; verify: a direct connection first proves the key.
  void Input(RemoteConnection& connection, bool verify);
  // Starts the frames on the connection; verify as for Input.
  void StartFrames(RemoteConnection& connection, bool verify);
  // Waits for the relay's acknowledgement of a relayed data connection.
  bool Acknowledged(RemoteConnection& connection, std::uint16_t kind);
  bool ProvesKey(RemoteConnection& connection, std::uint16_t kind);
  void UpdateDirectState();
  void SendGeometry(ScreenSource::Size size);
  // Shuts the connections; the threads then end.
  void Shut();
  void ReportEnd();

  const RemoteEndpoint m_relay;
  const RemoteWire::SessionKey m_key;
  ScreenSource& m_source;
  InputSink& m_sink;
  Events m_events;
  const ScreenSource::Size m_firstSize;

  std::atomic<bool> m_closed{false};
  std::atomic<bool> m_claimed{false};
  std::atomic<bool> m_endReported{false};
  std::atomic<int> m_state{kStateClosed};
  std::atomic<int> m_inputState{0};
  std::atomic<int> m_frameState{0};
  std::atomic<bool> m_relayed{false};
  std::atomic<std::uint16_t> m_quality{RemoteWire::kDirectQuality};

  RemoteConnection m_control;
  RemoteConnection m_directInput;
  RemoteConnection m_directFrame;
  RemoteConnection m_relayInput;
  RemoteConnection m_relayFrame;
  TcpListener m_inputListener;
  TcpListener m_frameListener;

  mutable std::mutex m_pipelineLock;
  std::unique_ptr<HelperFramePipeline> m_pipeline;
  bool m_captureEnabled = false;

  std::mutex m_heartbeatLock;
  std::condition_variable m_heartbeatCv;

  SessionThreads m_threads;
};
