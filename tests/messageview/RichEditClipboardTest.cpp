// Copy, cut and paste of the message view through the desktop clipboard: the own format, HTML
// and plain text written by copy; the order of preference of paste, the input records of
// pasted items, and pictures that paste never takes (web addresses, files that are no
// pictures).

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTextCursor>
#include <QUrl>

#include "CallRecorder.h"
#include "ClipboardFormats.h"
#include "MessageViewFixture.h"
#include "MessageViewMessages.h"
#include "RichEditCtrlEx.h"
#include "SharedPictures.h"
#include "SkinTestSupport.h"

namespace {

// Qt keeps this character in the document's text wherever an object is embedded. Comparing
// toRawText() with it checks the text and the places of the items in one go.
const QChar kItem = QChar::ObjectReplacementCharacter;
const QColor kRed(220, 30, 30);

// Keeps the recorder's order, which the checks on the sequence of input records depend on.
QStringList RecordedLines(const QString& part) {
  QStringList found;
  for (const QString& line : CallRecorder::Lines())
    if (line.contains(part)) found << line;
  return found;
}

int ImgCount(const QString& html) {
  // The match ignores case, so tags written in capitals are counted too.
  return int(html.count(
      QRegularExpression(QStringLiteral("<img"), QRegularExpression::CaseInsensitiveOption)));
}

void SetClipboard(QMimeData* mime) {
  // The clipboard takes ownership of the data, so callers create it with new and neither delete it
  // nor set it a second time.
  QGuiApplication::clipboard()->setMimeData(mime);
}

const QMimeData& ClipboardData() {
  // The object belongs to the clipboard and is replaced when the contents change, so the tests ask
  // for it again after each copy.
  return *QGuiApplication::clipboard()->mimeData();
}

void SelectAll(QTextEdit& view) {
  // The selection is made on a separate cursor and reaches the view only through setTextCursor().
  QTextCursor all(view.document());
  all.select(QTextCursor::Document);
  view.setTextCursor(all);
}

class Clipboard : public MessageViewFixture {
 protected:
  void SetUp() override {
    MessageViewFixture::SetUp();
    m_face = Skin(QStringLiteral("emoticons/small/e01.png"));
    // The two lists run in parallel: the code at an index belongs to the file at the same index.
    // Here "/wx" stands for e01.png, and it is the one emoticon known, since the custom lists are
    // emptied.
    g_sharedPictures.emoticonCodes = {QStringLiteral("/wx")};
    g_sharedPictures.emoticonFiles = {m_face};
    g_sharedPictures.customEmoticonCodes.clear();
    g_sharedPictures.customEmoticonFiles.clear();
    m_picture = WritePicture(QStringLiteral("sendpic/red.png"), QSize(40, 30), kRed);
    // An empty clipboard at the start keeps contents left by an earlier test from satisfying a
    // check.
    QGuiApplication::clipboard()->clear();
  }
  void TearDown() override {
    // These lists are global and outlive the fixture, so they are emptied here or the next test
    // would find this emoticon in them.
    g_sharedPictures.emoticonCodes.clear();
    g_sharedPictures.emoticonFiles.clear();
    MessageViewFixture::TearDown();
  }
  // A conversation window's input.
  std::unique_ptr<CRichEditCtrlEx> MakeInput() const {
    auto input = MakeView(QSize(360, 120));
    input->m_readOnly = 0;
    // Messages the input posts to its owner end up in m_owner.posted, where the test of the view
    // roles reads them.
    input->m_owner = m_owner.GetSafeHwnd();
    return input;
  }
  // "a", the emoticon, "b" and the picture.
  void FillMixed(CRichEditCtrlEx& view) const {
    // The raw text becomes four characters: "a" at 0, the emoticon at 1, "b" at 2 and the picture
    // at 3. The cut test selects by these positions.
    QTextCursor cursor = view.textCursor();
    cursor.insertText(QStringLiteral("a"));
    view.setTextCursor(cursor);
    view.InsertPicture(m_face);
    view.textCursor().insertText(QStringLiteral("b"));
    view.InsertPicture(m_picture);
  }

