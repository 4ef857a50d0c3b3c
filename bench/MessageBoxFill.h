#pragma once
// A message box of waiting conversations written straight into msgbox.db for the benchmarks:
// one-to-one conversations of partners from kFirstPeer on, every fifth a multi-person one,
// kItemsPerEntry messages each, the newest last.

#include <QString>

#include <cstdint>
#include <cstdlib>

#include "MessageBoxHost.h"
#include "MessageBoxStore.h"
#include "PendingNotices.h"
#include "SqlTransaction.h"
#include "Sqlite.h"
#include "UserFolders.h"

namespace MessageBoxFill {

inline constexpr int kItemsPerEntry = 5;
inline constexpr std::int32_t kFirstPeer = 100000;

// A store's host that does nothing: the benchmarks measure the store and the window alone.
class QuietHost final : public MessageBoxHost {
 public:
  explicit QuietHost(bool windowOpen) : m_windowOpen(windowOpen) {}
  std::int32_t OwnUserId() override { return 1; }
  QString DisplayName(std::int32_t) override { return {}; }
  QString ConversationTitle(std::int32_t, std::int32_t) override { return {}; }
  PendingNotices* Pending() override { return &m_pending; }
  void ConversationRead(std::int32_t, std::int32_t, std::int32_t) override {}
  void RepaintRecentPane() override {}
  void UpdateRecentItem(std::int32_t, std::int32_t, std::int32_t, std::uint32_t,
                        const QString&) override {}
  bool MessageBoxWindowOpen() override { return m_windowOpen; }
  void FlashMessageBoxWindow() override {}
  void HideMessageBoxTip() override {}
  void FlashTray() override {}
  void OpenFriendVerifyList() override {}

 private:
  bool m_windowOpen;
  PendingNotices m_pending;
};

// Fills msgbox.db directly, in one transaction: one-to-one conversations, every fifth a
// multi-person one.
inline void Fill(int entries) {
  CSqlite db;
  if (db.Open(UserFolders::MsgboxDbPath()) != 0) std::exit(2);
  SqlTransaction transaction(db);
  for (int i = 0; i < entries; ++i) {
    const bool group = i % 5 == 4;
    const std::int32_t peer = kFirstPeer + i;
    (void)db.Execute(
        QStringLiteral("INSERT INTO msgboxmain (type,count,log_from,buildid,meetingid,"
                       "log_to,subject,logtimestart,logtimeend) VALUES(?,?,?,?,?,?,?,?,?)"),
        {group ? 2 : 1, kItemsPerEntry, peer, group ? peer : 0, group ? i + 1 : 0,
         QStringLiteral("1,2,3,"), QStringLiteral("第一条消息"), 1700000000 + i, 1700000000 + i});
    const std::int64_t row = db.GetLastInsertId();
    for (int k = 0; k < kItemsPerEntry; ++k) {
      (void)db.Execute(
          QStringLiteral(
              "INSERT INTO %1 (log_id,log_from,log_to,style,content,logtime,type,recvsid) "
              "VALUES(?,?,?,?,?,?,1,?)")
              .arg(group ? QStringLiteral("msgboxmulti") : QStringLiteral("msgboxsingle")),
          {row, peer, QStringLiteral("1"), CMessageBoxStore::kPlainStyle,
           QStringLiteral("消息内容 with some text of a usual length %1").arg(k), 1700000000 + i,
           static_cast<std::int64_t>(i) * 10 + k});
    }
  }
  if (!transaction.Commit()) std::exit(2);
}

}  // namespace MessageBoxFill
