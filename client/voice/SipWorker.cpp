/*
 * Runs the libre SIP stack on one thread and turns queued engine commands and network events into
 * registrations, calls and audio. Run sets up the stack, answers the start promise and stays in
 * re_main until Quit has let the last transactions finish. Other threads enter only through Post;
 * the commands, the SIP callbacks and the frame clock of each call all run in the loop, so m_calls
 * and the sessions need no lock. A call is built by NewCall, gets its media from MediaAgreed and
 * normally ends in ForgetCall, which also tells the engine.
 */
#include "SipWorker.h"

#include <re.h>
#include <rem.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <optional>

#include "JitterBuffer.h"
#include "Log.h"

namespace {

constexpr std::uint8_t kPayloadPcmu = 0;
// Has to agree with kVoiceFrameSamples: at 8000 Hz, 20 ms are 160 samples. OnClock counts time in
// this unit while SendFrame advances the RTP timestamp in samples.
constexpr std::uint64_t kFrameMs = 20;
constexpr std::size_t kMaxPayload = 1500;
constexpr std::uint16_t kRtpFirstPort = 10000;
constexpr std::uint16_t kRtpLastPort = 60000;
// How long Destroy lets the last BYE and un-REGISTER run before the stack is closed by force.
constexpr std::uint64_t kQuitGraceMs = 1500;

// A pl is a pointer with a length and no terminator, so the length has to be passed on.
std::string Text(const pl& text) {
  return std::string(text.p ? text.p : "", text.l);
}

// Multiplies and cuts the fraction off towards zero: 20000 at 0.5 gives 10000, -3 at 0.5 gives -1.
// The clamp keeps the conversion back to 16 bits defined for any level.
std::int16_t Scaled(std::int16_t sample, float level) {
  const float value = static_cast<float>(sample) * level;
  return static_cast<std::int16_t>(std::clamp(value, -32768.0f, 32767.0f));
}

}  // namespace

// One call on the worker: its session, its SDP and its RTP socket, the 20 ms clock that sends a
// frame and plays one from the jitter buffer, and the device streams.
struct SipWorker::Call {
  explicit Call(const SipEngineOptions& options)
      : jitter(options.jitterDepth, options.jitterCapacity) {}

  SipWorker* worker = nullptr;
  std::int32_t id = -1;
  // The record handed to the engine by ReportCall; NewCall fills in only the id and the remote
  // name.
  VoiceCall view;
  sipsess* session = nullptr;
  sdp_session* sdp = nullptr;
  sdp_media* media = nullptr;
  struct rtp_sock* rtp = nullptr;  // "struct": a function has the same name
  tmr clock{};
  // Where frames are sent and the only source heard; valid once haveRemote is set.
  sa remote{};
  bool haveRemote = false;
  std::unique_ptr<AudioCapture> capture;
  std::unique_ptr<AudioPlayback> playback;
  JitterBuffer jitter;
  float micLevel = 1.0f;
  float soundLevel = 1.0f;
  std::uint32_t timestamp = 0;
  std::uint64_t clockStart = 0;
  std::uint64_t framesSent = 0;

  ~Call() {
    // The timer is linked into the loop by address, so it must be off the list before this
    // object's memory goes.
    tmr_cancel(&clock);
    // The session goes first: ending it sends BYE or CANCEL (or the refusal of a call not yet
    // answered).
    mem_deref(session);
    mem_deref(rtp);
    // The media line belongs to the SDP session and goes with it, so media has no release of its
    // own.
    mem_deref(sdp);
  }

  // Opens the RTP socket and the SDP session with the one PCMU format.
  int Prepare(const std::string& localIp) {
    // Each step runs only if those before it succeeded. Whatever was made before a failure is
    // released by the destructor, since the pointers start out null and mem_deref accepts null.
    sa ip{};
    int err = sa_set_str(&ip, localIp.c_str(), 0);
    if (!err) err = sdp_session_alloc(&sdp, &ip);
    if (!err)
      err = rtp_listen(&rtp, IPPROTO_UDP, &ip, kRtpFirstPort, kRtpLastPort, false, OnRtp, nullptr,
                       this);
    // The RTP socket is opened before this because the SDP has to name the port it got from the
    // range.
    if (!err) err = sdp_media_add(&media, sdp, "audio", sa_port(rtp_local(rtp)), "RTP/AVP");
    // "0" is the static RTP payload type of PCMU, the same number that SendFrame writes and OnRtp
    // checks as kPayloadPcmu.
    if (!err)
      err = sdp_format_add(nullptr, media, false, "0", "PCMU", kVoiceSampleRate, 1, nullptr,
                           nullptr, nullptr, false, nullptr);
    if (!err) err = sdp_media_set_lattr(media, true, "ptime", "%u", unsigned(kFrameMs));
    return err;
  }

