// The message manager's received-file card: its places and word regions as tables, the card
// for a file, a folder and a deleted file (words, texts, pixels), clicks on each word region
// (3032 to the owner only while one is set, the word carried out through a recording desktop),
// asking before running a program, a program chosen with the path as its one argument, and
// copies that refuse a folder copied into itself.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "AppGlobals.h"
#include "AppPaths.h"
#include "FileCardActions.h"
#include "FileCardZones.h"
#include "FileControl.h"
#include "RecordingFileCardShell.h"
#include "GeneratedSkin.h"
#include "ShowFileControl.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "Wnd.h"

namespace {

struct ZoneCase {
  bool folder;
  bool exists;
  // Offsets count from the left edge of the row, and right is the first column past the word. A
  // deleted file or folder has no words, so its list is empty.
  std::vector<std::tuple<int, int, int>> words;  // code, left, right (from L)
};

TEST(FileCardZonesTest, WordsStandAtTheirPlacesForFilesFoldersAndDeletedFiles) {
  const ZoneCase cases[] = {
      {false, true, {{5, 8, 58}, {6, 70, 130}, {1, 142, 182}}},
      {true, true, {{6, 8, 68}, {1, 80, 120}}},
      {false, false, {}},
      {true, false, {}},
  };
  // The row starts away from the origin so that a place computed without the row's own offset
  // shows up as a wrong number.
  const QRect row(20, 100, 300, kShowFileCardHeight);
  for (const ZoneCase& c : cases) {
    const ShowFileCard card = PlaceShowFileCard(row, u"/d/a b"_qs, c.folder, c.exists);
    std::vector<std::tuple<int, int, int>> words;
    for (const CardWord& word : card.face.words)
      words.emplace_back(word.code, word.left, word.right);
    EXPECT_EQ(words, c.words) << c.folder << c.exists;
    // Places follow from the row's corner (20, 100): the icon is 9 right and 5 down, giving (29,
    // 105). The name starts 44 in, at 64, and its width of 256 reaches the row's right edge at
    // 320.
    EXPECT_EQ(card.icon, QPoint(29, 105));
    EXPECT_EQ(card.name, QRect(64, 117, 256, 13));
    EXPECT_EQ(card.location, QRect(28, 135, 292, 18));
    EXPECT_EQ(card.locationText, c.exists ? u"位置：/d/a b"_qs : u"该文件已被删除：/d/a b"_qs);
    // A folder that exists has a size line as well; a deleted entry gets an empty rectangle.
    EXPECT_EQ(card.size, c.exists ? QRect(28, 156, 290, 12) : QRect());
  }
}

TEST(FileCardZonesTest, OnlyTheWordLineAnswersClicks) {
  const QRect row(0, 0, 300, kShowFileCardHeight);
  const int line = kShowFileCardHeight - 10;  // inside bottom-16 .. bottom-2
  // The edges are half open. Column 57 still hits the first word and 58 misses; a click 16 above
  // the bottom hits, while 17 above or 2 above misses. The gaps between words give -1 too.
  const struct {
    bool folder;
    QPoint at;
    int code;
  } cases[] = {
      {false, {8, line}, 5},    {false, {57, line}, 5},  {false, {58, line}, -1},
      {false, {70, line}, 6},   {false, {129, line}, 6}, {false, {150, line}, 1},
      {false, {182, line}, -1}, {false, {30, kShowFileCardHeight - 17}, -1},
      {false, {30, kShowFileCardHeight - 2}, -1},       {false, {30, kShowFileCardHeight - 16}, 5},
      {true, {8, line}, 6},     {true, {70, line}, -1},  {true, {90, line}, 1},
      {false, {30, 40}, -1},
  };
  for (const auto& c : cases) {
    const ShowFileCard card = PlaceShowFileCard(row, u"/x"_qs, c.folder, true);
    EXPECT_EQ(HitShowFileWord(card, c.at), c.code) << c.folder << " " << c.at.x() << "," << c.at.y();
  }
}

class CCardOwner : public CWnd {
  DECLARE_MESSAGE_MAP()

