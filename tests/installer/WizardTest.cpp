// The wizard driven offscreen: the step table, the keys, the folder checks, and a whole
// install, repair and removal in a temporary home.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "ExControl.h"
#include "FeatureDlg.h"
#include "FinishDlg.h"
#include "InstallPage.h"
#include "InstallProgressDlg.h"
#include "InstallRecord.h"
#include "InstallerFixture.h"
#include "LanguageStrings.h"
#include "LegacySystem.h"
#include "LicenseDlg.h"
#include "PathDlg.h"
#include "RepairDlg.h"
#include "TestSupport.h"
#include "VantorixInstallDlg.h"
#include "WelcomeDlg.h"

namespace {

// Drives the real wizard window by keys, mouse clicks and direct calls, and checks the step it
// reaches, the texts and pixels it shows and the files it leaves. The Wizard fixture gives it a
// temporary root and a context whose callbacks replace the process search, the message box and the
// starting of files and programs. A test fills running and answers beforehand and reads asked,
// opened and started afterwards. Steps are plain numbers: a first install goes 0, 1, 4, 2, 5, 3,
// while a later run opens on 6 and ends on 3. Worker results arrive as events, so tests wait for
// them with WaitUntil.
void SetWizardStrings() {
  InstallerFixture::SetWorkerStrings();
  QStringList table;
  // The table set by SetWorkerStrings is copied whole first, because SetTable takes a complete
  // table: entries not listed below keep the worker's texts. The copy also makes every index below
  // valid, as the highest is 63 of 0 to 71.
  for (int i = 0; i < 72; ++i) {
    table.append(LanguageStrings::GetLanguageString(i));
  }
  const std::pair<int, const char*> texts[] = {
      {0, "Pelquardo 安装"},
      {1, "上一步"},
      {2, "下一步"},
      {4, "取消"},
      {5, "我接受"},
      {6, "完成"},
      {7, "浏览(R)"},
      {8, "确定要退出安装吗？"},
      {10, "Pelquardo 正在运行"},
      {11, "升级程序正在运行"},
      {14, "欢迎使用 Pelquardo 安装向导"},
      {15,
       "这个向导将指引您完成 Pelquardo "
       "的安装。\n建议您在继续之前关闭其他程序。\n\n单击“下一步”继续。"},
      {16, "许可协议"},
      {17, "请阅读下面的许可协议。"},
      {19, "如果您接受协议，单击“我接受”。\n\n"},
      {20, "选择安装位置"},
      {21, "选择 Pelquardo 的安装文件夹。"},
      {22, "安装程序将把 Pelquardo 安装在下面的文件夹中。\n要安装到其他文件夹，请单击“浏览”。"},
      {23, "目标文件夹"},
      {24, "程序文件夹需可写：\n客户端在其中保存用户数据。"},
      {27, "20.0MB"},
      {30, "正在安装"},
      {31, "请稍候，正在安装 Pelquardo。"},
      {36, "正在卸载"},
      {37, "请稍候。"},
      {42, "选择附加任务"},
      {43, "选择要执行的附加任务。"},
      {44, "桌面快捷方式 VantorixM"},
      {45, "创建桌面快捷方式"},
      {46, "安装完成"},
      {47, "Pelquardo 已安装到您的计算机。"},
      {48, "查看自述文件"},
      {49, "运行 VantorixM"},
      {50, "运行 Pelquardo"},
      {51, "处理邮件链接"},
      {52, "单击“完成”退出安装向导。\n\n"},
      {53, "修复或删除"},
      {54, "选择要执行的操作。"},
      {55, "已在本机找到 Pelquardo。\n请选择："},
      {56, "重新复制程序的全部文件。"},
      {57, "从本机删除 Pelquardo。"},
      {58, "修复"},
      {59, "删除"},
      {60, "修复完成"},
      {61, "确定要删除 Pelquardo 吗？"},
      {62, "保留用户数据吗？"},
      {63, "删除完成"},
  };
  for (const auto& [index, text] : texts) {
    table[index] = QString::fromUtf8(text);
  }
  LanguageStrings::SetTable(table);
}

// One call of the ask callback, reduced to the two arguments the tests compare.
struct Asked {
  int buttons;
  QString text;
};

class Wizard : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWizardStrings();
    LanguageStrings::SetFolders({fixture.Root(), fixture.Root() + QStringLiteral("/language/cn"),
                                 fixture.Root() + QStringLiteral("/skin")});
    // Files at the top and one and two folders deep make the install create nested folders, and
    // readme.txt is the file the finish step opens.
    payload =
        fixture.MakePayload(QStringLiteral("vantorix"),
                            {QStringLiteral("Pelquardo"), QStringLiteral("skin/a.png"),
                             QStringLiteral("skin/deep/b.png"), QStringLiteral("readme.txt")});
    // The licence is a two-byte mark followed by 11 characters of 2 bytes each, hence 22, which
    // leaves out the literal's closing zero. The cast takes the characters in the machine's own
    // byte order, so it matches the FF FE mark on a little-endian machine.
    fixture.WriteFile(QStringLiteral("license.txt"),
                      QByteArray("\xFF\xFE", 2) +
                          QByteArray(reinterpret_cast<const char*>(u"许可条款：按原样提供。"), 22));
  }

  // The callbacks hold this, and legacy is passed by address, so a wizard must not outlive the
  // fixture. The tests keep to that by owning their wizards as locals.
  InstallerContext Context() {
    InstallerContext context;
    context.paths = fixture.paths;
    context.payload = payload;
    context.legacy = &legacy;
    // The set is looked up at each call, so a test can change what is running while the wizard is
    // open. A nonzero id means found and 0 means not found.
    context.findProcess = [this](const QString& name) { return running.count(name) ? 77 : 0; };
    context.ask = [this](int buttons, const QString& text, int, int, const QString&, bool) {
      asked.push_back({buttons, text});
      // With no answer queued the question is still recorded and gets 1, so a test that expects no
      // question has to check asked. Queued answers are used up from the front, one for each
      // question.
      if (answers.empty()) {
        return 1;
      }
      const int answer = answers.front();
      answers.pop_front();
      return answer;
    };
    context.openFile = [this](const QString& path) { opened.append(path); };
    context.startProgram = [this](const QString& path) { started.append(path); };
    context.defaultFolder = fixture.paths.defaultParent + QStringLiteral("/Pelquardo");
    return context;
  }

  // Construction and Create are separate calls, and the tests use the window only after both. The
  // context is built anew each time, over the same paths, so a later wizard sees what an earlier
  // one installed.
  std::unique_ptr<CVantorixInstallDlg> Open() {
    auto wizard = std::make_unique<CVantorixInstallDlg>(Context());
    wizard->Create();
    return wizard;
  }

  void Shot(CVantorixInstallDlg& wizard, const QString& name) {
    // PQ_TEST_BINARY_DIR has to be set, since the folder is built straight from it. The pictures
    // are for looking at: only the saving is checked, not what they show.
    const QString folder =
        qEnvironmentVariable("PQ_TEST_BINARY_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(wizard.grab().toImage().save(folder + QStringLiteral("/installer-") + name +
                                             QStringLiteral(".png")));
  }

  // Clicks an element of a skinned window with the mouse.
  static void Click(QWidget* window, const CExControl& element) {
    // The events go to the window at the element's centre, and the window itself has to find the
    // element there. The window passed must therefore be the one whose coordinates the element
    // uses: the wizard for its buttons, the page for an element of that page.
    const QPoint at = element.ClientRect().center();
    QTest::mouseMove(window, at);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
  }

  // The folder the whole-install test ends up with: it enters home/apps, and the product folder is
  // added by the wizard.
  QString Target() const { return fixture.Root() + QStringLiteral("/home/apps/Pelquardo"); }

  // Declared first, so it is destroyed after the other members.
  InstallerFixture fixture;
  NullLegacySystem legacy;
  QString payload;
  std::set<QString> running;
  // For the quit question 1 leaves and 2 stays; for the removal questions 6 is yes and 7 is no.
  std::deque<int> answers;
  std::vector<Asked> asked;
  QStringList opened;
  QStringList started;
};

