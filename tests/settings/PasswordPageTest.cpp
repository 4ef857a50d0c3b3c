// The own profile's password page over the generated skin: what the new and confirmation boxes
// refuse as it is typed, the strength picture and its reason, and the frame's OK with a table
// of inputs: every refusal tells its text and queues nothing, a good change queues one request
// 278 with both digests and the new password's transport form and empties the boxes.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>

#include "ByteOrder.h"
#include "GeneratedSkin.h"
#include "Md5.h"
#include "PasswordScramble.h"
#include "PersonalPasswordDlg.h"
#include "PersonalSetupDlg.h"
#include "ProfileEffects.h"
#include "ProgramModule.h"
#include "QueuedRequests.h"
#include "RecordingAccount.h"
#include "RecordingPrompts.h"
#include "SkinTestSupport.h"
#include "StatementFixture.h"

namespace {

using namespace Qt::StringLiterals;

using Bytes = std::vector<std::uint8_t>;

// The tests drive the real profile frame with its password page in front, fill its three boxes by
// keyboard or directly, and read the outcome from the recorded messages and the queue of requests.
// The fixture stores the own contact row, opens the frame and then empties the queue, so a test
// finds only what it caused itself. A confirmed frame disappears on its own, which is why it is
// held in a QPointer and tests wait for that to turn null. After that no reference to its page may
// be used.
constexpr std::int32_t kOwnId = 42;
const QString kAccount = u"ann@x.cn"_qs;
const QString kCurrent = u"demo1234"_qs;
// Ten characters mixing cases, digits and signs, enough for the highest strength checked here. Its
// first five serve as the new password that is too short.
const QString kGood = u"Tq7#vLm2!x"_qs;
const QString kIllegal = u"新密码不能包含非法字符"_qs;

QString Md5HexOf(const QString& text) {
  QString digest;
  Md5HexUtf8(text, digest);
  return digest;
}

class OwnEffects : public ProfileEffects {
 public:
  std::int32_t OwnId() const override { return kOwnId; }
  // The frame refuses a changed profile while offline, so these tests stay online to reach the
  // password checks.
  bool OwnOffline() const override { return false; }
  void OwnProfileSaved() override {}
};

class PasswordPage : public StatementFixture {
 protected:
  void SetUp() override {
    StatementFixture::SetUp();
    ProgramModule::SetFolder(qEnvironmentVariable("PQ_TEST_BINARY_DIR") + u"/Pelquardo"_qs);
    // The row repeats kAccount as literal text, so the two have to be changed together. It is
    // written before Open, which builds the frame for this id.
    Exec(
        u"INSERT INTO contact(id,type,account,nickname,name,sex,avatar,email) "
        "VALUES(?,2,'ann@x.cn','Ann','Ann Li',2,3,'ann@x.cn')"_qs,
        {kOwnId});
    Open();
  }
  // Kept apart from SetUp because a test that closes the frame has to open another.
  void Open() {
    m_frame = new CPersonalSetupDlg(m_effects, kOwnId, CPersonalSetupDlg::Mode::kOwn);
    m_frame->Create();
    ShowActive(m_frame);
    m_frame->ShowPage(CPersonalSetupDlg::kPasswordPage);
    ProcessEvents();
    // Drops whatever opening the frame queued, so it is not counted as a test's own request.
    TakeQueuedPackets();
  }
  void TearDown() override {
    // The pointer is null if the frame has already closed, and deleting null does nothing. The
    // frame goes before the base fixture is taken down.
    delete m_frame.data();
    StatementFixture::TearDown();
  }
  CPersonalPasswordDlg& Page() {
    // A page of another type throws std::bad_cast and fails the test. The frame must still be
    // open.
    return dynamic_cast<CPersonalPasswordDlg&>(*m_frame->Page(CPersonalPasswordDlg::kNumber));
  }
  // Types into the box as the keyboard does.
  static void TypeInto(QLineEdit* box, const QString& text) {
    // TypeText names no target and its keys go to the box with the focus, so the focus change has
    // to be processed first.
    box->setFocus();
    ProcessEvents();
    TypeText(text);
  }
  // The password requests queued since the last call.
  static std::vector<Bytes> Requests() {
    std::vector<Bytes> found;
    // Taking the requests empties the queue, and those with other commands are dropped with it. A
    // test that needs the bodies must keep the result of one call.
    for (const QueuedRequest& request : TakeQueuedRequests())
      if (request.command == 278) found.push_back(request.body);
    return found;
  }

  // Members are built before SetUp runs, so the skin, the prompts and the account are in place
  // when the frame is created.
  GeneratedSkin m_skin;
  RecordingPrompts m_prompts;
  OwnEffects m_effects;
  RecordingAccount m_account{kAccount, kCurrent};
  QPointer<CPersonalSetupDlg> m_frame;
};

}  // namespace

