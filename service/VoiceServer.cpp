/*
 * Runs a SIP registrar, a two-party call bridge and a conference mixer on one libre event loop.
 * Requests enter through OnRequest (REGISTER) and OnInvite; Route checks the caller's binding,
 * then either Connect builds a Bridge of two legs or Join adds a Member to a Meeting. Libre's
 * callbacks carry raw Bridge, Member and Meeting pointers, so those objects live in unique_ptrs
 * and are destroyed on the loop's thread. Loop's maps need no lock for the same reason. Start
 * waits for the thread to report its port, and Stop reaches the loop through its message queue.
 */
#include "VoiceServer.h"

#include <re.h>
#include <rem.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <deque>
#include <future>
#include <map>
#include <set>
#include <string>

#include "Credentials.h"
#include "ServiceLog.h"

namespace {

constexpr std::uint8_t kPayloadPcmu = 0;
constexpr std::uint32_t kSampleRate = 8000;
// 20 ms at 8000 samples a second: 8000 * 0.020 = 160. It must change together with kFrameMs and
// kSampleRate.
constexpr std::size_t kFrameSamples = 160;
constexpr std::uint64_t kFrameMs = 20;
// At most 5 * 20 = 100 ms of audio waits per member, which bounds the delay the mixer can add.
constexpr std::size_t kQueuedFrames = 5;
constexpr std::uint64_t kNonceLifetimeMs = 300 * 1000;
// Challenges outstanding at once; a flood of them pushes the oldest out.
constexpr std::size_t kMaxNonces = 4096;
// In seconds, as SIP counts it; the constants ending in Ms are compared with tmr_jiffies(), which
// counts milliseconds.
constexpr std::uint32_t kMaxExpires = 3600;
constexpr std::uint64_t kStopGraceMs = 1000;
constexpr const char* kAddress = "127.0.0.1";

using Frame = std::array<std::int16_t, kFrameSamples>;

// A pl is a pointer and a length into the message's buffer without a terminator, so text that is
// kept or passed on as a C string is copied first.
std::string Text(const pl& text) {
  return std::string(text.p ? text.p : "", text.l);
}

// One side of a call or one meeting member: its session, SDP and RTP socket.
struct Leg {
  sipsess* session = nullptr;
  sdp_session* sdp = nullptr;
  sdp_media* media = nullptr;
  struct rtp_sock* rtp = nullptr;  // "struct": a function has the same name
  // Where this leg's RTP goes. It is meaningful only once haveRemote is set, which Agreed does.
  sa remote{};
  bool haveRemote = false;
  // Meeting members only: the frames heard and what was sent.
  std::deque<Frame> heard;
  std::uint32_t timestamp = 0;
  // Sets the RTP marker bit on the first packet only, which tells the receiver that a stretch of
  // audio begins.
  bool first = true;

  // The session goes first, since its callbacks use the other members. media has no release of its
  // own because it belongs to the SDP session. mem_deref accepts null, so a leg that Prepare left
  // half built is released the same way.
  ~Leg() {
    mem_deref(session);
    mem_deref(rtp);
    mem_deref(sdp);
  }

  // Opens the RTP socket before describing the media, because the SDP must announce the port that
  // rtp_listen picked from 10000 to 60000. Each step runs only if the ones before it succeeded,
  // and the first error is returned. What was already allocated stays in the leg for the
  // destructor.
  int Prepare(rtp_recv_h* onRtp, void* arg) {
    sa ip{};
    int err = sa_set_str(&ip, kAddress, 0);
    if (!err) err = sdp_session_alloc(&sdp, &ip);
    if (!err) err = rtp_listen(&rtp, IPPROTO_UDP, &ip, 10000, 60000, false, onRtp, nullptr, arg);
    if (!err) err = sdp_media_add(&media, sdp, "audio", sa_port(rtp_local(rtp)), "RTP/AVP");
    if (!err)
      err = sdp_format_add(nullptr, media, false, "0", "PCMU", kSampleRate, 1, nullptr, nullptr,
                           nullptr, false, nullptr);
    return err;
  }

