// The avatar preload of the main window's start: the listed contacts' pictures reach the
// avatar cache on a thread of their own while the user-interface thread uses the cache, and
// the main window is told once.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <atomic>
#include <chrono>
#include <vector>

#include "AvatarCache.h"
#include "AvatarPreloadThread.h"
#include "ConnectionMessages.h"
#include "ContactListFunctions.h"
#include "ContactModel.h"
#include "ContactModelForMainWindow.h"
#include "ContactsTestSupport.h"
#include "PostQueue.h"
#include "TestSupport.h"
#include "UserFolders.h"

namespace {

constexpr UINT kSentinel = WM_USER + 4000;  // no message of the program

class AvatarPreload : public ContactsFixture {
 protected:
  AvatarPreload() {
    AvatarCache::Instance().Clear();
    PostQueueClear();
    QDir().mkpath(UserFolders::UserFolder() + u"/avatar"_qs);
  }
  ~AvatarPreload() override {
    AvatarCache::Instance().Clear();
    PostQueueClear();
  }
  static void Write(std::int32_t id) {
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(QColor::fromRgb(static_cast<QRgb>(id)));
    ASSERT_TRUE(picture.save(
        UserFolders::UserFolder() + QStringLiteral("/avatar/avatar_%1").arg(id), "PNG"));
  }
  // The messages queued for windows so far, in order (a sentinel queued behind them marks the
  // end).
  static std::vector<UINT> QueuedMessages() {
    PostToWindow(HWND{}, kSentinel);
    const std::atomic<bool> stop{false};
    std::vector<UINT> messages;
    for (auto record = PostQueueTake(stop); record && record->message != kSentinel;
         record = PostQueueTake(stop)) {
      EXPECT_EQ(record->window, HWND{});  // the main window
      EXPECT_EQ(record->wParam, 0u);
      EXPECT_EQ(record->lParam, 0);
      messages.push_back(record->message);
    }
    return messages;
  }
};

}  // namespace

TEST_F(AvatarPreload, AnEmptyListEndsAtOnceAndPostsNothing) {
  CAvatarPreloadThread thread({});
  thread.Start();
  ASSERT_TRUE(thread.WaitForEnd(std::chrono::seconds(30)));
  EXPECT_TRUE(QueuedMessages().empty());
  EXPECT_EQ(AvatarCache::Instance().Size(), 0u);
}

// The user-interface thread reads and fills the cache all the while: the lock keeps the
// entries whole (the sanitizers see a torn list).
TEST_F(AvatarPreload, TheListFillsTheCacheAndPostsOnceWhileTheCacheIsInUse) {
  AvatarCache& cache = AvatarCache::Instance();
  std::vector<std::int32_t> ids;
  for (std::int32_t id = 2001; id <= 2300; ++id) {
    if (id % 10 != 0) Write(id);  // every tenth contact has no file
    ids.push_back(id);
  }
  CAvatarPreloadThread thread(ids);
  thread.Start();
  std::size_t reads = 0;
  for (std::size_t i = 0; thread.m_bRunning; i += 7, ++reads) {
    const std::int32_t id = ids[i % ids.size()];
    EXPECT_EQ(cache.Picture(id).isNull(), id % 10 == 0);
    cache.Contains(ids[(i + 3) % ids.size()]);
    EXPECT_LE(cache.Size(), ids.size());
  }
  ASSERT_TRUE(thread.WaitForEnd(std::chrono::seconds(30)));
  EXPECT_EQ(QueuedMessages(), std::vector<UINT>{kMsgAvatarChanged});
  for (const std::int32_t id : ids)
    EXPECT_EQ(cache.Contains(id), id % 10 != 0) << id;
  EXPECT_EQ(cache.Picture(2001).pixel(0, 0), QColor::fromRgb(2001).rgb());
}

// The contact model's side: the store's list at the start, and the preload waited for when the
// model's calls go.
TEST_F(AvatarPreload, TheMainWindowsStartLoadsTheStoresListAndTheOwnerWaitsForIt) {
  AddContact({.id = 1020, .account = u"own@demo.pelquardo"_qs, .avatar = kOwnPictureAvatar});
  AddContact({.id = 1021, .account = u"built@demo.pelquardo"_qs, .avatar = 3});
  AddContact({.id = 1022, .account = u"own2@demo.pelquardo"_qs, .avatar = kOwnPictureAvatar});
  Write(1020);
  Write(1021);
  Write(1022);
  CContactModel model;
  ASSERT_TRUE(model.Store().Rebuild());
  {
    ContactModelForMainWindow calls(model);
    calls.StartAvatarPreload();
    EXPECT_TRUE(WaitUntil([] {
      return AvatarCache::Instance().Contains(1020) && AvatarCache::Instance().Contains(1022);
    }));
  }  // the preload is waited for here: its message is queued by now
  EXPECT_EQ(QueuedMessages(), std::vector<UINT>{kMsgAvatarChanged});
  EXPECT_TRUE(AvatarCache::Instance().Contains(1020));
  EXPECT_FALSE(AvatarCache::Instance().Contains(1021));  // a built-in avatar is not preloaded
  EXPECT_TRUE(AvatarCache::Instance().Contains(1022));
}
