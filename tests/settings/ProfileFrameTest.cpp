// The personal profile frame over the generated skin on a signed-in account: the own profile
// edited and confirmed (one personal details request whose body carries the edits, the own row
// written with the signature kept, a changed friend validation sent), refused while offline or
// with a malformed number, closed without a request when nothing changed; another contact's
// and a visitor's frame read-only; the avatar chooser's custom picture uploaded small then big.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>

#include <utility>

#include "AppPaths.h"
#include "ByteOrder.h"
#include "GeneratedSkin.h"
#include "HeaderSetupDlg.h"
#include "PersonalBaseDlg.h"
#include "PersonalContactDlg.h"
#include "PersonalDetialDlg.h"
#include "PersonalFriendValDlg.h"
#include "PersonalSetupDlg.h"
#include "ProfileEffects.h"
#include "ProgramModule.h"
#include "QueuedRequests.h"
#include "RecordingPrompts.h"
#include "SettingsCalls.h"
#include "SkinTestSupport.h"
#include "StatementFixture.h"
#include "SystemSettingsForMainWindow.h"
#include "UserSetup.h"

namespace {

using namespace Qt::StringLiterals;

constexpr std::int32_t kOwnId = 42;
constexpr std::int32_t kColleague = 43;

class FakeProfileEffects : public ProfileEffects {
 public:
  std::int32_t OwnId() const override { return kOwnId; }
  bool OwnOffline() const override { return offline; }
  void OwnProfileSaved() override { ++saved; }
  bool offline = false;
  int saved = 0;
};

// A text field of a personal details body at a byte offset: its text and the offset after it.
std::pair<QString, std::size_t> TextAt(const std::vector<std::uint8_t>& body, std::size_t at) {
  if (at + 4 > body.size()) return {u"<past the end>"_qs, body.size()};
  const std::uint32_t size = LoadU32BE(body.data() + at);
  if (at + 4 + size > body.size()) return {u"<past the end>"_qs, body.size()};
  return {QString::fromUtf8(reinterpret_cast<const char*>(body.data() + at + 4),
                            static_cast<qsizetype>(size)),
          at + 4 + size};
}

// The queued packets, each run of one command put together as one message.
std::vector<JoinedParts> JoinEachMessage(const std::vector<PacketBytes>& packets) {
  std::vector<JoinedParts> messages;
  std::vector<PacketBytes> run;
  for (const PacketBytes& packet : packets) {
    if (!run.empty() && LoadU16BE(run.back().data() + 2) != LoadU16BE(packet.data() + 2)) {
      messages.push_back(JoinParts(run));
      run.clear();
    }
    run.push_back(packet);
  }
  if (!run.empty()) messages.push_back(JoinParts(run));
  return messages;
}

class ProfileFrame : public StatementFixture {
 protected:
  void SetUp() override {
    StatementFixture::SetUp();
    ProgramModule::SetFolder(qEnvironmentVariable("PQ_TEST_BINARY_DIR") + u"/Pelquardo"_qs);
    Exec(
        u"INSERT INTO contact(id,type,account,nickname,name,description,sex,avatar,email,"
        "mobile,tel,address) VALUES(?,2,'ann@x.cn','','Ann Li','old words',2,3,'ann@x.cn',"
        "'13812345678','010-12345678','Own street')"_qs,
        {kOwnId});
    Exec(
        u"INSERT INTO contact(id,type,account,nickname,name,description,sex,avatar,email,"
        "mobile,tel,address) VALUES(?,2,'bob@x.cn','Bobby','Bob Wu','hello',1,5,'bob@x.cn',"
        "'13900001111','','Bob street 9')"_qs,
        {kColleague});
    Exec(
        u"INSERT INTO contactset(id,allow_temp_chat,friend_validate_type,update_time) "
        "VALUES(1,1,2,0)"_qs);
    TakeQueuedPackets();
    // The user chose an avatar before: a sex brings no default avatar.
    m_headSelect = std::exchange(UserSetup::Instance().headSelect, 1);
  }
  void TearDown() override {
    delete m_frame.data();
    UserSetup::Instance().headSelect = m_headSelect;
    StatementFixture::TearDown();
  }
  CPersonalSetupDlg& Open(std::int32_t id, CPersonalSetupDlg::Mode mode) {
    m_frame = new CPersonalSetupDlg(m_effects, id, mode);
    m_frame->Create();
    m_frame->show();
    return *m_frame;
  }
  template <typename Page>
  Page& PageOf(CPersonalSetupDlg& frame) {
    return dynamic_cast<Page&>(*frame.Page(Page::kNumber));
  }
  static void Click(QWidget* window, const CExControl& element) {
    const QPoint at = element.ClientRect().center();
    PressMouse(window, at);
    ReleaseMouse(window, at);
  }
  bool Closed() {
    return WaitUntil([&] { return m_frame.isNull(); });
  }
  // The personal details requests queued, put together from their parts.
  std::vector<JoinedParts> Sent(std::uint16_t command) {
    std::vector<JoinedParts> found;
    for (const JoinedParts& parts : JoinEachMessage(TakeQueuedPackets()))
      if (parts.command == command) found.push_back(parts);
    return found;
  }

