// The bulletin viewer and editor offscreen over a fake host: their layout, the viewer's inert
// buttons, its kept editor and its export of the placeholder content, the editor's input checks
// and attachment checks as tables, the font sizes, a screen shot put into the text, and
// screenshots of both windows; the launcher's kept window.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTextBlock>
#include <QTextEdit>

#include <optional>

#include "AnnexListCtrl.h"
#include "BulletinChecks.h"
#include "BulletinDlg.h"
#include "BulletinEditDlg.h"
#include "BulletinHost.h"
#include "BulletinsForAppCenter.h"
#include "ComboxDlg.h"
#include "ContactStore.h"
#include "GeneratedSkin.h"
#include "ImageDlg.h"
#include "SessionPaths.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"

namespace {

// Answers the questions the bulletin windows would put to the user, so the tests run without real
// dialogs. A test sets a public field such as save, files or picked, clicks a control, and the
// window gets that field as its answer. What the windows report goes the other way: messages
// collect in told, and the name offered for an export lands in proposed. The tests read both after
// the click, so a message list used for several cases has to be cleared between them.
class FakeBulletinHost final : public BulletinHost {
 public:
  void Tell(QWidget*, const QString& text, int icon) override {
    // The icon number goes in front of the text, so one string comparison checks both, as in "3
    // 公告不能为空！". The text is inserted last, so a percent marker inside it is not replaced.
    told << QStringLiteral("%1 %2").arg(icon).arg(text);
  }
  std::optional<SaveChoice> ChooseExportPath(QWidget*, const QString& name) override {
    // Recorded even when save is empty, so an empty proposed proves that no export was asked for.
    proposed = name;
    return save;
  }
  QStringList ChooseFiles(QWidget*) override { return files; }
  QString ChoosePicture(QWidget*) override { return picture; }
  std::optional<QColor> PickColour(QWidget*, const QColor&) override { return std::nullopt; }
  std::optional<QString> AskLink(QWidget*) override { return std::nullopt; }
  std::optional<std::vector<std::int32_t>> PickReceivers(QWidget*,
                                                         const std::vector<ContactInfo>&) override {
    return picked;
  }
  ContactInfo Contact(std::int32_t id) override {
    // The contact is made up from the id alone: 1002 becomes person1002, the name the receivers'
    // line is later expected to show.
    ContactInfo info;
    info.m_nId = id;
    info.m_nType = 2;
    info.m_strName = QStringLiteral("person%1").arg(id);
    return info;
  }
  std::int32_t OwnId() override { return 1001; }
  QImage CaptureScreen(QWidget*) override { return capture; }
  QIcon FileIcon(const QString&) override { return {}; }

  QStringList told;
  QString proposed;
  std::optional<SaveChoice> save;
  QStringList files;
  QString picture;
  // No value and an empty list are different answers. The publishing cases assign a vector, so
  // their case without a receiver gives a value that holds no ids.
  std::optional<std::vector<std::int32_t>> picked;
  // A null image until a test sets one; the screen shot test goes back to null for a cancelled
  // capture.
  QImage capture;
};

// Gives each test its own data folder, skin, host and viewer. The viewer is made on demand and the
// editor is reached through it, so a test starts with neither window.
class BulletinWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    SessionPaths::SetAccount(QStringLiteral("alice"));
    // A fatal failure here keeps the test body from running without its user folder, where the
    // screen shot test later looks for its saved picture.
    ASSERT_TRUE(QDir().mkpath(SessionPaths::UserFolder()));
  }
  void TearDown() override {
    // The viewer is destroyed and the event queue run while the account is still set, so nothing
    // left over from the window runs under an empty account.
    m_viewer.reset();
    ProcessEvents();
    SessionPaths::SetAccount({});
  }
  CBulletinDlg& Viewer() {
    // Made on the first call and reused afterwards. Open runs on each call, so calling this again
    // is also how a test shows a closed viewer.
    if (!m_viewer) m_viewer = std::make_unique<CBulletinDlg>(m_host);
    m_viewer->Open();
    ProcessEvents();
    return *m_viewer;
  }
  CBulletinEditDlg& Editor() {
    // The editor belongs to the viewer and comes from its command for a new bulletin. Going
    // through Viewer() means that the viewer is opened again too.
    Viewer().OnControlClick(CBulletinDlg::kNew);
    ProcessEvents();
    return *m_viewer->Editor();
  }
  void Click(CExDialog& dialog, CExControl& element) {
    // The press and release go to the dialog at the middle of the element, so the dialog has to
    // find the element by position, as it does for a user's click. Setting the host's answer must
    // come before this call.
    const QPoint at = element.ClientRect().center();
    PressMouse(&dialog, at);
    ReleaseMouse(&dialog, at);
    ProcessEvents();
  }
  QString File(const char* name, qint64 size) {
    const QString path = m_data.file(QString::fromLatin1(name));
    QFile file(path);
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns a QString.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The size is set without writing any content, which is enough for the attachment checks and
    // keeps the files at the limit cheap to make.
    EXPECT_TRUE(file.resize(size));
    return path;
  }

  // Members are destroyed in reverse order, so the host, the skin and the data folder outlive the
  // viewer that uses them. Keep the viewer last.
  ScopedDataFolder m_data;
  GeneratedSkin m_skin;
  FakeBulletinHost m_host;
  std::unique_ptr<CBulletinDlg> m_viewer;
};

}  // namespace

