#pragma once
// The channel between running instances: each signed-in account listens on a local socket in
// the private runtime folder; another process of the same OS user sends it a command. Plain
// local sockets (LocalSocket), watched by the event loop.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "LocalSocket.h"

class NamedMutex;
class QSocketNotifier;

enum class InstanceCommand : std::uint8_t { ShowYourself = 1, ReloadSkin = 2, Quit = 3 };

class InstanceChannel : public QObject {
 public:
  using Handler = std::function<void(InstanceCommand command, std::uint32_t argument)>;

  // The handler runs on the thread of this object (the UI thread).
  InstanceChannel(const QString& account, Handler handler);
  ~InstanceChannel() override;

  // Starts listening; false when another live instance already listens for the account.
  bool Listen();

  // Sends a command to the instance of the account; false when none answers in time or the
  // peer is not of this OS user.
  static bool Send(const QString& account, InstanceCommand command, std::uint32_t argument = 0,
                   int timeoutMs = 2000);

  // Sends a command to every other instance listening in the runtime folder (all accounts but
  // ownAccount); the number that acknowledged it. A socket nobody answers on is passed over.
  static int SendToOthers(const QString& ownAccount, InstanceCommand command,
                          std::uint32_t argument = 0, int timeoutMs = 500);

  // <runtime folder>/<account made safe as a file name>.sock; empty without a runtime folder.
  static QString SocketPath(const QString& account);

 private:
  static bool SendToPath(const QString& path, InstanceCommand command, std::uint32_t argument,
                         int timeoutMs);
  class Connection;
  void Accept();
  // Reads what the connection delivered; it closes itself once answered, broken or malformed.
  void Receive(Connection* connection);

  QString m_account;
  Handler m_handler;
  std::unique_ptr<NamedMutex> m_listening;  // held while this object listens for the account
  LocalSocket m_server;
  std::unique_ptr<QSocketNotifier> m_accepting;  // on m_server
};