  // A member of the fixture, so it outlives the inputs that are created in the test bodies and
  // hold its handle.
  OwnerWindow m_owner;
  QString m_face;
  QString m_picture;
};

}  // namespace

TEST_F(Clipboard, CopiedItemsPasteBackAsTheSameItemsWithTheirRecords) {
  const auto view = MakeView();
  FillMixed(*view);
  SelectAll(*view);
  view->Copy();
  const QMimeData& copied = ClipboardData();
  EXPECT_TRUE(copied.hasFormat(kOwnClipboardMime));
  // The own format is offered under two types that must carry the same bytes, so a reader may take
  // either.
  EXPECT_EQ(copied.data(kOwnClipboardUtf8Mime), copied.data(kOwnClipboardMime));
  EXPECT_TRUE(QString::fromUtf8(copied.data(kOwnClipboardUtf8Mime))
                  .contains(QStringLiteral("key=\"/wx\"")));
  // Plain text cannot hold items, so each one becomes a space: "a", emoticon, "b", picture gives
  // "a b " with a space at the end.
  EXPECT_EQ(copied.text(), QStringLiteral("a b "));
  // The HTML names private copies of the emoticon and the picture, never the originals.
  const QString html = copied.html();
  EXPECT_EQ(ImgCount(html), 2);
  EXPECT_FALSE(html.contains(m_picture));
  // The pattern wants the closing tag right behind the image, so it finds the last image of the
  // HTML. That is the picture, not the emoticon.
  const QRegularExpressionMatch source =
      QRegularExpression(QStringLiteral("src=\"([^\"]+\\.png)\">\\r\\n</DIV>")).match(html);
  ASSERT_TRUE(source.hasMatch());
  const QString copy = QUrl(source.captured(1)).toLocalFile();
  EXPECT_TRUE(copy.contains(QStringLiteral("/VantorixQTFile/VantorixQ_")));
  // Equal bytes mean that the file was copied as it is and not decoded and saved anew.
  EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(m_picture));
  // Looks at the folder above the one that holds the copy. Masking with the two read flags must
  // leave nothing, so neither the group nor other users may read it.
  EXPECT_EQ(QFile(QFileInfo(copy).absolutePath() + QStringLiteral("/..")).permissions() &
                (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());

  const auto input = MakeInput();
  // The paste goes into a different view, so the items there can only come from the clipboard.
  input->PasteFromClipboard();
  EXPECT_EQ(input->document()->toRawText(), QStringLiteral("a%1b%1").arg(kItem));
  EXPECT_EQ(ShownPaths(*input), QStringList({m_face, m_picture}));
  EXPECT_TRUE(input->m_skipNextChange);
  const auto objects = input->EmbeddedObjects();
  // Stops the test when the count is wrong, because the checks below index both objects. The
  // second half of each pair is the item's id, which the input records must name.
  ASSERT_EQ(objects.size(), 2u);
  // An emoticon is recorded as kind 0 with its code, a picture as kind 1 with its path, in the
  // order in which they stand in the text.
  EXPECT_EQ(RecordedLines(QStringLiteral("record input item")),
            QStringList({QStringLiteral("the conversation window will record input item %1 of "
                                        "kind 0 (/wx)")
                             .arg(objects[0].second),
                         QStringLiteral("the conversation window will record input item %1 of "
                                        "kind 1 (%2)")
                             .arg(objects[1].second)
                             .arg(m_picture)}));
  // One ticket covers the whole paste, although it brought in two items.
  EXPECT_EQ(RecordedLines(QStringLiteral("picture ticket")).size(), 1);
  SaveViewScreenshot(input->grab().toImage(), QStringLiteral("messageview-pasted-items"));
}