  GeneratedSkin m_skin;
  RecordingPrompts m_prompts;
  FakeProfileEffects m_effects;
  QPointer<CPersonalSetupDlg> m_frame;
  int m_headSelect = 0;
};

// Every changed field reaches the one body in its place and the own row, the signature
// without its breaks; the row's address stays.
TEST_F(ProfileFrame, ConfirmingTheOwnProfileSendsOneBodyAndWritesTheRow) {
  CPersonalSetupDlg& frame = Open(kOwnId, CPersonalSetupDlg::Mode::kOwn);
  EXPECT_EQ(frame.size(), QSize(632, 519));
  EXPECT_EQ(frame.windowTitle(), u"个人资料设置"_qs);
  CPersonalBaseDlg& base = PageOf<CPersonalBaseDlg>(frame);
  EXPECT_EQ(base.NicknameBox()->text(), u"ann@x.cn"_qs);  // no nickname: the account
  EXPECT_TRUE(base.NicknameBox()->isReadOnly());
  EXPECT_EQ(base.SexList()->currentText(), u"女"_qs);
  SaveScreenshot(Grab(&frame), u"profile-own-base"_qs);
  base.FullNameBox()->setText(u"Ann O'Li"_qs);
  base.SignatureBox()->setPlainText(u"new\r\nwords\there"_qs);
  base.SexList()->setCurrentIndex(1);
  CPersonalContactDlg& contact = PageOf<CPersonalContactDlg>(frame);
  EXPECT_FALSE(contact.AddressBox()->isVisible());
  frame.ShowPage(CPersonalSetupDlg::kContactPage);
  contact.EmailBox()->setText(u"ann@y.cn"_qs);
  contact.MobileBox()->setText(u"139-0000 2222"_qs);  // pasted with a dash and a blank
  EXPECT_EQ(contact.MobileBox()->text(), u"13900002222"_qs);
  contact.TelBox()->setText(u"021-87654321"_qs);
  SaveScreenshot(Grab(&frame), u"profile-own-contact"_qs);
  // The details page is reached only by number; its lists show "请选择" for nothing stored.
  frame.ShowPage(CPersonalSetupDlg::kDetailPage);
  EXPECT_TRUE(frame.Page(CPersonalSetupDlg::kDetailPage)->isVisible());
  EXPECT_EQ(PageOf<CPersonalDetialDlg>(frame).ProvinceList()->currentText(), u"请选择"_qs);
  SaveScreenshot(Grab(&frame), u"profile-own-details"_qs);

  ShowActive(&frame);
  Click(&frame, frame.ElementAt(CPersonalSetupDlg::kOk));
  ASSERT_TRUE(Closed());
  EXPECT_EQ(m_effects.saved, 1);
  EXPECT_TRUE(m_prompts.told.isEmpty());
  const std::vector<JoinedParts> bodies = Sent(CMDG_CONTACT_UPDATE);
  ASSERT_EQ(bodies.size(), 1u);
  const std::vector<std::uint8_t>& body = bodies[0].data;
  ASSERT_GE(body.size(), 8u);
  EXPECT_EQ(LoadU32BE(body.data() + 4), std::uint32_t{kOwnId});
  std::size_t at = 8;
  QStringList texts;
  for (int i = 0; i < 3; ++i) {
    const auto [text, next] = TextAt(body, at);
    texts << text;
    at = next;
  }
  ASSERT_LE(at + 6, body.size());
  EXPECT_EQ(LoadU32BE(body.data() + at), 3u);      // avatar unchanged
  EXPECT_EQ(LoadU16BE(body.data() + at + 4), 1u);  // 男
  at += 6;
  for (int i = 0; i < 3; ++i) {
    const auto [text, next] = TextAt(body, at);
    texts << text;
    at = next;
  }
  EXPECT_EQ(at, body.size());
  EXPECT_EQ(texts, (QStringList{u"ann@x.cn"_qs, u"Ann O'Li"_qs, u"newwordshere"_qs, u"ann@y.cn"_qs,
                                u"13900002222"_qs, u"021-87654321"_qs}));
  EXPECT_EQ(QueryText(u"SELECT description FROM contact WHERE id=42"_qs), u"newwordshere"_qs);
  EXPECT_EQ(QueryText(u"SELECT name FROM contact WHERE id=42"_qs), u"Ann O'Li"_qs);
  EXPECT_EQ(QueryText(u"SELECT tel FROM contact WHERE id=42"_qs), u"021-87654321"_qs);
  EXPECT_EQ(QueryText(u"SELECT address FROM contact WHERE id=42"_qs), u"Own street"_qs);
  EXPECT_EQ(QueryInt(u"SELECT sex FROM contact WHERE id=42"_qs), 1);
}

// Before the user ever chose an avatar a chosen sex brings its default avatar; once the
// chooser returned, the sex no longer changes it, and the save notes that an avatar was chosen.
TEST_F(ProfileFrame, ASexBringsItsDefaultAvatarUntilOneIsChosen) {
  UserSetup::Instance().headSelect = 0;
  CPersonalSetupDlg& frame = Open(kOwnId, CPersonalSetupDlg::Mode::kOwn);
  CPersonalBaseDlg& base = PageOf<CPersonalBaseDlg>(frame);
  const QImage before = base.ShownAvatar();
  base.SexList()->setCurrentIndex(1);  // 男: avatar 2
  EXPECT_NE(base.ShownAvatar(), before);
  base.SexList()->setCurrentIndex(2);  // 女: avatar 1
  EXPECT_TRUE(frame.Confirm());
  EXPECT_EQ(QueryInt(u"SELECT avatar FROM contact WHERE id=42"_qs), 1);
  EXPECT_EQ(UserSetup::Instance().headSelect, 0);

  CPersonalSetupDlg& again = Open(kOwnId, CPersonalSetupDlg::Mode::kOwn);
  CPersonalBaseDlg& page = PageOf<CPersonalBaseDlg>(again);
  page.SetRunChooser([](QWidget*, int, int) { return std::optional(AvatarChoice{5, {}, {}}); });
  page.ChooseAvatar();
  page.SexList()->setCurrentIndex(1);
  EXPECT_TRUE(again.Confirm());
  EXPECT_EQ(QueryInt(u"SELECT avatar FROM contact WHERE id=42"_qs), 5);
  EXPECT_EQ(UserSetup::Instance().headSelect, 1);
}

// The details page reads the program folder's region files: choosing a province lists its
// cities, a stored province outside the file lists none, and the choices are saved ("请选择"
// as empty).
TEST_F(ProfileFrame, TheDetailsPageListsTheCitiesOfTheChosenProvince) {
  const QString program = UserFolder() + u"/program"_qs;
  ASSERT_TRUE(QDir().mkpath(program + u"/language/cn/PCD_Data"_qs));
  ASSERT_TRUE(WriteFileBytes(program + u"/language/cn/PCD_Data/Provinces.xml"_qs,
                             "<Provinces><Province ID=\"1\">北京</Province>"
                             "<Province ID=\"2\">上海</Province></Provinces>"));
  ASSERT_TRUE(WriteFileBytes(program + u"/language/cn/PCD_Data/Cities.xml"_qs,
                             "<Cities><City PID=\"1\">海淀</City><City PID=\"2\">浦东</City>"
                             "<City PID=\"2\">徐汇</City></Cities>"));
  Exec(u"UPDATE contact SET province='火星',city='' WHERE id=42"_qs);
  const QString previous = AppPaths::ProgramFolder();
  AppPaths::SetProgramFolder(program);
  CPersonalSetupDlg& frame = Open(kOwnId, CPersonalSetupDlg::Mode::kOwn);
  AppPaths::SetProgramFolder(previous);
  CPersonalDetialDlg& details = PageOf<CPersonalDetialDlg>(frame);
  EXPECT_EQ(details.ProvinceList()->count(), 2);
  EXPECT_EQ(details.ProvinceList()->currentText(), u"火星"_qs);
  EXPECT_EQ(details.CityList()->count(), 0);
  details.ProvinceList()->setCurrentIndex(1);
  ASSERT_EQ(details.CityList()->count(), 2);
  EXPECT_EQ(details.CityList()->itemText(1), u"徐汇"_qs);
  details.CityList()->setCurrentIndex(1);
  EXPECT_TRUE(frame.Confirm());
  EXPECT_EQ(QueryText(u"SELECT province FROM contact WHERE id=42"_qs), u"上海"_qs);
  EXPECT_EQ(QueryText(u"SELECT city FROM contact WHERE id=42"_qs), u"徐汇"_qs);
  EXPECT_EQ(QueryText(u"SELECT country FROM contact WHERE id=42"_qs), QString());
}

TEST_F(ProfileFrame, NothingChangedClosesWithoutARequestEvenOffline) {
  m_effects.offline = true;
  Open(kOwnId, CPersonalSetupDlg::Mode::kOwn);
  EXPECT_TRUE(m_frame->Confirm());
  ASSERT_TRUE(Closed());
  EXPECT_TRUE(m_prompts.told.isEmpty());
  EXPECT_TRUE(TakeQueuedPackets().empty());
  EXPECT_EQ(m_effects.saved, 0);
}

// Offline, or with a malformed mobile number, the frame stays open and nothing is sent or
// written; the malformed number's page comes forward.
TEST_F(ProfileFrame, RefusalsKeepTheFrameOpenAndWriteNothing) {
  CPersonalSetupDlg& frame = Open(kOwnId, CPersonalSetupDlg::Mode::kOwn);
  PageOf<CPersonalBaseDlg>(frame).SignatureBox()->setPlainText(u"changed"_qs);
  m_effects.offline = true;
  EXPECT_FALSE(frame.Confirm());
  EXPECT_EQ(m_prompts.told, QStringList{u"离线状态不能修改个人资料！"_qs});
  m_effects.offline = false;
  PageOf<CPersonalContactDlg>(frame).MobileBox()->setText(u"1381234567"_qs);
  EXPECT_FALSE(frame.Confirm());
  EXPECT_EQ(m_prompts.told.last(), u"对不起，您输入的手机号码格式不正确！"_qs);
  EXPECT_EQ(frame.CurrentPage(), CPersonalSetupDlg::kContactPage);
  EXPECT_FALSE(m_frame.isNull());
  EXPECT_TRUE(TakeQueuedPackets().empty());
  EXPECT_EQ(QueryText(u"SELECT description FROM contact WHERE id=42"_qs), u"old words"_qs);
}

// A new friend validation choice alone is sent and stored; no details body goes.
TEST_F(ProfileFrame, AChangedFriendValidationIsSentAndStored) {
  CPersonalSetupDlg& frame = Open(kOwnId, CPersonalSetupDlg::Mode::kOwn);
  CPersonalFriendValDlg& friends = PageOf<CPersonalFriendValDlg>(frame);
  EXPECT_FALSE(frame.TabVisible(CPersonalSetupDlg::kFriendPage));
  frame.ShowPage(CPersonalSetupDlg::kFriendPage);
  EXPECT_TRUE(friends.isVisible());
  EXPECT_TRUE(friends.Checked(CPersonalFriendValDlg::kVerify));
  ShowActive(&frame);
  Click(&friends, friends.ElementAt(CPersonalFriendValDlg::kNobody));
  ASSERT_TRUE(WaitUntil([&] { return friends.ChosenType() == 3; }));
  SaveScreenshot(Grab(&frame), u"profile-own-friend-validation"_qs);
  EXPECT_TRUE(frame.Confirm());
  EXPECT_EQ(QueryInt(u"SELECT friend_validate_type FROM contactset WHERE id=1"_qs), 3);
  const std::vector<JoinedParts> packets = JoinEachMessage(TakeQueuedPackets());
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].command, CMDG_PERSONAL_SETTINGS);
}

