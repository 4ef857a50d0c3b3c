#include "InstanceChannel.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <array>

#include "NamedMutex.h"

namespace {

// One message per connection: magic, command, argument (big-endian); the receiver answers
// with one acknowledgement byte.
constexpr char kMagic = static_cast<char>(0xB7);
constexpr char kAcknowledge = 0x06;
constexpr std::size_t kMessageSize = 6;
// A connection that has not delivered its message by then is dropped.
constexpr int kReceiveTimeoutMs = 5000;
// How long Listen waits for an instance on an existing socket to answer.
constexpr int kProbeTimeoutMs = 500;
// How long the listener waits to hand over its acknowledgement.
constexpr int kAnswerTimeoutMs = 500;

bool IsKnownCommand(std::uint8_t command) {
  switch (static_cast<InstanceCommand>(command)) {
    case InstanceCommand::ShowYourself:
    case InstanceCommand::ReloadSkin:
    case InstanceCommand::Quit:
      return true;
  }
  return false;
}

std::array<char, kMessageSize> EncodeMessage(InstanceCommand command, std::uint32_t argument) {
  std::array<char, kMessageSize> message{};
  message[0] = kMagic;
  message[1] = static_cast<char>(command);
  for (int i = 0; i < 4; ++i)
    message[2 + i] = static_cast<char>(argument >> (24 - 8 * i));
  return message;
}

// A running instance answers on the path.
bool SomeoneAnswers(const QString& path) {
  return LocalSocket::Connect(path, QDeadlineTimer(kProbeTimeoutMs)).IsOpen();
}

}  // namespace

// An accepted connection until its message is read: the socket, the event loop's watch on it
// and what arrived so far (one byte more than a message, to see a message too long). Owned by
// the channel as its child; it deletes itself (later) when done.
class InstanceChannel::Connection : public QObject {
 public:
  Connection(LocalSocket socket, QObject* parent)
      : QObject(parent),
        socket(std::move(socket)),
        watch(this->socket.Descriptor(), QSocketNotifier::Read, this) {}

  // Stops watching and goes once control is back in the event loop.
  void Close() {
    watch.setEnabled(false);
    socket = LocalSocket();
    deleteLater();
  }

  LocalSocket socket;
  QSocketNotifier watch;
  std::array<char, kMessageSize + 1> received{};
  std::size_t size = 0;
};

InstanceChannel::InstanceChannel(const QString& account, Handler handler)
    : m_account(account), m_handler(std::move(handler)) {}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::SocketPath(const QString& account) {
  const QString folder = NamedMutex::RuntimeFolder();
  return folder.isEmpty() ? QString() : folder + '/' + NamedMutex::SafeFileName(account) + ".sock";
}

bool InstanceChannel::Listen() {
  if (m_server.IsOpen()) return true;
  const QString path = SocketPath(m_account);
  if (path.isEmpty()) return false;
  // The lock makes the check of the socket and its replacement one step among instances
  // starting together.
  auto listening = NamedMutex::TryAcquire(QStringLiteral("instance channel ") + m_account);
  if (!listening) {
    qWarning() << "Another instance listens for" << m_account;
    return false;
  }
  if (QFile::exists(path)) {
    if (SomeoneAnswers(path)) {
      qWarning() << "Another instance answers on" << path;
      return false;
    }
    QFile::remove(path);
  }
  QString error;
  LocalSocket server = LocalSocket::Listen(path, &error);
  if (!server.IsOpen()) {
    qWarning() << "Cannot listen on" << path << ":" << error;
    return false;
  }
  m_accepting = std::make_unique<QSocketNotifier>(server.Descriptor(), QSocketNotifier::Read);
  connect(m_accepting.get(), &QSocketNotifier::activated, this, &InstanceChannel::Accept);
  m_listening = std::move(listening);
  m_server = std::move(server);
  return true;
}

void InstanceChannel::Accept() {
  for (LocalSocket socket = m_server.Accept(); socket.IsOpen(); socket = m_server.Accept()) {
    if (!socket.PeerIsThisUser()) {
      qWarning() << "Instance channel: a process of another user was refused";
      continue;
    }
    auto* connection = new Connection(std::move(socket), this);
    connect(&connection->watch, &QSocketNotifier::activated, connection,
            [this, connection] { Receive(connection); });
    QTimer::singleShot(kReceiveTimeoutMs, connection, [connection] { connection->Close(); });
    Receive(connection);  // the message may have arrived with the connection
  }
}

void InstanceChannel::Receive(Connection* connection) {
  bool broken = false;
  while (connection->size < connection->received.size()) {
    const long got = connection->socket.ReadWaiting(
        connection->received.data() + connection->size,
        connection->received.size() - connection->size, &broken);
    if (got < 0 && !broken) break;  // nothing more for now
    if (got <= 0) {                 // the sender hung up or the connection broke
      connection->Close();
      return;
    }
    connection->size += static_cast<std::size_t>(got);
  }
  if (connection->size < kMessageSize) return;
  const std::array<char, kMessageSize + 1>& message = connection->received;
  const auto command = static_cast<std::uint8_t>(message[1]);
  if (connection->size > kMessageSize || message[0] != kMagic || !IsKnownCommand(command)) {
    qWarning() << "Instance channel: a malformed message was ignored";
    connection->Close();
    return;
  }
  std::uint32_t argument = 0;
  for (std::size_t i = 2; i < kMessageSize; ++i) {
    argument = (argument << 8) | static_cast<std::uint8_t>(message[i]);
  }
  connection->socket.WriteAll(&kAcknowledge, 1, QDeadlineTimer(kAnswerTimeoutMs));
  connection->Close();
  // Queued, so that a handler that ends this channel does not pull the socket from under us.
  QTimer::singleShot(0, this, [this, command, argument] {
    m_handler(static_cast<InstanceCommand>(command), argument);
  });
}

bool InstanceChannel::Send(const QString& account, InstanceCommand command, std::uint32_t argument,
                           int timeoutMs) {
  const QString path = SocketPath(account);
  return !path.isEmpty() && SendToPath(path, command, argument, timeoutMs);
}

int InstanceChannel::SendToOthers(const QString& ownAccount, InstanceCommand command,
                                  std::uint32_t argument, int timeoutMs) {
  const QString folder = NamedMutex::RuntimeFolder();
  if (folder.isEmpty()) return 0;
  const QString own = SocketPath(ownAccount);
  int reached = 0;
  const QStringList sockets = QDir(folder).entryList({QStringLiteral("*.sock")}, QDir::System);
  for (const QString& name : sockets) {
    const QString path = folder + '/' + name;
    if (path != own && SendToPath(path, command, argument, timeoutMs)) ++reached;
  }
  return reached;
}

bool InstanceChannel::SendToPath(const QString& path, InstanceCommand command,
                                 std::uint32_t argument, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  const LocalSocket socket = LocalSocket::Connect(path, deadline);
  if (!socket.IsOpen()) return false;
  if (!socket.PeerIsThisUser()) {
    qWarning() << "Instance channel: the listener on" << path << "is not of this user";
    return false;
  }
  const std::array<char, kMessageSize> message = EncodeMessage(command, argument);
  char answer = 0;
  bool broken = false;
  long got = -1;
  if (socket.WriteAll(message.data(), message.size(), deadline)) {
    while ((got = socket.ReadWaiting(&answer, 1, &broken)) < 0 && !broken &&
           socket.WaitReadable(deadline)) {
    }
  }
  if (got < 0) {
    qWarning() << "Instance channel: no answer on" << path;
    return false;
  }
  return got == 1 && answer == kAcknowledge;
}
