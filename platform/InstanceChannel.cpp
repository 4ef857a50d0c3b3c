#include "InstanceChannel.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <array>

#include <sys/socket.h>
#include <unistd.h>

#include "NamedMutex.h"

namespace {

// One message per connection: magic, command, argument (big-endian); the receiver answers
// with one acknowledgement byte.
constexpr char kMagic = static_cast<char>(0xB7);
constexpr char kAcknowledge = 0x06;
constexpr qint64 kMessageSize = 6;
// A connection that has not delivered its message by then is dropped.
constexpr int kReceiveTimeoutMs = 5000;
// How long Listen waits for an instance on an existing socket to answer.
constexpr int kProbeTimeoutMs = 500;

bool PeerIsThisUser(const QLocalSocket& socket) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                 &length) != 0 ||
      length != sizeof credentials) {
    return false;
  }
  return credentials.uid == geteuid();
}

bool IsKnownCommand(std::uint8_t command) {
  switch (static_cast<InstanceCommand>(command)) {
    case InstanceCommand::ShowYourself:
    case InstanceCommand::ReloadSkin:
    case InstanceCommand::Quit:
      return true;
  }
  return false;
}

QByteArray EncodeMessage(InstanceCommand command, std::uint32_t argument) {
  QByteArray message(kMessageSize, '\0');
  message[0] = kMagic;
  message[1] = static_cast<char>(command);
  for (int i = 0; i < 4; ++i)
    message[2 + i] = static_cast<char>(argument >> (24 - 8 * i));
  return message;
}

// A running instance answers on the path.
bool SomeoneAnswers(const QString& path) {
  QLocalSocket probe;
  probe.connectToServer(path);
  return probe.waitForConnected(kProbeTimeoutMs);
}

}  // namespace

InstanceChannel::InstanceChannel(const QString& account, Handler handler)
    : m_account(account), m_handler(std::move(handler)) {}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::SocketPath(const QString& account) {
  const QString folder = NamedMutex::RuntimeFolder();
  return folder.isEmpty() ? QString() : folder + '/' + NamedMutex::SafeFileName(account) + ".sock";
}

bool InstanceChannel::Listen() {
  if (m_server) return true;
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
    QLocalServer::removeServer(path);
  }
  auto server = std::make_unique<QLocalServer>();
  if (!server->listen(path)) {
    qWarning() << "Cannot listen on" << path << ":" << server->errorString();
    return false;
  }
  connect(server.get(), &QLocalServer::newConnection, this, &InstanceChannel::Accept);
  m_listening = std::move(listening);
  m_server = std::move(server);
  return true;
}

void InstanceChannel::Accept() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!PeerIsThisUser(*socket)) {
      qWarning() << "Instance channel: a process of another user was refused";
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Receive(socket); });
    QTimer::singleShot(kReceiveTimeoutMs, socket, [socket] { socket->abort(); });
    Receive(socket);  // the message may have arrived with the connection
  }
}

void InstanceChannel::Receive(QLocalSocket* socket) {
  if (socket->bytesAvailable() < kMessageSize) return;
  const QByteArray message = socket->read(kMessageSize);
  const auto command = static_cast<std::uint8_t>(message[1]);
  if (socket->bytesAvailable() > 0 || message[0] != kMagic || !IsKnownCommand(command)) {
    qWarning() << "Instance channel: a malformed message was ignored";
    socket->abort();
    return;
  }
  std::uint32_t argument = 0;
  for (int i = 2; i < kMessageSize; ++i) {
    argument = (argument << 8) | static_cast<std::uint8_t>(message[i]);
  }
  socket->write(&kAcknowledge, 1);
  socket->disconnectFromServer();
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
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) return false;
  if (!PeerIsThisUser(socket)) {
    qWarning() << "Instance channel: the listener on" << path << "is not of this user";
    return false;
  }
  socket.write(EncodeMessage(command, argument));
  char answer = 0;
  while (socket.bytesAvailable() == 0) {
    if (deadline.hasExpired() ||
        (socket.bytesToWrite() > 0 &&
         !socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) ||
        !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
      qWarning() << "Instance channel: no answer on" << path;
      return false;
    }
  }
  return socket.read(&answer, 1) == 1 && answer == kAcknowledge;
}