TEST_F(BulletinWindows, TheViewerLaysOutItsPlaceholdersAndOnlyItsOwnButtonsAct) {
  CBulletinDlg& viewer = Viewer();
  EXPECT_EQ(viewer.size(), QSize(802, 603));
  EXPECT_EQ(viewer.windowTitle(), QStringLiteral("电子公告"));
  struct Place {
    int id;
    QRect rect;
    const char16_t* text;
  };
  // Positions are x, y, width and height within the 802 by 603 window. The close button ends at
  // 768 + 34 = 802, flush with the right edge, and the next button ends at 752 + 50 = 802 and 588
  // + 15 = 603, in the bottom right corner.
  for (const Place& place : {Place{CBulletinDlg::kClose, {768, 0, 34, 34}, u""},
                             Place{CBulletinDlg::kNew, {23, 42, 200, 50}, u""},
                             Place{CBulletinDlg::kMine, {165, 102, 81, 26}, u"我发布的"},
                             Place{CBulletinDlg::kNext, {752, 588, 50, 15}, u"下一条"},
                             Place{CBulletinDlg::kHeading, {269, 44, 150, 15}, u"Korvanta"},
                             Place{CBulletinDlg::kTime, {519, 70, 100, 15}, u"2013-10-08 15:18"},
                             Place{CBulletinDlg::kReceipt, {719, 70, 50, 15}, u"发送回执"}}) {
    EXPECT_EQ(viewer.ElementAt(place.id).ClientRect(), place.rect) << place.id;
    EXPECT_EQ(viewer.ElementAt(place.id).m_strText, QString::fromUtf16(place.text)) << place.id;
  }
  EXPECT_EQ(viewer.ContentView()->geometry(), QRect(269, 84, 500, 500));
  EXPECT_TRUE(viewer.ContentView()->document()->isEmpty());

  // The close, new and export buttons are left out because they do act; other tests click them or
  // send their commands.
  for (int id :
       {CBulletinDlg::kRecent, CBulletinDlg::kAll, CBulletinDlg::kMine, CBulletinDlg::kPrevious,
        CBulletinDlg::kNext, CBulletinDlg::kIcon1, CBulletinDlg::kIcon2, CBulletinDlg::kReceipt})
    Click(viewer, viewer.ElementAt(id));
  EXPECT_TRUE(viewer.isVisible());
  EXPECT_EQ(viewer.Editor(), nullptr);
  EXPECT_TRUE(viewer.ContentView()->document()->isEmpty());
  EXPECT_TRUE(m_host.proposed.isEmpty());  // no export was asked for
}

TEST_F(BulletinWindows, ClosingHidesTheViewerAndItsEditorKeepsItsInput) {
  CBulletinDlg& viewer = Viewer();
  Click(viewer, viewer.ElementAt(CBulletinDlg::kClose));
  EXPECT_FALSE(viewer.isVisible());
  // Viewer() opens the window again, so this also brings back the one just hidden.
  EXPECT_EQ(&Viewer(), &viewer);
  EXPECT_TRUE(viewer.isVisible());

  CBulletinEditDlg& editor = Editor();
  EXPECT_TRUE(editor.isVisible());
  // Typed before cancelling, so that finding it again shows the editor was hidden and not rebuilt
  // or reset.
  editor.TitleEdit()->setText(QStringLiteral("周会"));
  Click(editor, editor.ElementAt(CBulletinEditDlg::kCancel));
  EXPECT_FALSE(editor.isVisible());
  EXPECT_EQ(&Editor(), &editor);
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(editor.TitleEdit()->text(), QStringLiteral("周会"));
}