  // After the peer's offer or answer: false when it has no PCMU or no address.
  bool Agreed() {
    // Must follow sdp_decode, which fills in the peer's side of the media. Every later offer or
    // answer passes through here as well, so a peer can move its RTP address during a call.
    const sa* address = sdp_media_raddr(media);
    if (!sdp_media_rformat(media, nullptr) || !address || !sa_isset(address, SA_ALL)) return false;
    sa_cpy(&remote, address);
    haveRemote = true;
    return true;
  }

  void Send(const Frame& frame) {
    if (!haveRemote) return;
    // PCMU takes one byte per sample, so a frame of 160 samples is 160 bytes of payload.
    mbuf* packet = mbuf_alloc(RTP_HEADER_SIZE + kFrameSamples);
    if (!packet) return;
    // Leaves room in front of the payload, where rtp_send writes the RTP header.
    packet->pos = RTP_HEADER_SIZE;
    for (const std::int16_t sample : frame)
      mbuf_write_u8(packet, g711_pcm2ulaw(sample));
    // Writing moved the position to the end; rtp_send expects it at the start of the payload.
    packet->pos = RTP_HEADER_SIZE;
    (void)rtp_send(rtp, &remote, false, first, kPayloadPcmu, timestamp, packet);
    mem_deref(packet);
    first = false;
    // RTP timestamps count samples and not milliseconds, so each 20 ms frame adds 160. Unsigned
    // wrap-around is normal for them.
    timestamp += kFrameSamples;
  }
};

}  // namespace

struct VoiceServer::Loop {
  struct Binding {
    std::string contact;
    // The source address of the REGISTER, not the one written in its Contact. Route compares an
    // INVITE's source with it.
    sa address{};
    std::uint64_t expiresAt = 0;
  };
  // A call between two users, the server on both paths.
  struct Bridge {
    Loop* loop = nullptr;
    Leg caller;
    Leg callee;
    // Set once the caller has been sent its 200. Until then the caller's audio is not relayed, and
    // a closing callee turns into a rejection of the caller.
    bool answered = false;
  };
  struct Meeting;
  struct Member {
    Meeting* meeting = nullptr;
    Leg leg;
  };
  struct Meeting {
    Loop* loop = nullptr;
    std::uint64_t id = 0;
    std::vector<std::unique_ptr<Member>> members;
    // A one-shot timer that OnMix starts again each time.
    tmr clock{};
    std::uint64_t clockStart = 0;
    // Mixes done since clockStart; the next due time is computed from it.
    std::uint64_t ticks = 0;
    // The running timer holds a pointer to this meeting, so it must be cancelled before the memory
    // goes.
    ~Meeting() { tmr_cancel(&clock); }
  };

  explicit Loop(VoiceCredentials& credentials) : credentials(credentials) {}

  VoiceCredentials& credentials;
  mqueue* queue = nullptr;
  sip* stack = nullptr;
  sip_lsnr* registrar = nullptr;
  sipsess_sock* sessions = nullptr;
  tmr stopTimer{};
  std::map<std::uint32_t, Binding> bindings;
  std::map<std::string, std::uint64_t> nonces;  // nonce, when issued
  // Keyed by the bridge's own address, so that a callback holding only the raw pointer can erase
  // its entry.
  std::map<Bridge*, std::unique_ptr<Bridge>> bridges;
  std::map<std::uint64_t, std::unique_ptr<Meeting>> meetings;

  // --- registrar

  static bool OnRequest(const sip_msg* msg, void* arg) {
    // False leaves the request to the stack's other listeners, among them the session socket that
    // takes INVITEs.
    if (pl_strcmp(&msg->met, "REGISTER") != 0) return false;
    static_cast<Loop*>(arg)->Register(msg);
    return true;
  }

