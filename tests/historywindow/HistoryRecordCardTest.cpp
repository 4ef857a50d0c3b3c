// The message manager's record card on its own: the header band it fills and clears, the
// view each category shows, a broadcast's searched words marked wherever they occur, a
// system message in its two colours, and the one file card a file row replaces.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QWidget>

#include "ExControl.h"
#include "FileLogItemData.h"
#include "HistoryKind.h"
#include "HistoryListModel.h"
#include "HistoryRecordCard.h"
#include "RichEditEx.h"
#include "ShowFileControl.h"
#include "SkinTestSupport.h"
#include "WcagContrast.h"

namespace {

using namespace HistoryKind;

// Exercises the record card by itself, on a bare window and with three plain elements handed to it
// for the summary and the two times. SetUp lays out the window and gives the card that geometry;
// the tests then show or clear something and read the result back from the elements, the views or
// a grabbed picture. One card serves a whole test, so a later case also depends on the card
// replacing what was shown before.
class HistoryRecordCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_window.resize(872, 580);
    MsgRecordLayout::Geometry geometry = MsgRecordLayout::LayOut(m_window.size(), 270, true);
    m_card.PlaceBand(geometry);
    m_card.PlaceViews(geometry, true);
  }
  QStringList Band() {
    // Participants, start, end, summary: the order of ShowHeader's arguments, not the order in
    // which the card is given its elements.
    return {m_card.ParticipantsEdit().text(), m_start.m_strText, m_end.m_strText,
            m_summary.m_strText};
  }
  static HistoryRecord Broadcast(const QString& content) {
    HistoryRecord record;
    record.kind = kBroadcast;
    record.names = QStringLiteral("Bob");
    record.content = content;
    record.style = QStringLiteral("0,0,0,0,200,0,宋体");
    record.summary = QStringLiteral("通知");
    record.firstTime = 1765000000;
    return record;
  }
  QStringList Marked() {
    QStringList marked;
    // Extra selections are painted over the text and are not part of the document, so marks can be
    // read here while toPlainText() still equals the record's content.
    for (const QTextEdit::ExtraSelection& mark : m_card.BroadcastView().extraSelections())
      marked << mark.cursor.selectedText();
    return marked;
  }

  QWidget m_window;
  CExControl m_summary, m_start, m_end;
  // Declared last because it is built from the window and the elements above it; it is therefore
  // also destroyed before them.
  HistoryRecordCard m_card{&m_window, {m_summary, m_start, m_end}};
};

TEST_F(HistoryRecordCardTest, TheBandIsFilledAndCleared) {
  m_card.ShowHeader(u"Alice; Bob"_qs, 1765000000, 1765003600, u"hello"_qs);
  EXPECT_EQ(Band(), (QStringList{u"Alice; Bob"_qs, HistoryListModel::TimeText(1765000000),
                                 HistoryListModel::TimeText(1765003600), u"hello"_qs}));
  m_card.ClearHeader();
  EXPECT_EQ(Band(), (QStringList{{}, {}, {}, {}}));
}

TEST_F(HistoryRecordCardTest, EachCategoryShowsItsOwnView) {
  // isVisible() is false for a child of a hidden window, so without this the last check below
  // would hold whatever the card did.
  ShowActive(&m_window);
  struct Case {
    int kind;
    QWidget* shown;
  };
  const Case cases[] = {{kFile, &m_card.FileView()},
                        {kBroadcast, &m_card.BroadcastView()},
                        {kSingle, nullptr},
                        {kMultiPerson, nullptr}};
  for (const Case& c : cases) {
    m_card.ChooseView(c.kind);
    EXPECT_EQ(m_card.ShownView(), c.shown) << c.kind;
  }
  // The band's participants show with the band.
  m_card.PlaceViews(MsgRecordLayout::LayOut(m_window.size(), 270, false), false);
  EXPECT_FALSE(m_card.ParticipantsEdit().isVisible());
}