  // After an offer or an answer from the peer: where the media goes, and the clock started.
  // False when the peer offered no PCMU.
  bool MediaAgreed() {
    // A null result means that no format of the peer matches the one offered here. The SDP must
    // have been decoded before this is called.
    if (!sdp_media_rformat(media, nullptr)) return false;
    const sa* address = sdp_media_raddr(media);
    if (!address || !sa_isset(address, SA_ALL)) return false;
    sa_cpy(&remote, address);
    // A later offer or answer may move the remote address, but the clock is started just once;
    // starting it again would break the count of frames since clockStart.
    if (!haveRemote) {
      haveRemote = true;
      clockStart = tmr_jiffies();
      tmr_start(&clock, kFrameMs, OnClock, this);
    }
    return true;
  }

  void SendFrame() {
    std::array<std::int16_t, kVoiceFrameSamples> frame{};
    // With no capture device, or no frame ready, silence is sent, so the stream and its timestamps
    // go on without a gap.
    if (!capture || !capture->ReadFrame(frame)) frame.fill(0);
    mbuf* packet = mbuf_alloc(RTP_HEADER_SIZE + kVoiceFrameSamples);
    if (!packet) return;
    // Room for the header is left in front of the payload; rtp_send writes the header there and
    // needs the position back at the start of the payload, hence the same assignment after the
    // loop.
    packet->pos = RTP_HEADER_SIZE;
    for (const std::int16_t sample : frame)
      mbuf_write_u8(packet, g711_pcm2ulaw(Scaled(sample, micLevel)));
    packet->pos = RTP_HEADER_SIZE;
    // The marker bit is set on the first frame only, to show the start of the stream.
    const int err = rtp_send(rtp, &remote, false, framesSent == 0, kPayloadPcmu, timestamp, packet);
    if (err) LogError(__FILE__, __LINE__, u"rtp send failed: %d\r\n", err);
    mem_deref(packet);
    // Advanced even when the send failed, so the receiver sees one lost frame and the later ones
    // keep their place in time.
    timestamp += kVoiceFrameSamples;
    ++framesSent;
  }

  void PlayFrame() {
    // Take may have no frame to give; nothing is written to the device for that tick.
    std::optional<JitterBuffer::Frame> frame = jitter.Take();
    if (frame && playback) playback->WriteFrame(*frame);
  }

  static void OnClock(void* arg) {
    auto* call = static_cast<Call*>(arg);
    call->SendFrame();
    call->PlayFrame();
    // The next frame is due at a whole number of frames after the start, so that the clock
    // does not drift with the timer's lateness.
    const std::uint64_t due = call->clockStart + (call->framesSent + 1) * kFrameMs;
    const std::uint64_t now = tmr_jiffies();
    tmr_start(&call->clock, due > now ? due - now : 0, OnClock, call);
  }

  static void OnRtp(const sa* source, const rtp_header* header, mbuf* packet, void* arg) {
    auto* call = static_cast<Call*>(arg);
    // Only the address the session agreed on is heard.
    if (!call->haveRemote || !source || !sa_cmp(source, &call->remote, SA_ALL)) return;
    if (!header || header->pt != kPayloadPcmu || !packet) return;
    // PCMU has one byte per sample, so the payload length is also the number of samples; anything
    // beyond kMaxPayload is left out.
    const std::size_t bytes = std::min(mbuf_get_left(packet), kMaxPayload);
    if (bytes == 0 || !call->playback) return;
    JitterBuffer::Frame samples(bytes);
    const std::uint8_t* payload = mbuf_buf(packet);
    for (std::size_t i = 0; i < bytes; ++i)
      samples[i] = Scaled(g711_ulaw2pcm(payload[i]), call->soundLevel);
    // Played on the clock, in the order of the sequence numbers.
    call->jitter.Put(header->seq, std::move(samples));
  }

  // The SDP of an offer that arrived in a request or a response; the answer goes back.
  static int OnOffer(mbuf** description, const sip_msg* msg, void* arg) {
    auto* call = static_cast<Call*>(arg);
    // "true" marks the SDP as an offer and "false" in OnAnswer as an answer. An error returned
    // from either handler tells libre that the description was not accepted.
    int err = sdp_decode(call->sdp, msg->mb, true);
    if (err) return err;
    if (!call->MediaAgreed()) return EPROTO;
    return sdp_encode(description, call->sdp, false);
  }

