// standin-service: the route, login and QR servers of the service on 127.0.0.1, for tests and
// the demo.
//
//   standin-service --db <file> [--fixture <file>] [--route-port N] [--login-port N]
//                   [--qr-port N] [--phone-port N] [--resend-ms N] [--session-timeout-ms N]
//                   [--qr-lifetime-ms N] [--http-port N] [--avatar-port N] [--web-salt TEXT]
//                   [--client-level N] [--idle-timeout-ms N] [--sign-in-timeout-ms N]
//                   [--login-connections-per-address N] [--sign-in-lock-ms N]
//                   [--sign-in-max-lock-ms N] [--sign-in-account-failures N]
//                   [--sign-in-address-failures N] [--file-relay-port N]
//                   [--peer-relay-flag N] [--attachment-port N]
//                   [--offline-file-port N] [--voice-port N] [--file-folder DIR]
//                   [--attachment-limit BYTES]
//                   [--offline-file-limit BYTES] [--offline-file-lifetime SECONDS]
//                   [--offline-file-rate BYTES] [--demo-messages 0|1]
//   standin-service --generate-org N --db <file> [--org-shape plain|real]
//                   [--org-departments N] [--org-depth 1-12] [--org-largest N]
//                   [--org-cjk-names 0|1] [--org-filled 0|1] [--org-second-department PERCENT]
//
// The --org-* options shape the generated organisation (service/OrgShape.h); --org-shape
// real sets them all to a large real organisation's, and the options after it change one.
//
// The ports bound are printed one per line: route, login, qr, phone, http, avatar, filerelay,
// attachment, offlinefile, rendezvous (TCP), rendezvousudp, voice (SIP over UDP),
// assistrelay.

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "Directory.h"
#include "StandinService.h"

namespace {

// Every rejected command line ends here: main hands the 2 on as its exit status, while an
// exception gives 1.
int Usage() {
  std::fputs(
      "usage: standin-service --db <file> [--fixture <file>] [--route-port N] [--login-port N]\n"
      "                       [--qr-port N] [--phone-port N] [--resend-ms N]\n"
      "                       [--session-timeout-ms N] [--qr-lifetime-ms N]\n"
      "                       [--http-port N] [--avatar-port N] [--web-salt TEXT]\n"
      "                       [--client-level N] [--idle-timeout-ms N]\n"
      "                       [--sign-in-timeout-ms N] [--login-connections-per-address N]\n"
      "                       [--sign-in-lock-ms N] [--sign-in-max-lock-ms N]\n"
      "                       [--sign-in-account-failures N]\n"
      "                       [--sign-in-address-failures N] [--file-relay-port N]\n"
      "                       [--peer-relay-flag N] [--attachment-port N]\n"
      "                       [--offline-file-port N] [--voice-port N] [--file-folder DIR]\n"
      "                       [--attachment-limit BYTES] [--offline-file-limit BYTES]\n"
      "                       [--offline-file-lifetime SECONDS]\n"
      "                       [--offline-file-rate BYTES] [--demo-messages 0|1]\n"
      "       standin-service --generate-org N --db <file> [--org-shape plain|real]\n"
      "                       [--org-departments N] [--org-depth 1-12] [--org-largest N]\n"
      "                       [--org-cjk-names 0|1] [--org-filled 0|1]\n"
      "                       [--org-second-department PERCENT]\n",
      stderr);
  return 2;
}

// The whole text has to be one number that fits Number: for "12x" from_chars stops at the x, so
// end falls short of the text's end and the result is false, though out already holds 12. An empty
// text, a leading space, a plus sign or a value too large for the type fails in from_chars itself,
// and out keeps its old value.
template <typename Number>
bool Parse(const char* text, Number& out) {
  const std::string_view view(text);
  const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), out);
  return error == std::errc() && end == view.data() + view.size();
}

// Stricter than Parse alone: "2" is a number but no switch position, and out stays untouched
// unless the value is 0 or 1.
bool ParseSwitch(const char* text, bool& out) {
  int value = 0;
  if (!Parse(text, value) || (value != 0 && value != 1)) return false;
  out = value == 1;
  return true;
}

