/*
 * Lets one executable act as both the benchmark and its client processes, told apart by the shape
 * of the command line.
 */
#include "BenchClients.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>

#include "ScriptedClient.h"

namespace BenchClients {

std::optional<int> RunAsClient(int argc, char** argv) {
  if (argc != 5 || qstrcmp(argv[1], "--client") != 0) return std::nullopt;
  return ScriptedClient::Run(argc, argv, QStringLiteral(PQ_BINARY_DIR "/Pelquardo"),
                             QString::fromLatin1(argv[2]), QStringLiteral("demo1234"),
                             std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]));
}

void PrepareForClients() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A build folder the caller already set is kept, while the platform above is overwritten
  // regardless.
  if (qEnvironmentVariableIsEmpty("PQ_TEST_BINARY_DIR"))
    qputenv("PQ_TEST_BINARY_DIR", PQ_BINARY_DIR);
}

}  // namespace BenchClients
