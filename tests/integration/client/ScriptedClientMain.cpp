// The scripted client of the two-client checks: the whole client of the build's program
// folder signed in as an account, driven through its input (ScriptedClient.h).
//
//   pq_scripted_client <account> <password> <first peer's id> <picture folder>

#include <cstdlib>

#include "ScriptedClient.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  return ScriptedClient::Run(argc, argv, QStringLiteral(PQ_PROGRAM_FOLDER),
                             QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                             std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]));
}