TEST_F(Clipboard, CopyOfEachKindOfSelection) {
  struct Case {
    const char* name;
    std::function<void(CRichEditCtrlEx&)> fill;
    bool ownFormat;
    int images;
    QString plain;
    QString inXml;  // a part of the own format's XML
  };
  const QString history = Skin(QStringLiteral("historymore.png"));
  const std::vector<Case> cases = {
      {"text only: the control's own copy",
       [](CRichEditCtrlEx& view) { view.textCursor().insertText(QStringLiteral("x y")); },
       false,
       0,
       QStringLiteral("x y"),
       {}},
      {"history pictures only: text runs, no image, a space per object",
       [&history](CRichEditCtrlEx& view) {
         // Both pictures turn into spaces around the text, giving " t ". In the expected XML the
         // closing tag follows the text element directly, so the second picture has written no
         // element of its own.
         view.InsertLocalPicture(history, true);
         view.textCursor().insertText(QStringLiteral("t"));
         view.InsertLocalPicture(history, false);
       },
       true, 0, QStringLiteral(" t "),
       QStringLiteral("<EditElement type=\"0\"><![CDATA[t]]></EditElement></Vantorix")},
      {"an emoticon no system emoticon shows: no key",
       [this](CRichEditCtrlEx& view) {
         // The list of system emoticons holds e01.png alone, so e02.png has no code. It is still
         // copied as an image, with an empty key.
         view.InsertPicture(Skin(QStringLiteral("emoticons/small/e02.png")));
       },
       true, 1, QStringLiteral(" "), QStringLiteral("key=\"\"")},
      {"lines and text beyond Latin",
       [this](CRichEditCtrlEx& view) {
         // The document separates the two lines with a paragraph separator; the plain text and the
         // XML must both give it as a line feed.
         view.textCursor().insertText(QStringLiteral("第一行\n第二行"));
         view.InsertPicture(m_picture);
       },
       true, 1, QStringLiteral("第一行\n第二行 "), QStringLiteral("[第一行\n第二行]")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto view = MakeView();
    c.fill(*view);
    SelectAll(*view);
    // Cleared after the view is filled and before the copy, so what is checked below comes from
    // this case's Copy() and not from the case before.
    QGuiApplication::clipboard()->clear();
    view->Copy();
    const QMimeData& copied = ClipboardData();
    EXPECT_EQ(copied.hasFormat(kOwnClipboardUtf8Mime), c.ownFormat);
    EXPECT_EQ(ImgCount(copied.html()), c.images);
    EXPECT_EQ(copied.text(), c.plain);
    // An empty part means that there is nothing to look for, as with text alone, where the own
    // format is not written.
    if (!c.inXml.isEmpty()) {
      EXPECT_TRUE(QString::fromUtf8(copied.data(kOwnClipboardUtf8Mime)).contains(c.inXml));
    }
  }
}

TEST_F(Clipboard, CutEmptiesTheSelectionAfterFillingTheClipboard) {
  const auto input = MakeInput();
  FillMixed(*input);
  QTextCursor some = input->textCursor();
  // Positions 1 to 3 cover the emoticon and "b". The clipboard therefore gets " b", and "a" and
  // the picture stay behind.
  some.setPosition(1);
  some.setPosition(3, QTextCursor::KeepAnchor);
  input->setTextCursor(some);
  PressKey(input.get(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(ClipboardData().text(), QStringLiteral(" b"));
  EXPECT_EQ(input->document()->toRawText(), QStringLiteral("a%1").arg(kItem));
  // A showing view copies with Ctrl+C but never cuts.
  const auto view = MakeView();
  FillMixed(*view);
  view->setReadOnly(true);
  SelectAll(*view);
  PressKey(view.get(), Qt::Key_X, Qt::ControlModifier);
  // The text is compared before Ctrl+C is pressed, so it shows what Ctrl+X alone did. The
  // clipboard still holds something else from the cut above, so "a b " must come from the Ctrl+C
  // that follows.
  EXPECT_EQ(view->document()->toRawText(), QStringLiteral("a%1b%1").arg(kItem));
  PressKey(view.get(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(ClipboardData().text(), QStringLiteral("a b "));
}

TEST_F(Clipboard, PasteTakesTheFirstFormatInItsOrder) {
  const QString other = WritePicture(QStringLiteral("pics/blue.png"), QSize(20, 20), Qt::blue);
  // The file really exists and can be read, so the HTML case that names it is refused for its
  // contents and not for a missing file.
  QFile text(UserFile(QStringLiteral("pics/notes.txt")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture");
  // Closing writes the text to disk before a paste can read the file.
  text.close();
  const QString own = QStringLiteral(
                          "<VantorixQReditFormat><Info version=\"1001\"></Info>"
                          "<EditElement type=\"0\"><![CDATA[own]]></EditElement>"
                          "<EditElement type=\"2\" filepath=\"%1\" key=\"\"></EditElement>"
                          "</VantorixQReditFormat>")
                          .arg(other);
  // The escaped ampersand and the line break in the HTML must arrive as "&" and a new line, which
  // the expected text "x&y" with its break checks.
  const QString localHtml = QStringLiteral("<p>x&amp;y<br><img src=\"%1\"></p>")
                                .arg(QUrl::fromLocalFile(other).toString());
  struct Case {
    const char* name;
    std::function<QMimeData*()> mime;
    QString raw;          // the input's text afterwards
    QStringList records;  // the kinds and texts recorded, in order
  };
  // Leaves out the formats given as empty, so a case offers exactly what it names. The first three
  // cases each drop the format that won in the case before, which shows the order of preference
  // step by step.
  const auto mime = [](const QByteArray& ownXml, const QImage& image, const QString& html,
                       const QString& plain) {
    auto* data = new QMimeData;
    if (!ownXml.isEmpty()) data->setData(kOwnClipboardMime, ownXml);
    if (!image.isNull()) data->setImageData(image);
    if (!html.isEmpty()) data->setHtml(html);
    if (!plain.isEmpty()) data->setText(plain);
    return data;
  };
  QImage bitmap(16, 12, QImage::Format_RGB32);
  bitmap.fill(Qt::green);
  const std::vector<Case> cases = {
      {"the own format first (either type)",
       [&] { return mime(own.toUtf8(), bitmap, localHtml, QStringLiteral("plain")); },
       QStringLiteral("own%1").arg(kItem),
       {QStringLiteral("kind 1 (%1)").arg(other)}},
      {"then a bitmap",
       [&] { return mime({}, bitmap, localHtml, QStringLiteral("plain")); },
       QString(kItem),
       {QStringLiteral("kind 2 (%1/screenpicture/Screen_").arg(m_userFolder)}},
      {"then HTML with local pictures",
       [&] { return mime({}, {}, localHtml, QStringLiteral("plain")); },
       QStringLiteral("x&y\n%1 ").arg(kItem),
       {QStringLiteral("kind 1 (%1)").arg(other)}},
      {"HTML whose only images are web addresses pastes as plain text",
       [&] {
         // The web image is not taken, and with no local picture in the HTML the plain text is
         // used. The raw text must be "plain" with no item and no input record.
         return mime({}, {}, QStringLiteral("<img src=\"http://127.0.0.1:9/a.png\">plain"),
                     QStringLiteral("plain"));
       },
       QStringLiteral("plain"),
       {}},
      {"a local file that is no picture is never taken",
       [&] {
         return mime({}, {},
                     QStringLiteral("<img src=\"%1\">t")
                         .arg(QUrl::fromLocalFile(text.fileName()).toString()),
                     QStringLiteral("t"));
       },
       QStringLiteral("t"),
       {}},
      {"plain text with a typed shortcut",
       [&] { return mime({}, {}, {}, QStringLiteral("hi/wx\r\nyo")); },
       QStringLiteral("hi%1\nyo").arg(kItem).replace(u'\n', QChar::ParagraphSeparator),
       {QStringLiteral("kind 0 (/wx)")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The records are cleared for each case, since the comparison below expects those of one
    // paste.
    CallRecorder::Clear();
    // The data is built anew for each case because the clipboard owns and deletes what it was
    // given before.
    SetClipboard(c.mime());
    const auto input = MakeInput();
    input->PasteFromClipboard();
    QString expected = c.raw;
    // A document's raw text ends its lines with the paragraph separator, so the line feeds in the
    // expected text are converted. The last case also shows that "\r\n" makes one break, not two.
    expected.replace(u'\n', QChar::ParagraphSeparator);
    EXPECT_EQ(input->document()->toRawText(), expected);
    const QStringList records = RecordedLines(QStringLiteral("record input item"));
    // The counts must agree before the loop indexes both lists. The loop looks for a part of each
    // record, because the file name of a pasted bitmap is known only up to "Screen_".
    ASSERT_EQ(records.size(), c.records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
      EXPECT_TRUE(records[i].contains(c.records[i])) << records[i].toStdString();
  }
}

TEST_F(Clipboard, PastedBitmapsGetUniqueFilesInTheUserFolder) {
  QImage bitmap(16, 12, QImage::Format_RGB32);
  bitmap.fill(Qt::green);
  auto* data = new QMimeData;
  data->setImageData(bitmap);
  SetClipboard(data);
  const auto input = MakeInput();
  input->PasteFromClipboard();
  // The same bitmap is pasted twice in a row, the case in which two file names are most likely to
  // clash. Two files and two different paths show that the second did not overwrite the first.
  input->PasteFromClipboard();
  const QStringList files = QDir(m_userFolder + QStringLiteral("/screenpicture"))
                                .entryList({QStringLiteral("Screen_*.png")}, QDir::Files);
  EXPECT_EQ(files.size(), 2);
  EXPECT_EQ(ShownPaths(*input).size(), 2);
  EXPECT_NE(ShownPaths(*input)[0], ShownPaths(*input)[1]);
  // Reads the saved file back. PNG keeps colours exactly, so a pixel inside the 16 x 12 bitmap
  // must be pure green.
  EXPECT_EQ(QImage(ShownPaths(*input)[0]).pixelColor(3, 3), QColor(Qt::green));
}

TEST_F(Clipboard, NothingPastedLoadsAWebAddress) {
  QTcpServer listener;
  // Listens on a free local port that the system picks. Anything that tried to load the address
  // would show up here as a connection.
  ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
  const QString address = QStringLiteral("http://127.0.0.1:%1/p.png").arg(listener.serverPort());
  auto* data = new QMimeData;
  // The local picture beside the web address is needed: HTML whose only images are web addresses
  // is pasted as plain text, and then the web image would be passed over without its HTML being
  // used.
  data->setHtml(QStringLiteral("<p>a<img src=\"%1\"><img src=\"%2\"></p>")
                    .arg(address, QUrl::fromLocalFile(m_picture).toString()));
  data->setText(QStringLiteral("a"));
  SetClipboard(data);
  const auto input = MakeInput();
  input->PasteFromClipboard();
  // A showing view's default paste and a drop take the same path.
  const auto view = MakeView();
  // A read-only text edit does not act on the paste key, so this is switched off to let Ctrl+V
  // reach the view's paste.
  view->setReadOnly(false);
  view->setFocus();
  PressKey(view.get(), Qt::Key_V, Qt::ControlModifier);
  // Qt expects a drag to enter and move before it drops, so the three events are sent in that
  // order. They go to the viewport, which is where a scroll area receives them.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &ClipboardData(), Qt::LeftButton,
                        Qt::NoModifier);
  QApplication::sendEvent(input->viewport(), &enter);
  QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, &ClipboardData(), Qt::LeftButton,
                      Qt::NoModifier);
  QApplication::sendEvent(input->viewport(), &move);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &ClipboardData(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(input->viewport(), &drop);
  // Runs what the pastes and the drop have left waiting, so that a load started late would also be
  // seen by the checks below.
  ProcessEvents();
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_FALSE(listener.hasPendingConnections());
  // The call above tells of connections the server has already accepted. This one asks the socket
  // itself, and the 0 means that it does not wait.
  EXPECT_FALSE(listener.waitForNewConnection(0));
  // The local picture is pasted, the web address is not.
  EXPECT_EQ(ShownPaths(*input), QStringList({m_picture, m_picture}))
      << ShownPaths(*input).join(u'|').toStdString() << " " << input->toPlainText().toStdString();
  EXPECT_EQ(view->toPlainText(), QStringLiteral("a"));
  EXPECT_TRUE(view->EmbeddedObjects().empty());
}

TEST_F(Clipboard, PasteRulesOfTheViewRoles) {
  // The clipboard offers the own format, plain text and a file at once, and the first two hold
  // different words. The text left in the input therefore tells which of them a role took.
  auto* data = new QMimeData;
  data->setData(kOwnClipboardUtf8Mime,
                QByteArrayLiteral("<VantorixQReditFormat><EditElement type=\"0\">own"
                                  "</EditElement></VantorixQReditFormat>"));
  data->setText(QStringLiteral("plain"));
  data->setUrls({QUrl::fromLocalFile(m_picture)});
  SetClipboard(data);
  struct Case {
    const char* name;
    std::function<void(CRichEditCtrlEx&)> setUp;
    QString raw;
    QString record;
    std::vector<UINT> posted;
  };
  const std::vector<Case> cases = {
      {"a conversation input", [](CRichEditCtrlEx&) {}, QStringLiteral("own"), {}, {}},
      {"an input taking files tells its window",
       [](CRichEditCtrlEx& view) { view.m_pasteFiles = true; },
       {},
       {},
       {kMsgPasteFiles}},
      {"a showing window pastes plain text",
       [](CRichEditCtrlEx& view) { view.m_viewRole = 1; },
       QStringLiteral("plain"),
       {},
       {}},
      {"a view without a menu pastes plain text",
       [](CRichEditCtrlEx& view) { view.m_noContextMenu = true; },
       QStringLiteral("plain"),
       {},
       {}},
      {"the data line pastes itself",
       [](CRichEditCtrlEx& view) { view.m_viewRole = 2; },
       {},
       QStringLiteral("paste into the data line"),
       {}},
      {"a conversation the user left takes plain text from the keys",
       [this](CRichEditCtrlEx&) { m_viewOwner.left = true; },
       QStringLiteral("plain"),
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallRecorder::Clear();
    m_owner.posted.clear();
    // Reset before the case's own set-up runs, because one of the cases sets it to true.
    m_viewOwner.left = false;
    const auto input = MakeInput();
    c.setUp(*input);
    input->setFocus();
    // Shift+Insert takes the way of the keys rather than a direct call of the paste, so the rules
    // tied to key input are covered as well.
    PressKey(input.get(), Qt::Key_Insert, Qt::ShiftModifier);
    // The messages must be delivered before m_owner.posted is compared; read earlier, the list
    // could still be empty.
    ASSERT_TRUE(DrainPostedMessages());
    EXPECT_EQ(input->toPlainText(), c.raw);
    EXPECT_EQ(RecordedLines(QStringLiteral("paste into the data line")).size(),
              c.record.isEmpty() ? 0 : 1);
    // Compares the message numbers in order and leaves their parameters aside. An empty expected
    // list means that the owner must not be told anything.
    std::vector<UINT> posted;
    for (const auto& message : m_owner.posted)
      posted.push_back(message.message);
    EXPECT_EQ(posted, c.posted);
  }
}

TEST_F(Clipboard, TheDataLineCopiesTheFileOfItsRecord) {
  const auto view = MakeView();
  view->m_viewRole = 2;
  // In the data line (role 2) a record with file state 2 is copied as its file. Nothing is
  // selected in this view, so the URL can only come from the record.
  view->m_currentFileRecord.filestate = 2;
  view->m_currentFileRecord.filename = m_picture;
  view->Copy();
  EXPECT_EQ(ClipboardData().urls(), QList<QUrl>{QUrl::fromLocalFile(m_picture)});
  // A record whose file is not there yet copies the selection instead.
  view->m_currentFileRecord.filestate = 1;
  view->textCursor().insertText(QStringLiteral("line"));
  SelectAll(*view);
  view->Copy();
  // The text must be the selected line, and no URL may be left over from the first copy: the
  // second copy replaces the clipboard and does not add to it.
  EXPECT_EQ(ClipboardData().text(), QStringLiteral("line"));
  EXPECT_TRUE(ClipboardData().urls().isEmpty());
}
