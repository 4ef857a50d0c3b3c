#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "CaretRest.h"
#include "TestSupport.h"

namespace {

// The object of a text input that blinks its caret (Qt's line or text control).
QObject* CaretOwner(QWidget* input) {
  for (QObject* child : input->findChildren<QObject*>()) {
    const QByteArray name = child->metaObject()->className();
    if (name == "QWidgetLineControl" || name == "QWidgetTextControl") return child;
  }
  return nullptr;
}

void PressKey(QWidget* input) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QApplication::sendEvent(input, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QApplication::sendEvent(input, &release);
}

void Click(QWidget* input) {
  const QPoint at = input->rect().center();
  QMouseEvent press(QEvent::MouseButtonPress, at, input->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(input, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, input->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(input, &release);
}

bool Blinks(QObject* owner) {
  return !QAbstractEventDispatcher::instance()->registeredTimers(owner).isEmpty();
}

// Whether the caret's column of the text edit is drawn dark (the caret shows).
bool CaretShows(QTextEdit& edit) {
  const QRect caret = edit.cursorRect();
  const QImage picture = edit.viewport()->grab().toImage();
  for (int y = caret.top(); y <= caret.bottom(); ++y)
    for (int x = caret.left(); x <= caret.right() + 1; ++x)
      if (picture.rect().contains(x, y) && qGray(picture.pixel(x, y)) < 100) return true;
  return false;
}

class CaretRestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    QGuiApplication::styleHints()->setCursorFlashTime(1000);
    auto* layout = new QVBoxLayout(&m_window);
    layout->addWidget(&m_line);
    layout->addWidget(&m_text);
    m_window.resize(240, 160);
    m_window.show();
    m_window.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &m_window; }));
  }
  void TearDown() override { QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime); }

  int m_flashTime = 0;
  QWidget m_window;
  QLineEdit m_line;
  QTextEdit m_text;
};

}  // namespace

// The focused input's caret blinks after input, rests shown once no input came for the rest
// time, and blinks again at the next key or click; the other inputs follow the same time.
TEST_F(CaretRestTest, TheCaretStopsBlinkingWithoutInputAndBlinksAgainOnAKeyOrClick) {
  m_text.setFocus();
  ASSERT_TRUE(WaitUntil([&] { return m_text.hasFocus(); }));
  QObject* const textCaret = CaretOwner(&m_text);
  ASSERT_NE(textCaret, nullptr);
  ASSERT_TRUE(Blinks(textCaret));

  CaretRest rest(50);
  ASSERT_TRUE(WaitUntil([&] { return rest.Resting(); }));
  EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 0);
  EXPECT_FALSE(Blinks(textCaret));
  EXPECT_TRUE(CaretShows(m_text));

  PressKey(m_text.viewport());
  EXPECT_FALSE(rest.Resting());
  EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 1000);
  EXPECT_TRUE(Blinks(textCaret));
  EXPECT_EQ(m_text.toPlainText(), QStringLiteral("a"));

  // At rest again, the focus moving to the other input keeps its caret still; a click on it
  // makes it blink.
  ASSERT_TRUE(WaitUntil([&] { return rest.Resting(); }));
  m_line.setFocus();
  ASSERT_TRUE(WaitUntil([&] { return m_line.hasFocus(); }));
  QObject* const lineCaret = CaretOwner(&m_line);
  ASSERT_NE(lineCaret, nullptr);
  EXPECT_FALSE(Blinks(lineCaret));
  Click(&m_line);
  EXPECT_FALSE(rest.Resting());
  EXPECT_TRUE(Blinks(lineCaret));
  ASSERT_TRUE(WaitUntil([&] { return rest.Resting(); }));
  EXPECT_FALSE(Blinks(lineCaret));
}

// Gone, it leaves the caret blinking at the flash time it found.
TEST_F(CaretRestTest, TheFlashTimeComesBackWhenTheRestEnds) {
  {
    CaretRest rest(10);
    ASSERT_TRUE(WaitUntil([&] { return rest.Resting(); }));
  }
  EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 1000);
}
