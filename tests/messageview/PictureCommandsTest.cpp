// The message view's right-button menu over a picture and its two picture commands: saving
// the picture under a new name and adding it to the custom emoticons.

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include "EditImageDlg.h"
#include "EmoticonClock.h"
#include "EmoticonFile.h"
#include "EmoticonFixture.h"
#include "GifFixture.h"
#include "ImageDlg.h"
#include "ImageListDlg.h"
#include "ImageManageDlg.h"
#include "ImagePicker.h"
#include "PictureSaveAs.h"
#include "RichEditCtrlEx.h"
#include "SharedPictures.h"
#include "SkinTestSupport.h"

namespace {

// Answers every add-emoticon dialog that shows with the shortcut and name, then OK.
class AddDialogAnswers final : public QObject {
 public:
  // The filter sits on the application, so it sees dialogs that the code under test creates itself
  // and the test has no pointer to beforehand. It works for as long as this object lives.
  AddDialogAnswers(QString shortcut, QString name)
      : m_shortcut(std::move(shortcut)), m_name(std::move(name)) {
    qApp->installEventFilter(this);
  }
  ~AddDialogAnswers() override { qApp->removeEventFilter(this); }
  int shown = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = dynamic_cast<CEditImageDlg*>(watched);
    // Events of every object pass through here; the cast gives null for anything but the
    // add-emoticon dialog.
    if (dialog && event->type() == QEvent::Show) {
      ++shown;
      // The dialog may be gone by the time the timer fires, and the guarded pointer then reads as
      // null.
      QPointer<CEditImageDlg> open = dialog;
      // The answer waits for the next turn of the event loop, when the Show event has been fully
      // handled. Naming this object as the timer's context drops the call if the helper is
      // destroyed first.
      QTimer::singleShot(0, this, [this, open] {
        if (!open) return;
        open->ShortcutBox()->setFocus();
        open->ShortcutBox()->setText(m_shortcut);
        open->NameBox()->setText(m_name);
        // When OK is refused the dialog is cancelled, so a rejected shortcut or name ends in a
        // failed expectation and not in a dialog left waiting.
        if (!open->TryOk()) open->EndDialogEx(IDCANCEL);
      });
    }
    // The event is passed on, so the dialog still handles its own Show.
    return false;
  }

 private:
  QString m_shortcut;
  QString m_name;
};