// Another contact's frame shows its data read-only, the address too, with "关闭" only; Enter
// closes it and nothing is sent.
TEST_F(ProfileFrame, AnotherContactsFrameIsReadOnly) {
  CPersonalSetupDlg& frame = Open(kColleague, CPersonalSetupDlg::Mode::kOther);
  EXPECT_TRUE(frame.ViewMode());
  EXPECT_FALSE(frame.ElementAt(CPersonalSetupDlg::kOk).m_bVisible);
  EXPECT_EQ(frame.ElementAt(CPersonalSetupDlg::kCancel).m_strText, u"关闭"_qs);
  EXPECT_EQ(frame.ElementAt(CPersonalSetupDlg::kTitle).m_strText, u"查看详细资料"_qs);
  EXPECT_EQ(frame.Page(CPersonalSetupDlg::kFriendPage), nullptr);
  CPersonalBaseDlg& base = PageOf<CPersonalBaseDlg>(frame);
  EXPECT_EQ(base.NicknameBox()->text(), u"Bobby"_qs);
  EXPECT_TRUE(base.FullNameBox()->isReadOnly());
  EXPECT_TRUE(base.SignatureBox()->isReadOnly());
  EXPECT_FALSE(base.SexList()->isEnabled());
  EXPECT_FALSE(base.ElementAt(CPersonalBaseDlg::kChangeAvatar).m_bVisible);
  SaveScreenshot(Grab(&frame), u"profile-other-base"_qs);
  frame.ShowPage(CPersonalSetupDlg::kContactPage);
  CPersonalContactDlg& contact = PageOf<CPersonalContactDlg>(frame);
  EXPECT_TRUE(contact.ElementAt(CPersonalContactDlg::kAddressText).m_bVisible);
  EXPECT_EQ(ShownText(contact.ElementAt(CPersonalContactDlg::kAddressText)), u"Bob street 9"_qs);
  EXPECT_TRUE(contact.EmailBox()->isReadOnly());
  SaveScreenshot(Grab(&frame), u"profile-other-contact"_qs);
  frame.ShowPage(CPersonalSetupDlg::kDetailPage);
  EXPECT_FALSE(PageOf<CPersonalDetialDlg>(frame).ProvinceList()->isEnabled());
  SaveScreenshot(Grab(&frame), u"profile-other-details"_qs);
  base.FullNameBox()->setText(u"typed anyway"_qs);
  EXPECT_FALSE(frame.Confirm());
  ShowActive(&frame);
  PressKey(&frame, Qt::Key_Return);
  ASSERT_TRUE(Closed());
  EXPECT_TRUE(TakeQueuedPackets().empty());
  EXPECT_EQ(QueryText(u"SELECT name FROM contact WHERE id=43"_qs), u"Bob Wu"_qs);
}

