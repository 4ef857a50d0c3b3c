// The first windows a user sees are legible, measured on their pixels with the WCAG contrast
// ratio: the primary button is filled and its white text stands out (4.5:1), a button's shape
// stands out from what it stands on (3:1), and body and secondary text reach 4.5:1 on their
// paper.

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <vector>

#include "ExitTipDlg.h"
#include "LoginWindowFixture.h"
#include "MsgBoxDlg.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "UserSetup.h"
#include "WcagContrast.h"

namespace {

constexpr double kText = 4.5;
constexpr double kShape = 3.0;

// What a window shows in one area and the contrast it must reach there.
struct Reading {
  const char* role;
  QRect area;
  double minimum;
};

void ExpectLegible(const QImage& face, const char* window, const std::vector<Reading>& readings) {
  for (const Reading& r : readings) {
    const TextColours t = MeasureText(face, r.area);
    EXPECT_NE(t.ink, t.paper) << window << ": nothing drawn as " << r.role;
    EXPECT_GE(t.Contrast(), r.minimum)
        << window << ": " << r.role << " " << qPrintable(t.ink.name()) << " on "
        << qPrintable(t.paper.name());
  }
}

// A button's face without its rounded corners, and the fill it has there.
QRect Face(const CExControl& button) {
  return button.ClientRect().adjusted(4, 4, -4, -4);
}
QColor Fill(const QImage& face, const CExControl& button) {
  return MeasureText(face, Face(button)).paper;
}

INT_PTR RunModal(CExDialog& dialog, const std::function<void()>& drive) {
  QTimer::singleShot(0, &dialog, [&] {
    ShowActive(&dialog);
    ProcessEvents();
    drive();
  });
  return dialog.DoModal();
}

}  // namespace

TEST_F(LoginWindowTest, TheSignInFormIsLegibleInEveryState) {
  CLoginDlg& window = Open();
  const CExControl& signIn = window.Element(3);
  // Nothing typed: the disabled sign-in button keeps its filled shape on the white form.
  QImage face = Grab(&window);
  const QColor paper = face.pixelColor(12, 450);
  EXPECT_FALSE(signIn.m_bEnabled);
  EXPECT_GE(ContrastRatio(Fill(face, signIn), paper), 2.0)
      << qPrintable(Fill(face, signIn).name()) << " on " << qPrintable(paper.name());
  ExpectLegible(
      face, "login form",
      {
          {"remember-password caption", window.Element(6).ClientRect().adjusted(18, 0, 0, 0),
           kText},
          {"automatic-login caption", window.Element(7).ClientRect().adjusted(18, 0, 0, 0), kText},
      });

  FillForm(kAccount, kPassword);
  ASSERT_TRUE(signIn.m_bEnabled);
  face = Grab(&window);
  EXPECT_GE(ContrastRatio(Fill(face, signIn), paper), kShape);
  ExpectLegible(face, "login form, filled in", {{"sign-in caption", Face(signIn), kText}});
  MoveMouse(&window, signIn.ClientRect().center());
  ProcessEvents();
  ExpectLegible(Grab(&window), "login form, sign-in hot",
                {{"sign-in caption", Face(signIn), kText}});
}

namespace {

// The height of the ink drawn in an area: the rows holding a pixel a quarter of the way from
// the paper to the ink or more.
int InkHeight(const QImage& face, const QRect& area) {
  const TextColours t = MeasureText(face, area);
  const double paper = RelativeLuminance(t.paper);
  const double reach = std::abs(RelativeLuminance(t.ink) - paper);
  int top = -1, bottom = -1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (std::abs(RelativeLuminance(face.pixelColor(x, y)) - paper) < reach / 4) continue;
      if (top < 0) top = y;
      bottom = y;
    }
  }
  return top < 0 ? 0 : bottom - top + 1;
}

}  // namespace

