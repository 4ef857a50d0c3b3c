// The people-collecting edit: the word typed at the caret between entries, entries replacing
// the typed word, the ids of the entries still present, the hint and the change notices.

#include <gtest/gtest.h>

#include <QColor>
#include <QTextCursor>

#include "AutomatchRichEdit.h"
#include "SkinTestSupport.h"

namespace {

class AutomatchRichEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_edit.resize(200, 20);
    ShowActive(&m_edit);
    m_edit.setFocus();
  }
  void MoveCaret(int position) {
    QTextCursor cursor = m_edit.textCursor();
    cursor.setPosition(position);
    m_edit.setTextCursor(cursor);
  }

  CAutomatchRichEdit m_edit;
};

TEST_F(AutomatchRichEditTest, EntriesReplaceTheTypedWordAndKeepTheirIds) {
  TypeText(QStringLiteral("zha"));
  EXPECT_EQ(m_edit.GetTypedText(), QStringLiteral("zha"));
  m_edit.InsertEntry(11, QStringLiteral("Zhang;"));
  EXPECT_EQ(m_edit.Text(), QStringLiteral("Zhang;"));
  EXPECT_TRUE(m_edit.GetTypedText().isEmpty());
  // Typing after an entry is a new word, not part of the entry.
  TypeText(QStringLiteral("li"));
  EXPECT_EQ(m_edit.GetTypedText(), QStringLiteral("li"));
  m_edit.InsertEntry(22, QStringLiteral("Li;"));
  EXPECT_EQ(m_edit.Text(), QStringLiteral("Zhang;Li;"));
  EXPECT_EQ(m_edit.GetMatchedIds(), (std::vector<std::int32_t>{11, 22}));
  // A word typed between the two entries is the word at the caret.
  MoveCaret(6);
  TypeText(QStringLiteral("wa"));
  EXPECT_EQ(m_edit.Text(), QStringLiteral("Zhang;waLi;"));
  EXPECT_EQ(m_edit.GetTypedText(), QStringLiteral("wa"));
  m_edit.InsertEntry(33, QStringLiteral("Wang;"));
  EXPECT_EQ(m_edit.Text(), QStringLiteral("Zhang;Wang;Li;"));
  EXPECT_EQ(m_edit.GetMatchedIds(), (std::vector<std::int32_t>{11, 33, 22}));
}

TEST_F(AutomatchRichEditTest, DeletedEntriesLeaveTheIds) {
  m_edit.InsertEntry(11, QStringLiteral("Zhang;"));
  m_edit.InsertEntry(22, QStringLiteral("Li;"));
  for (int i = 0; i < 3; ++i)
    PressKey(&m_edit, Qt::Key_Backspace);
  EXPECT_EQ(m_edit.GetMatchedIds(), std::vector<std::int32_t>{11});
  m_edit.clear();
  EXPECT_TRUE(m_edit.GetMatchedIds().empty());
}

TEST_F(AutomatchRichEditTest, TheHolderHearsOfFocusAndChanges) {
  int changes = 0;
  m_edit.onChange = [&] { ++changes; };
  TypeText(QStringLiteral("ab"));
  EXPECT_EQ(changes, 2);
  m_edit.ShowHint(QStringLiteral("hint"));
  EXPECT_EQ(m_edit.Text(), QStringLiteral("hint"));
  EXPECT_EQ(m_edit.textCursor().position(), 4);
  EXPECT_TRUE(m_edit.GetMatchedIds().empty());
}

TEST_F(AutomatchRichEditTest, TextTypedIntoTheEmptiedHintIsNotGrey) {
  m_edit.ShowHint(QStringLiteral("hint"));
  m_edit.clear();
  TypeText(QStringLiteral("ab"));
  QTextCursor cursor(m_edit.document());
  cursor.setPosition(1);
  EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0, 0, 0));
}

}  // namespace
