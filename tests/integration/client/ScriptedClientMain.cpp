// The scripted client of the two-client checks: the whole client of the build's program
// folder signed in as an account, driven through its input (ScriptedClient.h).
//
//   pq_scripted_client <account> <first peer's id> <picture folder>
//
// The password is the first line of its input (ClientProcess writes it there), so that the
// process list never shows it; the commands follow.

#include <unistd.h>

#include <QByteArray>

#include <cstdlib>
#include <optional>

#include "ScriptedClient.h"

namespace {

// The first line of the standard input, read a byte at a time so that the commands after it
// stay unread; nothing when the input ends first.
std::optional<QByteArray> ReadFirstLine() {
  QByteArray line;
  for (char c = 0; ::read(STDIN_FILENO, &c, 1) == 1;) {
    if (c == '\n') return line;
    line.append(c);
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::optional<QByteArray> password = ReadFirstLine();
  if (!password) return 2;
  return ScriptedClient::Run(argc, argv, QStringLiteral(PQ_PROGRAM_FOLDER),
                             QString::fromLocal8Bit(argv[1]), QString::fromUtf8(*password),
                             std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]));
}