  void Challenge(const sip_msg* msg) {
    const std::uint64_t now = tmr_jiffies();
    // Expired nonces go first, so a live one is pushed out only when 4096 are still valid.
    std::erase_if(nonces, [&](const auto& entry) { return now - entry.second > kNonceLifetimeMs; });
    if (nonces.size() >= kMaxNonces)
      nonces.erase(std::min_element(nonces.begin(), nonces.end(), [](const auto& a, const auto& b) {
        // The map is ordered by nonce text and not by age, so the oldest has to be searched for.
        return a.second < b.second;
      }));
    const std::string nonce = RandomHex(16);
    nonces[nonce] = now;
    (void)sip_replyf(stack, msg, 401, "Unauthorized",
                     "WWW-Authenticate: Digest realm=\"%s\", nonce=\"%s\", algorithm=MD5, "
                     "qop=\"auth\"\r\nContent-Length: 0\r\n\r\n",
                     std::string(VoiceCredentials::kRealm).c_str(), nonce.c_str());
  }

  // Whether the request's digest answer matches the user's secret; a stale or unknown nonce
  // gets a new challenge instead (nothing returned).
  std::optional<bool> Authenticated(const sip_msg* msg, std::uint32_t userId) {
    // The result has three values that Register tells apart: nothing means challenge again, false
    // means 403, true means go on. A request without credentials is the normal first step of a
    // registration and so gets nothing, while an undecodable header gets false.
    const sip_hdr* header = sip_msg_hdr(msg, SIP_HDR_AUTHORIZATION);
    if (!header) return std::nullopt;
    httpauth_digest_resp answer{};
    if (httpauth_digest_response_decode(&answer, &header->val) != 0) return false;
    const auto nonce = nonces.find(Text(answer.nonce));
    // The nonce is judged before the name and the digest, so a client whose nonce merely expired
    // is challenged again and not refused.
    if (nonce == nonces.end() || tmr_jiffies() - nonce->second > kNonceLifetimeMs)
      return std::nullopt;
    // The user name in the credentials must be the exact text UserName builds. This ties the
    // answer to the user in the To header, whose binding is about to change.
    if (pl_strcmp(&answer.realm, std::string(VoiceCredentials::kRealm).c_str()) != 0 ||
        pl_strcmp(&answer.username, VoiceCredentials::UserName(userId).c_str()) != 0)
      return false;
    // A copy, so the user may be forgotten on another thread meanwhile. No secret means no
    // session, which gives false.
    const std::optional<VoiceCredentials::Secret> secret = credentials.SecretOf(userId);
    return secret && httpauth_digest_response_auth(&answer, &msg->met, secret->data()) == 0;
  }

  void Register(const sip_msg* msg) {
    // The To header names the user being registered.
    const std::optional<std::uint32_t> userId = VoiceCredentials::UserId(Text(msg->to.uri.user));
    if (!userId) {
      (void)sip_reply(stack, msg, 404, "Not Found");
      return;
    }
    const std::optional<bool> authenticated = Authenticated(msg, *userId);
    if (!authenticated) {
      Challenge(msg);
      return;
    }
    if (!*authenticated) {
      ServiceLog("voice: registration of %u refused", unsigned(*userId));
      (void)sip_reply(stack, msg, 403, "Forbidden");
      return;
    }
    const sip_hdr* contactHeader = sip_msg_hdr(msg, SIP_HDR_CONTACT);
    sip_addr contact{};
    if (!contactHeader || sip_addr_decode(&contact, &contactHeader->val) != 0) {
      (void)sip_reply(stack, msg, 400, "Bad Contact");
      return;
    }
    // The Contact's own expires parameter wins over the Expires header, and without either the
    // maximum applies. The result is capped: a request for 7200 is granted 3600, and the 200
    // reports the granted value so that the client knows when to refresh.
    std::uint32_t expires = kMaxExpires;
    pl value{};
    if (msg_param_decode(&contact.params, "expires", &value) == 0)
      expires = pl_u32(&value);
    else if (const sip_hdr* header = sip_msg_hdr(msg, SIP_HDR_EXPIRES))
      expires = pl_u32(&header->val);
    expires = std::min(expires, kMaxExpires);
    // An expiry of 0 is how SIP unregisters, so the binding is dropped and not stored.
    if (expires == 0) {
      bindings.erase(*userId);
      (void)sip_reply(stack, msg, 200, "OK");
      return;
    }
    // One binding per user: registering from a second device replaces the first.
    Binding& binding = bindings[*userId];
    binding.contact = Text(contact.auri);
    sa_cpy(&binding.address, &msg->src);
    binding.expiresAt = tmr_jiffies() + std::uint64_t(expires) * 1000;
    (void)sip_replyf(stack, msg, 200, "OK", "Contact: <%r>;expires=%u\r\nContent-Length: 0\r\n\r\n",
                     &contact.auri, unsigned(expires));
  }