TEST_F(BulletinWindows, TheExportWritesThePlaceholderUnderAnHtmlName) {
  struct Case {
    const char* chosen;
    bool htmlFilter;
    const char* written;
  };
  // With the HTML filter chosen, an ending is added unless the name already has it in either case:
  // upper.HTML stays, while other.txt keeps its own ending and becomes other.txt.html. Without the
  // filter the name is used as given.
  const Case cases[] = {
      {"upper.HTML", true, "upper.HTML"},
      {"other.txt", true, "other.txt.html"},
      {"plain", true, "plain.html"},
      {"free.txt", false, "free.txt"},
  };
  CBulletinDlg& viewer = Viewer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    m_host.save =
        BulletinHost::SaveChoice{m_data.file(QString::fromLatin1(c.chosen)), c.htmlFilter};
    Click(viewer, viewer.ElementAt(CBulletinDlg::kExport));
    // Opened under the expected name, so a wrong ending fails here, before the content is
    // compared.
    QFile file(m_data.file(QString::fromLatin1(c.written)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Hello world"));
  }
  EXPECT_EQ(m_host.proposed, QStringLiteral("Test"));
  // A successful export gives no message.
  EXPECT_TRUE(m_host.told.isEmpty());
}

TEST_F(BulletinWindows, TheEditorLaysOutItsToolbarAndListsAndShowsNoFormAsPublished) {
  CBulletinEditDlg& editor = Editor();
  EXPECT_EQ(editor.size(), QSize(680, 515));
  EXPECT_EQ(editor.windowTitle(), QStringLiteral("编辑新公告"));
  EXPECT_EQ(editor.TitleEdit()->geometry(), QRect(75, 40, 500, 30));
  EXPECT_EQ(editor.TextView()->geometry(), QRect(20, 160, 640, 310));
  // The toolbar has no gaps at its start: the font names end at 30 + 90 = 120, where the sizes
  // begin, and those end at 120 + 45 = 165, where the cut button begins.
  EXPECT_EQ(editor.FontNames()->geometry(), QRect(30, 138, 90, 25));
  EXPECT_EQ(editor.FontSizes()->geometry(), QRect(120, 138, 45, 25));
  EXPECT_EQ(editor.ElementAt(CBulletinEditDlg::kCut).ClientRect(), QRect(165, 140, 22, 19));
  EXPECT_EQ(editor.ElementAt(CBulletinEditDlg::kScreenShot).ClientRect(), QRect(595, 140, 23, 19));
  EXPECT_EQ(editor.ElementAt(CBulletinEditDlg::kPublish).ClientRect(), QRect(459, 475, 98, 34));
  // Seven entries, matching the indexes 0 to 6 that the font size test converts.
  EXPECT_EQ(editor.FontSizes()->GetCount(), 7);
  EXPECT_FALSE(editor.Attachments()->isVisible());
  for (int id :
       {CBulletinEditDlg::kReceipt, CBulletinEditDlg::kAllContacts, CBulletinEditDlg::kOwnCompany})
    EXPECT_EQ(editor.ElementAt(id).m_nCheck, 0);
}

TEST_F(BulletinWindows, PublishingChecksTheTitleAndTheReceiversAndSendsNothing) {
  struct Case {
    const char* what;
    QString title;
    std::vector<std::int32_t> picked;
    QStringList told;
  };
  const QString fifty(50, u'字');
  // The order of the checks shows in the messages. With nothing entered only the title is
  // reported, although the receivers are missing too, and the length limit is inclusive: 50
  // characters pass and 51 do not. The last case passes the checks and gives no message.
  const Case cases[] = {
      {"nothing entered", QString(), {}, {QStringLiteral("3 公告不能为空！")}},
      {"empty title, a receiver", QString(), {1002}, {QStringLiteral("3 公告不能为空！")}},
      {"51 characters", fifty + u'字', {1002}, {QStringLiteral("3 公告主题不能超过50个字。")}},
      {"no receiver", fifty, {}, {QStringLiteral("3 请选择公告的接收者。")}},
      {"50 characters and a receiver", fifty, {1002}, {}},
  };
  CBulletinEditDlg& editor = Editor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One editor serves the whole table, so messages, receivers and title are set anew for each
    // case.
    m_host.told.clear();
    m_host.picked = c.picked;
    Click(editor, editor.ElementAt(CBulletinEditDlg::kChooseReceivers));
    editor.TitleEdit()->setText(c.title);
    Click(editor, editor.ElementAt(CBulletinEditDlg::kPublish));
    EXPECT_EQ(m_host.told, c.told);
    // The window stays as it was.
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.TitleEdit()->text(), c.title);
    // A new choice replaces the previous one: the fourth case empties the list that the third had
    // filled with 1002.
    EXPECT_EQ(editor.ReceiverIds(), c.picked);
  }
  EXPECT_EQ(editor.ElementAt(CBulletinEditDlg::kReceivers).m_strText, QStringLiteral("person1002"));
}