 public:
  std::vector<std::int32_t> codes;
  LRESULT OnFileButton(WPARAM, LPARAM lParam) {
    // Take() hands over ownership of the word carried in lParam, so it is freed when this handler
    // returns. An empty result is recorded as -1 and would make the comparison of codes fail.
    const std::unique_ptr<FileCardWord> word = kMsgFileButton.Take(lParam);
    codes.push_back(word ? word->code : -1);
    return 0;
  }
};

BEGIN_MESSAGE_MAP(CCardOwner, CWnd)
ON_MESSAGE(kMsgFileButton, OnFileButton)
END_MESSAGE_MAP()

class ShowFileControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The icon paths are globals shared with other tests, so the old values are kept here and put
    // back in TearDown().
    m_iconIndex = g_strIconIndexPath;
    m_iconData = g_strIconDataPath;
    g_strIconIndexPath = AppPaths::ProgramPath(u"skin/ico/kivicoindex.ini"_qs);
    g_strIconDataPath = AppPaths::ProgramPath(u"skin/ico/kivicodata"_qs);
    ASSERT_TRUE(m_dir.isValid());
    m_file = m_dir.filePath(u"季度计划.txt"_qs);
    ASSERT_TRUE(WriteFileBytes(m_file, QByteArray(3 * 1024 + 512, 'x')));
    m_folder = m_dir.filePath(u"photos"_qs);
    ASSERT_TRUE(QDir().mkpath(m_folder + u"/inner"_qs));
    // The file sits one level down, so a folder copy has to descend into subfolders to bring it
    // along.
    ASSERT_TRUE(WriteFileBytes(m_folder + u"/inner/a.jpg"_qs, "jpg"));
    m_control = std::make_unique<CShowFileControl>();
    // Tall enough for three cards, the largest number a test here adds, so each one can be drawn
    // and clicked without scrolling.
    m_control->resize(320, 3 * kShowFileCardHeight);
    // The control is given a pointer to m_shell, which is declared before it and so is destroyed
    // after it.
    m_control->SetShell(&m_shell);
    ShowActive(m_control.get());
  }

  void TearDown() override {
    // The control goes first, while the icon paths it was shown with are still in place.
    m_control.reset();
    g_strIconIndexPath = m_iconIndex;
    g_strIconDataPath = m_iconData;
  }

  // The record takes its name from the path and the same size in both size fields, and the control
  // then owns it. Nothing is created on disk, so a path that does not exist gives a deleted file's
  // card.
  HTREEITEM Add(const QString& path, std::int64_t size) {
    const HTREEITEM item = m_control->InsertFirstItem();
    auto record = std::make_unique<FileLogItemData>();
    record->fileName = QFileInfo(path).fileName();
    record->fullPath = path;
    record->fileSize = record->shownSize = size;
    m_control->SetItemRecord(item, std::move(record));
    return item;
  }
  // Takes viewport coordinates, the same ones GetItemRect() and the card use. Events are processed
  // before returning, so the caller can check the results straight away.
  void ClickAt(QPoint at) {
    PressMouse(m_control->viewport(), at);
    ReleaseMouse(m_control->viewport(), at);
    ProcessEvents();
  }
  QPoint WordCentre(HTREEITEM item, int code) {
    // The item must have a card at this moment, because the optional is dereferenced unchecked; a
    // hidden control has none.
    const ShowFileCard card = *m_control->CardOf(item);
    for (const CardWord& word : card.face.words)
      if (word.code == code) return CardWordRect(card.card, word).center();
    // Marks the test as failed but lets it continue with a null point.
    ADD_FAILURE() << "no word " << code;
    return {};
  }

  GeneratedSkin m_skin;
  QString m_iconIndex, m_iconData;
  QTemporaryDir m_dir;
  QString m_file, m_folder;
  RecordingFileCardShell m_shell;
  std::unique_ptr<CShowFileControl> m_control;
};

TEST_F(ShowFileControlTest, EachWordSendsItsCodeToTheOwnerAndIsCarriedOut) {
  CCardOwner owner;
  m_control->SetOwnerWindow(owner.GetSafeHwnd());
  const HTREEITEM file = Add(m_file, 3 * 1024 + 512);
  const HTREEITEM folder = Add(m_folder, 3);
  m_shell.saveTo = m_dir.filePath(u"copy.txt"_qs);
  const QString target = m_dir.filePath(u"elsewhere"_qs);
  // The folder has to exist before the click, since a copy into a missing target is refused.
  ASSERT_TRUE(QDir().mkpath(target));
  m_shell.folderTo = target;
  // The shell's answers must be set before these clicks, as each word is carried out during its
  // own click. For the file, 5 opens, 6 shows it in the file manager and 1 saves a copy; for the
  // folder, 1 asks for a target folder.
  ClickAt(WordCentre(file, 5));
  ClickAt(WordCentre(file, 6));
  ClickAt(WordCentre(file, 1));
  ClickAt(WordCentre(folder, 6));
  ClickAt(WordCentre(folder, 1));
  EXPECT_EQ(owner.codes, (std::vector<std::int32_t>{5, 6, 1, 6, 1}));
  EXPECT_EQ(m_shell.log, (QStringList{u"open "_qs + m_file, u"show "_qs + m_file,
                                      u"save 季度计划.txt"_qs, u"show "_qs + m_folder,
                                      u"folder"_qs}));
  // The shell records just the chooser for a copy, so the copies themselves are checked on disk:
  // 3584 bytes for the file, and the folder under its own name inside the target.
  EXPECT_EQ(ReadFileBytes(m_shell.saveTo).size(), 3 * 1024 + 512);
  EXPECT_EQ(ReadFileBytes(target + u"/photos/inner/a.jpg"_qs), QByteArray("jpg"));
  // Outside the word line, and between words, nothing is sent.
  QRect row;
  ASSERT_TRUE(m_control->GetItemRect(file, &row, false));
  // The first point is above the word line. The second is on it, but at column 63, in the gap
  // between the words that end at 58 and start at 70.
  ClickAt(row.topLeft() + QPoint(20, 20));
  ClickAt(QPoint(row.left() + 63, row.bottom() - 8));
  EXPECT_EQ(owner.codes.size(), 5u);
  // Without an owner the word is still carried out, but nothing is sent.
  m_control->SetOwnerWindow(HWND{});
  ClickAt(WordCentre(file, 6));
  EXPECT_EQ(owner.codes.size(), 5u);
  EXPECT_EQ(m_shell.log.size(), 6);
}