  static int OnAnswer(const sip_msg* msg, void* arg) {
    auto* call = static_cast<Call*>(arg);
    const int err = sdp_decode(call->sdp, msg->mb, false);
    if (err) return err;
    return call->MediaAgreed() ? 0 : EPROTO;
  }

  // The result is dropped on purpose: an early answer that does not fit does not end the call,
  // because the final answer is still to come through OnAnswer.
  static void OnProgress(const sip_msg* msg, void* arg) {
    // An early answer (183 with SDP) starts the media before the call is confirmed.
    if (msg && mbuf_get_left(msg->mb) > 0 && msg_ctype_cmp(&msg->ctyp, "application", "sdp"))
      (void)OnAnswer(msg, arg);
  }

  // The engine changes only the confirmed flag on this report, and only if the call is still
  // listed.
  static void OnEstablished(const sip_msg*, void* arg) {
    auto* call = static_cast<Call*>(arg);
    call->view.confirmed = true;
    call->worker->m_engine.ReportCall(call->view, false);
  }

  static void OnClosed(int err, const sip_msg* msg, void* arg) {
    auto* call = static_cast<Call*>(arg);
    if (err || (msg && msg->scode >= 300))
      LogError(__FILE__, __LINE__, u"voice call %d ended: %d %d\r\n", call->id, err,
               msg ? int(msg->scode) : 0);
    // Destroys the call, so nothing may touch it afterwards. The id is passed by value because the
    // original lies in the object being freed.
    call->worker->ForgetCall(call->id);
  }
};

SipWorker::SipWorker(SipVoiceEngine& engine, AudioBackend& backend, const SipEngineOptions& options)
    : m_engine(engine), m_backend(backend), m_options(options), m_quitTimer(new tmr{}) {}

SipWorker::~SipWorker() = default;

void SipWorker::Run(std::promise<std::uint16_t> started) {
  static std::once_flag once;
  // libre_init serves the whole process and runs once; its result is kept, so later engines see an
  // earlier failure too. re_thread_init is needed for every worker thread.
  static int initError = 0;
  std::call_once(once, [] { initError = libre_init(); });
  if (initError || re_thread_init() != 0) {
    started.set_value(0);
    return;
  }
  // libre indexes its poll table by descriptor number: the table covers every descriptor the
  // process may open.
  rlimit limit{};
  const int maxFds =
      getrlimit(RLIMIT_NOFILE, &limit) == 0 ? int(std::min<rlim_t>(limit.rlim_cur, 65536)) : 4096;
  int err = fd_setsize(maxFds);

  sa local{};
  std::string ip = m_options.bindAddress;
  if (!err) err = sa_set_str(&local, ip.c_str(), m_options.sipPort);
  // A wildcard address is fine for listening but useless to a peer in SDP, so the host's default
  // source address is used there. The socket itself still binds to the wildcard in local.
  if (!err && sa_is_any(&local)) {
    sa source{};
    err = net_default_source_addr_get(AF_INET, &source);
    if (!err) {
      char text[64] = {};
      sa_ntop(&source, text, sizeof text);
      ip = text;
    }
  }
  m_localIp = ip;
  tmr_init(m_quitTimer.get());
  if (!err) err = mqueue_alloc(&m_queue, OnCommand, this);
  if (!err) err = sip_alloc(&m_sip, nullptr, 32, 32, 32, "Pelquardo", OnExit, this);
  if (!err) err = sip_transp_add(m_sip, SIP_TRANSP_UDP, &local);
  if (!err) err = sipsess_listen(&m_sessions, m_sip, 32, OnIncoming, this);
  sa bound{};
  if (!err) {
    sa toward{};
    // The address only helps libre to pick the transport, and nothing is sent to it. The result
    // tells the real port, which matters when sipPort is 0.
    sa_set_str(&toward, m_localIp.c_str(), 5060);
    err = sip_transp_laddr(m_sip, &bound, SIP_TRANSP_UDP, &toward);
  }
  if (err) {
    LogError(__FILE__, __LINE__, u"voice engine start failed: %d\r\n", err);
    // Undone in reverse order of creation; steps that were not reached left null pointers, which
    // mem_deref ignores.
    mem_deref(m_sessions);
    mem_deref(m_sip);
    mem_deref(m_queue);
    m_sessions = nullptr;
    m_sip = nullptr;
    m_queue = nullptr;
    fd_setsize(0);
    re_thread_close();
    started.set_value(0);
    return;
  }
  m_port = sa_port(&bound);
  m_running = true;
  // From here Init may return on the other thread, before the first device read, which waits in
  // the queue until re_main runs.
  started.set_value(m_port);
  // The device table is read first, and again at every change the back-end reports.
  PostKind(EngineCommand::Kind::ReadDevices);
  m_backend.WatchDevices([this] { PostKind(EngineCommand::Kind::ReadDevices); });

  re_main(nullptr);

  // Stops the watch even if the loop ended without Quit, so that the back-end no longer calls into
  // a worker about to be freed.
  m_backend.WatchDevices({});
  tmr_cancel(m_quitTimer.get());
  // Calls and registration need the session socket and the SIP stack to say goodbye, so they go
  // before them. After Quit most of these are already null and the steps do nothing.
  m_calls.clear();
  m_registrar.reset();
  mem_deref(m_registration);
  mem_deref(m_sessions);
  mem_deref(m_sip);
  {
    // Taken because another thread may be inside Post with this queue; once it is null, Post
    // returns false.
    std::lock_guard guard(m_pendingLock);
    mem_deref(m_queue);
    m_queue = nullptr;
  }
  m_registration = nullptr;
  m_sessions = nullptr;
  m_sip = nullptr;
  fd_setsize(0);
  re_thread_close();
}