// One --org-* option into the shape; false for a bad value. *known is false for a name that
// is not one of them.
bool ParseShapeOption(std::string_view name, const char* value, OrgShape& shape, bool* known) {
  *known = true;
  if (name == "--org-shape") {
    const std::string_view kind(value);
    if (kind != "plain" && kind != "real") return false;
    // The whole shape is replaced, so an --org-* option given earlier is lost: after "--org-depth
    // 3 --org-shape plain" the depth is the default again.
    shape = kind == "real" ? OrgShape::Real() : OrgShape{};
    return true;
  }
  if (name == "--org-departments") return Parse(value, shape.departments) && shape.departments > 0;
  // Depth and the options below are only read as numbers or switches here; main asks shape.Problem
  // about the finished shape once the number of people is known too.
  if (name == "--org-depth") return Parse(value, shape.depth);
  if (name == "--org-largest") return Parse(value, shape.largestDepartment);
  if (name == "--org-cjk-names") return ParseSwitch(value, shape.cjkNames);
  if (name == "--org-filled") return ParseSwitch(value, shape.filledFields);
  if (name == "--org-second-department") return Parse(value, shape.secondDepartmentPercent);
  *known = false;
  return false;
}

}  // namespace

// All options are read and checked before anything is opened; then the program either generates an
// organisation into the database and ends, or serves until Run returns.
int main(int argc, char** argv) {
  ServiceOptions options;
  int generate = 0;
  OrgShape shape;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    // Every option takes a value, so a name in last place, "--help" for instance, leads to the
    // usage text.
    if (i + 1 >= argc) return Usage();
    // Steps over the value, and the loop's own step then reaches the next name: name at 1, value
    // at 2, next name at 3. The value is taken as it stands, so "--db --fixture" names a database
    // "--fixture".
    const char* value = argv[++i];
    bool ok = true;
    if (name == "--db") {
      options.dbPath = value;
    } else if (name == "--fixture") {
      options.fixturePath = value;
    } else if (name == "--demo-messages") {
      int keep = 0;
      ok = Parse(value, keep) && (keep == 0 || keep == 1);
      options.demoMessages = keep == 1;
    } else if (name == "--route-port") {
      // Ports are checked by Parse alone, so 0 is accepted here; the ports printed later are asked
      // of the service instead of being taken from the options.
      ok = Parse(value, options.routePort);
    } else if (name == "--login-port") {
      ok = Parse(value, options.loginPort);
    } else if (name == "--qr-port") {
      ok = Parse(value, options.qrPort);
    } else if (name == "--phone-port") {
      ok = Parse(value, options.phonePort);
    } else if (name == "--resend-ms") {
      ok = Parse(value, options.resendMs) && options.resendMs > 0;
    } else if (name == "--session-timeout-ms") {
      ok = Parse(value, options.sessionTimeoutMs) && options.sessionTimeoutMs > 0;
    } else if (name == "--qr-lifetime-ms") {
      ok = Parse(value, options.qrCodeLifetimeMs) && options.qrCodeLifetimeMs > 0;
    } else if (name == "--http-port") {
      ok = Parse(value, options.httpPort);
    } else if (name == "--avatar-port") {
      ok = Parse(value, options.avatarPort);
    } else if (name == "--file-relay-port") {
      ok = Parse(value, options.fileRelayPort);
    } else if (name == "--peer-relay-flag") {
      ok = Parse(value, options.peerRelayFlag);
    } else if (name == "--attachment-port") {
      ok = Parse(value, options.attachmentPort);
    } else if (name == "--offline-file-port") {
      ok = Parse(value, options.offlineFilePort);
    } else if (name == "--voice-port") {
      ok = Parse(value, options.voicePort);
    } else if (name == "--file-folder") {
      options.fileFolder = value;
    } else if (name == "--attachment-limit") {
      // No lower bound here, unlike the lifetime below: a limit of 0 gets through to the service.
      ok = Parse(value, options.attachmentLimit);
    } else if (name == "--offline-file-limit") {
      ok = Parse(value, options.offlineFileLimit);
    } else if (name == "--offline-file-lifetime") {
      ok = Parse(value, options.offlineFileLifetimeSeconds) &&
           options.offlineFileLifetimeSeconds > 0;
    } else if (name == "--offline-file-rate") {
      ok = Parse(value, options.offlineFileRate);
    } else if (name == "--web-salt") {
      options.webSalt = value;
      ok = !options.webSalt.empty();
    } else if (name == "--client-level") {
      ok = Parse(value, options.clientLevel);
    } else if (name == "--idle-timeout-ms") {
      ok = Parse(value, options.idleTimeoutMs) && options.idleTimeoutMs > 0;
    } else if (name == "--sign-in-timeout-ms") {
      ok = Parse(value, options.signInTimeoutMs) && options.signInTimeoutMs > 0;
    } else if (name == "--login-connections-per-address") {
      ok = Parse(value, options.loginConnectionsPerAddress) &&
           options.loginConnectionsPerAddress > 0;
    } else if (name == "--sign-in-lock-ms") {
      ok = Parse(value, options.signInRule.lockMs) && options.signInRule.lockMs > 0;
    } else if (name == "--sign-in-max-lock-ms") {
      // Not compared with lockMs yet, because --sign-in-lock-ms may still follow and change it.
      ok = Parse(value, options.signInRule.maxLockMs);
    } else if (name == "--sign-in-account-failures") {
      ok = Parse(value, options.signInRule.accountFailures) &&
           options.signInRule.accountFailures > 0;
    } else if (name == "--sign-in-address-failures") {
      ok = Parse(value, options.signInRule.addressFailures) &&
           options.signInRule.addressFailures > 0;
    } else if (name == "--generate-org") {
      ok = Parse(value, generate) && generate > 0;
    } else {
      bool known = false;
      // Last resort of the chain: a name that is no --org-* option either comes back false with
      // known false, so a misspelt option ends in the usage text instead of being ignored.
      ok = ParseShapeOption(name, value, shape, &known) && known;
    }
    if (!ok) return Usage();
  }
  // Both modes need the database. The lock times are compared only now so that the order of the
  // options does not matter, and an option left out counts with its default: lockMs 2000 with
  // maxLockMs 1000 is refused, both at 2000 are accepted.
  if (options.dbPath.empty() || options.signInRule.maxLockMs < options.signInRule.lockMs)
    return Usage();

  try {
    if (generate > 0) {
      // An empty text lets the generation go ahead; otherwise the text is the message for the
      // user, and Generate has not run yet.
      const std::string problem = shape.Problem(generate);
      if (!problem.empty()) {
        std::fprintf(stderr, "standin-service: %s\n", problem.c_str());
        return 2;
      }
      Directory::Generate(options.dbPath, generate, shape);
      std::printf("generated %d people in %s\n", generate, options.dbPath.c_str());
      // Returns before the signals are blocked below, so Ctrl-C acts on a generating run in the
      // usual way.
      return 0;
    }
    // SIGTERM and SIGINT arrive through a descriptor in the poll loop.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // A blocked signal stays pending and can be read from the descriptor; unblocked, its default
    // action would end the process at once. Blocking before the service is made also covers a
    // signal that arrives during Open, which then waits for Run, and threads started later inherit
    // the mask.
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    const int stopFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (stopFd < 0) throw std::runtime_error(std::string("signalfd: ") + std::strerror(errno));

    StandinService service(options);
    // Has to come before the port lines: an exception from here goes to the handler below, so none
    // are printed for a service that failed to open.
    service.Open();
    const ServicePorts& ports = service.Ports();
    std::printf("route 127.0.0.1:%u\nlogin 127.0.0.1:%u\nqr 127.0.0.1:%u\nphone 127.0.0.1:%u\n",
                ports.route, ports.login, ports.qr, ports.phone);
    std::printf("http 127.0.0.1:%u\navatar 127.0.0.1:%u\nfilerelay 127.0.0.1:%u\n",
                service.HttpPort(), service.AvatarPort(), ports.fileRelay);
    std::printf("attachment 127.0.0.1:%u\nofflinefile 127.0.0.1:%u\n", ports.attachment,
                ports.offlineFile);
    std::printf("rendezvous 127.0.0.1:%u\nrendezvousudp 127.0.0.1:%u\n", ports.rendezvousTcp,
                ports.rendezvousUdp);
    std::printf("voice 127.0.0.1:%u\n", ports.voice);
    std::printf("assistrelay 127.0.0.1:%u\n", ports.assistRelay);
    // Into a pipe or a file stdout is fully buffered, and Run holds on until the service stops:
    // without the flush a program waiting for the port lines would not see them.
    std::fflush(stdout);
    service.Run(stopFd);
    close(stopFd);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "standin-service: %s\n", error.what());
    return 1;
  }
  return 0;
}
