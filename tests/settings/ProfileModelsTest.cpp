// The personal profile's headless parts: the contact row read and written in one statement,
// the personal details body, the contact page's checks and filters, the region files, the
// friend validation type and the custom picture's checks.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstdint>
#include <vector>

#include "AvatarPicture.h"
#include "ByteOrder.h"
#include "ContactInputCheck.h"
#include "FriendValidation.h"
#include "ProfileRecord.h"
#include "QueuedRequests.h"
#include "RegionFile.h"
#include "StatementFixture.h"

namespace {

using namespace Qt::StringLiterals;

// The personal details body read back field by field; a field that runs past the end fails.
struct DecodedBody {
  std::uint32_t transaction = 0, id = 0, avatar = 0;
  std::uint16_t sex = 0;
  QString nickname, fullName, signature, email, mobile, tel;
  // True only when every read fitted and no byte is left after the last field, so a body that is
  // too short or too long leaves it false.
  bool complete = false;
};

// Walks the body with one cursor, `at`, that every read moves on. Numbers are big-endian, and a
// text is a 4-byte count of UTF-8 bytes followed by those bytes. A read that doesn't fit clears
// `ok` and leaves a zero or an empty string, but decoding goes on, so check `complete` before
// trusting a field.
DecodedBody DecodeBody(const std::vector<std::uint8_t>& body) {
  DecodedBody decoded;
  std::size_t at = 0;
  bool ok = true;
  const auto u32 = [&] {
    // The comma expression clears the flag and still yields an unsigned zero, which keeps the
    // lambda's two returns of one type. The cursor stays where it was.
    if (at + 4 > body.size()) return ok = false, 0u;
    const std::uint32_t value = LoadU32BE(body.data() + at);
    at += 4;
    return value;
  };
  const auto text = [&] {
    const std::uint32_t size = u32();
    // `ok` is tested first because a failed count comes back as 0, which would otherwise pass for
    // a valid empty text.
    if (!ok || at + size > body.size()) return ok = false, QString();
    const QString value = QString::fromUtf8(reinterpret_cast<const char*>(body.data() + at),
                                            static_cast<qsizetype>(size));
    at += size;
    return value;
  };
  decoded.transaction = u32();
  decoded.id = u32();
  decoded.nickname = text();
  decoded.fullName = text();
  decoded.signature = text();
  decoded.avatar = u32();
  // The sex takes two bytes, unlike the 4-byte numbers around it; reading four here would shift
  // every text after it.
  if (at + 2 <= body.size()) {
    decoded.sex = LoadU16BE(body.data() + at);
    at += 2;
  } else {
    ok = false;
  }
  decoded.email = text();
  decoded.mobile = text();
  decoded.tel = text();
  decoded.complete = ok && at == body.size();
  return decoded;
}

class ProfileRecords : public StatementFixture {
 protected:
  void SetUp() override {
    StatementFixture::SetUp();
    // The nickname is empty so that the fallback to the account shows, and the address is filled
    // so that a save touching it would be noticed.
    Exec(
        u"INSERT INTO contact(id,type,account,nickname,name,description,sex,avatar,email,"
        "mobile,tel,address,country,province,city) VALUES(42,2,'ann@x.cn','','Ann Li',"
        "'old words',2,7,'ann@x.cn','13812345678','010-12345678','Street 1','中国','北京',"
        "'海淀')"_qs);
  }
};

TEST_F(ProfileRecords, ARowIsReadWholeAndAMissingIdIsNothing) {
  const auto record = LoadProfileRecord(MainDb(), 42);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->account, u"ann@x.cn"_qs);
  EXPECT_TRUE(record->nickname.isEmpty());
  // The stored nickname stays empty in the record; only the shown one falls back to the account.
  EXPECT_EQ(record->ShownNickname(), u"ann@x.cn"_qs);
  EXPECT_EQ(record->fullName, u"Ann Li"_qs);
  EXPECT_EQ(record->signature, u"old words"_qs);
  EXPECT_EQ(record->sex, 2);
  EXPECT_EQ(record->avatar, 7);
  EXPECT_EQ(record->tel, u"010-12345678"_qs);
  EXPECT_EQ(record->address, u"Street 1"_qs);
  EXPECT_EQ(record->city, u"海淀"_qs);
  // An id without a row and a database that can't be opened give the same empty result.
  EXPECT_FALSE(LoadProfileRecord(MainDb(), 43));
  EXPECT_FALSE(LoadProfileRecord(UserFolder() + u"/missing/none.db"_qs, 42));
}