// The boxes of a page that the user could type into or choose from, as shown now.
std::vector<QWidget*> ShownInputs(QWidget& page) {
  std::vector<QWidget*> shown;
  for (QWidget* child : page.findChildren<QWidget*>()) {
    const bool input = qobject_cast<QLineEdit*>(child) || qobject_cast<QPlainTextEdit*>(child) ||
                       qobject_cast<QComboBox*>(child);
    if (input && child->isVisible()) shown.push_back(child);
  }
  return shown;
}

// Another contact's pages show no box at all: every value stands as a plain text on its
// label's row, drawn in the value colour (the nickname in bold beside the avatar); the own
// frame keeps its boxes and shows none of these texts.
TEST_F(ProfileFrame, AnotherContactsValuesStandAsPlainTexts) {
  // A signature too long for one row runs on over the next rows.
  const QString signature =
      u"每天进步一点点，认真对待每一件事情，努力把工作做到最好，也照顾好家人和自己的身体健康"_qs;
  Exec(u"UPDATE contact SET description=? WHERE id=?"_qs, {signature, kColleague});
  CPersonalSetupDlg& frame = Open(kColleague, CPersonalSetupDlg::Mode::kOther);
  struct Value {
    int page;
    int element;
    QString text;
  };
  const Value values[] = {
      {CPersonalSetupDlg::kBasePage, CPersonalBaseDlg::kNicknameText, u"Bobby"_qs},
      {CPersonalSetupDlg::kBasePage, CPersonalBaseDlg::kAccountText, u"bob@x.cn"_qs},
      {CPersonalSetupDlg::kBasePage, CPersonalBaseDlg::kFullNameText, u"Bob Wu"_qs},
      {CPersonalSetupDlg::kBasePage, CPersonalBaseDlg::kSexText, u"男"_qs},
      {CPersonalSetupDlg::kBasePage, CPersonalBaseDlg::kSignatureText, signature},
      {CPersonalSetupDlg::kContactPage, CPersonalContactDlg::kEmailText, u"bob@x.cn"_qs},
      {CPersonalSetupDlg::kContactPage, CPersonalContactDlg::kMobileText, u"13900001111"_qs},
      {CPersonalSetupDlg::kContactPage, CPersonalContactDlg::kTelText, QString()},
      {CPersonalSetupDlg::kContactPage, CPersonalContactDlg::kAddressText, u"Bob street 9"_qs},
      {CPersonalSetupDlg::kDetailPage, CPersonalDetialDlg::kCountryText, QString()},
  };
  for (const int number : {CPersonalSetupDlg::kBasePage, CPersonalSetupDlg::kContactPage,
                           CPersonalSetupDlg::kDetailPage}) {
    SCOPED_TRACE(number);
    frame.ShowPage(number);
    CProfilePageDlg& page = *frame.Page(number);
    ASSERT_TRUE(page.isVisible());
    EXPECT_TRUE(ShownInputs(page).empty());
    const QImage shown = Grab(&page);
    SaveScreenshot(Grab(&frame), u"profile-other-values-%1"_qs.arg(number));
    for (const Value& value : values) {
      if (value.page != number) continue;
      SCOPED_TRACE(value.element);
      const CExControl& element = page.ElementAt(value.element);
      EXPECT_TRUE(element.m_bVisible);
      EXPECT_EQ(ShownText(element), value.text);
      EXPECT_EQ(HasInk(shown, element.ClientRect(), QColor(57, 57, 57)), !value.text.isEmpty());
    }
  }
  CPersonalBaseDlg& base = PageOf<CPersonalBaseDlg>(frame);
  EXPECT_FALSE(base.ElementAt(CPersonalBaseDlg::kNicknameLabel).m_bVisible);
  EXPECT_GE(base.ElementAt(CPersonalBaseDlg::kSignatureText).m_items.size(), 2u);

  ShowActive(&frame);
  PressKey(&frame, Qt::Key_Escape);
  ASSERT_TRUE(Closed());
  CPersonalSetupDlg& own = Open(kOwnId, CPersonalSetupDlg::Mode::kOwn);
  CPersonalBaseDlg& ownBase = PageOf<CPersonalBaseDlg>(own);
  ASSERT_TRUE(ownBase.isVisible());
  EXPECT_FALSE(ShownInputs(ownBase).empty());
  EXPECT_TRUE(ownBase.FullNameBox()->isVisible());
  for (int id : {CPersonalBaseDlg::kNicknameText, CPersonalBaseDlg::kAccountText,
                 CPersonalBaseDlg::kSignatureText})
    EXPECT_FALSE(ownBase.ElementAt(id).m_bVisible) << id;
}

