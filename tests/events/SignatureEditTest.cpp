// The own signature edited in place: the box opens empty and focused, or with the signature
// selected whole, and keeps at most 60 characters; Enter or the loss of the focus saves.
// Saving an unchanged text sends nothing; a changed one loses its line breaks and tabs, goes
// to the server (request 11) before the contact row and the own record take it; signed out
// it waits and goes with the next sign-in; details too long for one request are refused with a
// message. The box is written to build/screenshots/.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <QTextCursor>
#include <QWidget>

#include <sstream>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "ContactStore.h"
#include "GeneratedSkin.h"
#include "PersonalDetailsBody.h"
#include "RichEditEx.h"
#include "SignatureEdit.h"
#include "SignatureHost.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "RecvThread.h"
#include "UserFolderFixture.h"
#include "UserFolders.h"

namespace {

constexpr std::int32_t kOwn = 1001;

class RecordingSignatureHost final : public SignatureHost {
 public:
  explicit RecordingSignatureHost(CContactStore& store) : m_store(store) {
    window.resize(400, 160);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0xE8, 0xF0, 0xF8));
    window.setPalette(palette);
  }
  QWidget* Window() override { return &window; }
  ContactInfo& OwnRecord() override { return m_store.OwnRecord(); }
  void ShowSignatureElements(bool shown) override {
    calls.append(shown ? QStringLiteral("elements shown") : QStringLiteral("elements hidden"));
  }
  void SetSignatureBox(QWidget* box) override { signatureBox = box; }
  void RestoreFocus() override { window.setFocus(); }
  void ShowMessage(const QString& text) override { calls.append(QStringLiteral("message ") + text); }
  void OwnContactChanged() override { calls.append(QStringLiteral("own contact changed")); }

  QWidget window;
  QWidget* signatureBox = nullptr;
  QStringList calls;

 private:
  CContactStore& m_store;
};

// The bodies of the personal details requests queued since the last call (each fits one
// part: the part's flags and length follow the header).
std::vector<std::vector<std::uint8_t>> SentDetails() {
  std::vector<std::vector<std::uint8_t>> bodies;
  for (const PacketBytes& packet : SendQueue.TakeAll()) {
    EXPECT_EQ(LoadU16BE(packet.data() + 2), CMDG_CONTACT_UPDATE);
    const std::uint16_t length = LoadU16BE(packet.data() + 14);
    EXPECT_LE(16u + length, packet.size());
    bodies.emplace_back(packet.begin() + 16, packet.begin() + 16 + length);
  }
  return bodies;
}

// Whether the body carries the signature as its third text.
bool CarriesSignature(const std::vector<std::uint8_t>& body, const QString& signature) {
  std::size_t at = 8;
  for (int text = 0; text < 3; ++text) {
    if (at + 4 > body.size()) return false;
    const std::uint32_t length = LoadU32BE(body.data() + at);
    at += 4;
    if (at + length > body.size()) return false;
    if (text == 2) {
      return QString::fromUtf8(reinterpret_cast<const char*>(body.data() + at),
                               static_cast<qsizetype>(length)) == signature;
    }
    at += length;
  }
  return false;
}

class SignatureEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    SendQueue.Clear();
    ContactInfo& own = m_store.OwnRecord();
    own.m_nId = kOwn;
    own.m_nType = 2;
    own.m_strName = QStringLiteral("王小明");
    own.m_nState = 2;
    ASSERT_TRUE(ExecuteOnDb(u"INSERT INTO contact(id,type,name,description) VALUES(?,2,?,?)",
                            {kOwn, own.m_strName, QString()}));
    ShowActive(&m_host.window);
  }
  void TearDown() override { SendQueue.Clear(); }

  static bool ExecuteOnDb(const char16_t* sql, std::initializer_list<SqlValue> params) {
    CSqlite db;
    return db.Open(UserFolders::MainDbPath()) == 0 &&
           db.Execute(QString::fromUtf16(sql), params) == 0;
  }
  static QString StoredSignature() {
    return SignedInAccount::QueryText(UserFolders::MainDbPath(),
                                      QStringLiteral("select description from contact where id=?"),
                                      {kOwn});
  }
  void EditTo(const QString& text) {
    m_edit.BeginSignatureEdit();
    ASSERT_TRUE(m_edit.Editing());
    m_edit.Box()->setPlainText(text);
    m_edit.SaveSignature();
  }

  SignedInAccount m_account;
  GeneratedSkin m_skin;
  CContactStore m_store;
  RecordingSignatureHost m_host{m_store};
  CSignatureEdit m_edit{m_host, m_store};
};