// One statement writes every edited column: the signature without its breaks, the shown
// nickname, quotes kept as typed; the address is never written.
TEST_F(ProfileRecords, SavingWritesTheEditedColumnsOnce) {
  ProfileRecord record = *LoadProfileRecord(MainDb(), 42);
  record.fullName = u"O'Neil 安"_qs;
  // Line breaks and tabs are dropped, not turned into spaces, so the words on either side join:
  // "line one\r\nline\ttwo" is stored as "line onelinetwo".
  record.signature = u"line one\r\nline\ttwo"_qs;
  record.sex = 1;
  record.email = u"o@y.cn"_qs;
  record.address = u"not written"_qs;
  record.province = u"上海"_qs;
  ASSERT_TRUE(SaveProfileRecord(MainDb(), record));
  const auto saved = LoadProfileRecord(MainDb(), 42);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->fullName, u"O'Neil 安"_qs);
  EXPECT_EQ(saved->signature, u"line onelinetwo"_qs);
  // The row began with an empty nickname. Saving stores the shown one, so the account becomes the
  // nickname in the database.
  EXPECT_EQ(saved->nickname, u"ann@x.cn"_qs);
  EXPECT_EQ(saved->sex, 1);
  EXPECT_EQ(saved->email, u"o@y.cn"_qs);
  EXPECT_EQ(saved->address, u"Street 1"_qs);
  EXPECT_EQ(saved->province, u"上海"_qs);
  EXPECT_FALSE(SaveProfileRecord(UserFolder() + u"/missing/none.db"_qs, record));
}

TEST(ProfileBody, CarriesTheFieldsInOrderWithTheAccountForAnEmptyNickname) {
  ProfileRecord record;
  record.id = 42;
  record.account = u"ann@x.cn"_qs;
  record.fullName = u"李安"_qs;
  record.signature = u"a\r\nb\tc"_qs;
  record.avatar = 10000;
  record.sex = 2;
  record.email = u"ann@x.cn"_qs;
  record.mobile = u"13812345678"_qs;
  record.tel = u"010-12345678"_qs;
  // The first argument leads the body as its transaction number. `complete` is asserted before the
  // fields, since a partial decode would leave defaults in them.
  const DecodedBody body = DecodeBody(BuildProfileBody(77, record));
  ASSERT_TRUE(body.complete);
  EXPECT_EQ(body.transaction, 77u);
  EXPECT_EQ(body.id, 42u);
  EXPECT_EQ(body.nickname, u"ann@x.cn"_qs);
  EXPECT_EQ(body.fullName, u"李安"_qs);
  EXPECT_EQ(body.signature, u"abc"_qs);
  EXPECT_EQ(body.avatar, 10000u);
  EXPECT_EQ(body.sex, 2u);
  EXPECT_EQ(body.email, u"ann@x.cn"_qs);
  EXPECT_EQ(body.mobile, u"13812345678"_qs);
  EXPECT_EQ(body.tel, u"010-12345678"_qs);
  record.nickname = u"Annie"_qs;
  EXPECT_EQ(DecodeBody(BuildProfileBody(78, record)).nickname, u"Annie"_qs);
}

