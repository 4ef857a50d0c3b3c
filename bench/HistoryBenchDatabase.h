#pragma once
// The keyed main database the history benchmarks share: 1,000,000 messages (half CJK, half
// Latin) of the own user with 500 partners, every fifth one with partner 1 (200,000), generated
// once per process into a temporary data folder that the process's paths point to. The
// option --history_messages=N generates N messages instead (the large conversation holds a
// fifth of them). The option --history_folder=DIR keeps the data folder in DIR (which must
// exist) and reopens the database a run generated there with as many messages (benchmarks that
// write add their rows to it). Beside them, a fifth as many messages of kMultiLogs
// multi-person conversations (odd ids) and groups (even ids), half CJK, half Latin.

#include <QString>

namespace HistoryBenchDatabase {

inline constexpr int kLargePartner = 1;  // every fifth message
inline constexpr int kTypicalPartner = 77;
inline constexpr int kOwn = 100000;
// The partners are 1 to kPartners.
inline constexpr int kPartners = 500;
inline constexpr int kMultiLogs = 100;

// Takes --history_messages=N and --history_folder=DIR out of the arguments, before the
// benchmark library reads them.
void TakeMessagesOption(int& argc, char** argv);
// The number of messages generated.
int Messages();
// Generates the database on the first call (its time is printed); false when it could not be.
bool Ready();
// A file beside the database, in the temporary folder.
QString FilePath(const QString& name);

}  // namespace HistoryBenchDatabase