  // Expired bindings are removed here, when somebody asks for them. The pointer leads into the map
  // and holds only until that user's binding is erased, so use it at once.
  const Binding* BindingOf(std::uint32_t userId) {
    const auto found = bindings.find(userId);
    if (found == bindings.end()) return nullptr;
    if (found->second.expiresAt <= tmr_jiffies()) {
      bindings.erase(found);
      return nullptr;
    }
    return &found->second;
  }

  // --- calls

  static void OnInvite(const sip_msg* msg, void* arg) { static_cast<Loop*>(arg)->Route(msg); }

  void Route(const sip_msg* msg) {
    // Only a registered user calls, from where it registered.
    const std::optional<std::uint32_t> callerId =
        VoiceCredentials::UserId(Text(msg->from.uri.user));
    const Binding* callerBinding = callerId ? BindingOf(*callerId) : nullptr;
    // SA_ALL compares address and port, so a client whose source port changed has to register
    // again before it can call.
    if (!callerBinding || !sa_cmp(&callerBinding->address, &msg->src, SA_ALL)) {
      (void)sip_treply(nullptr, stack, msg, 403, "Forbidden");
      return;
    }
    // The legs are set up from the caller's offer, so an INVITE without an SDP body cannot be
    // served.
    if (!msg_ctype_cmp(&msg->ctyp, "application", "sdp")) {
      (void)sip_treply(nullptr, stack, msg, 488, "Not Acceptable Here");
      return;
    }
    const std::string target = Text(msg->uri.user);
    // The number of leading zeros selects the service: "SEVO_7" and "0SEVO_7" have 0 and 1 and
    // call user 7, while "00SEVO_7" has 2 and joins meeting 7. A target that is empty or all zeros
    // gives npos.
    const std::size_t zeros = target.find_first_not_of('0');
    if (zeros == std::string::npos) {
      (void)sip_treply(nullptr, stack, msg, 404, "Not Found");
      return;
    }
    if (zeros >= 2) {
      // Meeting numbers are parsed like user ids, so meeting 0 does not exist and gets 404.
      const std::optional<std::uint32_t> meeting =
          VoiceCredentials::UserId(std::string_view(target).substr(zeros));
      if (!meeting) {
        (void)sip_treply(nullptr, stack, msg, 404, "Not Found");
        return;
      }
      Join(msg, *meeting);
      return;
    }
    const std::optional<std::uint32_t> calleeId =
        VoiceCredentials::UserId(std::string_view(target).substr(zeros));
    const Binding* calleeBinding = calleeId ? BindingOf(*calleeId) : nullptr;
    if (!calleeBinding) {
      (void)sip_treply(nullptr, stack, msg, 480, "Temporarily Unavailable");
      return;
    }
    Connect(msg, calleeBinding->contact);
  }