TEST_F(HistoryRecordCardTest, EverySearchedOccurrenceIsMarkedWhateverItsCase) {
  struct Case {
    const char* content;
    const char* filter;
    QStringList marked;
  };
  // Matching ignores case and a mark holds the text as written: "ab" is found in "xABab aba" at 1,
  // 3 and 6. Hits may overlap: "aa" starts in "aaa" at 0 and at 1, giving two marks. An empty
  // filter marks nothing.
  const Case cases[] = {
      {"xABab aba", "ab", {"AB", "ab", "ab"}},
      {"aaa", "aa", {"aa", "aa"}},
      {"nothing here", "zz", {}},
      {"any words", "", {}},
  };
  for (const Case& c : cases) {
    m_card.ShowBroadcastRecord(Broadcast(QString::fromUtf8(c.content)),
                               QString::fromUtf8(c.filter));
    EXPECT_EQ(m_card.BroadcastView().toPlainText(), QString::fromUtf8(c.content));
    EXPECT_EQ(Marked(), c.marked) << c.content;
    EXPECT_EQ(m_summary.m_strText, "通知");
  }
  // The marks are drawn in yellow.
  ShowActive(&m_window);
  m_card.ShowBroadcastRecord(Broadcast(u"mark this word"_qs), u"this"_qs);
  ProcessEvents();
  QWidget* viewport = m_card.BroadcastView().viewport();
  EXPECT_TRUE(HasInk(Grab(viewport), viewport->rect(), QColor(255, 255, 0)));
}

TEST_F(HistoryRecordCardTest, ASystemMessageHasItsFirstLineInOrangeAndNoBand) {
  HistoryRecord record = Broadcast(u"标题\r\n正文"_qs);
  record.names = u"系统; 通知"_qs;
  // The filter does occur in the body, so the empty list of marks expected below means that a
  // system message is left unmarked, not that nothing matched.
  m_card.ShowBroadcastRecord(record, u"正文"_qs);
  QTextCursor cursor(m_card.BroadcastView().document());
  cursor.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(255, 102, 0));
  cursor.movePosition(QTextCursor::End);
  EXPECT_TRUE(Marked().isEmpty());
  // The rest reads at 4.5:1 or more on the view.
  ShowActive(&m_window);
  ProcessEvents();
  QTextCursor body(m_card.BroadcastView().document());
  body.setPosition(static_cast<int>(m_card.BroadcastView().toPlainText().indexOf(u"正文")));
  // cursorRect() gives only the caret's narrow box; the boxes before the first and after the
  // second character, united, cover the word. They are in viewport coordinates, hence the grab of
  // the viewport.
  QRect area = m_card.BroadcastView().cursorRect(body);
  body.setPosition(body.position() + 2);
  area = area.united(m_card.BroadcastView().cursorRect(body));
  const TextColours rest = MeasureText(Grab(m_card.BroadcastView().viewport()), area);
  EXPECT_NE(rest.ink, rest.paper);
  EXPECT_GE(rest.Contrast(), 4.5) << rest.ink.name().toStdString() << " on "
                                  << rest.paper.name().toStdString();
  EXPECT_EQ(Band(), (QStringList{{}, {}, {}, {}}));
}

TEST_F(HistoryRecordCardTest, AFileRowReplacesTheOneCard) {
  CShowFileControl& view = m_card.FileView();
  HistoryRecord record;
  record.kind = kFile;
  record.fileId = 7;
  record.path = u"/home/a/docs/报告.txt"_qs;
  record.fileSize = 2048;
  record.names = u"Alice"_qs;
  record.firstTime = 1765000000;
  m_card.ShowFileRecord(record);
  record.fileId = 8;
  record.path = u"/home/a/other.txt"_qs;
  // The second record must take the first one's place: the count stays 1, and the card's file name
  // is the last part of the new path.
  m_card.ShowFileRecord(record);
  ASSERT_EQ(view.GetCount(), 1);
  const FileLogItemData* shown = view.ItemRecord(view.GetRootItem());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->fileId, 8);
  EXPECT_EQ(shown->fileName, "other.txt");
  EXPECT_EQ(shown->fullPath, "/home/a/other.txt");
  EXPECT_EQ(m_start.m_strText, m_end.m_strText) << "a file has one time";
  m_card.ClearFile();
  EXPECT_EQ(view.GetRootItem(), HTREEITEM{});
}

}  // namespace
