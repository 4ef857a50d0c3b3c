// The capture as the conversation windows reach it: registered for as long as it lives, and on
// a desktop without a readable screen (the tests' offscreen platform) it tells the user why and
// returns nothing, leaving the clipboard alone.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTimer>

#include "CaptureWindowForChat.h"
#include "MsgBoxDlg.h"
#include "SkinTestSupport.h"

namespace {

TEST(CaptureWindowForChat, OffTheX11DesktopTellsWhyAndReturnsNoPicture) {
  TestSkin skin;
  QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
  {
    CaptureWindowForChat capture;
    ASSERT_EQ(&CaptureWindowCalls::Current(), &capture);
    QString told;
    QTimer::singleShot(0, [&told] {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = dynamic_cast<CMsgBoxDlg*>(window);
        if (!box || !box->isVisible()) continue;
        told = box->m_strText;
        PressKey(box, Qt::Key_Escape);
      }
    });
    EXPECT_TRUE(CaptureWindowCalls::Current().RunCapture(nullptr).isNull());
    EXPECT_TRUE(told.startsWith(QStringLiteral("无法截图："))) << told.toStdString();
    EXPECT_TRUE(told.contains(QLatin1String("X11"))) << told.toStdString();
  }
  EXPECT_FALSE(CaptureWindowCalls::Registered());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

}  // namespace