TEST_F(SignatureEditTest, TheBoxOpensEmptyOrWithTheSignatureSelectedWhole) {
  m_edit.BeginSignatureEdit();
  CRichEditEx* box = m_edit.Box();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), box);
  EXPECT_TRUE(box->toPlainText().isEmpty());
  EXPECT_EQ(box->geometry(), QRect(102, 75, 400 - 185, 13));
  EXPECT_EQ(m_host.signatureBox, box);
  EXPECT_EQ(m_host.calls, QStringList{QStringLiteral("elements hidden")});
  m_edit.SaveSignature();
  EXPECT_FALSE(box->isVisible());
  EXPECT_TRUE(SentDetails().empty());

  m_store.OwnRecord().m_strDescription = QStringLiteral("今天也要加油");
  m_edit.BeginSignatureEdit();
  EXPECT_EQ(QApplication::focusWidget(), box);
  EXPECT_EQ(box->textCursor().selectedText(), QStringLiteral("今天也要加油"));
  // Typing goes in place of the selection, and no further than 60 characters.
  TypeText(QStringLiteral("abc"));
  EXPECT_EQ(box->toPlainText(), QStringLiteral("abc"));
  box->setPlainText(QString(70, QChar(u'x')));
  EXPECT_EQ(box->toPlainText().size(), CSignatureEdit::kMaxLength);
  box->setPlainText(QStringLiteral("今天也要加油 and more"));
  const QImage shot = Grab(&m_host.window);
  SaveScreenshot(shot, QStringLiteral("events-signature-box"));
  // The box draws the text in black over white where the signature was.
  EXPECT_TRUE(HasInk(shot, QRect(102, 75, 120, 13), Qt::black, Qt::white));
  EXPECT_EQ(shot.pixelColor(102 + 400 - 185 - 2, 80), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(50, 80), QColor(0xE8, 0xF0, 0xF8));
}

TEST_F(SignatureEditTest, EnterAndTheLossOfTheFocusSaveAndAnUnchangedTextSendsNothing) {
  m_store.OwnRecord().m_strDescription = QStringLiteral("same");
  EditTo(QStringLiteral("same"));
  EXPECT_TRUE(SentDetails().empty());

  m_edit.BeginSignatureEdit();
  TypeText(QStringLiteral("new words"));
  PressKey(m_edit.Box(), Qt::Key_Return);
  EXPECT_FALSE(m_edit.Editing());
  std::vector<std::vector<std::uint8_t>> sent = SentDetails();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(CarriesSignature(sent[0], QStringLiteral("new words")));
  EXPECT_EQ(StoredSignature(), QStringLiteral("new words"));

  m_edit.BeginSignatureEdit();
  TypeText(QStringLiteral("by focus"));
  QWidget other(&m_host.window);
  other.setFocusPolicy(Qt::StrongFocus);
  other.show();
  other.setFocus();
  ProcessEvents();
  EXPECT_FALSE(m_edit.Editing());
  sent = SentDetails();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(CarriesSignature(sent[0], QStringLiteral("by focus")));
  EXPECT_EQ(m_store.OwnRecord().m_strDescription, QStringLiteral("by focus"));
}

TEST_F(SignatureEditTest, ASavedTextLosesBreaksAndTabsAndIsSentBeforeItIsStored) {
  struct Case {
    QString typed;
    QString saved;
  };
  const Case cases[] = {
      {QStringLiteral("一\t二"), QStringLiteral("一二")},
      {QStringLiteral("line\r\nbreak"), QStringLiteral("linebreak")},
      {QStringLiteral("a\nb\tc"), QStringLiteral("abc")},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.saved.toStdString());
    m_host.calls.clear();
    EditTo(test.typed);
    const std::vector<std::vector<std::uint8_t>> sent = SentDetails();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], BuildPersonalDetailsBody(LoadU32BE(sent[0].data()), m_store.OwnRecord(),
                                                test.saved));
    EXPECT_EQ(LoadU32BE(sent[0].data() + 4), static_cast<std::uint32_t>(kOwn));
    EXPECT_EQ(StoredSignature(), test.saved);
    EXPECT_EQ(m_store.OwnRecord().m_strDescription, test.saved);
    EXPECT_EQ(m_host.calls, (QStringList{QStringLiteral("elements hidden"),
                                         QStringLiteral("elements shown"),
                                         QStringLiteral("own contact changed")}));
  }
  // The contact row cannot take it: the server has it already, the own record keeps the old.
  ASSERT_TRUE(ExecuteOnDb(u"DROP TABLE contact", {}));
  EditTo(QStringLiteral("not stored"));
  ASSERT_EQ(SentDetails().size(), 1u);
  EXPECT_EQ(m_store.OwnRecord().m_strDescription, QStringLiteral("abc"));
}