TEST_F(BulletinWindows, AttachmentsAreCheckedAsAWholeBeforeAnyIsAdded) {
  const QString a = File("a.txt", 2048);
  const QString empty = File("empty.txt", 0);
  // 1.5 times 1048576 is 1572864 bytes, which the list shows as 1.50M; the 2048 bytes of a.txt
  // appear as 2.00KB.
  const QString b = File("b.txt", 3 * 1048576 / 2);
  const QString whole = File("whole.bin", kMaxAttachmentBytes);
  const QString over = File("over.bin", kMaxAttachmentBytes + 1);
  struct Case {
    const char* what;
    QStringList files;
    QStringList told;
    QStringList rows;  // the list's rows afterwards
  };
  // The cases build on each other in one editor, so their order matters. In the first, a.txt is
  // good but is not added, because the file after it is empty. The fourth fills the list, and the
  // last two are refused with both rows still in place. There whole.bin passes the limit for a
  // single file but not the total, since a.txt and b.txt already count.
  const Case cases[] = {
      {"the second empty", {a, empty, b}, {QStringLiteral("1 附件不能为空！")}, {}},
      {"a missing file",
       {m_data.file(QStringLiteral("gone"))},
       {QStringLiteral("1 文件不存在！")},
       {}},
      {"one above the limit", {over}, {QStringLiteral("2 单个附件不能大于300M！")}, {}},
      {"two small ones",
       {a, b},
       {},
       {QStringLiteral("a.txt(2.00KB)"), QStringLiteral("b.txt(1.50M)")}},
      {"the same again",
       {a},
       {QStringLiteral("1 已有相同附件！")},
       {QStringLiteral("a.txt(2.00KB)"), QStringLiteral("b.txt(1.50M)")}},
      {"the total above the limit",
       {whole},
       {QStringLiteral("2 附件总大小不能多于300M！")},
       {QStringLiteral("a.txt(2.00KB)"), QStringLiteral("b.txt(1.50M)")}},
  };
  CBulletinEditDlg& editor = Editor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_host.told.clear();
    m_host.files = c.files;
    Click(editor, editor.ElementAt(CBulletinEditDlg::kAddAttachment));
    EXPECT_EQ(m_host.told, c.told);
    QStringList rows;
    for (int row = 0; row < editor.Attachments()->List()->count(); ++row)
      rows << editor.Attachments()->List()->item(row)->text();
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(editor.Attachments()->isVisible(), !c.rows.isEmpty());
    // The list takes the bottom of the text's area.
    EXPECT_EQ(editor.TextView()->geometry(),
              c.rows.isEmpty() ? QRect(20, 160, 640, 310) : QRect(20, 160, 640, 236));
  }
  // A file of exactly the limit alone is taken.
  EXPECT_TRUE(CheckAttachments({whole}, {}, 0).text.isEmpty());
  // The last argument is the number of bytes already attached: 2048 on top of the limit less 2047
  // comes to one byte too many.
  EXPECT_EQ(CheckAttachments({a}, {}, kMaxAttachmentBytes - 2047).text,
            QStringLiteral("附件总大小不能多于300M！"));
}