TEST_F(Wizard, EachStepShowsItsPageAndButtons) {
  struct Case {
    int step;
    QString next;
    bool back, nextOn, cancel, close;
  };
  // Each row gives the step, the text of Next, and whether Back, Next, Cancel and Close are
  // enabled. The progress step has all four off, while the options and finish steps leave only
  // Next.
  const Case cases[] = {
      {0, "下一步", false, true, true, true},    {1, "我接受", true, true, true, true},
      {4, "下一步", true, true, true, true},     {6, "下一步", false, true, true, true},
      {2, "下一步", false, false, false, false}, {5, "下一步", false, true, false, false},
      {3, "完成", false, true, false, false},
  };
  auto wizard = Open();
  EXPECT_EQ(wizard->size(), QSize(540, 467));
  EXPECT_EQ(wizard->Step(), 0);
  for (const Case& c : cases) {
    wizard->ShowStep(c.step);
    // All seven pages are looked at each time, so a page left visible from the step before is
    // noticed.
    for (int step = 0; step < 7; ++step) {
      EXPECT_EQ(wizard->Page(step)->isVisible(), step == c.step) << c.step;
    }
    EXPECT_EQ(wizard->Page(c.step)->geometry(), QRect(161, 41, 378, 370));
    // The position in this array is the step number, which ties the typed accessors to the same
    // numbering as Page().
    const CInstallPage* shown[7] = {wizard->Welcome(), wizard->License(),  wizard->Progress(),
                                    wizard->Finish(),  wizard->PathPage(), wizard->Feature(),
                                    wizard->Repair()};
    EXPECT_TRUE(shown[c.step]->isVisible()) << c.step;
    EXPECT_EQ(wizard->Button(CVantorixInstallDlg::kBack).m_strText, QStringLiteral("上一步"));
    EXPECT_EQ(wizard->Button(CVantorixInstallDlg::kNext).m_strText, c.next) << c.step;
    EXPECT_EQ(wizard->Button(CVantorixInstallDlg::kCancel).m_strText, QStringLiteral("取消"));
    EXPECT_EQ(wizard->Button(CVantorixInstallDlg::kBack).m_bEnabled, c.back) << c.step;
    EXPECT_EQ(wizard->Button(CVantorixInstallDlg::kNext).m_bEnabled, c.nextOn) << c.step;
    EXPECT_EQ(wizard->Button(CVantorixInstallDlg::kCancel).m_bEnabled, c.cancel) << c.step;
    EXPECT_EQ(wizard->Button(CVantorixInstallDlg::kClose).m_bEnabled, c.close) << c.step;
  }
  // A disabled button cannot be clicked: Next on the progress step does nothing.
  wizard->ShowStep(2);
  Click(wizard.get(), wizard->Button(CVantorixInstallDlg::kNext));
  // Handling the waiting events first gives a wrongly accepted click the chance to act before the
  // step is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(wizard->Step(), 2);
}

