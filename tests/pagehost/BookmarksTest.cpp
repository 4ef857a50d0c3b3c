// The bookmarks: their store in bookmarks.db (one default at most after a change), the
// addresses that open (web addresses only, "http://" put in front where missing), the editor's
// checks, and the window over a real store: adding, marking the default, reopening, and
// refusing an address of another scheme.

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

#include "BookMarkListDlg.h"
#include "BookmarkAddress.h"
#include "BookmarkStore.h"
#include "EditBookMarkDlg.h"
#include "GeneratedSkin.h"
#include "ProfileIni.h"
#include "ProgramModule.h"
#include "SetupBookMarkDlg.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "Sqlite.h"
#include "TestSupport.h"
#include "UserSetup.h"

namespace {

using namespace Qt::StringLiterals;

// Remembers what it was asked to open in the user's browser.
class RecordingOpener : public IUrlOpener {
 public:
  explicit RecordingOpener(std::vector<QUrl>& opened) : m_opened(opened) {}
  bool Open(const QUrl& url) override {
    m_opened.push_back(url);
    return true;
  }

 private:
  std::vector<QUrl>& m_opened;
};

// The settings frame of the tests: the keys its page asked it to act on (lParam).
class RecordingFrame : public CExDialog {
 public:
  std::vector<LPARAM> keys;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgSetupPageKey) {
      keys.push_back(lParam);
      return 0;
    }
    return CExDialog::WindowProc(message, wParam, lParam);
  }
};

class BookmarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramModule::SetFolder(qEnvironmentVariable("PQ_TEST_BINARY_DIR") + u"/Pelquardo"_qs);
    QFile sql(SourcePath(u"resources/templates/bookmarks.sql"_qs));
    ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
    CSqlite db;
    ASSERT_EQ(db.Open(m_path), 0);
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db.Handle(), sql.readAll().constData(), nullptr, nullptr, &error),
              SQLITE_OK)
        << (error ? error : "");
    UserSetup::Instance().openType = 0;
  }
  void TearDown() override { UserSetup::Instance().openType = 0; }
  std::unique_ptr<CBookMarkListDlg> Window() {
    return std::make_unique<CBookMarkListDlg>(BookmarkStore(m_path),
                                              std::make_unique<RecordingOpener>(m_opened));
  }
  std::vector<QString> Labels(CBookMarkListDlg& window) {
    std::vector<QString> labels;
    for (int i = 0; i < window.List().count(); ++i)
      labels.push_back(window.List().item(i)->text());
    return labels;
  }
  // Adds through the window's editor with these texts.
  void AddThroughEditor(CBookMarkListDlg& window, const QString& name, const QString& address,
                        bool isDefault) {
    window.runEditor = [&](CEditBookMarkDlg& editor) {
      editor.NameEdit().setText(name);
      editor.AddressEdit().setText(address);
      editor.DefaultBox().setChecked(isDefault);
      return editor.Validate();
    };
    window.AddBookmark();
  }

  QTemporaryDir m_dir;
  QString m_path = m_dir.filePath(u"bookmarks.db"_qs);
  std::vector<QUrl> m_opened;
};

TEST(BookmarkAddressTest, OnlyWebAddressesOpenWithHttpPutInFrontWhereMissing) {
  const std::vector<std::pair<QString, std::optional<QString>>> cases = {
      {u"example.com"_qs, u"http://example.com"_qs},
      {u"  example.com/a?b=1 "_qs, u"http://example.com/a?b=1"_qs},
      {u"example.com:8080/x"_qs, u"http://example.com:8080/x"_qs},
      {u"http://example.com/x"_qs, u"http://example.com/x"_qs},
      {u"HTTPS://example.com"_qs, u"https://example.com"_qs},
      {u"javascript:alert(1)"_qs, std::nullopt},
      {u"JavaScript:alert(1)"_qs, std::nullopt},
      {u"file:///etc/passwd"_qs, std::nullopt},
      {u"ftp://example.com"_qs, std::nullopt},
      {u"data:text/html,x"_qs, std::nullopt},
      {u""_qs, std::nullopt},
      {u"http://"_qs, std::nullopt},
  };
  for (const auto& [stored, expected] : cases) {
    const std::optional<QUrl> url = BookmarkWebAddress(stored);
    EXPECT_EQ(url ? std::optional<QString>(url->toString()) : std::nullopt, expected)
        << qPrintable(stored);
  }
}

TEST(EditBookMarkTest, EmptyFieldsAndSpecialCharactersAreRefused) {
  struct Case {
    QString name, address;
    std::optional<QString> message;
    bool address_ = false;
  };
  const QString special = u"书签名称不能包含“/ \\ : * ? < >  '\" |”特殊字符！"_qs;
  const std::vector<Case> cases = {
      {u"新闻"_qs, u"news.example.com"_qs, std::nullopt},
      {{}, {}, u"书签地址不能为空！"_qs, true},  // the address is told first
      {u"   "_qs, u"a.com"_qs, u"书签名称不能为空！"_qs},
      {u"a<b"_qs, u"a.com"_qs, special},
      {u"it's"_qs, u"a.com"_qs, special},
      {u"a|b"_qs, u"a.com"_qs, special},
      {u"x"_qs, u"a.com/it's"_qs, std::nullopt},  // an apostrophe in the address is kept
  };
  for (const Case& c : cases) {
    const auto refusal = CEditBookMarkDlg::Check(c.name, c.address);
    EXPECT_EQ(refusal ? std::optional<QString>(refusal->message) : std::nullopt, c.message)
        << qPrintable(c.name);
    if (refusal) {
      EXPECT_EQ(refusal->address, c.address_) << qPrintable(c.name);
    }
  }
}

