#include "LocationMessage.h"

#include <QDateTime>
#include <QStringList>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>

#include "CommandHandlers.h"
#include "ConnectionMessages.h"
#include "DatabaseUpdateRecord.h"
#include "FieldRoutines.h"
#include "GoogleMapInfo.h"
#include "Log.h"
#include "PostQueue.h"
#include "ReceivedMessage.h"
#include "RepeatedLogLimiter.h"
#include "WorkerQueue.h"

namespace {

constexpr std::uint32_t kLocationMessageType = 26;
constexpr int kLocationContent = 2;
const QString kUnknownAddress = QStringLiteral("未知");

std::mutex geocoderMutex;
ReverseGeocoder customGeocoder;

int LookUpAddress(const QString& coord1, const QString& coord2, QString& address) {
  ReverseGeocoder geocoder;
  {
    std::lock_guard lock(geocoderMutex);
    geocoder = customGeocoder;
  }
  return geocoder ? geocoder(coord1, coord2, address) : ReverseGeocode(coord1, coord2, address);
}

struct PendingLocation {
  std::unique_ptr<ReceivedMessage> message;
  std::array<QString, 4> texts;  // coordinates, zoom, address
  std::uint32_t bodyTime = 0;
};

std::uint32_t LoadU32LE(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

// Builds the content, records the message id as received and posts the message.
void Deliver(PendingLocation location) {
  QString address = location.texts[3];
  if (address.isEmpty()) {
    LookUpAddress(location.texts[0], location.texts[1], address);
    if (address.isEmpty()) address = kUnknownAddress;
  }
  const QString zoom = location.texts[2].isEmpty() ? QStringLiteral("14") : location.texts[2];
  ReceivedMessage& message = *location.message;
  message.content = QStringList{location.texts[0], location.texts[1], zoom, address}.join(u',');
  message.contentType = kLocationContent;
  PostUiRecord(LoadU32LE(message.messageId.data()), LoadU32LE(message.messageId.data() + 4),
               kLocationMessageType, location.bodyTime, 0, 0);
  PostToWindow(GetMainWindowHandle(), kMsgReceivedMessage, 0, std::move(location.message));
}

// How many lookups may wait for the map service; a flood beyond this is delivered without.
constexpr std::size_t kWaitingLookupLimit = 32;

// The one worker that looks addresses up away from the process thread, in arrival order.
// Constructed on first use; joined at exit (after the lookups it took are done).
CWorkerQueue& Lookups() {
  static CWorkerQueue lookups(kWaitingLookupLimit);
  return lookups;
}

bool ReadCountedText(const std::uint8_t*& cursor, std::size_t& remaining, QString& out) {
  std::uint32_t length = 0;
  return ReadU32(length, remaining, cursor) && ReadUtf8Field(length, cursor, remaining, out);
}

// Reads the ids after the type; false when the body ends inside them.
bool ReadReceivers(std::uint32_t type, const std::uint8_t*& cursor, std::size_t& remaining,
                   ReceivedMessage& message) {
  std::uint32_t id = 0;
  if (!ReadU32(id, remaining, cursor)) return false;
  QStringList receivers{QString::number(id)};
  if (type == 1 || (type >= 101 && type <= 106)) {
    message.kind = 1;
    message.subKind = type == 1 ? 1 : 11;
  } else if (type == 2) {
    std::uint32_t second = 0;
    std::uint32_t count = 0;
    if (!ReadU32(second, remaining, cursor) || !ReadU32(count, remaining, cursor) ||
        count > remaining / 4) {
      return false;
    }
    receivers << QString::number(second);
    for (std::uint32_t i = 0; i < count; ++i) {
      ReadU32(id, remaining, cursor);
      receivers << QString::number(id);
    }
    message.kind = 2;
    message.subKind = 1;
  }
  message.receivers = receivers.join(u',');
  return true;
}

}  // namespace

void SetReverseGeocoder(ReverseGeocoder geocoder) {
  std::lock_guard lock(geocoderMutex);
  customGeocoder = std::move(geocoder);
}

namespace CommandHandlers {

void OnLocationMessage(const InboundPacket& packet, int /*origin*/) {
  const std::uint8_t* cursor = packet.Body();
  std::size_t remaining = packet.BodySize();
  if (remaining < 16) return;
  PendingLocation location;
  location.message = std::make_unique<ReceivedMessage>();
  ReceivedMessage& message = *location.message;
  std::memcpy(message.messageId.data(), cursor, 8);
  cursor += 8;
  remaining -= 8;
  std::uint32_t sender = 0;
  std::uint32_t type = 0;
  ReadU32(location.bodyTime, remaining, cursor);
  ReadU32(sender, remaining, cursor);
  message.time = static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch());
  message.sender = QString::number(sender);
  bool complete =
      ReadU32(type, remaining, cursor) && ReadReceivers(type, cursor, remaining, message);
  for (QString& text : location.texts)
    complete = complete && ReadCountedText(cursor, remaining, text);
  if (!complete) {
    LogError(__FILE__, __LINE__, u"location message cut off\r\n");
    return;
  }
  if (location.texts[3].isEmpty()) {
    // A job must be copyable; the location moves into it through a shared holder.
    auto held = std::make_shared<PendingLocation>(std::move(location));
    if (Lookups().TryPost([held] { Deliver(std::move(*held)); })) return;
    // A flood of them costs a line a second.
    static CRepeatedLogLimiter fullLog;
    if (const auto line = fullLog.Occur(); line.write) {
      LogError(__FILE__, __LINE__,
               u"location lookups full: message delivered without address (%llu more since)\r\n",
               line.suppressed);
    }
    held->texts[3] = kUnknownAddress;
    Deliver(std::move(*held));
  } else {
    Deliver(std::move(location));
  }
}

}  // namespace CommandHandlers