TEST_F(PasswordPage, TheBoxesRefuseCharactersAPasswordCannotHold) {
  CPersonalPasswordDlg& page = Page();
  EXPECT_TRUE(m_frame->TabVisible(CPersonalSetupDlg::kPasswordPage));
  EXPECT_EQ(page.NewBox()->echoMode(), QLineEdit::Password);
  struct Case {
    QString typed;
    QString kept;
  };
  for (const Case& c : {Case{u"ab c"_qs, u"abc"_qs}, Case{u"ab中c"_qs, u"abc"_qs},
                        Case{u"~!@#$%^&*()_+"_qs, u"~!@#$%^&*()_+"_qs}}) {
    page.NewBox()->clear();
    // Cleared after the box, so only messages caused by the typing are counted.
    m_prompts.told.clear();
    TypeInto(page.NewBox(), c.typed);
    EXPECT_EQ(page.NewBox()->text(), c.kept) << c.typed.toStdString();
    // The cursor must stay at the end when a character is removed. In "ab c" the c is typed after
    // the blank was taken out; with the cursor back at the start the box would read "cab".
    EXPECT_EQ(page.NewBox()->cursorPosition(), c.kept.size()) << c.typed.toStdString();
    EXPECT_EQ(m_prompts.told,
              c.kept.size() < c.typed.size() ? QStringList{kIllegal} : QStringList())
        << c.typed.toStdString();
  }
  // The confirmation box is emptied instead.
  m_prompts.told.clear();
  // The bad character comes last on purpose: anything typed after it would land in the emptied box
  // and stay.
  TypeInto(page.ConfirmBox(), u"abc "_qs);
  EXPECT_EQ(page.ConfirmBox()->text(), QString());
  EXPECT_EQ(m_prompts.told, QStringList{kIllegal});
  // A 26th character is not taken.
  page.OldBox()->clear();
  TypeInto(page.OldBox(), QString(26, u'a'));
  EXPECT_EQ(page.OldBox()->text(), QString(25, u'a'));
}

TEST_F(PasswordPage, TheStrengthPictureAndItsReasonFollowTheNewPassword) {
  CPersonalPasswordDlg& page = Page();
  // Both areas are offset by the same (190, 60) because the grabbed image shows the whole frame;
  // the picture therefore starts at (268, 174).
  const QRect picture(190 + 78, 60 + 114, 214, 30);
  const QRect reason(190 + 76, 60 + 202, 244, 48);
  TypeInto(page.NewBox(), u"aaaa"_qs);
  EXPECT_EQ(page.StrengthFrame(), 3);
  EXPECT_FALSE(page.StrengthMessage().isEmpty());
  const QImage weak = Grab(m_frame);
  EXPECT_TRUE(HasInk(weak, reason, QColor(255, 0, 0)));
  SaveScreenshot(weak, u"profile-password-weak"_qs);

  page.NewBox()->clear();
  EXPECT_EQ(page.StrengthFrame(), 0);
  EXPECT_TRUE(page.StrengthMessage().isEmpty());
  // Looks for the same red in the same area as above, which shows the reason was wiped from the
  // window and not only from the message text.
  const QImage empty = Grab(m_frame);
  EXPECT_FALSE(HasInk(empty, reason, QColor(255, 0, 0)));

  TypeInto(page.NewBox(), kGood);
  EXPECT_EQ(page.StrengthFrame(), 9);
  EXPECT_TRUE(page.StrengthMessage().isEmpty());
  const QImage strong = Grab(m_frame);
  SaveScreenshot(strong, u"profile-password-strong"_qs);
  // Each level shows its own frame of the strip.
  EXPECT_NE(weak.copy(picture), empty.copy(picture));
  EXPECT_NE(weak.copy(picture), strong.copy(picture));
}