// The flag decides whether a dash survives. With it, "01a0-12b" loses only its letters and gives
// "010-12"; without it, "138-1234 5678" loses the dash and the space as well.
TEST(ContactInputCheck, NumberBoxesKeepOnlyWhatANumberHolds) {
  const struct {
    const char* typed;
    bool dash;
    const char* kept;
  } cases[] = {
      {"138-1234 5678", false, "13812345678"},
      {"010-12345678", true, "010-12345678"},
      {"01a0-12b", true, "010-12"},
      {"abc", false, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KeepPhoneCharacters(QString::fromUtf8(c.typed), c.dash), QString::fromUtf8(c.kept))
        << c.typed;
}

// Empty values pass. The values are judged in the order email, mobile, tel: the third case has a
// bad email and a ten-digit mobile, and the email is the one reported.
TEST(ContactInputCheck, TheFirstMalformedValueRefuses) {
  using F = ContactInputRefusal;
  const struct {
    const char *email, *mobile, *tel;
    F::Field field;
  } cases[] = {
      {"", "", "", F::kNone},
      {"ann@x.cn", "13812345678", "010-12345678", F::kNone},
      {"ann@", "1381234567", "", F::kEmail},
      {"", "1381234567", "", F::kMobile},
      {"", "", "12-ab", F::kTel},
  };
  for (const auto& c : cases) {
    const ContactInputRefusal refusal = CheckContactInput(
        QString::fromUtf8(c.email), QString::fromUtf8(c.mobile), QString::fromUtf8(c.tel));
    EXPECT_EQ(refusal.field, c.field) << c.email << " " << c.mobile << " " << c.tel;
    // A message is present exactly when a field is refused.
    EXPECT_EQ(refusal.message.isEmpty(), c.field == F::kNone);
  }
  EXPECT_EQ(CheckContactInput(u"x"_qs, u"1"_qs, u""_qs).message,
            u"对不起，您输入的邮箱地址格式不正确！"_qs);
}

class RegionFiles : public StatementFixture {
 protected:
  // The file is closed when `file` goes out of scope on return, so the caller can read the full
  // text at once. The check is an EXPECT because a fatal ASSERT can't be used in a function that
  // returns a value.
  QString Write(const char* name, const QByteArray& text) {
    const QString path = UserFolder() + u"/"_qs + QString::fromUtf8(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }
};

// Children of the root in order, whatever their names; one without a number is left out.
TEST_F(RegionFiles, EntriesAreTheRootsChildrenWithANumber) {
  const QString provinces =
      Write("p.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><Provinces><Province ID=\"1\">北京"
            "</Province><P ID=\"2\">上海</P><Province>无号</Province></Provinces>");
  const auto entries = ReadRegionFile(provinces, u"ID"_qs);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].name, u"北京"_qs);
  EXPECT_EQ((*entries)[1].key, 2);
  const QString cities = Write("c.xml",
                               "<Cities><City PID=\"1\">海淀</City><City PID=\"2\">浦东</City>"
                               "<City PID=\"1\">朝阳</City></Cities>");
  // Here the key is the number of the city's province, so it may repeat: the three cities carry 1,
  // 2 and 1, and asking for 1 gives the first and third in file order.
  const auto all = ReadRegionFile(cities, u"PID"_qs);
  ASSERT_TRUE(all);
  EXPECT_EQ(CitiesOf(*all, 1), (std::vector<QString>{u"海淀"_qs, u"朝阳"_qs}));
  EXPECT_TRUE(CitiesOf(*all, 9).empty());
  // A mismatched closing tag refuses the whole file, although a city with a number precedes it.
  EXPECT_FALSE(ReadRegionFile(Write("bad.xml", "<Cities><City PID=\"1\">x</Cities>"), u"PID"_qs));
  EXPECT_FALSE(ReadRegionFile(UserFolder() + u"/none.xml"_qs, u"ID"_qs));
}