TEST_F(BookmarksTest, TheStoreKeepsOneDefaultAndBindsItsTexts) {
  const BookmarkStore store(m_path);
  const auto first = store.Add({0, 0, 1, 1, u"一"_qs, u"a.example.com"_qs});
  const auto second = store.Add({0, 0, 1, 1, u"二"_qs, u"b.example.com/it's"_qs});
  ASSERT_TRUE(first && second);
  auto records = store.Load();
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 2u);
  // The second default unmarked the first; the apostrophe is stored as it is.
  EXPECT_EQ((*records)[0].isdefault, 0);
  EXPECT_EQ((*records)[1], (BookmarkRecord{*second, 0, 1, 1, u"二"_qs, u"b.example.com/it's"_qs}));
  ASSERT_TRUE(store.SetDefault(*first));
  records = store.Load();
  EXPECT_EQ((*records)[0].isdefault, 1);
  EXPECT_EQ((*records)[1].isdefault, 0);
  ASSERT_TRUE(store.Modify({*second, 0, 1, 1, u"二'"_qs, u"c.example.com"_qs}));
  records = store.Load();
  EXPECT_EQ((*records)[0].isdefault, 0);
  EXPECT_EQ((*records)[1].name, u"二'"_qs);
  ASSERT_TRUE(store.Delete(*first));
  EXPECT_EQ(store.Load()->size(), 1u);
  // A file without the table cannot be read.
  EXPECT_FALSE(BookmarkStore(m_dir.filePath(u"none.db"_qs)).Load());
}

TEST_F(BookmarksTest, AddedBookmarksAndTheDefaultShowAgainAfterReopening) {
  {
    auto window = Window();
    AddThroughEditor(*window, u"新闻"_qs, u"news.example.com"_qs, false);
    AddThroughEditor(*window, u"邮件"_qs, u"mail.example.com"_qs, true);
    EXPECT_EQ(Labels(*window), (std::vector<QString>{u"新闻"_qs, u"邮件\n(默认)"_qs}));
    window->List().setCurrentRow(0);
    window->RunCommand(CBookMarkListDlg::kSetDefault);
    EXPECT_EQ(Labels(*window), (std::vector<QString>{u"新闻\n(默认)"_qs, u"邮件"_qs}));
  }
  auto window = Window();
  window->show();
  ASSERT_TRUE(WaitUntil([&] { return window->isVisible(); }));
  EXPECT_EQ(Labels(*window), (std::vector<QString>{u"新闻\n(默认)"_qs, u"邮件"_qs}));
  EXPECT_EQ(window->CurrentAddress(), u"news.example.com"_qs);
  // The row menu offers to cancel the default only on the default.
  window->List().setCurrentRow(0);
  QStringList texts;
  for (QAction* action : window->CreateRowMenu()->actions())
    texts << action->text();
  EXPECT_EQ(texts, (QStringList{u"打开"_qs, u"取消默认书签"_qs, u"修改"_qs, u"删除"_qs}));
  const QImage shot = window->grab().toImage();
  SaveScreenshot(shot, u"bookmarks_window"_qs);
  // The list is white under its rows and the band above it the window's own colour.
  EXPECT_EQ(shot.pixelColor(300, 300), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(300, 75), QColor(240, 244, 248));
}

TEST_F(BookmarksTest, ModifyingToTheDefaultUnmarksTheOthersAndDeletingKeepsTheCurrentAddress) {
  const BookmarkStore store(m_path);
  ASSERT_TRUE(store.Add({0, 0, 1, 1, u"一"_qs, u"a.example.com"_qs}));
  ASSERT_TRUE(store.Add({0, 0, 1, 0, u"二"_qs, u"b.example.com"_qs}));
  auto window = Window();
  window->List().setCurrentRow(1);
  window->runEditor = [&](CEditBookMarkDlg& editor) {
    // The editor starts with the bookmark's texts.
    EXPECT_EQ(editor.NameEdit().text(), u"二"_qs);
    EXPECT_EQ(editor.AddressEdit().text(), u"b.example.com"_qs);
    editor.NameEdit().setText(u" 三 "_qs);
    editor.DefaultBox().setChecked(true);
    return editor.Validate();
  };
  window->RunCommand(CBookMarkListDlg::kModify);
  EXPECT_EQ(Labels(*window), (std::vector<QString>{u"一"_qs, u"三\n(默认)"_qs}));
  const auto stored = store.Load();
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)[0].isdefault, 0);
  EXPECT_EQ((*stored)[1].name, u"三"_qs);
  // Deleting the first bookmark, the default when the list was loaded, keeps its address as
  // the one the first opening opens.
  window->List().setCurrentRow(0);
  window->RunCommand(CBookMarkListDlg::kDelete);
  EXPECT_EQ(Labels(*window), (std::vector<QString>{u"三\n(默认)"_qs}));
  EXPECT_EQ(store.Load()->size(), 1u);
  EXPECT_EQ(window->CurrentAddress(), u"a.example.com"_qs);
}