// A visitor has no contact row: the frame shows the name, sex, remark and region it is given,
// on the base page only.
TEST_F(ProfileFrame, AVisitorsFrameShowsTheBasePageOnly) {
  constexpr std::int32_t kVisitor = 5000001;
  m_frame = new CPersonalSetupDlg(m_effects, kVisitor, CPersonalSetupDlg::Mode::kVisitor);
  m_frame->SetVisitor(u"访客5000001"_qs, 1, {u"老客户"_qs, u"上海 浦东"_qs});
  m_frame->Create();
  m_frame->show();
  CPersonalSetupDlg& frame = *m_frame;
  EXPECT_EQ(frame.Page(CPersonalSetupDlg::kContactPage), nullptr);
  EXPECT_FALSE(frame.TabVisible(CPersonalSetupDlg::kContactPage));
  CPersonalBaseDlg& base = PageOf<CPersonalBaseDlg>(frame);
  EXPECT_FALSE(base.SignatureBox()->isVisible());
  EXPECT_EQ(base.NicknameBox()->text(), u"访客5000001"_qs);
  EXPECT_EQ(base.SexList()->currentText(), u"男"_qs);
  EXPECT_TRUE(base.ElementAt(CPersonalBaseDlg::kRemarkText).m_bVisible);
  EXPECT_EQ(base.ElementAt(CPersonalBaseDlg::kRemarkText).m_strText, u"老客户"_qs);
  EXPECT_EQ(base.ElementAt(CPersonalBaseDlg::kRegionText).m_strText, u"上海 浦东"_qs);
  SaveScreenshot(Grab(&frame), u"profile-visitor-base"_qs);
}