  void Connect(const sip_msg* msg, const std::string& contact) {
    // Owned locally until both sessions exist, so each early return below destroys the legs and
    // closes their sockets.
    auto bridge = std::make_unique<Bridge>();
    bridge->loop = this;
    Bridge* raw = bridge.get();
    // Both sockets are opened and the caller's offer is checked before the first SIP reply, so a
    // caller without PCMU gets 488 and the callee never rings.
    if (raw->caller.Prepare(OnCallerRtp, raw) || raw->callee.Prepare(OnCalleeRtp, raw) ||
        sdp_decode(raw->caller.sdp, msg->mb, true) || !raw->caller.Agreed()) {
      (void)sip_treply(nullptr, stack, msg, 488, "Not Acceptable Here");
      return;
    }
    // The caller gets only 180 here. Its SDP answer waits for OnCalleeEstablished, so it is not
    // connected before somebody has picked up.
    int err =
        sipsess_accept(&raw->caller.session, sessions, msg, 180, "Ringing", "voice",
                       "application/sdp", nullptr, nullptr, nullptr, false, OnCallerOffer,
                       OnCallerAnswer, nullptr, nullptr, nullptr, OnCallerClosed, raw, nullptr);
    if (err) {
      (void)sip_treply(nullptr, stack, msg, 500, "Server Internal Error");
      return;
    }
    const std::string from = Text(msg->from.auri);
    mbuf* offer = nullptr;
    // The callee gets a fresh offer with the server's own port, which keeps the media passing
    // through the server.
    err = sdp_encode(&offer, raw->callee.sdp, true);
    if (!err)
      err = sipsess_connect(&raw->callee.session, sessions, contact.c_str(), nullptr, from.c_str(),
                            "voice", nullptr, 0, "application/sdp", offer, nullptr, nullptr, false,
                            OnCalleeOffer, OnCalleeAnswer, nullptr, OnCalleeEstablished, nullptr,
                            nullptr, OnCalleeClosed, raw, nullptr);
    mem_deref(offer);
    // The caller's session exists by now, so it is ended through sipsess_reject and no longer with
    // a plain reply to the message.
    if (err) {
      (void)sipsess_reject(raw->caller.session, 480, "Temporarily Unavailable", nullptr);
      return;
    }
    bridges[raw] = std::move(bridge);
  }

  // Passes the payload on undecoded and keeps marker, payload type and timestamp, so the receiver
  // sees the sender's timing. The header is rewritten in the received buffer, in the space its old
  // header took.
  static void Relay(Leg& to, const rtp_header* header, mbuf* packet) {
    if (!to.haveRemote || !header || !packet || mbuf_get_left(packet) == 0) return;
    (void)rtp_send(to.rtp, &to.remote, false, header->m, header->pt, header->ts, packet);
  }
  static void OnCallerRtp(const sa*, const rtp_header* header, mbuf* packet, void* arg) {
    auto* bridge = static_cast<Bridge*>(arg);
    if (bridge->answered) Relay(bridge->callee, header, packet);
  }
  static void OnCalleeRtp(const sa*, const rtp_header* header, mbuf* packet, void* arg) {
    Relay(static_cast<Bridge*>(arg)->caller, header, packet);
  }

