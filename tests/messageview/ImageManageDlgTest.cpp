/*
 * Drives the emoticon manager dialog through real clicks and keys, and through direct calls on its
 * list pages, then checks what reached the page's rows, the ini file, the open picker and the
 * shared custom codes. A test writes an emoticon set first, because the manager loads its pages
 * when it opens. Edits stay in the page's rows until OK writes them out, while Cancel or Esc drops
 * them. Both ways of closing make Manager() return null, so a test must open the manager again and
 * fetch new page pointers before going on.
 */
#include <QFileInfo>

#include "EmoticonClock.h"
#include "EmoticonFile.h"
#include "EmoticonFixture.h"
#include "GifFixture.h"
#include "ImageDlg.h"
#include "ImageListDlg.h"
#include "ImageManageDlg.h"
#include "ImagePicker.h"
#include "SharedPictures.h"
#include "SkinTestSupport.h"
#include "WcagContrast.h"

namespace {

class ImageManageDlgTest : public EmoticonFixture {
 protected:
  // A null manager is recorded as a failure but still returned, since an ASSERT cannot be used in
  // a function that returns a value.
  CImageManageDlg* OpenManager() {
    CImageDlg::OpenManager();
    CImageManageDlg* manager = CImageManageDlg::Manager();
    EXPECT_NE(manager, nullptr);
    if (manager) ShowActive(manager);
    return manager;
  }
  // Reads the rows held by the page, so moves and deletions show here before OK; FileCodes reads
  // what has been saved.
  static QStringList Codes(const CImageListDlg& page) {
    QStringList codes;
    for (const CImageListDlg::Row& row : page.Rows())
      codes << row.code;
    return codes;
  }
  static QStringList FileCodes(const QString& file) {
    QStringList codes;
    for (const EmoticonEntry& entry : EmoticonFile::Read(file, 1000))
      codes << entry.code;
    return codes;
  }
  // Handling of a click may be posted, so the queue is drained before the caller looks at the
  // result. A failed ASSERT here leaves only this helper, and the test goes on.
  static void ClickElement(QWidget* window, const CExControl& element) {
    const QPoint at = element.ClientRect().center();
    PressMouse(window, at);
    ReleaseMouse(window, at);
    ASSERT_TRUE(DrainPostedMessages());
  }
};

TEST_F(ImageManageDlgTest, AMoveShowsInThePickerAfterOkAndCancelKeepsTheOldOrder) {
  WriteSystemSet(3);
  CImagePicker handle;
  OwnerWindow owner;
  handle.m_hOwner = owner.GetSafeHwnd();
  // The first owner click has no pick to return and opens the picker, so Picker() is fetched after
  // it.
  ASSERT_FALSE(handle.OnOwnerClick(nullptr, QRect(300, 400, 25, 25), false));
  CImageDlg* picker = CImageDlg::Picker();
  const QStringList before = picker->SystemFiles();
  const QString file = UserFile(QStringLiteral("emoticon.ini"));

  CImageManageDlg* manager = OpenManager();
  CImageListDlg* page = manager->SystemList();
  page->Select(0);
  ClickElement(page, page->ElementAt(CImageListDlg::kMoveDown));
  EXPECT_EQ(Codes(*page), (QStringList{"[/:c2]", "[/:c1]", "[/:c3]"}));
  // The selection follows the moved row from 0 to 1, so a second click on the button would move
  // the same emoticon again.
  EXPECT_EQ(page->Selected(), 1);
  ClickElement(manager, manager->ElementAt(CImageManageDlg::kCancel));
  EXPECT_EQ(CImageManageDlg::Manager(), nullptr);
  EXPECT_EQ(FileCodes(file), (QStringList{"[/:c1]", "[/:c2]", "[/:c3]"}));
  EXPECT_EQ(picker->SystemFiles(), before);

  manager = OpenManager();
  page = manager->SystemList();
  EXPECT_EQ(Codes(*page), (QStringList{"[/:c1]", "[/:c2]", "[/:c3]"}));
  // Moving row 2 up by one gives c1, c3, c2 and leaves the selection on the middle row, where both
  // move buttons are enabled, as the contrast check below requires.
  page->Select(2);
  page->Move(-1);
  // The enabled buttons' labels read at 4.5:1 or more on the buttons' face.
  const QImage buttons = Grab(page);
  for (auto id : {CImageListDlg::kMoveUp, CImageListDlg::kMoveDown}) {
    ASSERT_TRUE(page->ElementAt(id).m_bEnabled) << id;
    // Three pixels are trimmed from each side to keep the button's border out of the measured
    // colours.
    const TextColours label =
        MeasureText(buttons, page->ElementAt(id).ClientRect().adjusted(3, 3, -3, -3));
    EXPECT_NE(label.ink, label.paper) << id;
    EXPECT_GE(label.Contrast(), 4.5) << id << ": " << label.ink.name().toStdString() << " on "
                                     << label.paper.name().toStdString();
  }
  SaveScreenshot(Grab(manager), QStringLiteral("emoticon-manager-system"));
  ClickElement(manager, manager->ElementAt(CImageManageDlg::kOk));
  EXPECT_EQ(CImageManageDlg::Manager(), nullptr);
  EXPECT_EQ(FileCodes(file), (QStringList{"[/:c1]", "[/:c3]", "[/:c2]"}));
  EXPECT_EQ(picker->SystemFiles(), (QStringList{before[0], before[2], before[1]}));
  // The second cell's tip carries both the code and the name of the third emoticon, so the whole
  // entry moved and not just its picture.
  EXPECT_EQ(picker->ElementAt(CImageDlg::kFirstSystemCell + 1)->m_strTip,
            QStringLiteral("[/:c3] n3"));
}

TEST_F(ImageManageDlgTest, TheSystemPageOnlyReorders) {
  WriteSystemSet(3);
  CImageManageDlg* manager = OpenManager();
  CImageListDlg* page = manager->SystemList();
  // With three rows, -1 selects nothing and disables both moves; row 0 cannot go up, row 2 cannot
  // go down, and row 1 can go either way.
  struct Case {
    int selected;
    bool up, down;
  } cases[] = {{-1, false, false}, {0, false, true}, {1, true, true}, {2, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    page->Select(c.selected);
    for (auto id : {CImageListDlg::kAdd, CImageListDlg::kDelete, CImageListDlg::kModify})
      EXPECT_FALSE(page->ElementAt(id).m_bEnabled) << id;
    EXPECT_EQ(page->ElementAt(CImageListDlg::kMoveUp).m_bEnabled, c.up);
    EXPECT_EQ(page->ElementAt(CImageListDlg::kMoveDown).m_bEnabled, c.down);
    // A disabled button does nothing.
    ClickElement(page, page->ElementAt(CImageListDlg::kDelete));
    EXPECT_EQ(page->Rows().size(), 3u);
  }
}

TEST_F(ImageManageDlgTest, AddedCopiesAreNamedAfterTheClockAndNeverReplaceAnother) {
  WriteCustomSet(3);
  // The frozen time 09:05:07.042 gives the digits 090507042. The expected names add 4 for the
  // fourth row and 5 for the fifth, so they can be written out exactly.
  EmoticonClock::Set([] { return QDateTime(QDate(2026, 1, 2), QTime(9, 5, 7, 42)); });
  // A picture already holds the first name: the copy goes beside it.
  const QString taken = WritePicture(QStringLiteral("customemos/0905070424.png"), QSize(4, 4),
                                     Qt::black);
  const QString a = WritePicture(QStringLiteral("pick/a.png"), QSize(12, 12), Qt::red);
  const QString b = WritePicture(QStringLiteral("pick/b.gif"), QSize(12, 12), Qt::green);
  CImageManageDlg* manager = OpenManager();
  manager->ShowTab(2);
  CImageListDlg* page = manager->CustomList();
  // The three lists are matched by index: path, name, code. The last path was never written to
  // disk, yet its row is still added, with no picture path.
  page->AddPictures({a, b, UserFile(QStringLiteral("pick/gone.png"))},
                    {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("gone")},
                    {QStringLiteral("/a"), QString(), QStringLiteral("/g")});
  ASSERT_EQ(page->Rows().size(), 6u);
  EXPECT_EQ(page->Rows()[3].path, CustomFolder() + QStringLiteral("0905070424(1).png"));
  EXPECT_EQ(page->Rows()[4].path, CustomFolder() + QStringLiteral("0905070425.gif"));
  EXPECT_FALSE(page->Rows()[5].path.has_value());
  // The bytes of the file that held the name are compared, because a new name for the copy would
  // not by itself prove that the old picture was left alone.
  EXPECT_EQ(ReadFileBytes(taken), MakePng(QSize(4, 4), Qt::black));
  EXPECT_EQ(page->List().GetItemText(4, 0), QStringLiteral("5"));
  EXPECT_EQ(page->List().GetItemText(3, 1), QStringLiteral("A"));
  page->Select(4);
  SaveScreenshot(Grab(manager), QStringLiteral("emoticon-manager-custom"));

  // OK writes the rows that have a picture, Count included, and reloads the main window's
  // custom table.
  ClickElement(manager, manager->ElementAt(CImageManageDlg::kOk));
  const std::vector<EmoticonEntry> saved =
      EmoticonFile::Read(CustomFolder() + QStringLiteral("emoticon.ini"), 100);
  // Six rows were on the page, but the one without a picture is not saved.
  ASSERT_EQ(saved.size(), 5u);
  EXPECT_EQ(saved[3], (EmoticonEntry{"0905070424(1).png", "A", "/a"}));
  EXPECT_EQ(saved[4], (EmoticonEntry{"0905070425.gif", "B", ""}));
  // B's empty code keeps its place in the list, so the codes still line up by index with the five
  // saved rows.
  EXPECT_EQ(g_sharedPictures.customEmoticonCodes,
            (QStringList{"/s1", "/s2", "/s3", "/a", ""}));
}

TEST_F(ImageManageDlgTest, DeletingSelectsTheNextRowOrNothing) {
  WriteCustomSet(3);
  CImageManageDlg* manager = OpenManager();
  manager->ShowTab(2);
  CImageListDlg* page = manager->CustomList();
  page->Select(2);
  page->Delete();
  EXPECT_EQ(Codes(*page), (QStringList{"/s1", "/s2"}));
  // Row 2 was the last, so there is no next row and the selection falls back to row 1. Deleting
  // row 0 below keeps index 0, which is then the row that followed.
  EXPECT_EQ(page->Selected(), 1);
  page->Select(0);
  page->Delete();
  EXPECT_EQ(page->Selected(), 0);
  // The row left was number 2 before the deletion; the number column is counted again from 1.
  EXPECT_EQ(page->List().GetItemText(0, 0), QStringLiteral("1"));
  page->Delete();
  EXPECT_TRUE(page->Rows().empty());
  EXPECT_EQ(page->Selected(), -1);
  for (auto id : {CImageListDlg::kDelete, CImageListDlg::kModify, CImageListDlg::kMoveUp,
                  CImageListDlg::kMoveDown})
    EXPECT_FALSE(page->ElementAt(id).m_bEnabled) << id;
  EXPECT_TRUE(page->ElementAt(CImageListDlg::kAdd).m_bEnabled);
  // The picture files stay.
  EXPECT_TRUE(QFileInfo::exists(CustomFolder() + QStringLiteral("c1.png")));
}

TEST_F(ImageManageDlgTest, EnterAndEscOnAPageActAsOkAndClose) {
  WriteSystemSet(2);
  struct Case {
    int key;
    QStringList codes;
  } cases[] = {{Qt::Key_Escape, {"[/:c1]", "[/:c2]"}}, {Qt::Key_Return, {"[/:c2]", "[/:c1]"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The set is written again for each case because Return saves the swapped order, and a later
    // case would otherwise start from it.
    WriteSystemSet(2);
    CImageManageDlg* manager = OpenManager();
    CImageListDlg* page = manager->SystemList();
    page->Select(0);
    page->Move(1);
    // Focus must be in the page's list, not on a dialog button, for this to show that the keys
    // work from inside a page.
    ASSERT_TRUE(page->List().hasFocus());
    PressKey(manager, c.key);
    ASSERT_TRUE(DrainPostedMessages());
    EXPECT_EQ(CImageManageDlg::Manager(), nullptr);
    EXPECT_EQ(FileCodes(UserFile(QStringLiteral("emoticon.ini"))), c.codes);
  }
}

}  // namespace
