/*
 * Grabs the placeholder main window as an image to check its header colour and account text, then
 * posts the quit link's click and waits for the window to go.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "AppGlobals.h"
#include "Colorref.h"
#include "PlaceholderMainWnd.h"
#include "SessionPaths.h"
#include "SharedFonts.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"
#include "TestSupport.h"

namespace {

TEST(PlaceholderMainWndTest, NamesTheAccountAndQuitsByItsLink) {
  SetSkinFolder("default");
  LoadSkinColors();
  CreateSharedFonts();
  SessionPaths::SetAccount(QStringLiteral("alice@demo.pelquardo"));
  CPlaceholderMainWnd window;
  ASSERT_TRUE(window.Create());
  EXPECT_EQ(window.windowTitle(), g_strTitleName);
  const QImage picture = window.grab().toImage();
  QDir().mkpath(qEnvironmentVariable("PQ_TEST_BINARY_DIR") + "/screenshots");
  picture.save(qEnvironmentVariable("PQ_TEST_BINARY_DIR") + "/screenshots/PlaceholderMainWnd.png");
  // The title band in the skin's first colour; the account line drawn in dark text below it.
  EXPECT_EQ(picture.pixelColor(2, 2), ColorFromRef(g_skinColors.qcolor[1]));
  bool textDrawn = false;
  // One dark pixel in x 10 to 119, y 44 to 63 is enough and ends both loops; the wording is not
  // checked.
  for (int x = 10; x < 120 && !textDrawn; ++x) {
    for (int y = 44; y < 64 && !textDrawn; ++y)
      textDrawn = picture.pixelColor(x, y).lightness() < 100;
  }
  EXPECT_TRUE(textDrawn);

  // A window never shown would let the wait below pass at once.
  ASSERT_TRUE(window.isVisible());
  PostMessage(window.GetSafeHwnd(), WM_CONTROL_CLICK, 0, CPlaceholderMainWnd::kQuitId);
  EXPECT_TRUE(WaitUntil([&] { return !window.isVisible(); }));
  // The account is set through a static call and outlives the window, so it is cleared for later
  // tests.
  SessionPaths::SetAccount({});
}

}  // namespace