TEST_F(ShowFileControlTest, ADeletedFileShowsItsPathAndTakesNoClicks) {
  CCardOwner owner;
  m_control->SetOwnerWindow(owner.GetSafeHwnd());
  // This file is never created. Its record claims 10 bytes, yet the card follows what is on disk.
  const QString gone = m_dir.filePath(u"gone.txt"_qs);
  const HTREEITEM item = Add(gone, 10);
  const std::optional<ShowFileCard> card = m_control->CardOf(item);
  ASSERT_TRUE(card);
  EXPECT_TRUE(card->face.words.empty());
  EXPECT_EQ(card->locationText, u"该文件已被删除："_qs + gone);
  QRect row;
  ASSERT_TRUE(m_control->GetItemRect(item, &row, false));
  // Columns 30, 100 and 160 are where the three words of an existing file would be, at 8 to 58, 70
  // to 130 and 142 to 182.
  for (int x : {row.left() + 30, row.left() + 100, row.left() + 160})
    ClickAt(QPoint(x, row.bottom() - 8));
  EXPECT_TRUE(owner.codes.empty());
  EXPECT_TRUE(m_shell.log.isEmpty());
  // A hidden control has no card.
  m_control->hide();
  EXPECT_FALSE(m_control->CardOf(item));
}

TEST_F(ShowFileControlTest, TheCardsOfAFileAFolderAndADeletedFileAsDrawn) {
  const HTREEITEM file = Add(m_file, 3 * 1024 + 512);
  const HTREEITEM folder = Add(m_folder, 3);
  const HTREEITEM gone = Add(m_dir.filePath(u"gone.txt"_qs), 10);
  // Selection changes the paper behind the first card, so its words are looked for on the selected
  // colour and those of the other cards on white.
  m_control->SelectItem(file);
  ProcessEvents();
  const QImage shot = Grab(m_control.get());
  SaveScreenshot(shot, u"received_file_cards"_qs);
  const QColor link = ColorFromRef(LinkColour());
  const auto wordInk = [&](HTREEITEM item, int left, int right, const QColor& paper) {
    QRect row;
    m_control->GetItemRect(item, &row, false);
    // QRect::bottom() is the last row of pixels inside, so 15 above it is 16 above the card's
    // edge. With a height of 14 the area covers exactly the line that answers clicks.
    const QRect area(row.left() + left, row.bottom() - 15, right - left, 14);
    // Item rectangles are relative to the viewport, whereas the picture shows the whole control,
    // hence the shift.
    return HasInk(shot, area.translated(m_control->viewport()->pos()), link, paper);
  };
  const QColor selected(214, 240, 254);
  EXPECT_TRUE(wordInk(file, 8, 58, selected));
  EXPECT_TRUE(wordInk(file, 142, 182, selected));
  EXPECT_TRUE(wordInk(folder, 8, 68, Qt::white));
  // A folder's last word ends at 120, so the place of a file's third word must stay empty.
  EXPECT_FALSE(wordInk(folder, 142, 182, Qt::white));
  EXPECT_FALSE(wordInk(gone, 8, 182, Qt::white));
  // The deleted file's icon is the skin's, drawn at (L + 9, T + 5).
  QRect goneRow;
  ASSERT_TRUE(m_control->GetItemRect(gone, &goneRow, false));
  const QRect icon = QRect(goneRow.topLeft() + QPoint(9, 5), QSize(32, 32))
                         .translated(m_control->viewport()->pos());
  int coloured = 0;
  for (int y = icon.top(); y <= icon.bottom(); ++y)
    for (int x = icon.left(); x <= icon.right(); ++x)
      coloured += shot.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
  // The icon area holds 32 * 32 = 1024 pixels; an icon that was not drawn would leave them white.
  EXPECT_GT(coloured, 100);
}

