#pragma once
// Small notices between users and between a user's devices:
//   45       window shake: the sender id is overwritten with the session's user, then the
//            packet goes to the receiver (nothing when he is offline, or when the sender's
//            send restrictions bar him).
//   215      read marks, and 224-226 data-line files: meant for the user's other devices.
//            They go to the account's other signed-in terminal; when there is none, they are
//            kept in the directory for the other kind of terminal (sent from a computer:
//            device_notice_phone; from a phone: device_notice) and handed, in the order they
//            came, to the next sign-in of that kind alone, then dropped. The terminal that
//            sent a notice never gets it back.
// A data-line notice reaches the device as {sid high, sid low, sending user, the two ids of
// the request, file id, size high, size low, file name}: the sid is a new message id, and the
// name is reduced to the last component of what the sender gave (never a path).

#include <cstdint>
#include <functional>

#include "Directory.h"
#include "PendingNotices.h"
#include "RequestFamily.h"

class NoticeRelay : public RequestFamily {
 public:
  // The largest read-mark list kept.
  static constexpr std::size_t kMaxReadMarks = 64 * 1024;

  // Creates the device_notice table when missing. Throws std::runtime_error.
  NoticeRelay(Directory& directory, std::function<std::uint64_t()> nextMessageId);

  // The requests, reached through the request table (RequestDispatch.cpp).
  void RelayWindowShake(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void RelayReadMarks(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void RelayDataLine(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);

  void OnSignedIn(ServiceHub& hub, std::uint32_t userId) override;

 private:
  // Sends the notice to the user's other terminals, or keeps it for the other kind of terminal
  // when none is signed in.
  void ToOtherDevices(ServiceHub& hub, std::uint32_t userId, std::uint16_t command,
                      std::span<const std::uint8_t> body);
  // Whether the session being handled (the sender, or the one signing in) is a phone.
  static bool AskingFromPhone(const ServiceHub& hub, std::uint32_t userId);

  Directory& m_directory;
  PendingNotices m_forComputer;  // device_notice
  PendingNotices m_forPhone;     // device_notice_phone
  std::function<std::uint64_t()> m_nextMessageId;
};
