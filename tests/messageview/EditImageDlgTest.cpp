/*
 * Drives CEditImageDlg in its add and modify modes and checks which pictures, names and shortcuts
 * it accepts. In add mode the dialog keeps paths, names and shortcuts in parallel lists, with
 * m_current as the index of the picture in the boxes; what is typed there reaches the lists when
 * the picture changes or on TryOk. Refusals appear as message boxes, whose texts pile up in
 * m_boxes until a test clears them. Shortcuts are compared with the sets in the emoticon files, so
 * a test writes those before it tries OK.
 */
#include <QFileInfo>

#include "EditImageDlg.h"
#include "EmoticonFixture.h"
#include "ImageDlg.h"
#include "ImageListDlg.h"
#include "ImageManageDlg.h"
#include "SkinTestSupport.h"
#include "TextColours.h"
#include "WcagContrast.h"

namespace {

class EditImageDlgTest : public EmoticonFixture {
 protected:
  // Shows and activates the dialog, as the tests that move the focus or press keys need. Tests
  // that must fill fields before Create build the dialog themselves.
  std::unique_ptr<CEditImageDlg> Open(int mode) {
    auto dialog = std::make_unique<CEditImageDlg>(nullptr, mode);
    dialog->Create();
    ShowActive(dialog.get());
    return dialog;
  }
  QString Picture(const QString& name, const QColor& colour = Qt::blue) const {
    return WritePicture(QStringLiteral("pick/") + name, QSize(16, 12), colour);
  }
};

TEST_F(EditImageDlgTest, ChosenPicturesAreCheckedAndNamedAfterTheirFiles) {
  const QString dotted = Picture(QStringLiteral("a.b.png"));
  const QString big = WritePaddedPicture(QStringLiteral("pick/big.png"), 2 * 1024 * 1024);
  // The limit is exclusive: 1,048,576 bytes, exactly 1 MiB, is refused, and one byte less is
  // accepted.
  const QString limit = WritePaddedPicture(QStringLiteral("pick/limit.png"), 1'048'576);
  const QString under = WritePaddedPicture(QStringLiteral("pick/under.png"), 1'048'575);
  const QString longName = Picture(QString(30, u'x') + QStringLiteral(".gif"));
  const QString bare = Picture(QStringLiteral("bare"));
  auto dialog = Open(CEditImageDlg::kAdd);
  dialog->TakeChosenFiles({dotted, big, longName, limit, bare, under});
  EXPECT_EQ(dialog->m_paths, (QStringList{dotted, longName, bare, under}));
  // Only the last suffix is cut, so a.b.png is named a.b. A name of 30 characters is shortened to
  // 20, and a file without a suffix keeps its whole name.
  EXPECT_EQ(dialog->m_names,
            (QStringList{QStringLiteral("a.b"), QString(20, u'x'), QStringLiteral("bare"),
                         QStringLiteral("under")}));
  EXPECT_EQ(dialog->m_shortcuts, QStringList(4, QString()));
  // One box names both refused files in the order they were chosen, without their folders.
  EXPECT_EQ(m_boxes.texts,
            QStringList{QStringLiteral("以下图片大小超过范围，添加失败！\nbig.png\nlimit.png\n")});
  EXPECT_EQ(dialog->m_current, 0);
  EXPECT_EQ(dialog->PathBox()->text(), dotted);
  EXPECT_EQ(dialog->NameBox()->text(), QStringLiteral("a.b"));
  EXPECT_TRUE(dialog->Preview()->isVisible());
  EXPECT_FALSE(dialog->ElementAt(CEditImageDlg::kPrevious).m_bEnabled);
  EXPECT_TRUE(dialog->ElementAt(CEditImageDlg::kNext).m_bEnabled);

  // A file that went away empties the choice.
  m_boxes.texts.clear();
  // One missing file discards the whole choice, even the picture that does exist and was accepted
  // above. OK then refuses as nothing is left.
  dialog->TakeChosenFiles({dotted, UserFile(QStringLiteral("pick/gone.png"))});
  EXPECT_TRUE(dialog->m_paths.isEmpty());
  EXPECT_EQ(m_boxes.texts, QStringList{QStringLiteral("选择的图片不存在！")});
  EXPECT_FALSE(dialog->TryOk());
  EXPECT_EQ(m_boxes.texts.last(), QStringLiteral("请至少选择一张图片！"));
}

TEST_F(EditImageDlgTest, BrowseAsksForSeveralPicturesInAddModeAndOneInModifyMode) {
  const QString first = Picture(QStringLiteral("one.png"));
  // One answer for each press of Browse below: the first picks a file, the second is an empty
  // list, which means cancelled.
  m_dialogs.openAnswers = {{first}, {}};
  auto add = Open(CEditImageDlg::kAdd);
  PressMouse(add.get(), QPoint(215, 77));
  ReleaseMouse(add.get(), QPoint(215, 77));
  ASSERT_TRUE(DrainPostedMessages());
  ASSERT_EQ(m_dialogs.asked.size(), 1u);
  EXPECT_TRUE(m_dialogs.asked[0].multiple);
  EXPECT_TRUE(m_dialogs.asked[0].filter.contains(QStringLiteral("*.gif")));
  EXPECT_EQ(add->m_paths, QStringList{first});
  SaveScreenshot(Grab(add.get()), QStringLiteral("emoticon-add-dialog"));

  // A cancelled chooser changes nothing.
  PressMouse(add.get(), QPoint(215, 77));
  ReleaseMouse(add.get(), QPoint(215, 77));
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(add->m_paths, QStringList{first});

  // With a preset picture Browse is off.
  auto preset = std::make_unique<CEditImageDlg>(nullptr, CEditImageDlg::kAdd);
  preset->PresetPicture(first);
  preset->Create();
  EXPECT_FALSE(preset->ElementAt(CEditImageDlg::kBrowse).m_bEnabled);
  EXPECT_TRUE(preset->Preview()->isVisible());
  // A preset picture shows in the preview only; its path is not written into the box.
  EXPECT_TRUE(preset->PathBox()->text().isEmpty());
}

TEST_F(EditImageDlgTest, ShortcutsStayWithTheirPictureAndTheHintShowsForNone) {
  auto dialog = Open(CEditImageDlg::kAdd);
  dialog->TakeChosenFiles({Picture(QStringLiteral("p1.png"), Qt::red),
                           Picture(QStringLiteral("p2.png"), Qt::green),
                           Picture(QStringLiteral("p3.png"), Qt::blue)});
  EXPECT_TRUE(dialog->ShowsShortcutHint());
  EXPECT_EQ(dialog->ShortcutBox()->text(), CEditImageDlg::kShortcutHint);
  // Grabbed before the box gets the focus, because that removes the hint.
  const QImage hinted = Grab(dialog.get());
  // The hint is written in the shared hint grey, at 4.5:1 or more on its box.
  EXPECT_TRUE(HasInk(hinted, dialog->ShortcutBox()->geometry(), ColorFromRef(kHintTextColor)));
  const TextColours hint = MeasureText(hinted, dialog->ShortcutBox()->geometry());
  EXPECT_GE(hint.Contrast(), 4.5) << qPrintable(hint.ink.name()) << " on "
                                  << qPrintable(hint.paper.name());
  dialog->ShortcutBox()->setFocus();
  EXPECT_FALSE(dialog->ShowsShortcutHint());
  EXPECT_TRUE(dialog->ShortcutBox()->text().isEmpty());
  TypeText(QStringLiteral("/abcdefg"));
  EXPECT_EQ(dialog->ShortcutBox()->text(), QStringLiteral("/abcde"));  // six characters
  dialog->NameBox()->setFocus();
  // Turning the page stores the entry for picture 0 and loads picture 1, which has no shortcut and
  // so shows the hint. Going back must bring the entry again and not the hint.
  dialog->ShowNext();
  EXPECT_EQ(dialog->m_current, 1);
  EXPECT_TRUE(dialog->ShowsShortcutHint());
  EXPECT_EQ(dialog->NameBox()->text(), QStringLiteral("p2"));
  dialog->ShowPrevious();
  EXPECT_FALSE(dialog->ShowsShortcutHint());
  EXPECT_EQ(dialog->ShortcutBox()->text(), QStringLiteral("/abcde"));
  // Enter in a box does not close the dialog.
  PressKey(dialog.get(), Qt::Key_Return);
  // A close asked for through a posted message would have run by the next check.
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(EditImageDlgTest, NewShortcutsMustDifferFromEachOtherAndFromTheSets) {
  WriteSystemSet(2);  // codes [/:c1], [/:c2]
  WriteCustomSet(2);  // shortcuts /s1, /s2
  // Each case has three shortcuts, one for each picture. The comparison is case-sensitive, so /x
  // and /X may stand together. In the last case /s2 comes from the custom set and [/:c1] from the
  // system set, and one message lists both.
  struct Case {
    const char* what;
    QStringList shortcuts;
    QString message;  // empty: accepted
  } cases[] = {
      {"differing in case only", {"/x", "/X", ""}, ""},
      {"the first equal pair is named",
       {"/a", "/b", "/a"},
       QStringLiteral("新增表情快捷键重复！\n/a\n")},
      {"empty shortcuts never clash", {"", "", "/q"}, ""},
      {"used in the files",
       {"/s2", "[/:c1]", "/new"},
       QStringLiteral("以下表情快捷键已经存在！\n/s2\n[/:c1]\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_boxes.texts.clear();
    auto dialog = Open(CEditImageDlg::kAdd);
    // Must come before the shortcuts are set, as taking files starts each picture with an empty
    // one.
    dialog->TakeChosenFiles({Picture(QStringLiteral("q1.png")), Picture(QStringLiteral("q2.png")),
                             Picture(QStringLiteral("q3.png"))});
    // The first shortcut is typed into the box (OK stores the box's entry), the others were
    // typed on their pictures before.
    dialog->m_shortcuts = c.shortcuts;
    // The focus comes first, since it takes the hint out of the box; the text set after it counts
    // as a real entry.
    dialog->ShortcutBox()->setFocus();
    dialog->ShortcutBox()->setText(c.shortcuts[0]);
    const bool ended = dialog->TryOk();
    EXPECT_EQ(ended, c.message.isEmpty());
    EXPECT_EQ(m_boxes.texts, c.message.isEmpty() ? QStringList() : QStringList{c.message});
  }
}

TEST_F(EditImageDlgTest, ModifyKeepsItsOwnShortcutButNotAnother) {
  WriteCustomSet(2);
  // The test does not own the manager; the fixture's TearDown closes it.
  CImageManageDlg* manager = CImageManageDlg::Open();
  ASSERT_NE(manager, nullptr);
  const QString own = CustomFolder() + QStringLiteral("c1.png");
  // The edited picture holds /s1 and the second one /s2. Keeping /s1 is therefore no clash, an
  // empty shortcut is allowed, and /S2 passes because case counts.
  struct Case {
    const char* shortcut;
    bool accepted;
  } cases[] = {{"/s1", true}, {"/s2", false}, {"", true}, {"/S2", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shortcut);
    m_boxes.texts.clear();
    auto dialog = std::make_unique<CEditImageDlg>(nullptr, CEditImageDlg::kModify);
    // Filled before Create, which copies the name and the shortcut into the boxes.
    dialog->m_path = own;
    dialog->m_name = QStringLiteral("custom1");
    dialog->m_shortcut = QStringLiteral("/s1");
    dialog->Create();
    EXPECT_EQ(dialog->ShortcutBox()->text(), QStringLiteral("/s1"));
    EXPECT_EQ(dialog->NameBox()->text(), QStringLiteral("custom1"));
    dialog->ShortcutBox()->setText(QString::fromUtf8(c.shortcut));
    EXPECT_EQ(dialog->TryOk(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(m_boxes.texts,
                QStringList{QStringLiteral("您已经有表情使用了快捷键“/s2”，请重新输入！")});
    } else {
      EXPECT_EQ(dialog->m_shortcut, QString::fromUtf8(c.shortcut));
    }
    // Takes the screenshot in one case only. The std::string makes this compare the characters,
    // not two pointers.
    if (std::string(c.shortcut) == "/s1") {
      ShowActive(dialog.get());
      SaveScreenshot(Grab(dialog.get()), QStringLiteral("emoticon-modify-dialog"));
    }
  }
}

}  // namespace