bool SipWorker::Post(std::unique_ptr<EngineCommand> command) {
  // The queue only wakes the loop; the commands stay ours until the loop takes them, so one
  // that the loop never reaches (posted as it quits) goes with the worker.
  std::lock_guard guard(m_pendingLock);
  if (!m_queue) return false;
  m_pending.push_back(std::move(command));
  // One wake-up is pushed for each command, and OnCommand takes one command for each wake-up, so
  // commands run in the order posted. The lock is held throughout, so on failure the last element
  // is still the one just added.
  if (mqueue_push(m_queue, 0, nullptr) != 0) {
    m_pending.pop_back();
    return false;
  }
  return true;
}

bool SipWorker::PostKind(EngineCommand::Kind kind) {
  auto command = std::make_unique<EngineCommand>();
  command->kind = kind;
  return Post(std::move(command));
}

void SipWorker::OnCommand(int, void*, void* arg) {
  auto* worker = static_cast<SipWorker*>(arg);
  std::unique_ptr<EngineCommand> command;
  {
    std::lock_guard guard(worker->m_pendingLock);
    // The lock ends with this block, before Handle runs, so callers can go on posting while a long
    // command is worked on.
    if (worker->m_pending.empty()) return;
    command = std::move(worker->m_pending.front());
    worker->m_pending.pop_front();
  }
  worker->Handle(*command);
}

void SipWorker::Handle(EngineCommand& command) {
  // After Quit the loop still runs for a while to finish transactions; commands that arrive then
  // are dropped, as the sessions are gone.
  if (!m_running) return;
  switch (command.kind) {
    case EngineCommand::Kind::Register:
      Register(command.account);
      break;
    case EngineCommand::Kind::Unregister:
      // Releasing the registration makes libre send the un-REGISTER. mem_deref returns null, so
      // the pointer is cleared in the same step.
      m_registration = static_cast<sipreg*>(mem_deref(m_registration));
      m_registrar.reset();
      break;
    case EngineCommand::Kind::Call:
      PlaceCall(command);
      break;
    case EngineCommand::Kind::HangUp:
      ForgetCall(command.callId);
      break;
    case EngineCommand::Kind::SoundLevel:
    case EngineCommand::Kind::MicLevel:
      // A level for a call that has ended is ignored. One set right after MakeCall is not lost,
      // since the queue keeps the order and the call is made first.
      if (const auto found = m_calls.find(command.callId); found != m_calls.end()) {
        float& level = command.kind == EngineCommand::Kind::SoundLevel ? found->second->soundLevel
                                                                       : found->second->micLevel;
        level = std::clamp(command.level, 0.0f, 1.0f);
      }
      break;
    case EngineCommand::Kind::ReadDevices:
      m_engine.ReportDevices(m_backend.Devices());
      break;
    case EngineCommand::Kind::Quit:
      Quit();
      break;
  }
}