TEST_F(BookmarksTest, OnlyWebAddressesOpenAndOutsideWithHttpInFront) {
  const BookmarkStore store(m_path);
  ASSERT_TRUE(store.Add({0, 0, 1, 0, u"坏"_qs, u"javascript:alert(1)"_qs}));
  ASSERT_TRUE(store.Add({0, 0, 1, 0, u"好"_qs, u"example.com"_qs}));
  auto window = Window();
  UserSetup::Instance().openType = 1;
  window->OpenBookmark(0);
  EXPECT_TRUE(m_opened.empty());
  EXPECT_TRUE(window->Notice().text().contains(u"javascript:alert(1)"_qs));
  EXPECT_TRUE(window->ListMode());
  window->OpenBookmark(1);
  EXPECT_EQ(m_opened, (std::vector<QUrl>{QUrl(u"http://example.com"_qs)}));
  EXPECT_TRUE(window->Notice().text().isEmpty());
  // Inside, the view takes the list's place.
  UserSetup::Instance().openType = 0;
  window->OpenBookmark(1);
  EXPECT_FALSE(window->ListMode());
  EXPECT_EQ(m_opened.size(), 1u);
  window->ToggleList();
  EXPECT_TRUE(window->ListMode());
  // The close button hides the window, which stays for the next opening.
  window->show();
  ASSERT_TRUE(WaitUntil([&] { return window->isVisible(); }));
  window->CloseButton().click();
  EXPECT_FALSE(window->isVisible());
  window->ShowFromLauncher();
  EXPECT_TRUE(window->isVisible());
}

// The settings page chooses where bookmarks open: it shows the stored choice (any value but 0
// is the browser), writes 0 or 1, and a page made again shows what was written.
TEST_F(BookmarksTest, TheSettingsPageWritesTheOpeningChoiceAndShowsItAgain) {
  const GeneratedSkin skin;
  const QString ini = m_dir.filePath(u"setup.ini"_qs);
  UserSetup setup;
  setup.SetFilePath(ini);
  setup.openType = 2;
  RecordingFrame frame;
  frame.resize(420, 200);
  {
    CSetupBookMarkDlg page(&frame, setup);
    page.setGeometry(0, 0, 420, 120);
    ASSERT_TRUE(page.Create());
    ASSERT_TRUE(page.LoadSettings());
    EXPECT_EQ(page.Chosen(), 2);
    EXPECT_TRUE(page.SaveSettings());
    EXPECT_EQ(ProfileIni::GetString(ini, u"BookMark"_qs, u"opentype"_qs, {}), u"1"_qs);
    // A click on the first radio chooses the program's window.
    ShowActive(&frame);
    const QPoint inside = page.ElementAt(CSetupBookMarkDlg::kInside).ClientRect().center();
    PressMouse(&page, inside);
    ReleaseMouse(&page, inside);
    ASSERT_TRUE(WaitUntil([&] { return page.Chosen() == 1; }));
    EXPECT_TRUE(page.SaveSettings());
    EXPECT_EQ(ProfileIni::GetString(ini, u"BookMark"_qs, u"opentype"_qs, {}), u"0"_qs);
    EXPECT_EQ(setup.openType, 0);
    // Enter asks the frame to confirm, Esc to close.
    PressKey(&page, Qt::Key_Return);
    PressKey(&page, Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([&] { return frame.keys.size() == 2; }));
    EXPECT_EQ(frame.keys, (std::vector<LPARAM>{2, 1}));
    const QImage shot = page.grab().toImage();
    SaveScreenshot(shot, u"bookmark_settings_page"_qs);
    // The rule right of the title is drawn in the skin's separator colour, the chosen radio
    // from the skin's picture; the page is white below the radios.
    EXPECT_EQ(shot.pixelColor(200, 14), ColorFromRef(g_skinColors.qcolor[11]));
    ASSERT_NE(page.ElementAt(CSetupBookMarkDlg::kInside).m_pImage, nullptr);
    EXPECT_NE(shot.copy(QRect(5, 38, 16, 15)), shot.copy(QRect(5, 68, 16, 15)));
    EXPECT_EQ(shot.pixelColor(300, 100), QColor(Qt::white));
  }
  UserSetup reloaded;
  reloaded.SetFilePath(ini);
  reloaded.openType = ProfileIni::GetString(ini, u"BookMark"_qs, u"opentype"_qs, {}).toInt();
  CSetupBookMarkDlg again(&frame, reloaded);
  ASSERT_TRUE(again.Create());
  ASSERT_TRUE(again.LoadSettings());
  EXPECT_EQ(again.Chosen(), 1);
}

}  // namespace
