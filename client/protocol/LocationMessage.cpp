/*
 * Turns a location packet into a received message for the main window. The handler parses the body
 * into a PendingLocation, then either calls Deliver directly or, when the address is empty, hands
 * the record to a thread of its own that looks the address up first. The record is moved from step
 * to step, so one holder owns the message at a time. The replaceable geocoder is shared between
 * threads, and a mutex guards it.
 */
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
#include "Thread.h"

namespace {

constexpr std::uint32_t kLocationMessageType = 26;
constexpr int kLocationContent = 2;

std::mutex geocoderMutex;
ReverseGeocoder customGeocoder;

// Copies the function under the lock and calls it after the lock is released, so a slow lookup
// holds up neither SetReverseGeocoder nor another lookup. A replacement made meanwhile counts from
// the next call.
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
    // The result code is ignored; only an address that is still empty counts as failure and gets
    // the fallback text.
    LookUpAddress(location.texts[0], location.texts[1], address);
    if (address.isEmpty()) address = QStringLiteral("未知");
  }
  const QString zoom = location.texts[2].isEmpty() ? QStringLiteral("14") : location.texts[2];
  ReceivedMessage& message = *location.message;
  message.content = QStringList{location.texts[0], location.texts[1], zoom, address}.join(u',');
  message.contentType = kLocationContent;
  PostUiRecord(LoadU32LE(message.messageId.data()), LoadU32LE(message.messageId.data() + 4),
               kLocationMessageType, location.bodyTime, 0, 0);
  // This must come last, because the move gives the message away and the reference above is not to
  // be used afterwards.
  PostToWindow(GetMainWindowHandle(), kMsgReceivedMessage, 0, std::move(location.message));
}

// Looks the address up away from the process thread, then delivers; deletes itself.
class CLocationLookupThread : public CThread {
 public:
  explicit CLocationLookupThread(PendingLocation location) : m_location(std::move(location)) {
    m_bAutoDelete = true;
  }

 protected:
  void Run() override { Deliver(std::move(m_location)); }

 private:
  PendingLocation m_location;
};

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
  // Type 103 gives kind 1 and subKind 11; a type outside both branches keeps the record's initial
  // kind and only the first id.
  if (type == 1 || (type >= 101 && type <= 106)) {
    message.kind = 1;
    message.subKind = type == 1 ? 1 : 11;
  } else if (type == 2) {
    std::uint32_t second = 0;
    std::uint32_t count = 0;
    // Each id takes 4 bytes, so 10 bytes left allow a count of 2 and refuse 3. Dividing avoids the
    // overflow that count * 4 could have, and the check lets the loop below ignore ReadU32's
    // result.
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
  // These 16 bytes are the message id (8), the body time (4) and the sender (4), which is why the
  // two reads below go unchecked.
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
    (new CLocationLookupThread(std::move(location)))->Start();
  } else {
    Deliver(std::move(location));
  }
}

}  // namespace CommandHandlers