// The chooser's custom picture: a file that is no picture is refused with its message, a
// picture is written at both sizes, and the frame uploads the small one (39) before the big
// one (127), copies both into the user folder and sends 10000 as the avatar.
TEST_F(ProfileFrame, ACustomPictureIsUploadedSmallThenBig) {
  const QString fake = UserFolder() + u"/fake.png"_qs;
  ASSERT_TRUE(WriteFileBytes(fake, QByteArray("not a picture at all")));
  QImage source(120, 80, QImage::Format_RGB32);
  source.fill(QColor(20, 160, 40));
  const QString photo = UserFolder() + u"/photo.png"_qs;
  ASSERT_TRUE(source.save(photo));

  CPersonalSetupDlg& frame = Open(kOwnId, CPersonalSetupDlg::Mode::kOwn);
  CPersonalBaseDlg& base = PageOf<CPersonalBaseDlg>(frame);
  base.SetRunChooser([&](QWidget* parent, int id, int avatar) -> std::optional<AvatarChoice> {
    CHeaderSetupDlg chooser(parent, id, avatar);
    QStringList picks{fake, photo};
    chooser.SetPickFile([&](QWidget*) { return picks.takeFirst(); });
    chooser.Create();
    chooser.show();
    EXPECT_EQ(chooser.Mode(), 1);
    EXPECT_EQ(chooser.Grid()->currentRow(), avatar);
    SaveScreenshot(Grab(&chooser), u"profile-avatar-system"_qs);
    chooser.ShowTab(2);
    chooser.Confirm();
    EXPECT_EQ(m_prompts.told.last(), u"请选择一张图片！"_qs);
    chooser.Browse();
    EXPECT_EQ(m_prompts.told.last(), u"不是有效的图片文件，请重新选择！"_qs);
    EXPECT_FALSE(chooser.HasCustomPicture());
    chooser.Browse();
    EXPECT_TRUE(chooser.HasCustomPicture());
    const QImage shot = Grab(&chooser);
    SaveScreenshot(shot, u"profile-avatar-custom"_qs);
    EXPECT_EQ(shot.pixelColor(22 + 100, 90 + 100), QColor(20, 160, 40));
    chooser.Confirm();
    return chooser.Choice();
  });
  base.ChooseAvatar();
  ASSERT_TRUE(base.NewAvatar());
  EXPECT_EQ(base.NewAvatar()->avatar, CHeaderSetupDlg::kOwnPicture);
  EXPECT_EQ(base.ShownAvatar().pixelColor(40, 40), QColor(20, 160, 40));
  EXPECT_TRUE(frame.Confirm());
  ASSERT_TRUE(Closed());
  std::vector<std::uint16_t> commands;
  std::vector<std::size_t> sizes;
  for (const JoinedParts& parts : JoinEachMessage(TakeQueuedPackets())) {
    commands.push_back(parts.command);
    if (parts.command != CMDG_CONTACT_UPDATE) {
      ASSERT_GE(parts.data.size(), 4u);
      EXPECT_EQ(LoadU32BE(parts.data.data()), parts.data.size() - 4);
      const QImage sent =
          QImage::fromData(parts.data.data() + 4, static_cast<int>(parts.data.size() - 4), "PNG");
      sizes.push_back(static_cast<std::size_t>(sent.width()));
    }
  }
  EXPECT_EQ(commands, (std::vector<std::uint16_t>{CMDG_AVATAR_UPLOAD, CMDG_BIG_AVATAR_UPLOAD,
                                                  CMDG_CONTACT_UPDATE}));
  EXPECT_EQ(sizes, (std::vector<std::size_t>{60, 100}));
  EXPECT_EQ(QImage(UserFolder() + u"/avatar/avatar_42"_qs).size(), QSize(60, 60));
  EXPECT_EQ(QImage(UserFolder() + u"/avatar/avatar_42_big"_qs).size(), QSize(100, 100));
  EXPECT_EQ(QueryInt(u"SELECT avatar FROM contact WHERE id=42"_qs), 10000);
}

}  // namespace

