#pragma once
// The viewer's side of one remote-assistance session: it registers with the relay, connects
// its input and frame connections straight to the helped side (proving the session's key on
// each) or, when that fails, through the relay, receives frame messages with bandwidth
// measuring, decodes each changed rectangle into the screen buffer and sends the user's input
// events, heartbeats, the quality and the end. One viewer session runs in a process at a time.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "BandwidthMeter.h"
#include "RemoteConnection.h"
#include "RemoteEndpoint.h"
#include "RemoteWire.h"
#include "SessionThreads.h"
#include "ViewerLink.h"

class ScreenBuffer;

class ViewerSession : public ViewerLink {
 public:
  struct Events {
    // The session broke by itself: the relay unreachable, a failed heartbeat, the frame flow
    // ended. Once, from a session thread (or the caller of SendHeartbeat).
    std::function<void()> failed;
    std::function<void()> incompatible;
    // The rate fell below the limit in high-definition mode: once per session.
    std::function<void()> bandwidthLow;
    // The relay ended the session (command 23).
    std::function<void()> ended;
    // A rectangle was drawn into the screen buffer.
    std::function<void()> frameDrawn;
  };
  enum ControlState { kStateClosed = 0, kStateRegistered = 1, kStateRunning = 3 };

  ViewerSession(RemoteEndpoint relay, std::uint64_t key, ScreenBuffer& screen, Events events);
  ~ViewerSession() override;
  ViewerSession(const ViewerSession&) = delete;
  ViewerSession& operator=(const ViewerSession&) = delete;

  // Starts the control thread. False when another viewer session runs in the process.
  bool Start();
  // Sends the end command when registered, then closes.
  void End();
  // Closes the connections and joins every thread. Not from an event.
  void Close();
  bool Closed() const override { return m_closed; }

  // Sent only while the session runs, the input connection is ready and a frame was drawn.
  bool SendInput(const RemoteWire::InputEvent& event) override;
  // On the control connection; while running also on the input connection, and when relayed
  // on the frame connection. False (and the failure reported) when a send failed.
  bool SendHeartbeat() override;
  // Fluent mode (20) or high definition (40 relayed, 80 direct).
  bool SetHighDefinition(bool on) override;

  int State() const override { return m_state; }
  bool Relayed() const { return m_relayed; }
  bool FirstFrameDrawn() const override { return m_firstDrawn; }
  double Rate() const override;

 private:
  struct Slot {
    RemoteWire::TileHeader tile;
    std::vector<std::uint8_t> jpeg;
  };

  void Control();
  void OnRelayControl(const RemoteWire::RelayControlFields& fields);
  void ConnectDirect();
  void ConnectRelayed();
  void Acknowledge(RemoteConnection& connection, std::uint16_t kind, std::atomic<int>& state);
  void ReceiveFrames();
  void Decode();
  void Shut();
  void ReportFailure();

  const RemoteEndpoint m_relay;
  const RemoteWire::SessionKey m_key;
  ScreenBuffer& m_screen;
  Events m_events;

  std::atomic<bool> m_closed{false};
  std::atomic<bool> m_claimed{false};
  std::atomic<bool> m_failureReported{false};
  std::atomic<int> m_state{kStateClosed};
  std::atomic<int> m_inputState{0};
  std::atomic<int> m_frameState{0};
  std::atomic<bool> m_relayed{false};
  std::atomic<bool> m_highDefinition{true};
  std::atomic<bool> m_firstDrawn{false};
  std::atomic<bool> m_receiving{false};

  std::uint32_t m_peerAddress = 0;
  std::uint16_t m_inputPort = 0;
  std::uint16_t m_framePort = 0;

  RemoteConnection m_control;
  RemoteConnection m_directInput;
  RemoteConnection m_directFrame;
  RemoteConnection m_relayInput;
  RemoteConnection m_relayFrame;

  mutable std::mutex m_meterLock;
  BandwidthMeter m_meter;

  std::mutex m_slotLock;
  std::condition_variable m_slotCv;
  Slot m_slot;
  bool m_slotFull = false;
  bool m_decoderEnded = false;

  SessionThreads m_threads;
};