  // Answers a new offer within a running call. Only this leg is negotiated again: the other peer
  // talks to the server's port and need not know.
  static int Reoffer(Leg& leg, mbuf** description, const sip_msg* msg) {
    if (sdp_decode(leg.sdp, msg->mb, true) || !leg.Agreed()) return EPROTO;
    return sdp_encode(description, leg.sdp, false);
  }
  static int Answered(Leg& leg, const sip_msg* msg) {
    if (sdp_decode(leg.sdp, msg->mb, false) || !leg.Agreed()) return EPROTO;
    return 0;
  }
  static int OnCallerOffer(mbuf** description, const sip_msg* msg, void* arg) {
    return Reoffer(static_cast<Bridge*>(arg)->caller, description, msg);
  }
  static int OnCallerAnswer(const sip_msg* msg, void* arg) {
    return Answered(static_cast<Bridge*>(arg)->caller, msg);
  }
  static int OnCalleeOffer(mbuf** description, const sip_msg* msg, void* arg) {
    return Reoffer(static_cast<Bridge*>(arg)->callee, description, msg);
  }
  static int OnCalleeAnswer(const sip_msg* msg, void* arg) {
    return Answered(static_cast<Bridge*>(arg)->callee, msg);
  }
  // Runs when the callee's session is up; its SDP answer has gone through OnCalleeAnswer. Now the
  // caller gets its 200 with the server's answer.
  static void OnCalleeEstablished(const sip_msg*, void* arg) {
    auto* bridge = static_cast<Bridge*>(arg);
    mbuf* answer = nullptr;
    int err = sdp_encode(&answer, bridge->caller.sdp, false);
    if (!err) err = sipsess_answer(bridge->caller.session, 200, "OK", answer, nullptr);
    mem_deref(answer);
    if (err) {
      // This frees the bridge, so nothing may touch it afterwards.
      bridge->loop->EndBridge(bridge);
      return;
    }
    bridge->answered = true;
  }
  static void OnCallerClosed(int, const sip_msg*, void* arg) {
    auto* bridge = static_cast<Bridge*>(arg);
    bridge->loop->EndBridge(bridge);
  }
  static void OnCalleeClosed(int err, const sip_msg* msg, void* arg) {
    auto* bridge = static_cast<Bridge*>(arg);
    // A callee that refused: the caller hears why.
    if (!bridge->answered && bridge->caller.session) {
      // A callee's 486 reaches the caller as 486. Without a final response an error, such as a
      // timeout, becomes 480, and a close without an error becomes 487.
      const std::uint16_t code = msg && msg->scode >= 300 ? msg->scode : (err ? 480 : 487);
      (void)sipsess_reject(bridge->caller.session, code, "Call Ended", nullptr);
    }
    bridge->loop->EndBridge(bridge);
  }
  // Ending the legs sends BYE or CANCEL to whoever is still in the call.
  void EndBridge(Bridge* bridge) { bridges.erase(bridge); }

  // --- meetings

  void Join(const sip_msg* msg, std::uint64_t id) {
    // Creates an empty slot for an unknown id. The failure paths below erase it again if nobody is
    // in it, so that no empty meeting stays; the reference is dead after that erase.
    std::unique_ptr<Meeting>& meeting = meetings[id];
    if (!meeting) {
      meeting = std::make_unique<Meeting>();
      meeting->loop = this;
      meeting->id = id;
    }
    // With 20 members in, the next caller gets 486.
    if (meeting->members.size() >= kMaxMeetingMembers) {
      (void)sip_treply(nullptr, stack, msg, 486, "Busy Here");
      return;
    }
    auto member = std::make_unique<Member>();
    member->meeting = meeting.get();
    Member* raw = member.get();
    mbuf* answer = nullptr;
    int err = raw->leg.Prepare(OnMemberRtp, raw);
    if (!err && (sdp_decode(raw->leg.sdp, msg->mb, true) || !raw->leg.Agreed())) err = EPROTO;
    if (err) {
      (void)sip_treply(nullptr, stack, msg, 488, "Not Acceptable Here");
      if (meeting->members.empty()) meetings.erase(id);
      return;
    }
    err = sdp_encode(&answer, raw->leg.sdp, false);
    if (!err)
      err = sipsess_accept(&raw->leg.session, sessions, msg, 200, "OK", "voice", "application/sdp",
                           answer, nullptr, nullptr, false, OnMemberOffer, OnMemberAnswer, nullptr,
                           nullptr, nullptr, OnMemberClosed, raw, nullptr);
    mem_deref(answer);
    if (err) {
      (void)sip_treply(nullptr, stack, msg, 500, "Server Internal Error");
      if (meeting->members.empty()) meetings.erase(id);
      return;
    }
    meeting->members.push_back(std::move(member));
    // Only the first member starts the clock; starting it again for later ones would upset the
    // rhythm of those already talking.
    if (meeting->members.size() == 1) {
      meeting->clockStart = tmr_jiffies();
      meeting->ticks = 0;
      tmr_start(&meeting->clock, kFrameMs, OnMix, meeting.get());
    }
  }