void SipWorker::Register(const VoiceAccount& account) {
  // The old registration and its registrar go first, so calls from the former server are no longer
  // accepted while the new one is being set up.
  m_registration = static_cast<sipreg*>(mem_deref(m_registration));
  m_registrar.reset();
  m_account = account;
  // The server is "a.b.c.d" or "a.b.c.d:port", port 5060 when none.
  auto registrar = std::make_unique<sa>();
  if (sa_decode(registrar.get(), account.server.data(), account.server.size()) == 0 ||
      sa_set_str(registrar.get(), account.server.c_str(), 5060) == 0)
    m_registrar = std::move(registrar);
  else
    LogError(__FILE__, __LINE__, u"voice server is not an address: calls are refused\r\n");
  // A server given by host name is still registered with and can still be called through; only
  // arriving calls need m_registrar, which is compared with their source address.
  const std::string server = "sip:" + account.server;
  const std::string aor = "sip:" + account.user + "@" + account.server;
  const int err =
      sipreg_register(&m_registration, m_sip, server.c_str(), aor.c_str(), nullptr, aor.c_str(),
                      m_options.registrationExpires, account.user.c_str(), nullptr, 0, 0, OnAuth,
                      this, false, OnRegistration, this, nullptr, nullptr);
  if (err) {
    LogError(__FILE__, __LINE__, u"voice registration not sent: %d\r\n", err);
    m_engine.ReportRegistration(2);
  }
}

// Answers the challenges to the registration and to calls alike, from the account last registered.
// Both strings are handed over as libre memory, and the stack releases them.
int SipWorker::OnAuth(char** user, char** password, const char*, void* arg) {
  auto* worker = static_cast<SipWorker*>(arg);
  if (worker->m_account.user.empty()) return EAUTH;
  int err = str_dup(user, worker->m_account.user.c_str());
  if (!err) err = str_dup(password, worker->m_account.credential.c_str());
  return err;
}

void SipWorker::OnRegistration(int err, const sip_msg* msg, void* arg) {
  auto* worker = static_cast<SipWorker*>(arg);
  if (err) {
    LogError(__FILE__, __LINE__, u"voice registration failed: %d\r\n", err);
    worker->m_engine.ReportRegistration(2);
    return;
  }
  // Provisional answers decide nothing. A final one gives state 1 for 200 to 299 and state 2 for
  // the rest; libre renews the registration by itself, so this runs again during its life and can
  // turn 1 into 2.
  if (!msg || msg->scode < 200) return;
  if (msg->scode < 300) {
    worker->m_engine.ReportRegistration(1);
    return;
  }
  LogError(__FILE__, __LINE__, u"voice registration refused: %d\r\n", int(msg->scode));
  worker->m_engine.ReportRegistration(2);
}

// Makes the call and enters it in m_calls, or returns null with nothing entered. The pointer
// returned stays valid until the entry is removed, because the map holds the call by unique_ptr.
SipWorker::Call* SipWorker::NewCall(std::int32_t id, std::string remoteName) {
  auto call = std::make_unique<Call>(m_options);
  call->worker = this;
  call->id = id;
  call->view.id = id;
  call->view.remoteName = std::move(remoteName);
  if (call->Prepare(m_localIp) != 0) return nullptr;
  // The device choice is read once for each call, so a new selection takes effect with the next
  // one. The index is -1 when none was chosen.
  call->capture = m_backend.OpenCapture(m_engine.m_micDevice.load());
  call->playback = m_backend.OpenPlayback(m_engine.m_soundDevice.load());
  Call* raw = call.get();
  m_calls[id] = std::move(call);
  return raw;
}

void SipWorker::ForgetCall(std::int32_t id) {
  const auto found = m_calls.find(id);
  if (found == m_calls.end()) return;
  // The entry leaves the map before the call is destroyed, so ending the session cannot find it
  // there again. A second request for the same id returns above, and the end is reported once.
  std::unique_ptr<Call> call = std::move(found->second);
  m_calls.erase(found);
  call.reset();
  m_engine.ReportCallEnded(id);
}

