#pragma once
// One transaction on each of the signed-in user's shared database handles, for a caller that
// writes many rows in a row on the user-interface thread (a burst of received messages): every
// statement of this thread on those files runs inside it until it goes out of scope, when it is
// committed (or earlier by Commit). The handles stay held for that time, so other threads wait
// for their turn (keep it to a few milliseconds). A path that is not one of the shared handles,
// or that cannot be opened, gets no transaction: its statements commit one by one as before. A
// commit that fails is logged and rolled back; the other files' commits stand. Not copyable;
// one thread.

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <vector>

class CSqlite;
class SqlTransaction;

class SharedTransactions {
 public:
  explicit SharedTransactions(std::initializer_list<QString> paths);
  ~SharedTransactions();
  SharedTransactions(const SharedTransactions&) = delete;
  SharedTransactions& operator=(const SharedTransactions&) = delete;

  // The number of transactions held (one per shared file that opened).
  std::size_t Count() const { return m_held.size(); }
  // Whether a transaction is held on the file of this path (as given to the constructor).
  bool Holds(const QString& path) const;
  // Commits every transaction now: the paths whose commit failed (rolled back), none when all
  // were kept. Later statements of this thread commit one by one again.
  QStringList Commit();

 private:
  struct HeldFile;
  std::vector<std::unique_ptr<HeldFile>> m_held;
};