  static void OnMemberRtp(const sa*, const rtp_header* header, mbuf* packet, void* arg) {
    auto* member = static_cast<Member*>(arg);
    if (!header || header->pt != kPayloadPcmu || !packet) return;
    // A packet of 80 bytes fills half a frame and the rest stays silent; of a longer one only the
    // first 160 samples are used.
    const std::size_t bytes = std::min(mbuf_get_left(packet), kFrameSamples);
    Frame frame{};
    const std::uint8_t* payload = mbuf_buf(packet);
    for (std::size_t i = 0; i < bytes; ++i)
      frame[i] = g711_ulaw2pcm(payload[i]);
    std::deque<Frame>& heard = member->leg.heard;
    // When a sender runs ahead of the mixer the oldest frame is dropped, so the delay stays
    // bounded and recent speech is kept.
    if (heard.size() >= kQueuedFrames) heard.pop_front();
    heard.push_back(frame);
  }
  static int OnMemberOffer(mbuf** description, const sip_msg* msg, void* arg) {
    return Reoffer(static_cast<Member*>(arg)->leg, description, msg);
  }
  static int OnMemberAnswer(const sip_msg* msg, void* arg) {
    return Answered(static_cast<Member*>(arg)->leg, msg);
  }
  static void OnMemberClosed(int, const sip_msg*, void* arg) {
    auto* member = static_cast<Member*>(arg);
    // Read before the erase below, which frees the member.
    Meeting* meeting = member->meeting;
    std::erase_if(meeting->members, [&](const auto& m) { return m.get() == member; });
    if (meeting->members.empty()) meeting->loop->meetings.erase(meeting->id);
  }

  // Every 20 ms: each member gets the sum of the others' latest frames.
  static void OnMix(void* arg) {
    auto* meeting = static_cast<Meeting*>(arg);
    // Zero-filled, so a member with nothing queued counts as silence. The frames are kept because
    // the second pass must subtract exactly what was added.
    std::vector<Frame> frames(meeting->members.size());
    // 32 bits hold the sum: 20 members at 32768 reach 655360, far beyond 16 bits.
    std::array<std::int32_t, kFrameSamples> total{};
    for (std::size_t m = 0; m < meeting->members.size(); ++m) {
      std::deque<Frame>& heard = meeting->members[m]->leg.heard;
      if (!heard.empty()) {
        frames[m] = heard.front();
        heard.pop_front();
      }
      for (std::size_t i = 0; i < kFrameSamples; ++i)
        total[i] += frames[m][i];
    }
    for (std::size_t m = 0; m < meeting->members.size(); ++m) {
      Frame mix{};
      // Taking a member's own frame from the total spares a separate sum for each listener. With
      // samples 20000, 15000 and 5 the total is 35005: the first hears 15005, the third 35000,
      // clamped to 32767.
      for (std::size_t i = 0; i < kFrameSamples; ++i)
        mix[i] = static_cast<std::int16_t>(std::clamp(total[i] - frames[m][i], -32768, 32767));
      meeting->members[m]->leg.Send(mix);
    }
    ++meeting->ticks;
    // Due times are counted from clockStart, so late timers do not add up. If the clock started at
    // 1000, the first mix is due at 1020 and the next at 1040; when the first ends at 1023 the
    // timer gets 17 ms, and a mix already overdue gets 0 to catch up.
    const std::uint64_t due = meeting->clockStart + (meeting->ticks + 1) * kFrameMs;
    const std::uint64_t now = tmr_jiffies();
    tmr_start(&meeting->clock, due > now ? due - now : 0, OnMix, meeting);
  }

  // --- stopping

  static void OnQuit(int, void*, void* arg) {
    // Runs on the loop's thread, where the queue delivers its messages. Meetings and bridges go
    // first, while the stack can still send their BYEs and CANCELs.
    auto* loop = static_cast<Loop*>(arg);
    loop->meetings.clear();
    loop->bridges.clear();
    // mem_deref returns null, so the releases at the end of Run find nothing left to free.
    loop->sessions = static_cast<sipsess_sock*>(mem_deref(loop->sessions));
    loop->registrar = static_cast<sip_lsnr*>(mem_deref(loop->registrar));
    tmr_start(&loop->stopTimer, kStopGraceMs, OnStopTimeout, loop);
    // Without force the stack lets open transactions finish and then calls OnExit. Peers that do
    // not reply are cut off by the timer after one second.
    sip_close(loop->stack, false);
  }
  static void OnExit(void*) { re_cancel(); }
  static void OnStopTimeout(void* arg) {
    sip_close(static_cast<Loop*>(arg)->stack, true);
    re_cancel();
  }

