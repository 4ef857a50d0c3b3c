// Two whole clients, alice and bob, each in a process of its own (client/ScriptedClient.h),
// with the stand-in service: alice's post mentioning bob reaches bob's home tab as an unread
// mark, and his feed tab then lists it from the service; bob's like and his comment, a CJK
// text with blanks, reach alice's store unchanged; bob's delete of her post is refused, hers
// takes it from both lists. A post from the publish window carries the place that the
// stand-in's location service gave.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "ClientProcess.h"
#include "ProfileIni.h"
#include "StandinProcess.h"
#include "TestSupport.h"

using namespace Qt::StringLiterals;

namespace {

constexpr std::int32_t kAlice = 1001;
constexpr std::int32_t kBob = 1002;
constexpr int kReadyMs = 180000;
constexpr int kAnswerMs = 60000;

QString Decoded(const QByteArray& text) {
  return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

struct HomeView {
  QString caption;
  bool shown = false;
  QString text;
  bool badge = false;  // the application centre's button is marked
};

class FeedTwoClients : public ::testing::Test {
 protected:
  void SetUp() override {
    m_service = std::make_unique<StandinProcess>(
        m_root.filePath(QStringLiteral("directory.db")).toStdString());
    ASSERT_TRUE(m_service->Started());
    m_bob = Start("bob@demo.pelquardo", kAlice);
    ASSERT_TRUE(m_bob);
    m_alice = Start("alice@demo.pelquardo", kBob);
    ASSERT_TRUE(m_alice);
  }
  std::unique_ptr<ClientProcess> Start(const char* account, std::int32_t peer) {
    const QString program = qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                            QStringLiteral("/tests/integration/pq_scripted_client");
    auto client = std::make_unique<ClientProcess>(
        program, QStringList{QLatin1String(account), QString::number(peer), m_root.path()},
        m_root.filePath(QString::fromLatin1(account).section(u'@', 0, 0)), m_service->RoutePort(),
        QStringLiteral("demo1234"));
    if (!client->Started() || !client->WaitFor("ready", -1, kReadyMs)) return nullptr;
    return client;
  }
  static bool Do(ClientProcess& client, const QByteArray& command) {
    const bool done = client.Ask(command, {}, kAnswerMs).has_value();
    EXPECT_TRUE(done) << command.constData() << ": " << qPrintable(client.LastFailure());
    return done;
  }
  static HomeView Home(ClientProcess& client) {
    HomeView home;
    const auto answer = client.Ask("feedhome", "feed", kAnswerMs);
    if (answer && !answer->isEmpty()) {
      const QList<QByteArray>& words = answer->front();
      home.caption = Decoded(words.value(0));
      home.shown = words.value(1) == "1";
      home.text = Decoded(words.value(2));
      home.badge = words.value(3) == "1";
    }
    return home;
  }

  // The place stored with the client's newest item: "<coordinates> <text>".
  static QString Place(ClientProcess& client) {
    const auto answer = client.Ask("feedplace", "place", kAnswerMs);
    if (!answer || answer->isEmpty()) return QString();
    return Decoded(answer->front().value(0)) + u' ' + Decoded(answer->front().value(1));
  }
  static QStringList Rows(ClientProcess& client) {
    QStringList rows;
    const auto answer = client.Ask("feedrows", "row", kAnswerMs);
    if (answer) {
      for (const QList<QByteArray>& words : *answer)
        rows << QString::fromLatin1(words.value(0)) + u' ' + Decoded(words.value(1));
    }
    return rows;
  }

  // The answer of a command that says "<word> <percent-encoded text>".
  static QString Said(ClientProcess& client, const QByteArray& command, const QByteArray& word) {
    const auto answer = client.Ask(command, word, kAnswerMs);
    if (!answer || answer->isEmpty()) return QString();
    return Decoded(answer->front().value(0));
  }

  QTemporaryDir m_root;
  std::unique_ptr<StandinProcess> m_service;
  std::unique_ptr<ClientProcess> m_bob;
  std::unique_ptr<ClientProcess> m_alice;
};

TEST_F(FeedTwoClients, APostMentioningBobMarksHisHomeTabAndHisFeedTabListsIt) {
  const QString text = QStringLiteral(" 新年好 大家 一起");
  ASSERT_TRUE(Do(*m_alice, "feedpost " + text.toUtf8().toPercentEncoding()));
  // The service's new-post push reaches bob as an unread mark on his home tab.
  EXPECT_TRUE(WaitUntil([&] { return Home(*m_bob).caption == u"首页(1)"; }, kAnswerMs))
      << qPrintable(Home(*m_bob).caption);
  // The application centre's button is marked with it.
  EXPECT_TRUE(Home(*m_bob).badge);
  EXPECT_FALSE(Home(*m_alice).badge);
  // Opening the feed tab clears the marks and lists the post, its blanks kept.
  ASSERT_TRUE(Do(*m_bob, "feedtab"));
  EXPECT_TRUE(WaitUntil(
      [&] {
        const HomeView home = Home(*m_bob);
        return home.shown && home.text.contains(u"新年好 大家 一起");
      },
      kAnswerMs))
      << qPrintable(Home(*m_bob).text);
  EXPECT_EQ(Home(*m_bob).caption, u"首页");
  // The mention is also a notice on his related tab: the button stays marked until that tab
  // is opened too.
  EXPECT_TRUE(Home(*m_bob).badge);
  ASSERT_TRUE(m_bob->Ask("feedrelated", "related", kAnswerMs).has_value());
  EXPECT_TRUE(WaitUntil([&] { return !Home(*m_bob).badge; }, kAnswerMs));
  // The poster's own tab has no mark.
  EXPECT_EQ(Home(*m_alice).caption, u"首页");

  const QString comment = QStringLiteral("  恭喜 发财 ！ ");
  ASSERT_TRUE(Do(*m_bob, "feedlike"));
  ASSERT_TRUE(Do(*m_bob, "feedcomment " + comment.toUtf8().toPercentEncoding()));
  const QStringList expected = {u"likes 1"_s, u"comment "_s + comment};
  // Bob's own like and comment are settled by their answers.
  EXPECT_TRUE(WaitUntil([&] { return Rows(*m_bob) == expected; }, kAnswerMs))
      << qPrintable(Rows(*m_bob).join(u'|'));
  // Alice's feed tab asks again and stores what changed.
  ASSERT_TRUE(Do(*m_alice, "feedtab"));
  EXPECT_TRUE(WaitUntil([&] { return Rows(*m_alice) == expected; }, kAnswerMs))
      << qPrintable(Rows(*m_alice).join(u'|'));

  // Bob's delete of alice's post is refused by the service: her post stays, in his list too.
  ASSERT_TRUE(Do(*m_bob, "feeddelete"));
  ASSERT_TRUE(Do(*m_bob, "feedtab"));
  ASSERT_TRUE(Do(*m_alice, "feedtab"));
  EXPECT_TRUE(
      WaitUntil([&] { return Home(*m_alice).text.contains(u"新年好 大家 一起"); }, kAnswerMs));
  EXPECT_TRUE(Home(*m_bob).text.contains(u"新年好 大家 一起"));
  EXPECT_EQ(Rows(*m_alice), expected);
  // Alice deletes it: it leaves her list, and bob's once his tab asks again.
  ASSERT_TRUE(Do(*m_alice, "feeddelete"));
  EXPECT_TRUE(WaitUntil([&] { return !Home(*m_alice).text.contains(u"新年好"); }, kAnswerMs));
  ASSERT_TRUE(Do(*m_bob, "feedtab"));
  EXPECT_TRUE(WaitUntil([&] { return !Home(*m_bob).text.contains(u"新年好"); }, kAnswerMs))
      << qPrintable(Home(*m_bob).text);
}

TEST_F(FeedTwoClients, APostWithTwoPicturesFromThePublishWindowIsLikedAndShownOnBothSides) {
  // Alice's client asks the stand-in's location service for her place.
  const QString settings = m_root.filePath(QStringLiteral("alice/conf/server.ini"));
  for (const auto& [key, value] :
       {std::pair{u"IpLocatorHost"_s, u"127.0.0.1"_s},
        std::pair{u"IpLocatorPort"_s, QString::number(m_service->HttpPort())},
        std::pair{u"IpLocatorKey"_s, u"k3y"_s}})
    ASSERT_TRUE(ProfileIni::WriteString(settings, u"map"_s, key, value));
  // Alice writes in her publish window, naming bob, and adds two pictures of her own.
  const QString text = QStringLiteral("@Bob Brewer 看看 这两张 图");
  ASSERT_TRUE(Do(*m_alice, "feedpublish " + text.toUtf8().toPercentEncoding()));
  // Her post carries the place the service gave, in her store once the service's answer made
  // it a listed item and, from the service, in bob's.
  const QString place = u"116.40387397,39.91488908 北京市,北京市,东城区,东长安街"_s;
  EXPECT_TRUE(WaitUntil([&] { return Place(*m_alice) == place; }, kAnswerMs))
      << qPrintable(Place(*m_alice));
  EXPECT_TRUE(WaitUntil([&] { return Home(*m_bob).caption == u"首页(1)"; }, kAnswerMs))
      << qPrintable(Home(*m_bob).caption);
  // Bob's feed tab lists the post (the mention cut out of its text) and, once they are
  // downloaded from the attachment server, both pictures.
  ASSERT_TRUE(Do(*m_bob, "feedtab"));
  EXPECT_TRUE(WaitUntil([&] { return Home(*m_bob).text.contains(u"看看 这两张 图"); }, kAnswerMs))
      << qPrintable(Home(*m_bob).text);
  EXPECT_TRUE(
      WaitUntil([&] { return Said(*m_bob, "feedpictures", "pictures") == u"2"; }, kAnswerMs))
      << qPrintable(Said(*m_bob, "feedpictures", "pictures"));
  EXPECT_EQ(Place(*m_bob), place);

  // Bob opens the post and likes it: his detail page's link turns to withdrawing his like.
  ASSERT_TRUE(Do(*m_bob, "feeddetail"));
  EXPECT_TRUE(WaitUntil(
      [&] { return Said(*m_bob, "feeddetaillike", "like").contains(u"id=\"zan\""); }, kAnswerMs))
      << qPrintable(Said(*m_bob, "feeddetaillike", "like"));
  ASSERT_TRUE(Do(*m_bob, "feedlike"));
  EXPECT_TRUE(WaitUntil(
      [&] {
        const QString like = Said(*m_bob, "feeddetaillike", "like");
        return like.contains(u"zan_hui") && like.contains(u"z_01-hui.gif") &&
               like.endsWith(u">1</a>");
      },
      kAnswerMs))
      << qPrintable(Said(*m_bob, "feeddetaillike", "like"));
  // Alice's tab asks again: her own post carries its delete link, her detail page counts
  // bob's like, and her related page says so.
  ASSERT_TRUE(Do(*m_alice, "feedtab"));
  EXPECT_TRUE(
      WaitUntil([&] { return Said(*m_alice, "feeddeletes", "deletes") == u"1"; }, kAnswerMs))
      << qPrintable(Said(*m_alice, "feeddeletes", "deletes"));
  EXPECT_TRUE(WaitUntil([&] { return Rows(*m_alice).contains(u"likes 1"); }, kAnswerMs));
  ASSERT_TRUE(Do(*m_alice, "feeddetail"));
  EXPECT_TRUE(WaitUntil(
      [&] {
        const QString like = Said(*m_alice, "feeddetaillike", "like");
        return like.contains(u"id=\"zan\"") && like.endsWith(u">1</a>");
      },
      kAnswerMs))
      << qPrintable(Said(*m_alice, "feeddetaillike", "like"));
  EXPECT_TRUE(
      WaitUntil([&] { return Said(*m_alice, "feedrelated", "related").contains(u"赞了我的动态"); },
                kAnswerMs))
      << qPrintable(Said(*m_alice, "feedrelated", "related"));
}

}  // namespace