TEST_F(Wizard, KeysActOnTheirStepsOnly) {
  auto wizard = Open();
  QTest::keyClick(wizard.get(), Qt::Key_N);
  EXPECT_EQ(wizard->Step(), 1);
  QTest::keyClick(wizard.get(), Qt::Key_N);  // N does not accept the licence
  EXPECT_EQ(wizard->Step(), 1);
  QTest::keyClick(wizard.get(), Qt::Key_I);
  EXPECT_EQ(wizard->Step(), 4);
  QTest::keyClick(wizard.get(), Qt::Key_B);
  EXPECT_EQ(wizard->Step(), 1);
  QTest::keyClick(wizard.get(), Qt::Key_I);
  answers = {2};  // "取消": the wizard stays
  QTest::keyClick(wizard.get(), Qt::Key_Escape);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked.back().text, QStringLiteral("确定要退出安装吗？"));
  EXPECT_EQ(asked.back().buttons, 1);
  // The result stays -1 for as long as the wizard is open.
  EXPECT_EQ(wizard->Result(), -1);
  wizard->ShowStep(6);
  QTest::keyClick(wizard.get(), Qt::Key_Escape);  // no cancel on the repair step
  EXPECT_EQ(asked.size(), 1u);
  wizard->ShowStep(0);
  answers = {1};
  Click(wizard.get(), wizard->Button(CVantorixInstallDlg::kCancel));
  // Leaving through the quit question gives result 2. It is waited for because the click may take
  // effect only once events are handled.
  EXPECT_TRUE(WaitUntil([&] { return wizard->Result() == 2; }));
}