namespace {

// The program's openers: one own frame, raised and switched by a second opening (also through
// the own id's details); every other contact's details in a frame of its own.
TEST_F(ProfileFrame, TheOpenersKeepOneOwnFrameAndOneFramePerContact) {
  SystemSettingsForMainWindow settings;
  settings.SetProfileEffects(&m_effects);
  SettingsCalls::Current().OpenPersonalSetup();
  CPersonalSetupDlg* own = settings.OwnProfile();
  ASSERT_NE(own, nullptr);
  EXPECT_FALSE(own->ViewMode());
  EXPECT_EQ(own->CurrentPage(), CPersonalSetupDlg::kBasePage);
  SettingsCalls::Current().OpenPersonalSetupPage(CPersonalSetupDlg::kFriendPage);
  SettingsCalls::Current().OpenContactDetails(kOwnId, false);
  EXPECT_EQ(settings.OwnProfile(), own);
  EXPECT_EQ(own->CurrentPage(), CPersonalSetupDlg::kFriendPage);
  EXPECT_TRUE(settings.ContactDetails().empty());
  SettingsCalls::Current().OpenContactDetails(kColleague, false);
  SettingsCalls::Current().OpenContactDetails(kColleague, true);
  const std::vector<CPersonalSetupDlg*> others = settings.ContactDetails();
  ASSERT_EQ(others.size(), 2u);
  EXPECT_TRUE(others[0]->ViewMode());
  EXPECT_NE(others[0]->Page(CPersonalSetupDlg::kContactPage), nullptr);
  EXPECT_EQ(others[1]->Page(CPersonalSetupDlg::kContactPage), nullptr);
  QPointer<CPersonalSetupDlg> first = others[0];
  first->CloseFrame();
  ASSERT_TRUE(WaitUntil([&] { return first.isNull(); }));
  EXPECT_EQ(settings.ContactDetails().size(), 1u);
}

}  // namespace