TEST_F(ProfileRecords, FriendValidationIsSentAndStored) {
  EXPECT_EQ(LoadFriendValidationType(), 2);  // no row yet
  Exec(
      u"INSERT INTO contactset(id,allow_temp_chat,friend_validate_type,update_time) "
      "VALUES(1,1,2,0)"_qs);
  // Empties the queue, so that the packets joined below come from the save alone.
  TakeQueuedPackets();
  ASSERT_TRUE(SaveFriendValidationType(3));
  const JoinedParts sent = JoinParts(TakeQueuedPackets());
  EXPECT_EQ(sent.command, CMDG_PERSONAL_SETTINGS);
  // Three 4-byte numbers make the 12 bytes, so the item starts at offset 4 and the type at offset
  // 8.
  ASSERT_EQ(sent.data.size(), 12u);  // transaction, item 2, type
  EXPECT_EQ(LoadU32BE(sent.data.data() + 4), 2u);
  EXPECT_EQ(LoadU32BE(sent.data.data() + 8), 3u);
  EXPECT_EQ(LoadFriendValidationType(), 3);
  EXPECT_FALSE(SaveFriendValidationType(4));
  // The earlier packets were already taken, so an empty queue shows that the refused type 4 sent
  // nothing.
  EXPECT_TRUE(TakeQueuedPackets().empty());
}

class AvatarPictures : public RegionFiles {};

// Missing, empty, too large and undecodable files are refused, each with its message.
TEST_F(AvatarPictures, OnlyAFileThatDecodesWithinTheLimitIsTaken) {
  QFile large(UserFolder() + u"/large.png"_qs);
  ASSERT_TRUE(large.open(QIODevice::WriteOnly));
  // One byte over the limit is the smallest size to be refused. The file holds no picture either,
  // so getting the size message shows that the size is judged ahead of the decoding.
  ASSERT_TRUE(large.resize(AvatarPicture::kMaxSourceBytes + 1));
  large.close();
  const struct {
    QString path;
    const char* message;
  } cases[] = {
      {UserFolder() + u"/none.png"_qs, "图片已不存在！"},
      {Write("empty.png", {}), "不能为空图片！"},
      {large.fileName(), "图片太大，请选择小于8M的图片！"},
      {Write("text.png", "this is no picture"), "不是有效的图片文件，请重新选择！"},
  };
  for (const auto& c : cases) {
    // Declared anew for each case, so a message from the previous one can't satisfy the check.
    QString refusal;
    EXPECT_FALSE(AvatarPicture::FromFile(c.path, &refusal)) << c.path.toStdString();
    EXPECT_EQ(refusal, QString::fromUtf8(c.message));
  }
}

// A picture of another shape is taken and written at 60 x 60 and 100 x 100 as PNG files.
TEST_F(AvatarPictures, ATakenPictureIsWrittenAtBothSizes) {
  // Twice as wide as high and larger than both targets, so the square results can come only from
  // reshaping.
  QImage source(300, 150, QImage::Format_RGB32);
  source.fill(Qt::red);
  const QString path = UserFolder() + u"/photo.jpg"_qs;
  ASSERT_TRUE(source.save(path, "JPG"));
  QString refusal;
  const auto picture = AvatarPicture::FromFile(path, &refusal);
  ASSERT_TRUE(picture) << refusal.toStdString();
  const QString small = UserFolder() + u"/screenpicture/avatar_42"_qs;
  const QString big = small + u"_big"_qs;
  ASSERT_TRUE(picture->Save(small, big));
  for (const auto& [file, side] : {std::pair{small, 60}, std::pair{big, 100}}) {
    QImageReader reader(file);
    // The saved names have no extension and the source was a JPEG, so this checks the format of
    // the written data itself.
    EXPECT_EQ(reader.format(), "png");
    const QImage written = reader.read();
    EXPECT_EQ(written.size(), QSize(side, side));
    // The centre is compared loosely because JPEG is lossy and pure red may come back slightly
    // changed. It doesn't tell cropping from stretching, since the centre is red in both.
    EXPECT_GT(qRed(written.pixel(side / 2, side / 2)), 200);
  }
}

}  // namespace