// The keys of each step: where the wizard goes and whether it asks to quit.
TEST_F(Wizard, TheKeyTable) {
  struct Case {
    int step;
    Qt::Key key;
    int after;
    bool asksToQuit;
  };
  // Each row holds the starting step, the key, the step afterwards and whether the quit question
  // appears. For example, B on step 4 goes back to 1, but on step 6 it stays, since the repair
  // step has nothing before it.
  const Case cases[] = {
      {0, Qt::Key_Escape, 0, true},  {1, Qt::Key_Escape, 1, true},  {4, Qt::Key_Escape, 4, true},
      {6, Qt::Key_Escape, 6, false}, {5, Qt::Key_Escape, 5, false}, {0, Qt::Key_N, 1, false},
      {1, Qt::Key_N, 1, false},      {1, Qt::Key_I, 4, false},      {0, Qt::Key_I, 0, false},
      {1, Qt::Key_B, 0, false},      {4, Qt::Key_B, 1, false},      {0, Qt::Key_B, 0, false},
      {6, Qt::Key_B, 6, false},
  };
  for (const Case& c : cases) {
    // A new wizard for each row keeps one key's effect out of the next. The fixture's lists do
    // live on between rows, so asked is cleared and answers is set again, even if the row before
    // left its answer unused.
    auto wizard = Open();
    wizard->ShowStep(c.step);
    asked.clear();
    answers = {2};  // "取消" keeps the wizard open
    QTest::keyClick(wizard.get(), c.key);
    EXPECT_EQ(wizard->Step(), c.after) << c.step << " " << c.key;
    EXPECT_EQ(!asked.empty(), c.asksToQuit) << c.step << " " << c.key;
    EXPECT_EQ(wizard->Result(), -1);
  }
  // R browses on every step, while a page holds the focus too.
  auto wizard = Open();
  // This callback replaces the folder dialog, so the test can choose a folder without a window to
  // operate.
  wizard->PathPage()->m_chooseFolder = [&] { return fixture.Root(); };
  wizard->ShowStep(1);
  // The key is sent to the licence page, not to the wizard, and still has to change the path field
  // of another step. The chosen root comes back with the product folder added.
  QTest::keyClick(wizard->License(), Qt::Key_R);
  EXPECT_EQ(wizard->PathPage()->PathText(), fixture.Root() + QStringLiteral("/Pelquardo"));
}

TEST_F(Wizard, ARunningProgramKeepsTheWelcomeStep) {
  // Two names block the welcome step, each with its own message. The check is made again on each
  // Next, so the same wizard goes on once the set is empty.
  running = {QStringLiteral("Pelquardo")};
  auto wizard = Open();
  wizard->OnNext();
  EXPECT_EQ(wizard->Step(), 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked.back().text, QStringLiteral("Pelquardo 正在运行"));
  running = {QStringLiteral("Update")};
  wizard->OnNext();
  EXPECT_EQ(asked.back().text, QStringLiteral("升级程序正在运行"));
  running.clear();
  wizard->OnNext();
  EXPECT_EQ(wizard->Step(), 1);
}