TEST_F(BulletinWindows, FontSizesAndAScreenShotGoIntoTheText) {
  CBulletinEditDlg& editor = Editor();
  EXPECT_EQ(HtmlFontSize(0), 1);
  EXPECT_EQ(HtmlFontSize(6), 7);
  // SetFontSize takes its size from the list's current entry, so the selection has to be made
  // first. The last index gives 36 points and the first gives 8.
  editor.FontSizes()->SetCurSel(6);
  editor.SetFontSize();
  EXPECT_EQ(editor.TextView()->currentCharFormat().fontPointSize(), 36);
  editor.FontSizes()->SetCurSel(0);
  editor.SetFontSize();
  EXPECT_EQ(editor.TextView()->currentCharFormat().fontPointSize(), 8);

  QImage shot(40, 30, QImage::Format_RGB32);
  shot.fill(Qt::red);
  m_host.capture = shot;
  Click(editor, editor.ElementAt(CBulletinEditDlg::kScreenShot));
  // A picture is held in the document as a fragment with an image format, so the fragments of each
  // block are searched for one.
  bool picture = false;
  for (QTextBlock block = editor.TextView()->document()->begin(); block.isValid();
       block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      picture = picture || it.fragment().charFormat().isImageFormat();
  EXPECT_TRUE(picture);
  // The captured picture is also stored as a PNG file in the user's folder.
  const QStringList saved = QDir(SessionPaths::UserFolder() + QStringLiteral("/screenpicture"))
                                .entryList({QStringLiteral("Screen_*.png")}, QDir::Files);
  ASSERT_EQ(saved.size(), 1);
  // A cancelled capture puts nothing in.
  m_host.capture = QImage();
  const QString before = editor.TextView()->toHtml();
  Click(editor, editor.ElementAt(CBulletinEditDlg::kScreenShot));
  EXPECT_EQ(editor.TextView()->toHtml(), before);
}

TEST_F(BulletinWindows, TheEmoticonButtonOpensTheSharedPickerAndAPickGoesNowhere) {
  CBulletinEditDlg& editor = Editor();
  // Some text is put in first, so that anything a pick inserted or replaced would show in the
  // comparison at the end.
  editor.TextView()->setPlainText(QStringLiteral("文"));
  Click(editor, editor.ElementAt(CBulletinEditDlg::kEmoticons));
  ASSERT_NE(CImageDlg::Picker(), nullptr);
  EXPECT_TRUE(CImageDlg::Picker()->isVisible());
  // The picker's report of a pick comes back as a click the editor leaves alone.
  editor.OnControlClick(CBulletinEditDlg::kEmoticonReport);
  ProcessEvents();
  EXPECT_EQ(editor.TextView()->toPlainText(), QStringLiteral("文"));
}

TEST_F(BulletinWindows, Screenshots) {
  CBulletinDlg& viewer = Viewer();
  const QImage viewerShot = Grab(&viewer);
  SaveScreenshot(viewerShot, QStringLiteral("BulletinViewer"));
  // The button's caption is looked for by its dark grey against a background sampled two pixels
  // inside the button's corner, so the check does not fix the skin's background colour.
  EXPECT_TRUE(
      HasInk(viewerShot, viewer.ElementAt(CBulletinDlg::kMine).ClientRect(), QColor(50, 50, 50),
             viewerShot.pixelColor(viewer.ElementAt(CBulletinDlg::kMine).ClientRect().topLeft() +
                                   QPoint(2, 2))));
  CBulletinEditDlg& editor = Editor();
  editor.TitleEdit()->setText(QStringLiteral("本周例会"));
  m_host.picked = std::vector<std::int32_t>{1002, 1003};
  Click(editor, editor.ElementAt(CBulletinEditDlg::kChooseReceivers));
  m_host.files = {File("plan.pdf", 4096)};
  Click(editor, editor.ElementAt(CBulletinEditDlg::kAddAttachment));
  editor.TextView()->setHtml(QStringLiteral("<b>会议</b>在三楼"));
  const QImage editorShot = Grab(&editor);
  SaveScreenshot(editorShot, QStringLiteral("BulletinEditor"));
  EXPECT_TRUE(HasInk(editorShot, editor.TextView()->geometry().adjusted(0, 0, 0, -250), Qt::black));
}

// The application centre's launcher reaches the window through BulletinWindowCalls: made on
// the first opening and kept, shown again in front later.
TEST(BulletinsOfTheProgram, TheLauncherOpensOneKeptWindow) {
  GeneratedSkin skin;
  // Declared before the object that is given it, so the store is destroyed after that object.
  CContactStore store;
  BulletinsForAppCenter bulletins(store);
  // Constructing the object makes no window yet; the first Open does.
  EXPECT_EQ(bulletins.Window(), nullptr);
  BulletinWindowCalls::Current().Open();
  CBulletinDlg* window = bulletins.Window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  // Closing has to hide the window without destroying it, since the same pointer is used again
  // below.
  window->OnControlClick(CBulletinDlg::kClose);
  EXPECT_FALSE(window->isVisible());
  BulletinWindowCalls::Current().Open();
  EXPECT_EQ(bulletins.Window(), window);
  EXPECT_TRUE(window->isVisible());
}
