// What a public file chosen on the quick-reply page asks of a visitor window, over the copies
// kept in the signed-in user's folder: a picture into the input, a file sent offline, or the
// refusal the user is told (a missing copy, a WeChat user or mobile site, no offline server).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "ChatQuickReplyPage.h"
#include "QuickReplyGroupRecord.h"
#include "SessionPaths.h"
#include "SignedInAccount.h"

namespace {

using Choice = ChatQuickReplyPage::FileChoice;

class ChatQuickReplyPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    m_public = SessionPaths::UserFolder() + QStringLiteral("/public");
    ASSERT_TRUE(QDir().mkpath(m_public));
    for (const QString& name : {QStringLiteral("7"), QStringLiteral("8_report.txt")}) {
      QFile file(m_public + u'/' + name);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("kept");
    }
  }
  static QuickReplyGroupRecord File(std::int32_t type, std::int32_t id, const QString& name) {
    QuickReplyGroupRecord record;
    record.type = type;
    record.fileid = id;
    record.filename = name;
    return record;
  }

  SignedInAccount m_account;
  QString m_public;
};

TEST_F(ChatQuickReplyPageTest, AChosenFileIsInsertedSentOrRefusedWithItsReason) {
  struct Case {
    const char* what;
    QuickReplyGroupRecord file;
    int visitorType;
    bool sessionReady;
    Choice::Action action;
    QString text;  // the refusal, or the copy's name in the public folder
  };
  const QString report = QStringLiteral("report.txt");
  const Case cases[] = {
      {"picture", File(1, 7, QStringLiteral("a.png")), 3, true, Choice::kInsertPicture,
       QStringLiteral("7")},
      {"picture, also without the server", File(1, 7, QString()), 1, false, Choice::kInsertPicture,
       QStringLiteral("7")},
      {"missing picture", File(1, 9, QString()), 3, true, Choice::kRefuse,
       QStringLiteral("图片不存在！")},
      {"file", File(0, 8, report), 3, true, Choice::kSendFile, QStringLiteral("8_report.txt")},
      {"missing file", File(0, 9, report), 3, true, Choice::kRefuse,
       QStringLiteral("文件不存在！")},
      {"name leaving the folder", File(0, 8, QStringLiteral("../8_report.txt")), 3, true,
       Choice::kRefuse, QStringLiteral("文件不存在！")},
      {"WeChat user", File(0, 8, report), 1, true, Choice::kRefuse,
       QStringLiteral("不支持向微信用户发送文件！")},
      {"mobile site", File(0, 8, report), 2, true, Choice::kRefuse,
       QStringLiteral("不支持向移动网站发送文件！")},
      {"no offline server", File(0, 8, report), 3, false, Choice::kRefuse,
       QStringLiteral("离线服务器不存在！")},
      {"another type", File(2, 8, report), 3, true, Choice::kNothing, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Choice chosen = ChatQuickReplyPage::ChooseFile(c.file, c.visitorType, c.sessionReady);
    EXPECT_EQ(chosen.action, c.action);
    const bool path = c.action == Choice::kInsertPicture || c.action == Choice::kSendFile;
    EXPECT_EQ(chosen.text, path ? m_public + u'/' + c.text : c.text);
  }
}

}  // namespace