TEST_F(Wizard, TheFolderStepRefusesBadPathsAndTooLittleSpace) {
  auto wizard = Open();
  wizard->ShowStep(4);
  CPathDlg* page = wizard->PathPage();
  EXPECT_EQ(page->PathText(), fixture.paths.defaultParent + QStringLiteral("/Pelquardo"));
  EXPECT_TRUE(page->Element(7).m_strText.startsWith(QStringLiteral("可用空间 /")));
  // A relative path, one with a blank part and one with a forbidden character are all refused when
  // Next is pressed, not while the path is being entered.
  for (const QString& bad :
       {QStringLiteral("relative/Pelquardo"), fixture.Root() + QStringLiteral("/ /x"),
        fixture.Root() + QStringLiteral("/a*b")}) {
    page->SetPathText(bad);
    wizard->OnNext();
    EXPECT_EQ(wizard->Step(), 4);
    EXPECT_EQ(asked.back().text, QStringLiteral("路径有误，请重新输入！")) << qPrintable(bad);
  }
  // A path whose free space cannot be found leaves no free space from an earlier query.
  page->SetPathText(QStringLiteral("relative"));
  // Ten blanks take the place of the size, so an unknown amount does not show as a number.
  EXPECT_EQ(page->Element(7).m_strText,
            QStringLiteral("可用空间 ") + QString(10, QLatin1Char(' ')));
  // The root exists, so its free space is known and above zero. The relative path after it must
  // bring the value back to 0, not keep the one just found.
  page->SetPathText(fixture.Root());
  EXPECT_GT(page->m_nFreeSpace, 0u);
  page->SetPathText(QStringLiteral("relative"));
  EXPECT_EQ(page->m_nFreeSpace, 0u);
  EXPECT_FALSE(QFileInfo::exists(fixture.Root() + QStringLiteral("/a*b")));
  page->SetPathText(fixture.Root() + QStringLiteral("/tight"));
  // The need is 20 * 1048576 = 20971520 bytes, and this is one byte less. The value is set after
  // SetPathText, because that call finds the free space anew and would overwrite it.
  page->m_nFreeSpace = 20 * 1048576ULL - 1;
  wizard->OnNext();
  EXPECT_EQ(wizard->Step(), 4);
  EXPECT_EQ(asked.back().text,
            QStringLiteral("磁盘空间不足，请进行磁盘清理或选择其他磁盘分区重新安装！"));
  // A refusal must come before anything is created on the disk.
  EXPECT_FALSE(QFileInfo::exists(fixture.Root() + QStringLiteral("/tight")));
  // Exactly the space needed is enough; the product folder is added to the path.
  page->m_nFreeSpace = 20 * 1048576ULL;
  wizard->OnNext();
  EXPECT_EQ(wizard->Step(), 2);
  EXPECT_EQ(wizard->InstallFolder(), fixture.Root() + QStringLiteral("/tight/Pelquardo"));
  // Waiting for the options step lets the copying end before the wizard and its temporary folders
  // are destroyed.
  EXPECT_TRUE(WaitUntil([&] { return wizard->Step() == 5; }));
}

TEST_F(Wizard, TheLicenceTextSkipsItsMarkOnly) {
  struct Case {
    QByteArray bytes;
    QString text;
  };
  // Either mark is skipped, but what follows is read low byte first in both cases: after FE FF the
  // bytes 61 00 still give "a". The literals are split after the mark because the letter a is a
  // hex digit and would otherwise join the escape before it. The sizes are given since the texts
  // contain zero bytes.
  const Case cases[] = {
      {QByteArray("\xFF\xFE"
                  "a\0b\0",
                  6),
       "ab"},
      {QByteArray("\xFE\xFF"
                  "a\0",
                  4),
       "a"},
      {QByteArray("a\0b\0", 4), "ab"},
      {QByteArray("a\0b", 3), "a"},  // an odd last byte is no character
      {QByteArray(), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CLicenseDlg::LicenseText(c.bytes), c.text) << c.bytes.toHex().constData();
  }
  // A missing licence leaves the box empty; the wizard still opens.
  ASSERT_TRUE(QFile::remove(fixture.Root() + QStringLiteral("/license.txt")));
  auto wizard = Open();
  EXPECT_TRUE(wizard->License()->TextBox()->toPlainText().isEmpty());
  EXPECT_EQ(wizard->Step(), 0);
}

