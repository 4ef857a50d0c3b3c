// The plain rich edit: RTF in and out, the typing rules of its fixed format, paste of RTF and
// plain text (never HTML), the read-only refusals and links.

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QTcpServer>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTimer>

#include "MessageViewFixture.h"
#include "RichEditEx.h"
#include "SkinTestSupport.h"

namespace {

class RichEditEx : public MessageViewFixture {
 protected:
  // The edit is shown, made active and given the focus because the tests drive it with key
  // presses, which need a focused widget to go to.
  std::unique_ptr<CRichEditEx> MakeEdit() {
    auto edit = std::make_unique<CRichEditEx>();
    edit->resize(320, 120);
    ShowActive(edit.get());
    edit->setFocus();
    return edit;
  }
  static QTextCharFormat FormatAt(const CRichEditEx& edit, int position) {
    QTextCursor cursor(edit.document());
    // QTextCursor::charFormat() describes the character before the cursor. Standing one further on
    // makes the function answer for the character at the given position, so 0 means the first.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
  }
};

const QString kBoldRtf = QStringLiteral(
    "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
    "{\\colortbl ;\\red200\\green0\\blue0;}\\f0\\fs24\\cf1\\b Bold\\b0  plain\\par "
    "\\u20320?\\u22909?}");

}  // namespace

TEST_F(RichEditEx, RtfGoesInAndComesOutWithItsFormats) {
  const auto edit = MakeEdit();
  edit->SetRtf(kBoldRtf);
  EXPECT_EQ(edit->toPlainText(), QStringLiteral("Bold plain\n你好"));
  EXPECT_EQ(FormatAt(*edit, 0).fontWeight(), QFont::Bold);
  EXPECT_EQ(FormatAt(*edit, 0).foreground().color(), QColor(200, 0, 0));
  EXPECT_EQ(FormatAt(*edit, 0).fontPointSize(), 12.0);
  EXPECT_NE(FormatAt(*edit, 5).fontWeight(), QFont::Bold);
  const auto other = MakeEdit();
  other->SetRtf(edit->GetRtf());
  // Compares the runs and not the RTF strings, since the same content can be written as RTF in
  // more than one way.
  EXPECT_EQ(other->Runs(), edit->Runs());
  EXPECT_GT(CountPixels(edit->grab().toImage(), QColor(200, 0, 0), 40), 20);
  SaveViewScreenshot(edit->grab().toImage(), QStringLiteral("messageview-plain-rich-edit"));
  edit->SetRtf(QString());
  EXPECT_TRUE(edit->document()->isEmpty());
}

TEST_F(RichEditEx, NewContentPutsTheCaretAtTheStartAndLaysOutOnlyWhatIsShownAtOnce) {
  const auto edit = MakeEdit();
  std::vector<RtfRun> runs;
  // Three thousand lines are far more than an edit 120 high can show, so laying out only the
  // visible part leaves the end untouched.
  for (int i = 0; i < 3000; ++i)
    runs.push_back({QStringLiteral("line %1\n").arg(i), {}});
  edit->SetRtf(WriteRtf(runs));
  EXPECT_EQ(edit->textCursor().position(), 0);
  EXPECT_FALSE(edit->document()->isUndoAvailable());
  EXPECT_GT(edit->document()->firstBlock().layout()->lineCount(), 0);
  // The last line break leaves an empty closing block, so the last line with text is the one
  // before it. A count of 0 means it has no layout yet. The check comes before the typing, which
  // could let the layout go on.
  EXPECT_EQ(edit->document()->lastBlock().previous().layout()->lineCount(), 0);
  // Typing goes in at the caret, in the order typed.
  TypeKeys(edit.get(), QStringLiteral("ab"));
  // Both letters must land at the start and in this order. A caret put back to 0 after each key
  // would give ba.
  EXPECT_TRUE(edit->toPlainText().startsWith(QStringLiteral("abline 0\nline 1\n")))
      << qPrintable(edit->toPlainText().left(20));
}