  void Run(std::uint16_t port, std::promise<std::uint16_t>& started) {
    rlimit limit{};
    // The limit may be infinite, so it is capped before the conversion to int.
    const int maxFds =
        getrlimit(RLIMIT_NOFILE, &limit) == 0 ? int(std::min<rlim_t>(limit.rlim_cur, 65536)) : 4096;
    int err = fd_setsize(maxFds);
    sa local{};
    if (!err) err = sa_set_str(&local, kAddress, port);
    tmr_init(&stopTimer);
    if (!err) err = mqueue_alloc(&queue, OnQuit, this);
    if (!err) err = sip_alloc(&stack, nullptr, 32, 32, 32, "Pelquardo voice server", OnExit, this);
    if (!err) err = sip_transp_add(stack, SIP_TRANSP_UDP, &local);
    if (!err) err = sip_listen(&registrar, stack, true, OnRequest, this);
    if (!err) err = sipsess_listen(&sessions, stack, 32, OnInvite, this);
    sa bound{};
    // Asks for the address really bound, since port 0 lets the system choose.
    if (!err) err = sip_transp_laddr(stack, &bound, SIP_TRANSP_UDP, &local);
    if (err) {
      ServiceLog("voice: cannot start the SIP server: %d", err);
      started.set_value(0);
    } else {
      // The promise lives in Start's frame and Start goes on once the value is set, so it must be
      // set once on each path and not used afterwards.
      started.set_value(sa_port(&bound));
      re_main(nullptr);
    }
    // Reached after a failed start as well as after the loop ends. Objects that were never created
    // are null, and the calls and meetings are released before the stack they use.
    tmr_cancel(&stopTimer);
    meetings.clear();
    bridges.clear();
    mem_deref(sessions);
    mem_deref(registrar);
    mem_deref(stack);
    mem_deref(queue);
    sessions = nullptr;
    registrar = nullptr;
    stack = nullptr;
    queue = nullptr;
    fd_setsize(0);
  }
};

// Only a reference is kept, so the credentials must outlive the server.
VoiceServer::VoiceServer(VoiceCredentials& credentials) : m_credentials(credentials) {}

VoiceServer::~VoiceServer() {
  // Destroying a std::thread that is still joinable would terminate the process.
  Stop();
}

std::uint16_t VoiceServer::Start(std::uint16_t port) {
  if (m_loop) return 0;
  m_loop = std::make_unique<Loop>(m_credentials);
  std::promise<std::uint16_t> started;
  std::future<std::uint16_t> bound = started.get_future();
  m_thread = std::thread([loop = m_loop.get(), port, &started] {
    // libre_init runs once per process and its result is kept for later starts, while
    // re_thread_init belongs to each new thread.
    static std::once_flag once;
    static int initError = 0;
    std::call_once(once, [] { initError = libre_init(); });
    if (initError || re_thread_init() != 0) {
      started.set_value(0);
      return;
    }
    loop->Run(port, started);
    re_thread_close();
  });
  const std::uint16_t result = bound.get();
  // The thread is already on its way out after a failure. Joining it and dropping the loop lets
  // Start be tried again.
  if (result == 0) {
    m_thread.join();
    m_loop.reset();
  }
  return result;
}

void VoiceServer::Stop() {
  if (!m_loop) return;
  // The one libre call made from outside the loop's thread; the queue carries the request over to
  // OnQuit.
  if (m_loop->queue) (void)mqueue_push(m_loop->queue, 0, nullptr);
  // May block for about the grace period. The loop is freed only after the thread has stopped
  // using it.
  m_thread.join();
  m_loop.reset();
}
