#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "EmoticonFixture.h"
#include "ImageDlg.h"
#include "ImagePicker.h"
#include "SkinGlobals.h"
#include "SkinTestSupport.h"

namespace {

class ImagePickerTest : public EmoticonFixture {
 protected:
  // Opens the picker for the handle as an owner's element click would, above a point.
  CImageDlg* OpenFor(CImagePicker& handle, OwnerWindow& owner, bool systemOnly = false) {
    handle.m_hOwner = owner.GetSafeHwnd();
    handle.m_nButtonId = 24;
    EXPECT_FALSE(handle.OnOwnerClick(&m_opener, QRect(300, 400, 25, 25), systemOnly).has_value());
    return CImageDlg::Picker();
  }
  static QPoint CellCentre(int onPage) {
    return QPoint((onPage % 10) * 24 + 12, (onPage / 10) * 24 + 12);
  }
  static void Click(CImageDlg* picker, QPoint at) {
    PressMouse(picker, at);
    ReleaseMouse(picker, at);
    ASSERT_TRUE(DrainPostedMessages());
  }
  static int Picks(const OwnerWindow& owner) {
    int picks = 0;
    for (const OwnerWindow::Posted& posted : owner.posted)
      picks += posted.message == WM_CONTROL_CLICK && posted.lParam == 24 ? 1 : 0;
    return picks;
  }
  // Whether the page button's text is drawn black (it turns the page) rather than grey.
  static bool DrawnBlack(CImageDlg* picker, int id) {
    return HasInk(Grab(picker), picker->ElementAt(id)->ClientRect(), Qt::black);
  }
  // The page buttons' looks: previous and next drawn as able to turn.
  static void ExpectPageButtons(CImageDlg* picker, bool previous, bool next) {
    EXPECT_EQ(picker->ElementAt(CImageDlg::kPreviousPage)->m_bEnabled, previous);
    EXPECT_EQ(picker->ElementAt(CImageDlg::kNextPage)->m_bEnabled, next);
    EXPECT_EQ(DrawnBlack(picker, CImageDlg::kPreviousPage), previous);
    EXPECT_EQ(DrawnBlack(picker, CImageDlg::kNextPage), next);
    // The text is there either way.
    EXPECT_TRUE(HasInk(Grab(picker), picker->ElementAt(CImageDlg::kPreviousPage)->ClientRect(),
                       QColor(129, 129, 129)));
  }
  QWidget m_opener;
};

TEST_F(ImagePickerTest, PagesOfFiftyTurnOnlyWithinTheSet) {
  struct Case {
    int count;
    int pages;
    int lastPageCells;
  } cases[] = {{51, 2, 1}, {50, 1, 50}, {0, 1, 0}, {120, 3, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    WriteSystemSet(c.count);
    CImagePicker handle;
    OwnerWindow owner;
    CImageDlg* picker = OpenFor(handle, owner);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->PageLabel(), QStringLiteral("1/%1").arg(c.pages));
    // Previous reads as disabled on page 1 and does nothing; next, as disabled on the last.
    ExpectPageButtons(picker, false, c.pages > 1);
    Click(picker, QPoint(164, 138));
    EXPECT_EQ(picker->CurrentPage(), 1);
    if (c.count == 51) SaveScreenshot(Grab(picker), QStringLiteral("emoticon-picker-page-1"));
    for (int page = 2; page <= c.pages; ++page) {
      Click(picker, QPoint(214, 138));
      ExpectPageButtons(picker, true, page < c.pages);
    }
    EXPECT_EQ(picker->CurrentPage(), c.pages);
    Click(picker, QPoint(214, 138));  // next on the last page does nothing
    EXPECT_EQ(picker->PageLabel(), QStringLiteral("%1/%1").arg(c.pages));
    ExpectPageButtons(picker, c.pages > 1, false);
    // Exactly the last page's cells show, from the top left.
    int visible = 0;
    for (int i = 0; i < c.count; ++i) {
      const CExControl* cell = picker->ElementAt(CImageDlg::kFirstSystemCell + i);
      ASSERT_NE(cell, nullptr);
      if (!cell->m_bVisible) continue;
      ++visible;
      EXPECT_GE(i, (c.pages - 1) * 50);
    }
    EXPECT_EQ(visible, c.lastPageCells);
    if (c.lastPageCells > 0) {
      const CExControl* first = picker->ElementAt(CImageDlg::kFirstSystemCell + (c.pages - 1) * 50);
      EXPECT_EQ(first->ClientRect(), QRect(2, 2, 20, 20));
    }
    if (c.count == 51) SaveScreenshot(Grab(picker), QStringLiteral("emoticon-picker-page-2"));
    CImageDlg::Destroy();
  }
}

TEST_F(ImagePickerTest, APickReachesOnlyTheHandleThatShowedThePickerLast) {
  WriteSystemSet(8);
  WriteCustomSet(3);
  CImagePicker first, second;
  OwnerWindow firstOwner, secondOwner;
  CImageDlg* picker = OpenFor(first, firstOwner);
  EXPECT_TRUE(first.m_bOpen);
  OpenFor(second, secondOwner);
  EXPECT_FALSE(first.m_bOpen);
  EXPECT_TRUE(second.m_bOpen);
  EXPECT_EQ(picker->ActiveHandle(), &second);

  Click(picker, CellCentre(2));
  EXPECT_FALSE(picker->isVisible());
  EXPECT_EQ(Picks(firstOwner), 0);
  EXPECT_EQ(Picks(secondOwner), 1);
  EXPECT_FALSE(first.m_bPicked);
  ASSERT_TRUE(second.m_bPicked);
  // The owner's element click runs again and takes the pick.
  const std::optional<EmoticonPick> pick =
      second.OnOwnerClick(&m_opener, QRect(300, 400, 25, 25), false);
  ASSERT_TRUE(pick.has_value());
  EXPECT_TRUE(pick->system);
  EXPECT_TRUE(pick->file.endsWith(QStringLiteral("/skin/emoticons/e03.png")))
      << pick->file.toStdString();
  EXPECT_EQ(pick->code, QStringLiteral("[/:c3]"));
  EXPECT_FALSE(second.m_bPicked);

  // A custom pick keeps the code of the system pick but the owner does not read it.
  OpenFor(second, secondOwner);
  Click(picker, QPoint(60, 157));  // the custom tab
  ASSERT_EQ(picker->CurrentMode(), CImageDlg::kCustom);
  Click(picker, CellCentre(1));
  EXPECT_EQ(picker->SelectedCode(), QStringLiteral("[/:c3]"));
  const std::optional<EmoticonPick> custom =
      second.OnOwnerClick(&m_opener, QRect(300, 400, 25, 25), false);
  ASSERT_TRUE(custom.has_value());
  EXPECT_FALSE(custom->system);
  EXPECT_EQ(custom->file, CustomFolder() + QStringLiteral("c2.png"));
  EXPECT_TRUE(custom->code.isEmpty());

  // Esc dismisses without a notice; a handle that goes detaches the picker.
  OpenFor(second, secondOwner);
  PressKey(picker, Qt::Key_Escape);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_FALSE(picker->isVisible());
  EXPECT_FALSE(second.m_bOpen);
  EXPECT_EQ(Picks(secondOwner), 2);
  {
    CImagePicker passing;
    OwnerWindow passingOwner;
    OpenFor(passing, passingOwner);
  }
  EXPECT_EQ(picker->ActiveHandle(), nullptr);
  EXPECT_FALSE(picker->isVisible());
}

TEST_F(ImagePickerTest, APressOutsideThePickerDismissesItAndAPressInsideDoesNot) {
  WriteSystemSet(8);
  m_opener.setGeometry(100, 100, 500, 500);
  m_opener.show();
  CImagePicker handle;
  OwnerWindow owner;
  CImageDlg* picker = OpenFor(handle, owner);
  ASSERT_TRUE(picker->isVisible());
  ASSERT_EQ(QApplication::activePopupWidget(), picker);
  // Presses reach the opener's window as the window system delivers them; Qt hands them to
  // the open popup.
  const auto press = [this](QPoint global) {
    QMouseEvent event(QEvent::MouseButtonPress, m_opener.mapFromGlobal(global), global,
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QGuiApplication::sendEvent(m_opener.windowHandle(), &event);
    QMouseEvent release(QEvent::MouseButtonRelease, m_opener.mapFromGlobal(global), global,
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QGuiApplication::sendEvent(m_opener.windowHandle(), &release);
  };
  // Inside, on the grey band below the cells: the picker stays.
  press(picker->mapToGlobal(QPoint(5, picker->height() - 3)));
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_TRUE(picker->isVisible());
  EXPECT_TRUE(handle.m_bOpen);

  const QPoint outside = picker->geometry().bottomRight() + QPoint(40, 40);
  ASSERT_TRUE(m_opener.geometry().contains(outside));
  press(outside);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_FALSE(picker->isVisible());
  EXPECT_FALSE(handle.m_bOpen);
  EXPECT_EQ(Picks(owner), 0);
  EXPECT_FALSE(handle.m_bPicked);
}

TEST_F(ImagePickerTest, SystemOnlyModeHidesTheTabsAndStartsOnSystemPageOne) {
  WriteSystemSet(60);
  WriteCustomSet(60);
  CImagePicker full, systemOnly;
  OwnerWindow fullOwner, systemOwner;
  CImageDlg* picker = OpenFor(full, fullOwner);
  Click(picker, QPoint(214, 138));  // system page 2
  Click(picker, QPoint(60, 157));   // custom tab
  Click(picker, QPoint(214, 138));  // custom page 2
  ASSERT_EQ(picker->CurrentMode(), CImageDlg::kCustom);
  PressKey(picker, Qt::Key_Escape);

  OpenFor(systemOnly, systemOwner, true);
  EXPECT_TRUE(picker->IsSystemOnly());
  EXPECT_EQ(picker->CurrentMode(), CImageDlg::kSystem);
  EXPECT_EQ(picker->PageLabel(), QStringLiteral("1/2"));
  for (int id : {CImageDlg::kSystemTab, CImageDlg::kCustomTab, CImageDlg::kManage})
    EXPECT_FALSE(picker->ElementAt(id)->m_bVisible) << id;
  SaveScreenshot(Grab(picker), QStringLiteral("emoticon-picker-system-only"));
  // Turning the page and showing again starts on page 1 again.
  Click(picker, QPoint(214, 138));
  PressKey(picker, Qt::Key_Escape);
  OpenFor(systemOnly, systemOwner, true);
  EXPECT_EQ(picker->CurrentPage(), 1);
  PressKey(picker, Qt::Key_Escape);

  // Back in full mode, the custom tab chosen last returns with its page.
  OpenFor(full, fullOwner);
  EXPECT_FALSE(picker->IsSystemOnly());
  EXPECT_EQ(picker->CurrentMode(), CImageDlg::kCustom);
  EXPECT_EQ(picker->PageLabel(), QStringLiteral("2/2"));
  for (int id : {CImageDlg::kSystemTab, CImageDlg::kCustomTab, CImageDlg::kManage})
    EXPECT_TRUE(picker->ElementAt(id)->m_bVisible) << id;
}

TEST_F(ImagePickerTest, ThePreviewStandsOnTheSideAwayFromTheMouse) {
  WriteCustomSet(20);
  CImagePicker handle;
  OwnerWindow owner;
  CImageDlg* picker = OpenFor(handle, owner);
  Click(picker, QPoint(60, 157));  // custom tab: 10 x 10 pictures of known colours
  MoveMouse(picker, CellCentre(1));
  EXPECT_EQ(picker->HoverCell(), 1);
  EXPECT_EQ(picker->PreviewRect(), QRect(169, 1, 70, 70));
  QImage shot = Grab(picker);
  SaveScreenshot(shot, QStringLiteral("emoticon-picker-preview"));
  // The picture is centred in the preview: its colour at the middle, white at the edge.
  EXPECT_EQ(CountPixels(shot.copy(QRect(199, 31, 10, 10)), CustomColour(2), 10), 100);
  EXPECT_EQ(CountPixels(shot.copy(QRect(172, 4, 10, 10)), Qt::white, 4), 100);

  MoveMouse(picker, CellCentre(17));  // right half
  EXPECT_EQ(picker->HoverCell(), 17);
  EXPECT_EQ(picker->PreviewRect(), QRect(1, 1, 70, 70));
  shot = Grab(picker);
  EXPECT_EQ(CountPixels(shot.copy(QRect(31, 31, 10, 10)), CustomColour(18), 10), 100);

  // Over an empty cell, and below the grid, no preview.
  MoveMouse(picker, CellCentre(25));
  EXPECT_EQ(picker->HoverCell(), -1);
  EXPECT_TRUE(picker->PreviewRect().isEmpty());
}

TEST_F(ImagePickerTest, OnlyThePagesShownAreDecoded) {
  WriteSystemSet(120);
  WriteCustomSet(5);
  CImagePicker handle;
  OwnerWindow owner;
  CImageDlg* picker = OpenFor(handle, owner);
  EXPECT_EQ(picker->DecodedCells(), 50);
  Click(picker, QPoint(214, 138));
  EXPECT_EQ(picker->DecodedCells(), 100);
  Click(picker, QPoint(164, 138));
  EXPECT_EQ(picker->DecodedCells(), 100);
  // A cell shows its thumbnail: the generated face is not white in the cell's middle.
  const QImage shot = Grab(picker);
  EXPECT_LT(CountPixels(shot.copy(QRect(7, 7, 10, 10)), Qt::white, 8), 50);
  SaveScreenshot(shot, QStringLiteral("emoticon-picker"));
}

TEST_F(ImagePickerTest, AddedAndReloadedEmoticonsShowWithoutReopening) {
  WriteSystemSet(3);
  WriteCustomSet(50);
  CImagePicker handle;
  OwnerWindow owner;
  CImageDlg* picker = OpenFor(handle, owner);
  Click(picker, QPoint(60, 157));
  ASSERT_EQ(picker->PageLabel(), QStringLiteral("1/1"));
  const QString extra = WritePicture(QStringLiteral("customemos/x.png"), QSize(8, 8), Qt::red);
  CImageDlg::AddCustomEmoticon(extra, QStringLiteral(" "));
  EXPECT_EQ(picker->PageLabel(), QStringLiteral("1/2"));
  EXPECT_EQ(picker->CustomFiles().size(), 51);
  const CExControl* cell = picker->ElementAt(CImageDlg::kFirstCustomCell + 50);
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(cell->m_strTip.isEmpty());

  // The files change underneath: a reload reads both again and keeps the page in range.
  WriteCustomSet(2);
  WriteSystemSet(60);
  CImageDlg::ReloadAll();
  EXPECT_EQ(picker->CustomFiles().size(), 2);
  EXPECT_EQ(picker->ElementAt(CImageDlg::kFirstCustomCell + 2), nullptr);
  EXPECT_EQ(picker->PageLabel(), QStringLiteral("1/1"));
  EXPECT_EQ(picker->SystemFiles().size(), 60);
  EXPECT_EQ(picker->ElementAt(CImageDlg::kFirstSystemCell + 59)->m_strTip,
            QStringLiteral("[/:c60] n60"));
}

}  // namespace