TEST_F(RichEditEx, TypedLettersAndDigitsFollowTheTypingRules) {
  struct Case {
    const char* name;
    bool fixed;
    QString typed;
    bool bold;  // the typed character's weight
  };
  const std::vector<Case> cases = {
      {"a letter after bold text stays bold", false, QStringLiteral("a"), true},
      {"a digit takes the fixed format", true, QStringLiteral("7"), false},
      {"a letter takes the fixed format", true, QStringLiteral("Z"), false},
      {"a space keeps the format at the caret", true, QStringLiteral(" "), true},
      {"punctuation keeps the format at the caret", true, QStringLiteral("!"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto edit = MakeEdit();
    // The fixed format is set in every case, including the one with the flag off. That case keeps
    // its bold, which shows that the format alone does nothing until m_useFixedFormat is on.
    edit->SetTextFont(QStringLiteral("Tahoma"), 180, Qt::black);
    edit->m_useFixedFormat = c.fixed;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Leaves the caret right behind a bold B, where Qt would by itself continue in bold. The typed
    // character at position 1 is therefore light only if the fixed format was applied.
    QTextCursor cursor = edit->textCursor();
    cursor.insertText(QStringLiteral("B"), bold);
    edit->setTextCursor(cursor);
    TypeKeys(edit.get(), c.typed);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("B") + c.typed);
    EXPECT_EQ(FormatAt(*edit, 1).fontWeight() == QFont::Bold, c.bold);
  }
}

TEST_F(RichEditEx, PasteTakesRtfOrPlainTextAndNeverHtml) {
  // A real server on a free local port stands in for the web. Any attempt to load the pictures
  // named in the pasted content would show up as a connection.
  QTcpServer listener;
  ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
  const QString web = QStringLiteral("http://127.0.0.1:%1/p.png").arg(listener.serverPort());
  const QString picture = WritePicture(QStringLiteral("pics/p.png"), QSize(20, 20), Qt::red);
  // The RTF carries a field that names a picture on the web and an embedded picture, with the bold
  // word behind them. Only that word may arrive in the edit.
  const QString fieldRtf = QStringLiteral(
                               "{\\rtf1{\\field{\\*\\fldinst INCLUDEPICTURE \"%1\" \\\\d}"
                               "{\\fldrslt }}{\\pict\\pngblip 00}\\b rich}")
                               .arg(web);
  struct Case {
    const char* name;
    QString rtf;
    QString html;
    QString text;
    bool allowRtf;
    QString pasted;
    bool bold;
  };
  // The second row has other words as plain text than as RTF, so the result tells which form was
  // used. The third shows that switching RTF paste off only sets a preference: with no plain text
  // on the clipboard, the RTF still goes in with its formats.
  const std::vector<Case> cases = {
      {"rich text keeps its formats",
       fieldRtf,
       {},
       QStringLiteral("rich"),
       true,
       QStringLiteral("rich"),
       true},
      {"with rich paste off, plain text",
       fieldRtf,
       {},
       QStringLiteral("plain"),
       false,
       QStringLiteral("plain"),
       false},
      {"rich text when there is no plain text",
       fieldRtf,
       {},
       {},
       false,
       QStringLiteral("rich"),
       true},
      {"HTML pastes as its plain text",
       {},
       QStringLiteral("<img src=\"%1\"><img src=\"file://%2\"><b>h</b>").arg(web, picture),
       QStringLiteral("h"),
       true,
       QStringLiteral("h"),
       false},
      {"HTML alone pastes nothing",
       {},
       QStringLiteral("<img src=\"%1\"><img src=\"file://%2\">").arg(web, picture),
       {},
       true,
       {},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The clipboard takes ownership in setMimeData(), so this object must not be deleted here.
    // Each form is added only when the case has one, since an empty one could still count as
    // present.
    auto* mime = new QMimeData;
    if (!c.rtf.isEmpty()) mime->setData(QStringLiteral("text/rtf"), c.rtf.toLatin1());
    if (!c.html.isEmpty()) mime->setHtml(c.html);
    if (!c.text.isEmpty()) mime->setText(c.text);
    QGuiApplication::clipboard()->setMimeData(mime);
    const auto edit = MakeEdit();
    edit->m_allowRtfPaste = c.allowRtf;
    PressKey(edit.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->toPlainText(), c.pasted);
    if (!c.pasted.isEmpty()) {
      EXPECT_EQ(FormatAt(*edit, 0).fontWeight() == QFont::Bold, c.bold);
    }
  }
  // Gives a load that was only queued by the paste the chance to start. The wait of 0 then picks
  // up a connection that has just come in, without delaying the test.
  ProcessEvents();
  EXPECT_FALSE(listener.hasPendingConnections());
  EXPECT_FALSE(listener.waitForNewConnection(0));
}

TEST_F(RichEditEx, AReadOnlyEditRefusesPasteAndCut) {
  QGuiApplication::clipboard()->setText(QStringLiteral("x"));
  const auto edit = MakeEdit();
  // This is the edit's own flag; Qt's read-only setting is not touched. Setting text from code
  // still works, as the next line shows, while the keys for paste and cut are refused.
  edit->m_readOnly = 1;
  edit->setPlainText(QStringLiteral("keep"));
  // With everything selected, an accepted paste would replace the text by x and an accepted cut
  // would empty it, so either one would show.
  edit->selectAll();
  PressKey(edit.get(), Qt::Key_V, Qt::ControlModifier);
  PressKey(edit.get(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(edit->toPlainText(), QStringLiteral("keep"));
  // Copy still works, and carries RTF.
  PressKey(edit.get(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("keep"));
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("text/rtf")));
}

TEST_F(RichEditEx, TheContextMenuGreysWhatCannotBeDone) {
  struct Case {
    const char* name;
    int readOnly;
    bool selected;
    std::vector<bool> enabled;  // cut, copy, paste, select all
  };
  const std::vector<Case> cases = {
      {"nothing selected", 0, false, {false, false, true, true}},
      {"a selection", 0, true, {true, true, true, true}},
      {"a read-only selection", 1, true, {false, true, true, true}},
  };
  // Puts text on the clipboard so that paste has something to offer and its state depends on the
  // edit alone.
  QGuiApplication::clipboard()->setText(QStringLiteral("x"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto edit = MakeEdit();
    edit->m_readOnly = c.readOnly;
    edit->setPlainText(QStringLiteral("text"));
    if (c.selected) edit->selectAll();
    QStringList texts;
    std::vector<bool> enabled;
    // The menu runs its own event loop, so sendEvent() below does not return until the menu
    // closes. The check is queued beforehand and runs inside that loop, which also keeps the
    // captured locals alive while it works. Without the close() the test would hang.
    QTimer::singleShot(0, [&] {
      QMenu* menu = WaitForOpenMenu();
      ASSERT_TRUE(menu);
      texts = MenuTexts(*menu);
      for (const QAction* action : menu->actions())
        if (!action->isSeparator()) enabled.push_back(action->isEnabled());
      menu->close();
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                            edit->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit->viewport(), &click);
    EXPECT_EQ(texts, QStringList({QStringLiteral("剪切(&T)"), QStringLiteral("复制(&C)"),
                                  QStringLiteral("粘贴(&P)"), QStringLiteral("-"),
                                  QStringLiteral("全选(&A)")}));
    EXPECT_EQ(enabled, c.enabled);
  }
}

TEST_F(RichEditEx, WebAddressesOpenInTheBrowserOnly) {
  const auto edit = MakeEdit();
  edit->SetRtf(QStringLiteral("{\\rtf1 see http://example.com/a and file:///etc/passwd}"));
  const auto click = [&](int position) {
    QTextCursor at(edit->document());
    at.setPosition(position);
    const QPoint point = edit->cursorRect(at).center() + QPoint(2, 0);
    PressMouse(edit->viewport(), point);
    ReleaseMouse(edit->viewport(), point);
  };
  // The http address covers positions 4 to 23, so 8 is inside it, and the file address starts at
  // 29, so 30 is inside that one. The small shift to the right in the helper puts the press on the
  // character and not on the gap before it.
  click(8);
  click(30);
  EXPECT_EQ(m_opener.opened, QStringList{QStringLiteral("http://example.com/a")});
}