class PictureCommandsTest : public EmoticonFixture {
 protected:
  // An inserted picture takes one character position, and in the new view it is the first.
  // Selecting from 0 to 1 therefore covers exactly the picture, and the picture commands can run
  // without a real click.
  std::unique_ptr<CRichEditCtrlEx> ViewWith(const QString& picture) {
    auto view = MakeView();
    view->m_allowAddEmoticon = true;
    view->InsertPicture(picture);
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(1, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    view->ContextMenuInput();  // takes the selected item as the clicked one
    return view;
  }
};

// The path's own extension decides first, and the content's format is used when there is none:
// "5_12" with GIF content is offered as gif. "pic.bmp" stays bmp although its content is PNG,
// "JPEG" becomes jpg, and "a.b.png" loses just its last part.
TEST_F(PictureCommandsTest, SaveAsOffersTheFormatOfThePicture) {
  struct Case {
    const char* path;
    bool animated;
    const char* content;
    const char* name;
    const char* extension;
    const char* firstFilter;
    // The number of entries in the filter list, which are separated by double semicolons. The
    // cases that start with GIF or with all files have five, the others four.
    int filters;
  } cases[] = {
      {"/r/photo.JPEG", false, "jpg", "photo", "jpg", "jpg文件(*.jpg)", 4},
      {"/r/a.b.png", false, "png", "a.b", "png", "png文件(*.png)", 4},
      {"/r/pic.bmp", false, "png", "pic", "bmp", "bmp文件(*.bmp)", 4},
      {"/r/moving.gif", true, "gif", "moving", "gif", "gif文件(*.gif)", 5},
      {"/r/5_12", false, "gif", "5_12", "gif", "所有文件(*.*)", 5},
      {"/r/odd.tif", false, "png", "odd", "tif", "所有文件(*.*)", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const SaveAsOffer offer =
        OfferToSaveAs(QString::fromUtf8(c.path), c.animated, QString::fromUtf8(c.content));
    EXPECT_EQ(offer.defaultName, QString::fromUtf8(c.name));
    EXPECT_EQ(offer.defaultExtension, QString::fromUtf8(c.extension));
    EXPECT_TRUE(offer.filter.startsWith(QString::fromUtf8(c.firstFilter))) << offer.filter.toStdString();
    EXPECT_EQ(offer.filter.split(QStringLiteral(";;")).size(), c.filters);
  }
}

// The target's extension selects the format, in either letter case. The file is copied unchanged
// when an animated picture goes to .gif or when the extension is not a picture format, as with
// .dat; an animated picture saved as .png is converted.
TEST_F(PictureCommandsTest, SavedPicturesAreWrittenByTheChosenExtension) {
  const std::vector<QColor> colours = {Qt::white, Qt::red, Qt::green, Qt::blue};
  // Two frames, the second covering just part of the picture, so a re-encoded file would be
  // unlikely to match the original bytes.
  const GifFixture moving =
      MakeGif(QSize(8, 6), colours, {{QRect(0, 0, 8, 6), 1, 5}, {QRect(2, 1, 4, 3), 2, 5}});
  const QString gif = UserFile(QStringLiteral("recvpic/moving.gif"));
  ASSERT_TRUE(WriteFileBytes(gif, moving.bytes));
  const QString png = WritePicture(QStringLiteral("recvpic/still.png"), QSize(9, 7), Qt::red);
  const QString out = UserFile(QStringLiteral("out/"));
  QDir().mkpath(out);
  struct Case {
    QString source;
    bool animated;
    const char* target;
    SaveAsResult result;
    const char* format;  // as read back; empty: nothing written
  } cases[] = {
      {png, false, "a.jpg", SaveAsResult::Saved, "jpeg"},
      {png, false, "a.JPEG", SaveAsResult::Saved, "jpeg"},
      {png, false, "b.bmp", SaveAsResult::Saved, "bmp"},
      {gif, true, "c.png", SaveAsResult::Saved, "png"},
      {gif, true, "d.gif", SaveAsResult::Copied, "gif"},
      {png, false, "e.gif", SaveAsResult::Saved, "gif"},
      {png, false, "f.dat", SaveAsResult::Copied, "png"},
      {UserFile(QStringLiteral("recvpic/none.png")), false, "g.png", SaveAsResult::NotLoaded, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const QString target = out + QString::fromUtf8(c.target);
    EXPECT_EQ(SavePictureAs(c.source, c.animated, target), c.result);
    QImageReader reader(target);
    // The format is taken from the bytes and not from the target's name, so a PNG merely renamed
    // to .jpg would fail. For the missing source no file exists and the reader reports an empty
    // format.
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), QByteArray(c.format));
  }
  // An animated picture saved as GIF keeps its bytes.
  EXPECT_EQ(ReadFileBytes(out + QStringLiteral("d.gif")), moving.bytes);
  // A still picture saved as GIF is written as one frame of its own pixels.
  const QImage still(out + QStringLiteral("e.gif"));
  // The size is asserted first because the pixel checks below rely on it: (8, 6) is the last pixel
  // of a 9 x 7 picture.
  ASSERT_EQ(still.size(), QSize(9, 7));
  EXPECT_EQ(still.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(still.pixel(8, 6), qRgb(255, 0, 0));
}

TEST_F(PictureCommandsTest, AStillPictureSavedAsGifShowsItsTransparentPartsWhite) {
  QImage picture(12, 4, QImage::Format_ARGB32);
  // Transparent here means black with zero alpha. Columns 0 to 5 keep it, so simply dropping the
  // alpha would show them black and fail the check for white.
  picture.fill(Qt::transparent);
  for (int y = 0; y < 4; ++y)
    for (int x = 6; x < 12; ++x) picture.setPixel(x, y, qRgba(0, 0, 255, 255));
  const QString png = UserFile(QStringLiteral("recvpic/half.png"));
  ASSERT_TRUE(picture.save(png, "PNG"));
  const QString target = UserFile(QStringLiteral("half.gif"));
  ASSERT_EQ(SavePictureAs(png, false, target), SaveAsResult::Saved);
  QImageReader reader(target);
  // One image in the file shows that the still picture did not become an animation.
  EXPECT_EQ(reader.imageCount(), 1);
  // Conversion to RGB32 makes every pixel opaque, so the values can be compared directly with
  // qRgb.
  const QImage saved = reader.read().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(saved.size(), picture.size());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 12; ++x)
      ASSERT_EQ(saved.pixel(x, y), x < 6 ? qRgb(255, 255, 255) : qRgb(0, 0, 255)) << x << "," << y;
  // A target that cannot be created writes nothing and says so.
  EXPECT_EQ(SavePictureAs(png, false, UserFile(QStringLiteral("no/such/folder/a.gif"))),
            SaveAsResult::NotWritten);
}

TEST_F(PictureCommandsTest, TheMenuOverAPictureRunsSaveAs) {
  const QString picture = WritePicture(QStringLiteral("recvpic/shot.png"), QSize(40, 30), Qt::red);
  auto view = MakeView();
  view->m_allowAddEmoticon = true;
  view->m_readOnly = 1;
  const std::int32_t id = view->InsertPicture(picture);
  ASSERT_NE(id, 0);
  // Renders the view before the picture's drawn box is asked for below.
  view->grab();
  // Finds the text position of the inserted id, since the box is looked up by position. An id that
  // is not embedded gives no box, and the test stops at the check below.
  const std::optional<ItemBox> box = [&] {
    for (const auto& [position, itemId] : view->EmbeddedObjects())
      if (itemId == id) return view->DrawnItemBox(position);
    return std::optional<ItemBox>();
  }();
  ASSERT_TRUE(box.has_value());
  const QPoint at((box->left + box->right) / 2, (box->top + box->bottom) / 2);
  // The answer has another extension than the source, so the BM signature checked at the end
  // proves a conversion and not a plain copy.
  m_dialogs.saveAnswers = {UserFile(QStringLiteral("recvpic/copy.bmp"))};
  QStringList texts;
  // Queued before the click because the open menu holds up the sendEvent call below; the timer
  // then fires inside the menu's own event loop.
  QTimer::singleShot(0, [&] {
    QMenu* menu = WaitForOpenMenu();
    // A failed ASSERT leaves just this lambda. The test continues and then fails on the empty list
    // of texts.
    ASSERT_TRUE(menu);
    texts = MenuTexts(*menu);
    SaveScreenshot(menu->grab().toImage(), QStringLiteral("message-view-picture-menu"));
    for (QAction* action : menu->actions()) {
      // Making the entry active lets the Return key below trigger it, as a user would from the
      // keyboard.
      if (action->text() == QStringLiteral("另存为(&S)")) menu->setActiveAction(action);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(menu, &enter);
  });
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
  QApplication::sendEvent(view->viewport(), &click);
  // The dash stands for the separator between the editing commands and the picture commands.
  EXPECT_EQ(texts, (QStringList{"剪切(&T)", "复制(&C)", "粘贴(&P)", "-", "另存为(&S)",
                                "添加到表情(&E)"}));
  ASSERT_EQ(m_dialogs.asked.size(), 1u);
  EXPECT_EQ(m_dialogs.asked[0].proposed, QStringLiteral("shot.png"));
  EXPECT_EQ(ReadFileBytes(UserFile(QStringLiteral("recvpic/copy.bmp"))).left(2), QByteArray("BM"));
}

// Both refusals must come before the dialog is shown and leave the emoticon list without an entry.
// The size limit itself is already too large: 1,048,576 bytes are refused, while the next test
// adds 1,048,575.
TEST_F(PictureCommandsTest, AddToEmoticonsRefusesMissingAndLargePictures) {
  struct Case {
    const char* what;
    qint64 bytes;  // 0: no file
    QString message;
  } cases[] = {
      {"missing", 0, QStringLiteral("选择的图片不存在！")},
      {"exactly the limit", 1'048'576, QStringLiteral("图片尺寸超出范围，添加失败！")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Message texts gather across the loop, so they are cleared to leave exactly one for each
    // case.
    m_boxes.texts.clear();
    const QString path = c.bytes == 0 ? UserFile(QStringLiteral("recvpic/gone.png"))
                                      : WritePaddedPicture(QStringLiteral("recvpic/big.png"), c.bytes);
    auto view = MakeView();
    // The path is set directly, which lets the command run on a file that does not exist and so
    // could not be inserted.
    view->m_menuPicturePath = path;
    // Present so that a dialog shown by mistake is counted and closed.
    AddDialogAnswers answers(QStringLiteral("/x"), QStringLiteral("x"));
    view->AddToCustomEmoticons();
    EXPECT_EQ(answers.shown, 0);
    EXPECT_EQ(m_boxes.texts, QStringList{c.message});
    EXPECT_EQ(EmoticonFile::ReadCount(CustomFolder() + QStringLiteral("emoticon.ini"), 100), 0);
  }
}

// One add must reach five places: the copied file, the emoticon list on disk, the open picker, the
// open manager and the shared codes. Both windows are opened before the add, so they have to be
// updated while showing.
TEST_F(PictureCommandsTest, AddToEmoticonsReachesTheOpenPickerAndManager) {
  WriteCustomSet(2);
  LoadSharedPictures();
  CImagePicker handle;
  OwnerWindow owner;
  handle.m_hOwner = owner.GetSafeHwnd();
  ASSERT_FALSE(handle.OnOwnerClick(nullptr, QRect(300, 400, 25, 25), false));
  CImageDlg* picker = CImageDlg::Picker();
  CImageManageDlg* manager = CImageManageDlg::Open();
  ASSERT_NE(manager, nullptr);
  // The copy is named after the clock's seconds, so a fixed time makes the name known in advance:
  // 1700000000.png.
  EmoticonClock::Set([] { return QDateTime::fromSecsSinceEpoch(1'700'000'000); });

  const QString picture =
      WritePaddedPicture(QStringLiteral("recvpic/just.png"), 1'048'575);
  auto view = ViewWith(picture);
  {
    // The block ends this helper before the second one is created below; two at once would both
    // answer the same dialog.
    AddDialogAnswers answers(QStringLiteral("/new"), QStringLiteral("新的"));
    view->OnMenuCommand(static_cast<int>(ViewMenuCommand::kAddToEmoticons));
    EXPECT_EQ(answers.shown, 1);
  }
  EXPECT_TRUE(m_boxes.texts.isEmpty()) << m_boxes.texts.join(u'|').toStdString();

  const QString copy = CustomFolder() + QStringLiteral("1700000000.png");
  EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(picture));
  const std::vector<EmoticonEntry> entries =
      EmoticonFile::Read(CustomFolder() + QStringLiteral("emoticon.ini"), 100);
  // Two entries were there before, so the new one must be the third, and the assertion guards the
  // access to index 2.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2], (EmoticonEntry{"1700000000.png", "新的", "/new"}));
  EXPECT_EQ(picker->CustomFiles().size(), 3);
  EXPECT_EQ(picker->CustomFiles().last(), copy);
  // The first custom cell holds the first entry, so the third is two cells on. Its tip is the
  // shortcut, a space and the name.
  EXPECT_EQ(picker->ElementAt(CImageDlg::kFirstCustomCell + 2)->m_strTip,
            QStringLiteral("/new 新的"));
  ASSERT_EQ(manager->CustomList()->Rows().size(), 3u);
  EXPECT_EQ(manager->CustomList()->Rows()[2].code, QStringLiteral("/new"));
  EXPECT_EQ(g_sharedPictures.customEmoticonCodes, (QStringList{"/s1", "/s2", "/new"}));

  // A second add in the same second gets its own copy.
  auto again = ViewWith(picture);
  // The clock has not moved, so the second copy meets a name already taken and gets "(1)" before
  // its extension. An empty name is accepted, and the same picture may be added twice.
  AddDialogAnswers second(QStringLiteral("/two"), QString());
  again->OnMenuCommand(static_cast<int>(ViewMenuCommand::kAddToEmoticons));
  EXPECT_TRUE(QFileInfo::exists(CustomFolder() + QStringLiteral("1700000000(1).png")));
  EXPECT_EQ(EmoticonFile::ReadCount(CustomFolder() + QStringLiteral("emoticon.ini"), 100), 4);
}

}  // namespace
