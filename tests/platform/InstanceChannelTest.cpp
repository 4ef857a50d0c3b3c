/*
 * Checks a local-socket channel on which a running instance of an account listens and other
 * processes send it a command with a 32-bit argument. Channels made by the fixture append what
 * they are given to one shared vector, which the tests compare with what was sent. Send blocks
 * until it is answered, and the answer has to come from the event loop of the test's own thread,
 * so sends that expect one run on a second thread while this one waits in WaitUntil. The failure
 * cases put something else at the socket path: nothing, a dead socket file, a silent server or raw
 * bytes.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "InstanceChannel.h"
#include "NamedMutex.h"
#include "ScopedRuntimeFolder.h"
#include "TestSupport.h"

namespace {

const QString kAccount = QStringLiteral("zhang.san@example.com");

struct Received {
  InstanceCommand command;
  std::uint32_t argument;
  bool operator==(const Received&) const = default;
};

class InstanceChannelTest : public ::testing::Test {
 protected:
  // The channel does not listen until the test calls Listen. Its handler captures the fixture, so
  // the channel must be gone before the fixture is; the tests keep it in a local variable, which
  // ends with the test body.
  std::unique_ptr<InstanceChannel> MakeChannel() {
    return std::make_unique<InstanceChannel>(kAccount, [this](InstanceCommand c, std::uint32_t a) {
      received.push_back({c, a});
    });
  }

  // Send blocks while it waits for the answer, so it runs on another thread while this one
  // keeps the listener's event loop going.
  bool SendFromThread(const QString& account, InstanceCommand command, std::uint32_t argument,
                      int timeoutMs = 2000) {
    // -1 means Send has not returned yet, 0 that it failed, 1 that it succeeded. It is atomic
    // because the sender thread writes it while this thread polls it.
    std::atomic<int> result{-1};
    std::thread sender(
        [&] { result = InstanceChannel::Send(account, command, argument, timeoutMs) ? 1 : 0; });
    // The wait outlasts Send's own limit, 5000 ms against 2000 ms by default, so a send that times
    // out still ends as 0 here. The join must come before the return, since the thread writes to a
    // local of this function.
    const bool finished = WaitUntil([&] { return result >= 0; }, timeoutMs + 3000);
    sender.join();
    return finished && result == 1;
  }

  // Declared ahead of the vector, so it is in place before a test body asks for a socket path.
  ScopedRuntimeFolder runtime;
  std::vector<Received> received;
};

// Leaves the socket file of an instance of the account that died: nothing listens on it.
bool LeaveStaleSocket(const QString& account) {
  const QByteArray path = QFile::encodeName(InstanceChannel::SocketPath(account));
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Zeroed, so the path copied in below is followed by a terminating NUL.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path as long as sun_path is refused too, because the NUL needs the last byte: with the 108
  // bytes of Linux the longest path accepted is 107.
  if (fd < 0 || static_cast<std::size_t>(path.size()) >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
  // bind creates the socket file, listen is never called, and close does not remove the file. What
  // stays is a name on which connections are refused.
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return bound && QFileInfo::exists(QFile::decodeName(path));
}

}  // namespace

TEST_F(InstanceChannelTest, DeliversEveryCommandWithItsArgument) {
  auto channel = MakeChannel();
  ASSERT_TRUE(channel->Listen());
  // The arguments cover zero, the largest 32-bit value and 0x01020304, whose four different bytes
  // would show a mix-up in byte order.
  const std::vector<Received> sent = {{InstanceCommand::ShowYourself, 0},
                                      {InstanceCommand::ShowYourself, 123456789u},
                                      {InstanceCommand::ReloadSkin, 0x01020304u},
                                      {InstanceCommand::Quit, 0xFFFFFFFFu}};
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_TRUE(SendFromThread(kAccount, sent[i].command, sent[i].argument));
    // The handler is queued after the answer: it comes with a later turn of the event loop.
    EXPECT_TRUE(WaitUntil([&] { return received.size() == i + 1; }));
  }
  EXPECT_EQ(received, sent);
}

TEST_F(InstanceChannelTest, OnlyOneListenerPerAccount) {
  auto first = MakeChannel();
  ASSERT_TRUE(first->Listen());
  auto second = MakeChannel();
  // The refused object stays usable: the same one listens successfully further down, once the
  // first is gone.
  EXPECT_FALSE(second->Listen());
  // Another account is independent.
  InstanceChannel other(QStringLiteral("li.si@example.com"), [](InstanceCommand, std::uint32_t) {});
  EXPECT_TRUE(other.Listen());

  // The first still gets the messages.
  EXPECT_TRUE(SendFromThread(kAccount, InstanceCommand::ReloadSkin, 7));
  EXPECT_TRUE(WaitUntil([&] { return received.size() == 1; }));

  // Destroying the first channel gives up the account. Both channels report into the same vector,
  // so the next command makes its size 2 and is looked up with back().
  first.reset();
  EXPECT_TRUE(second->Listen());
  EXPECT_TRUE(SendFromThread(kAccount, InstanceCommand::Quit, 8));
  EXPECT_TRUE(WaitUntil([&] { return received.size() == 2; }));
  EXPECT_EQ(received.back(), (Received{InstanceCommand::Quit, 8}));
}

TEST_F(InstanceChannelTest, SendWithoutListenerFailsQuickly) {
  QElapsedTimer timer;
  timer.start();
  // Called directly on this thread: with no listener there is no answer that the event loop would
  // have to produce. It must return well before its 2000 ms limit.
  EXPECT_FALSE(InstanceChannel::Send(kAccount, InstanceCommand::ShowYourself, 0, 2000));
  EXPECT_LT(timer.elapsed(), 1000);
}

TEST_F(InstanceChannelTest, SendGivesUpWhenTheListenerDoesNotAnswer) {
  // Something listens on the path but never reads: the connection is made by the kernel.
  QLocalServer silent;
  // The server belongs to this thread, whose event loop does not run while Send blocks, so the
  // connection is never taken up and no answer is written.
  ASSERT_TRUE(silent.listen(InstanceChannel::SocketPath(kAccount)));
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(InstanceChannel::Send(kAccount, InstanceCommand::ShowYourself, 0, 300));
  // The lower bound shows that Send waited for its answer instead of failing at once; it sits 50
  // ms under the limit to allow for timer inaccuracy.
  EXPECT_GE(timer.elapsed(), 250);
  EXPECT_LT(timer.elapsed(), 2000);
}

TEST_F(InstanceChannelTest, StaleSocketIsReplaced) {
  ASSERT_TRUE(LeaveStaleSocket(kAccount));
  auto channel = MakeChannel();
  // A plain bind to a path that already exists fails, so this passes only if Listen gets the dead
  // file out of the way.
  ASSERT_TRUE(channel->Listen());
  EXPECT_TRUE(SendFromThread(kAccount, InstanceCommand::ShowYourself, 42));
  EXPECT_TRUE(WaitUntil([&] { return received.size() == 1; }));
}

TEST_F(InstanceChannelTest, LiveSocketOfAnotherListenerIsKept) {
  QLocalServer live;
  // Opened by a plain QLocalServer rather than an InstanceChannel. Listen must tell this socket
  // from a stale one, and the file must still exist after the refusal.
  ASSERT_TRUE(live.listen(InstanceChannel::SocketPath(kAccount)));
  auto channel = MakeChannel();
  EXPECT_FALSE(channel->Listen());
  EXPECT_TRUE(QFileInfo::exists(InstanceChannel::SocketPath(kAccount)));
}

TEST_F(InstanceChannelTest, MalformedMessagesAreIgnored) {
  auto channel = MakeChannel();
  ASSERT_TRUE(channel->Listen());
  // A well-formed message is six bytes: b7, one command byte and four bytes of argument. Each
  // entry breaks one part of that.
  const QByteArray messages[] = {
      QByteArray::fromHex("000100000001"),    // wrong magic
      QByteArray::fromHex("b70900000001"),    // unknown command
      QByteArray::fromHex("b70000000001"),    // command 0
      QByteArray::fromHex("b7010000000100"),  // one byte too many
  };
  for (const QByteArray& message : messages) {
    // A new connection for each message, because the listener closes the one that carried a bad
    // message.
    QLocalSocket socket;
    socket.connectToServer(InstanceChannel::SocketPath(kAccount));
    ASSERT_TRUE(socket.waitForConnected(1000));
    socket.write(message);
    socket.flush();
    // The listener hangs up without an answer.
    EXPECT_TRUE(WaitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }))
        << message.toHex().toStdString();
    // Checked after the hang-up, when an answer sent before it would still be waiting to be read.
    EXPECT_EQ(socket.bytesAvailable(), 0);
  }
  // A message cut short is never acted upon either.
  QLocalSocket partial;
  partial.connectToServer(InstanceChannel::SocketPath(kAccount));
  ASSERT_TRUE(partial.waitForConnected(1000));
  partial.write(QByteArray::fromHex("b70100"));
  partial.flush();
  // flush may already have written everything; waitForBytesWritten then has nothing to wait for
  // and returns false, hence the second condition.
  ASSERT_TRUE(partial.waitForBytesWritten(1000) || partial.bytesToWrite() == 0);

  // The listener still serves well-formed messages, and the one cut short, which reached it
  // first, was not acted upon.
  EXPECT_TRUE(SendFromThread(kAccount, InstanceCommand::ReloadSkin, 5));
  EXPECT_TRUE(WaitUntil([&] { return !received.empty(); }));
  // Lets handler calls that are still queued run before the count, so a second, unwanted delivery
  // would show.
  EXPECT_TRUE(DrainPostedMessages());
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received.front(), (Received{InstanceCommand::ReloadSkin, 5}));
}

TEST_F(InstanceChannelTest, SocketLivesInThePrivateFolder) {
  auto channel = MakeChannel();
  ASSERT_TRUE(channel->Listen());
  const QString path = InstanceChannel::SocketPath(kAccount);
  EXPECT_EQ(path, NamedMutex::RuntimeFolder() + "/zhang.san@example.com.sock");
  struct stat st {};
  ASSERT_EQ(stat(QFile::encodeName(NamedMutex::RuntimeFolder()).constData(), &st), 0);
  // The mask keeps the set-id and sticky bits as well, so the mode must be exactly 0700.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  // lstat does not follow links, so a symbolic link to a socket would not pass.
  ASSERT_EQ(lstat(QFile::encodeName(path).constData(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));

  // An account name cannot lead the socket out of the folder.
  EXPECT_EQ(InstanceChannel::SocketPath(QStringLiteral("../../x")),
            NamedMutex::RuntimeFolder() + "/..%2F..%2Fx.sock");
}

TEST_F(InstanceChannelTest, SendToOthersReachesEveryOtherListenerAndPassesOverDeadOnes) {
  auto own = MakeChannel();
  ASSERT_TRUE(own->Listen());
  std::vector<QString> others;
  InstanceChannel first(QStringLiteral("li.si@example.com"),
                        [&](InstanceCommand, std::uint32_t) { others.push_back("li.si"); });
  InstanceChannel second(QStringLiteral("wang.wu@example.com"),
                         [&](InstanceCommand, std::uint32_t) { others.push_back("wang.wu"); });
  ASSERT_TRUE(first.Listen() && second.Listen());
  // A fourth account with a socket file but no listener: it must neither stop the round nor be
  // counted.
  ASSERT_TRUE(LeaveStaleSocket(QStringLiteral("gone@example.com")));
  std::atomic<int> reached{-1};
  // On a second thread because all the listeners answer from this thread's event loop.
  std::thread sender([&] {
    reached = InstanceChannel::SendToOthers(kAccount, InstanceCommand::ReloadSkin, 0, 1000);
  });
  const bool finished = WaitUntil([&] { return reached >= 0; }, 10000);
  sender.join();
  // Asserted only after the join: leaving the test with an unjoined thread would terminate the
  // program.
  ASSERT_TRUE(finished);
  // Two of the four socket files count: li.si and wang.wu, not the sender's own account and not
  // the dead one.
  EXPECT_EQ(reached, 2);
  EXPECT_TRUE(WaitUntil([&] { return others.size() == 2; }));
  // The order in which the listeners are reached is not part of the check.
  std::sort(others.begin(), others.end());
  EXPECT_EQ(others, (std::vector<QString>{"li.si", "wang.wu"}));
  EXPECT_TRUE(received.empty());  // not the own instance
}