// The sign-in label is large bold text (its characters' ink 16 pixels high or more, as at 19
// pixels and more) and reads in its strokes, not only in its darkest pixel: half of its stroke
// pixels stand at 3:1 or more on the fill, hot or not. Disabled, the button changes its fill,
// not only its label's tint: a pale fill, far lighter than the accent.
TEST_F(LoginWindowTest, TheSignInLabelReadsAndItsDisabledStateShows) {
  CLoginDlg& window = Open();
  const CExControl& signIn = window.Element(3);
  ASSERT_FALSE(signIn.m_bEnabled);
  QImage face = Grab(&window);
  const QColor disabledFill = Fill(face, signIn);
  SaveScreenshot(face.copy(signIn.ClientRect()), QStringLiteral("LoginDlg-signin-disabled"));
  FillForm(kAccount, kPassword);
  ASSERT_TRUE(signIn.m_bEnabled);
  face = Grab(&window);
  const QColor enabledFill = Fill(face, signIn);
  SaveScreenshot(face.copy(signIn.ClientRect()), QStringLiteral("LoginDlg-signin-enabled"));
  EXPECT_GE(InkHeight(face, Face(signIn)), 16);
  EXPECT_GE(StrokeContrast(face, Face(signIn)), kShape);
  MoveMouse(&window, signIn.ClientRect().center());
  ProcessEvents();
  EXPECT_GE(StrokeContrast(Grab(&window), Face(signIn)), kShape);
  EXPECT_GT(RelativeLuminance(disabledFill), RelativeLuminance(enabledFill));
  EXPECT_GE(ContrastRatio(disabledFill, enabledFill), 1.5)
      << qPrintable(disabledFill.name()) << " and " << qPrintable(enabledFill.name());
}

TEST_F(LoginWindowTest, TheSigningInStateIsLegible) {
  m_window = std::make_unique<CLoginDlg>();
  CLoginDlg& window = *m_window;
  QTimer::singleShot(0, &window, [&] {
    FillForm(kAccount, kPassword);
    window.DoLogin();
    ASSERT_EQ(window.m_nLoginState, 2);
    const QImage face = Grab(&window);
    const CExControl& cancel = window.Element(4);
    EXPECT_GE(ContrastRatio(Fill(face, cancel), face.pixelColor(12, 450)), kShape);
    ExpectLegible(face, "signing in",
                  {
                      {"cancel caption", Face(cancel), kText},
                      {"signing-in line", QRect(10, 235, 299, 20), kText},
                  });
  });
  EXPECT_EQ(window.DoModal(), IDOK);
}

// The small dialogs: the primary button filled with white text, the other buttons, the title
// on its band and the body text.
TEST(Legibility, TheDialogsButtonsTitlesAndTextAreLegible) {
  GeneratedSkin skin;
  {
    CMsgBoxDlg box(nullptr, QStringLiteral("确定要删除这条记录吗？\n删除后不能恢复。"),
                   QStringLiteral("删除记录"), 1, true);
    RunModal(box, [&] {
      const QImage face = Grab(&box);
      SaveScreenshot(face, QStringLiteral("legibility-msgbox"));
      EXPECT_GE(ContrastRatio(Fill(face, box.m_btnFirst), face.pixelColor(5, face.height() - 10)),
                kShape);
      ExpectLegible(face, "message box",
                    {
                        {"primary button", Face(box.m_btnFirst), kText},
                        {"second button", Face(box.m_btnThird), kText},
                        {"title", box.m_lblCaption.ClientRect(), kText},
                        {"text", QRect(16, 58, box.width() - 32, box.height() - 58 - 60), kText},
                    });
      box.EndDialog(IDCANCEL);
    });
  }
  {
    QTemporaryDir dir;
    UserSetup setup;
    setup.SetFilePath(dir.filePath(QStringLiteral("setup.ini")));
    CExitTipDlg tip(setup);
    RunModal(tip, [&] {
      const QImage face = Grab(&tip);
      SaveScreenshot(face, QStringLiteral("legibility-exit-tip"));
      using Id = CExitTipDlg::Element;
      ExpectLegible(face, "exit tip",
                    {
                        {"primary button", Face(tip.ElementAt(Id::kOk)), kText},
                        {"second button", Face(tip.ElementAt(Id::kCancel)), kText},
                        {"title", tip.ElementAt(Id::kTitle).ClientRect(), kText},
                        {"question", tip.ElementAt(Id::kQuestion).ClientRect(), kText},
                    });
      tip.EndDialog(IDCANCEL);
    });
  }
}