TEST_F(Wizard, BrowsingAppliesTheProductFolderRule) {
  auto wizard = Open();
  CPathDlg* page = wizard->PathPage();
  QString answer;
  // The callback reads answer by reference, so each row only has to change the variable.
  page->m_chooseFolder = [&] { return answer; };
  struct Case {
    QString chosen, path;
  };
  // The first two rows must not end up with a double slash, and the third already names the
  // product in another case and stays as it is. The chosen folders need not exist.
  const Case cases[] = {
      {"/", "/Pelquardo"},
      {fixture.Root() + "/Apps/", fixture.Root() + "/Apps/Pelquardo"},
      {fixture.Root() + "/pelquardo", fixture.Root() + "/pelquardo"},
  };
  for (const Case& c : cases) {
    answer = c.chosen;
    page->OnBrowse();
    EXPECT_EQ(page->PathText(), c.path);
  }
  answer.clear();  // a cancelled browser changes nothing
  page->OnBrowse();
  EXPECT_EQ(page->PathText(), cases[2].path);
  EXPECT_EQ(page->PathBox()->maxLength(), 180);
}

TEST_F(Wizard, WorkerReportsMoveTheBarAndSetTheStatus) {
  auto wizard = Open();
  wizard->ShowStep(2);
  // The event queue takes ownership of each posted report, which is why they are made with plain
  // new and never deleted here.
  QCoreApplication::postEvent(wizard.get(),
                              new WorkerReport(1025, WorkerReport::Percent, 40, QString()));
  // A percentage of -1 must leave the bar where it is, as the check for 40 below shows.
  QCoreApplication::postEvent(wizard.get(),
                              new WorkerReport(1025, WorkerReport::Percent, -1, QString()));
  QCoreApplication::postEvent(
      wizard.get(), new WorkerReport(1026, WorkerReport::Status, 0, QStringLiteral("删除 x")));
  // Events posted to one receiver at the same priority arrive in order, so once the status text is
  // there both percentages have been handled.
  ASSERT_TRUE(WaitUntil(
      [&] { return wizard->Progress()->Element(3).m_strText == QStringLiteral("删除 x"); }));
  EXPECT_EQ(wizard->Progress()->Position(), 40);
  EXPECT_FALSE(wizard->Progress()->SetPosition(40));  // the same position: no repaint
  // The bar is drawn up to its position.
  const QImage page = wizard->Progress()->grab().toImage();
  // The bar starts at x = 20 and is 338 wide, so 40 percent reaches 20 + 135 = 155. The pixel at
  // 145 must have the bar's colour and the one at 175 the empty colour.
  EXPECT_EQ(page.pixelColor(20 + 338 * 40 / 100 - 10, 108), QColor(0x2C, 0x7B, 0xD6));
  EXPECT_EQ(page.pixelColor(20 + 338 * 40 / 100 + 20, 108), QColor(0xF2, 0xF2, 0xF2));
  Shot(*wizard, QStringLiteral("progress"));
  // A failure shows the worker's text and ends the wizard.
  QCoreApplication::postEvent(
      wizard.get(), new WorkerReport(1025, WorkerReport::Result, 0, QStringLiteral("安装失败")));
  ASSERT_TRUE(WaitUntil([&] { return wizard->Result() == 1; }));
  EXPECT_EQ(asked.back().text, QStringLiteral("安装失败"));
}