void SipWorker::PlaceCall(const EngineCommand& command) {
  Call* call = NewCall(command.callId, command.remoteName);
  if (!call) {
    // MakeCall has already listed this id, so a call that could not be built must be reported as
    // ended or it would stay listed.
    m_engine.ReportCallEnded(command.callId);
    return;
  }
  const std::string user = m_account.user.empty() ? std::string("pelquardo") : m_account.user;
  // Without an account the caller is named by this engine's own address and port, so a full SIP
  // address can be called without registering.
  const std::string host =
      m_account.server.empty() ? m_localIp + ":" + std::to_string(m_port) : m_account.server;
  const std::string from = "sip:" + user + "@" + host;
  mbuf* offer = nullptr;
  int err = sdp_encode(&offer, call->sdp, true);
  if (!err)
    err = sipsess_connect(&call->session, m_sessions, command.target.c_str(), nullptr, from.c_str(),
                          user.c_str(), nullptr, 0, "application/sdp", offer, OnAuth, this, false,
                          Call::OnOffer, Call::OnAnswer, Call::OnProgress, Call::OnEstablished,
                          nullptr, nullptr, Call::OnClosed, call, nullptr);
  // Releases only this function's reference; the session holds its own for as long as it needs the
  // offer.
  mem_deref(offer);
  if (err) {
    LogError(__FILE__, __LINE__, u"voice call not placed: %d\r\n", err);
    ForgetCall(command.callId);
  }
}

void SipWorker::OnIncoming(const sip_msg* msg, void* arg) {
  static_cast<SipWorker*>(arg)->AcceptCall(msg);
}

void SipWorker::AcceptCall(const sip_msg* msg) {
  // Calls reach this engine through the voice server it registered with, and from nowhere else.
  if (!m_registration || !m_registrar || !sa_cmp(&msg->src, m_registrar.get(), SA_ALL)) {
    LogError(__FILE__, __LINE__, u"voice call refused: not from the voice server (port %u)\r\n",
             unsigned(sa_port(&msg->src)));
    (void)sip_treply(nullptr, m_sip, msg, 403, "Forbidden");
    return;
  }
  // Taken from the same counter as MakeCall's ids, so the two kinds of call cannot collide in the
  // list.
  const std::int32_t id = m_engine.NewCallId();
  Call* call = NewCall(id, Text(msg->from.uri.user));
  if (!call) {
    (void)sip_treply(nullptr, m_sip, msg, 500, "Server Internal Error");
    return;
  }
  // An INVITE without an offer, or with one that has no PCMU, is refused.
  if (!msg_ctype_cmp(&msg->ctyp, "application", "sdp") || sdp_decode(call->sdp, msg->mb, true) ||
      !call->MediaAgreed()) {
    (void)sip_treply(nullptr, m_sip, msg, 488, "Not Acceptable Here");
    // The engine has not heard of this call yet, so it is simply erased. From ReportCall on, a
    // failure has to go through ForgetCall, which takes it off the list.
    m_calls.erase(id);
    return;
  }
  m_engine.ReportCall(call->view, true);
  mbuf* answer = nullptr;
  const std::string user = m_account.user.empty() ? Text(msg->uri.user) : m_account.user;
  int err = sdp_encode(&answer, call->sdp, false);
  if (!err)
    err = sipsess_accept(&call->session, m_sessions, msg, 180, "Ringing", user.c_str(),
                         "application/sdp", nullptr, OnAuth, this, false, Call::OnOffer,
                         Call::OnAnswer, Call::OnEstablished, nullptr, nullptr, Call::OnClosed,
                         call, nullptr);
  if (!err) err = sipsess_answer(call->session, 200, "OK", answer, nullptr);
  mem_deref(answer);
  if (err) {
    LogError(__FILE__, __LINE__, u"voice call not answered: %d\r\n", err);
    // Once a session exists it answers for the request itself, and ForgetCall ends it; a direct
    // reply is needed only when none was made.
    if (!call->session) (void)sip_treply(nullptr, m_sip, msg, 500, "Server Internal Error");
    ForgetCall(id);
  }
}

void SipWorker::Quit() {
  // Set first, so that commands still queued are ignored while the stack winds down.
  m_running = false;
  m_backend.WatchDevices({});
  // Ending the calls and the registration starts their last requests. The SIP stack therefore has
  // to stay open, and sip_close without force calls OnExit when its transactions are done.
  m_calls.clear();
  m_registration = static_cast<sipreg*>(mem_deref(m_registration));
  m_sessions = static_cast<sipsess_sock*>(mem_deref(m_sessions));
  // The last BYE and un-REGISTER get their answers, for a while.
  tmr_start(m_quitTimer.get(), kQuitGraceMs, OnQuitTimeout, this);
  sip_close(m_sip, false);
}

void SipWorker::OnExit(void*) {
  // Makes re_main return, and Run goes on to its clean-up.
  re_cancel();
}

void SipWorker::OnQuitTimeout(void* arg) {
  // The peer did not answer within the grace time: the stack is closed by force and the loop
  // stopped, which bounds the wait in Destroy.
  sip_close(static_cast<SipWorker*>(arg)->m_sip, true);
  re_cancel();
}