TEST_F(PasswordPage, OkRefusesEveryBadInputAndSendsNothing) {
  using Box = QLineEdit* (CPersonalPasswordDlg::*)() const;
  // Member pointers let the table name a box without an object; they are applied to the page
  // inside the loop.
  const Box oldBox = &CPersonalPasswordDlg::OldBox;
  const Box newBox = &CPersonalPasswordDlg::NewBox;
  const Box confirmBox = &CPersonalPasswordDlg::ConfirmBox;
  const QString weak =
      u"密码强度过弱（您可能只使用纯数字/字母/特殊字符，或与邮箱名/帐号相同），"
      "为了保证您的帐号安全，请重设密码！"_qs;
  struct Case {
    const char* name;
    QString oldText, newText, confirmText;
    QString told;
    Box focus;  // null: where it was
  };
  // Two rows break two rules at once and so fix the order of the checks: an empty old password is
  // also a wrong one, and an empty new one is also shorter than 6. Only the first message may be
  // told.
  const Case cases[] = {
      {"old empty", u""_qs, kGood, kGood, u"对不起，旧密码不能为空！"_qs, oldBox},
      {"old wrong", u"demo12345"_qs, kGood, kGood, u"对不起，旧密码错误！"_qs, nullptr},
      {"new empty", kCurrent, u""_qs, u""_qs, u"对不起，新密码不能为空！"_qs, newBox},
      {"new of 5", kCurrent, u"Tq7#v"_qs, u"Tq7#v"_qs, u"对不起，新密码长度必须为6-25位！"_qs,
       newBox},
      {"mismatch", kCurrent, kGood, kGood + u"x"_qs, u"对不起，新密码和确认密码不一致！"_qs,
       confirmBox},
      {"digits only", kCurrent, u"38472916"_qs, u"38472916"_qs, weak, newBox},
      {"the account itself", kCurrent, kAccount, kAccount, weak, newBox},
  };
  for (const Case& c : cases) {
    CPersonalPasswordDlg& page = Page();
    page.OldBox()->setText(c.oldText);
    page.NewBox()->setText(c.newText);
    page.ConfirmBox()->setText(c.confirmText);
    // Another page is brought forward so that the check of the current page proves the refusal
    // switched back to this one.
    m_frame->ShowPage(CPersonalSetupDlg::kBasePage);
    m_prompts.told.clear();
    EXPECT_FALSE(m_frame->Confirm()) << c.name;
    EXPECT_EQ(m_prompts.told, QStringList{c.told}) << c.name;
    EXPECT_EQ(m_frame->CurrentPage(), CPersonalSetupDlg::kPasswordPage) << c.name;
    if (c.focus) {
      EXPECT_TRUE((page.*c.focus)()->hasFocus()) << c.name;
    }
    EXPECT_TRUE(Requests().empty()) << c.name;
    EXPECT_FALSE(m_frame.isNull()) << c.name;
  }
}

TEST_F(PasswordPage, NothingTypedOrTheCurrentPasswordAgainClosesWithoutARequest) {
  // The confirmation box stays empty in both rounds, so with the current password typed again the
  // frame must close before it compares the two new entries.
  for (const QString& typed : {QString(), kCurrent}) {
    // The first round ended with the frame gone, so the second needs a new one.
    if (!m_frame) Open();
    Page().OldBox()->setText(typed);
    Page().NewBox()->setText(typed);
    EXPECT_TRUE(m_frame->Confirm());
    EXPECT_TRUE(WaitUntil([&] { return m_frame.isNull(); }));
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(m_prompts.told.isEmpty());
  }
}

TEST_F(PasswordPage, EnterOnAGoodChangeQueuesOneRequestAndCloses) {
  CPersonalPasswordDlg& page = Page();
  TypeInto(page.OldBox(), kCurrent);
  TypeInto(page.NewBox(), kGood);
  TypeInto(page.ConfirmBox(), kGood);
  PressKey(m_frame, Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([&] { return m_frame.isNull(); }));
  // Kept in a variable because asking again would find the queue empty.
  const std::vector<Bytes> sent = Requests();
  ASSERT_EQ(sent.size(), 1u);
  const Bytes& body = sent[0];
  // The fields read below end at 70 + 256 = 326, within the 328 bytes; the size is asserted first
  // because field does not check its range.
  ASSERT_EQ(body.size(), 328u);
  // Returns the bytes up to the first zero, or the full width if there is none, so the padding is
  // not compared.
  const auto field = [&body](std::size_t at, std::size_t width) {
    const auto begin = body.begin() + static_cast<std::ptrdiff_t>(at);
    return QByteArray(reinterpret_cast<const char*>(&*begin),
                      std::find(begin, begin + static_cast<std::ptrdiff_t>(width), 0) - begin);
  };
  // A digest has 32 hex digits and one byte for the closing zero, hence the width 33 and the next
  // offsets 4 + 33 = 37 and 37 + 33 = 70.
  EXPECT_EQ(field(4, 33), Md5HexOf(kCurrent).toLatin1());
  EXPECT_EQ(field(37, 33), Md5HexOf(kGood).toLatin1());
  EXPECT_EQ(field(70, 256), *ScrambleNewPassword(kGood));
  EXPECT_TRUE(m_prompts.told.isEmpty());
}

TEST_F(PasswordPage, ASubmittedChangeLeavesNoPasswordInTheBoxes) {
  CPersonalPasswordDlg& page = Page();
  page.OldBox()->setText(kCurrent);
  page.NewBox()->setText(kGood);
  page.ConfirmBox()->setText(kGood);
  // Calls the page directly and not the frame's Confirm, which would close the frame and take the
  // boxes with it before they could be read.
  ASSERT_TRUE(page.Submit());
  EXPECT_EQ(Requests().size(), 1u);
  for (QLineEdit* box : {page.OldBox(), page.NewBox(), page.ConfirmBox()})
    EXPECT_TRUE(box->text().isEmpty());
}