TEST(FileCardActionsTest, ProgramsAndLaunchersAskFirstAndAChosenProgramGetsOneArgument) {
  QTemporaryDir dir;
  // The launcher asks although it is not made executable, while a .png with other content does not
  // ask. The ELF literal is split because E is a hex digit and would otherwise be read as part of
  // the \x7f escape.
  const struct {
    QString name;
    QByteArray bytes;
    bool executable;
    bool asks;
  } cases[] = {
      {u"notes.txt"_qs, "plain", false, false},
      {u"run me.sh"_qs, "#!/bin/sh\necho\n", true, true},
      {u"tool"_qs, "\x7f" "ELF", true, true},
      {u"app.desktop"_qs, "[Desktop Entry]\nExec=x\n", false, true},
      {u"image.png"_qs, "not really", false, false},
  };
  for (const auto& c : cases) {
    const QString path = dir.filePath(c.name);
    ASSERT_TRUE(WriteFileBytes(path, c.bytes));
    if (c.executable) {
      // Gives the owner the execute bit. The name is encoded first because chmod() takes the path
      // as bytes in the file system's encoding.
      ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0700), 0);
    }
    EXPECT_EQ(AsksBeforeOpening(path), c.asks) << c.name.toStdString();
  }
  const QString script = dir.filePath(u"run me.sh"_qs);
  FileLogItemData item;
  item.fullPath = script;
  RecordingFileCardShell refused;
  // With the question answered no, the log must end at that one entry: nothing is opened and no
  // other program is asked for.
  refused.confirm = false;
  RunShowFileWord(int(ShowFileWord::kOpenFile), item, refused);
  EXPECT_EQ(refused.log.size(), 1);
  EXPECT_TRUE(refused.log[0].startsWith(u"confirm "_qs));
  // A type without a program: the chosen program starts with the path as one argument.
  RecordingFileCardShell chooser;
  // The desktop's failure to open the file is what leads on to the program chooser. The plain text
  // file raises no question, so the log starts with the attempt to open it.
  chooser.desktopOpens = false;
  chooser.program = u"/usr/bin/viewer"_qs;
  item.fullPath = dir.filePath(u"notes.txt"_qs);
  RunShowFileWord(int(ShowFileWord::kOpenFile), item, chooser);
  EXPECT_EQ(chooser.log, (QStringList{u"open "_qs + item.fullPath, u"program"_qs,
                                      u"start /usr/bin/viewer | "_qs + item.fullPath}));
}

TEST(FileCardActionsTest, CopiesRefuseAFolderIntoItselfAndAFileOntoItself) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(u"f"_qs);
  ASSERT_TRUE(QDir().mkpath(folder + u"/sub"_qs));
  ASSERT_TRUE(WriteFileBytes(folder + u"/sub/x"_qs, "x"));
  ASSERT_TRUE(QDir().mkpath(dir.filePath(u"out"_qs)));
  // The order matters: the last case repeats the one before it to show that a copy may replace an
  // earlier one. Copying into the folder or its own subfolder would make the source grow while it
  // is being read.
  const struct {
    QString target;
    bool copied;
  } cases[] = {
      {folder, false},
      {folder + u"/sub"_qs, false},
      {dir.filePath(u"missing"_qs), false},
      {dir.filePath(u"out"_qs), true},
      {dir.filePath(u"out"_qs), true},  // again, over the first copy
  };
  for (const auto& c : cases)
    EXPECT_EQ(CopyFolderInto(folder, c.target), c.copied) << c.target.toStdString();
  EXPECT_EQ(ReadFileBytes(dir.filePath(u"out/f/sub/x"_qs)), QByteArray("x"));
  // The refused copy must not leave a partly made folder behind.
  EXPECT_FALSE(QFileInfo::exists(folder + u"/sub/f"_qs));
  EXPECT_FALSE(CopyFileOver(folder + u"/sub/x"_qs, folder + u"/sub/x"_qs));
  // The content is read back because opening the same file for writing could have emptied it
  // before the refusal.
  EXPECT_EQ(ReadFileBytes(folder + u"/sub/x"_qs), QByteArray("x"));
  EXPECT_TRUE(CopyFileOver(folder + u"/sub/x"_qs, dir.filePath(u"y"_qs)));
}

}  // namespace