TEST_F(SignatureEditTest, AnEditWhileSignedOutWaitsForTheNextSignIn) {
  m_store.OwnRecord().m_nState = 0;
  EditTo(QStringLiteral("written offline"));
  EXPECT_TRUE(SentDetails().empty());
  EXPECT_TRUE(StoredSignature().isEmpty());
  EXPECT_EQ(m_edit.Waiting(), QStringLiteral("written offline"));
  // Another contact's presence, or the own going offline again, sends nothing.
  m_store.ApplyPresence(1002, 2, 0);
  m_store.ApplyPresence(kOwn, 0, 0);
  EXPECT_TRUE(SentDetails().empty());

  m_store.OwnRecord().m_nState = 2;
  m_store.ApplyPresence(kOwn, 2, 0);
  const std::vector<std::vector<std::uint8_t>> sent = SentDetails();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(CarriesSignature(sent[0], QStringLiteral("written offline")));
  EXPECT_EQ(StoredSignature(), QStringLiteral("written offline"));
  EXPECT_FALSE(m_edit.Waiting().has_value());
  // Once only.
  m_store.ApplyPresence(kOwn, 1, 0);
  EXPECT_TRUE(SentDetails().empty());
}

TEST_F(SignatureEditTest, DetailsTooLongForOneRequestAreRefusedWithAMessage) {
  m_store.OwnRecord().m_strEmail = QString(8192, QChar(u'e'));
  EditTo(QStringLiteral("short"));
  EXPECT_TRUE(SentDetails().empty());
  EXPECT_TRUE(StoredSignature().isEmpty());
  EXPECT_TRUE(m_store.OwnRecord().m_strDescription.isEmpty());
  EXPECT_TRUE(m_host.calls.contains(QStringLiteral("message 个人资料太长，签名未能保存！")));
}

// Against the stand-in service, alice signed in: a changed signature reaches the service once
// (request 11, its answer 12), an unchanged one not at all, and one edited while signed out
// goes when her presence comes back after the next sign-in.
class SignatureAgainstService : public UserFolderFixture {
 protected:
  // The personal details requests the service handled for alice.
  int DetailsHandled() {
    std::istringstream words(Hook(std::string("commands ") + kDemoAccount));
    std::string ok;
    words >> ok;
    int count = 0;
    for (int handled = 0; words >> handled;)
      count += handled == CMDG_CONTACT_UPDATE;
    return count;
  }
  // The length of the last body the service took from alice.
  std::size_t LastBodyLength() {
    std::istringstream words(Hook(std::string("session ") + kDemoAccount));
    std::string ok, transport;
    long handled = 0;
    int command = 0;
    std::size_t length = 0;
    words >> ok >> transport >> handled >> command >> length;
    return command == CMDG_CONTACT_UPDATE ? length : 0;
  }
};

TEST_F(SignatureAgainstService, AChangedSignatureReachesTheServiceOnceAndAnOfflineOneAfterSignIn) {
  GeneratedSkin skin;
  CContactStore store;
  RecordingSignatureHost host(store);
  CSignatureEdit edit(host, store);
  ContactInfo& own = store.OwnRecord();
  own.m_nId = 1001;
  own.m_nType = 2;
  own.m_strName = QStringLiteral("Alice");
  own.m_nState = 2;
  ShowActive(&host.window);
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));

  const auto editTo = [&](const QString& text) {
    edit.BeginSignatureEdit();
    edit.Box()->setPlainText(text);
    edit.SaveSignature();
  };
  editTo(QStringLiteral("第一个签名"));
  ASSERT_TRUE(WaitUntil([&] { return DetailsHandled() == 1; }, 10000));
  EXPECT_EQ(LastBodyLength(), BuildPersonalDetailsBody(0, own, QStringLiteral("第一个签名")).size());
  editTo(QStringLiteral("第一个签名"));

  own.m_nState = 0;
  editTo(QStringLiteral("离线时写的"));
  EXPECT_EQ(edit.Waiting(), QStringLiteral("离线时写的"));
  // What the main window does after the next sign-in: the own presence is told again.
  own.m_nState = 2;
  store.ApplyPresence(own.m_nId, 2, 0);
  ASSERT_TRUE(WaitUntil([&] { return DetailsHandled() == 2; }, 10000));
  EXPECT_EQ(LastBodyLength(), BuildPersonalDetailsBody(0, own, QStringLiteral("离线时写的")).size());
  // Nothing more went: the unchanged save sent nothing.
  EXPECT_TRUE(PushMarker());
  EXPECT_EQ(DetailsHandled(), 2);
}

}  // namespace