TEST_F(Wizard, InstallsRepairsAndRemovesInATemporaryHome) {
  const QString home = fixture.Root() + QStringLiteral("/home");
  ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/apps")));
  // Taken after apps is made, so that folder belongs to the starting state and is not counted as
  // left over at the end.
  const QStringList homeBefore = InstallerFixture::Listing(home);
  {
    // The block destroys this wizard before the next one opens, as separate runs of the installer
    // would.
    auto wizard = Open();
    Shot(*wizard, QStringLiteral("welcome"));
    const QImage welcome = wizard->grab().toImage();
    // The page covers x 161 to 538 and y 41 to 410, so this point lies inside it, and the next one
    // lies above it.
    EXPECT_EQ(welcome.pixelColor(300, 200), QColor(Qt::white));      // the page
    EXPECT_EQ(welcome.pixelColor(5, 20), QColor(0x1A, 0x4F, 0x96));  // the top band
    Click(wizard.get(), wizard->Button(CVantorixInstallDlg::kNext));
    ASSERT_TRUE(WaitUntil([&] { return wizard->Step() == 1; }));
    EXPECT_TRUE(wizard->License()->TextBox()->toPlainText().startsWith(QStringLiteral("许可条款")));
    Shot(*wizard, QStringLiteral("license"));
    wizard->OnNext();
    ASSERT_EQ(wizard->Step(), 4);
    // The parent folder is entered without the product's name, so Target() is reached only if the
    // folder rule is applied.
    wizard->PathPage()->SetPathText(home + QStringLiteral("/apps"));
    Shot(*wizard, QStringLiteral("folder"));
    wizard->OnNext();
    ASSERT_TRUE(WaitUntil([&] { return wizard->Step() == 5; }));
    EXPECT_EQ(wizard->InstallFolder(), Target());
    EXPECT_EQ(wizard->Progress()->Position(), 100);
    EXPECT_FALSE(wizard->Feature()->Element(3).m_bVisible);
    // With Element(3) hidden for this payload, Element(4) has to stand at this place.
    EXPECT_EQ(wizard->Feature()->Element(4).ClientRect().topLeft(), QPoint(20, 95));
    Shot(*wizard, QStringLiteral("options"));
    wizard->OnNext();
    ASSERT_EQ(wizard->Step(), 3);
    Shot(*wizard, QStringLiteral("finish"));
    // The ticked box is drawn ticked.
    const QImage finish = wizard->Finish()->grab().toImage();
    // The point (27, 100) lies inside the box and has the tick's colour only when the box is
    // ticked.
    EXPECT_EQ(finish.pixelColor(20 + 7, 91 + 1 + 8), QColor(0x2C, 0x7B, 0xD6));
    wizard->OnNext();
    EXPECT_EQ(wizard->Result(), 1);
    // Nothing was unticked, so finishing opens the readme and starts the program. Comparing whole
    // lists also shows that each happened just once.
    EXPECT_EQ(opened, QStringList{Target() + QStringLiteral("/readme.txt")});
    EXPECT_EQ(started, QStringList{Target() + QStringLiteral("/Pelquardo")});
  }
  const QString desktopEntry = fixture.paths.desktop + QStringLiteral("/tewuk-pelquardo.desktop");
  ASSERT_TRUE(QFileInfo::exists(desktopEntry));
  QProcess validate;
  validate.start(QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")),
                 {desktopEntry});
  ASSERT_TRUE(validate.waitForFinished());
  EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().constData();
  ASSERT_TRUE(InstallRecord::Read(fixture.paths.RecordPath(QStringLiteral("Pelquardo"))));

  // A second run opens on the repair step; a repair restores a deleted file and keeps extras.
  ASSERT_TRUE(QFile::remove(Target() + QStringLiteral("/skin/deep/b.png")));
  fixture.WriteFile(QStringLiteral("home/apps/Pelquardo/extra.txt"), "mine");
  fixture.WriteFile(QStringLiteral("home/apps/Pelquardo/account/1.db"), "data");
  fixture.WriteFile(QStringLiteral("home/apps/Pelquardo/kivuser/2.db"), "data");
  {
    auto wizard = Open();
    EXPECT_EQ(wizard->Step(), 6);
    EXPECT_EQ(wizard->InstallFolder(), Target());
    Shot(*wizard, QStringLiteral("repair"));
    wizard->OnNext();
    // A repair goes to the finish step without stopping at the options, and the third element of
    // that page is hidden.
    ASSERT_TRUE(WaitUntil([&] { return wizard->Step() == 3; }));
    EXPECT_EQ(wizard->Finish()->Element(1).m_strText, QStringLiteral("修复完成"));
    EXPECT_FALSE(wizard->Finish()->Element(3).m_bVisible);
    // The fixture fills each payload file with "content of " and its relative path, so the text
    // proves that the right file came back.
    EXPECT_EQ(ReadFileBytes(Target() + QStringLiteral("/skin/deep/b.png")),
              QByteArray("content of skin/deep/b.png"));
    EXPECT_EQ(ReadFileBytes(Target() + QStringLiteral("/extra.txt")), QByteArray("mine"));
    Shot(*wizard, QStringLiteral("finish-repair"));
    wizard->OnNext();
    EXPECT_EQ(wizard->Result(), 1);
  }
  // Taken away so that the listing after the removal should hold the users' data alone.
  ASSERT_TRUE(QFile::remove(Target() + QStringLiteral("/extra.txt")));
  // Removal: "否" to the first question starts nothing; then remove, keeping the users' data.
  {
    auto wizard = Open();
    ASSERT_EQ(wizard->Step(), 6);
    // The element belongs to the repair page, so the click goes to the page and not to the wizard.
    // Choosing removal must also clear the repair choice.
    Click(wizard->Repair(), wizard->Repair()->Element(7));
    ASSERT_TRUE(WaitUntil(
        [&] { return wizard->Repair()->IsChecked(7) && !wizard->Repair()->IsChecked(6); }));
    EXPECT_FALSE(wizard->Repair()->IsChecked(6));
    Shot(*wizard, QStringLiteral("remove-chosen"));
    answers = {7};
    wizard->OnNext();
    EXPECT_EQ(wizard->Step(), 6);
    EXPECT_TRUE(QFileInfo::exists(Target() + QStringLiteral("/Pelquardo")));
    // The first 6 confirms the removal and the second keeps the users' data. They have to be
    // queued in the order the questions are asked.
    answers = {6, 6};
    wizard->OnNext();
    ASSERT_TRUE(WaitUntil([&] { return wizard->Step() == 3; }));
    EXPECT_EQ(asked.back().text, QStringLiteral("保留用户数据吗？"));
    EXPECT_EQ(wizard->Finish()->Element(1).m_strText, QStringLiteral("删除完成"));
    Shot(*wizard, QStringLiteral("finish-removal"));
  }
  // The listing names folders as well as files, so empty skin folders left behind would show up
  // here.
  EXPECT_EQ(InstallerFixture::Listing(Target()),
            (QStringList{QStringLiteral("account"), QStringLiteral("account/1.db"),
                         QStringLiteral("kivuser"), QStringLiteral("kivuser/2.db")}));
  EXPECT_FALSE(QFileInfo::exists(fixture.paths.RecordPath(QStringLiteral("Pelquardo"))));
  EXPECT_FALSE(QFileInfo::exists(desktopEntry));
  // Nothing else is left in the home but the folders the entries lived in.
  QStringList homeAfter = InstallerFixture::Listing(home);
  // The names are taken out of the listing if they are there, but their presence is not required.
  // What remains must equal the listing made before the install, so a new leftover file fails the
  // test.
  for (const char* kept :
       {"Desktop", "share", "share/applications", "share/applications/mimeinfo.cache",
        "share/tewuk", "share/tewuk/uninstall", "apps/Pelquardo", "apps/Pelquardo/account",
        "apps/Pelquardo/account/1.db", "apps/Pelquardo/kivuser", "apps/Pelquardo/kivuser/2.db"}) {
    homeAfter.removeAll(QString::fromLatin1(kept));
  }
  EXPECT_EQ(homeAfter, homeBefore);
}

}  // namespace
