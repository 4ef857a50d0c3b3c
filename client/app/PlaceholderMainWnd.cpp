/*
 * Shows a small window that stands for the signed-in account until it is told to end. Run blocks
 * in DoModal, with the window on its stack. The quit link, a Quit command from the account's
 * InstanceChannel and the window watch all lead to EndDialog, which lets Run return.
 */
#include "PlaceholderMainWnd.h"

#include <QPainter>
#include <QTimer>

#include "AppGlobals.h"
#include "Colorref.h"
#include "InstanceChannel.h"
#include "SessionPaths.h"
#include "SharedFonts.h"
#include "SkinFiles.h"
#include "WindowWatch.h"

CPlaceholderMainWnd::CPlaceholderMainWnd() = default;
CPlaceholderMainWnd::~CPlaceholderMainWnd() = default;

void CPlaceholderMainWnd::Run() {
  CPlaceholderMainWnd window;
  window.DoModal();
}

bool CPlaceholderMainWnd::OnInitDialog() {
  CExDialog::OnInitDialog();
  setWindowTitle(g_strTitleName);
  resize(280, 120);
  m_quit.m_nKind = CExControl::kLink;
  m_quit.m_nID = kQuitId;
  m_quit.SetText(QStringLiteral("退出"));
  m_quit.m_font = SharedFont(2);
  m_quit.m_clrText = RGB(0, 102, 204);
  m_quit.m_bHandCursor = true;
  // The link ends at x 266 and y 110, inside the 280 by 120 window; a new window size needs new
  // numbers here.
  m_quit.m_nX = 226;
  m_quit.m_nY = 92;
  m_quit.m_nWidth = 40;
  m_quit.m_nHeight = 18;
  AddControl(kQuitId, &m_quit);

  // The callback captures this, and the window owns the channel. Listening starts last, once the
  // window is set up. Commands other than these two are ignored.
  m_channel = std::make_unique<InstanceChannel>(
      SessionPaths::Account(), [this](InstanceCommand command, std::uint32_t) {
        if (command == InstanceCommand::Quit) {
          EndDialog(IDOK);
        } else if (command == InstanceCommand::ShowYourself) {
          // Restores a minimised window first, since raising alone would not bring it back.
          showNormal();
          raise();
          activateWindow();
        }
      });
  m_channel->Listen();

  return true;
}

void CPlaceholderMainWnd::showEvent(QShowEvent* event) {
  CExDialog::showEvent(event);
  // Nobody is at the screen: the program ends once the window has been recorded (the watch
  // saw the showing first and records it before this runs).
  if (WindowWatch::Active()) QTimer::singleShot(0, this, [this] { EndDialog(IDOK); });
}

bool CPlaceholderMainWnd::OnControlClick(int id) {
  if (id == kQuitId) EndDialog(IDOK);
  return true;
}

// Paints the background and texts first, so that the quit link is drawn on top.
void CPlaceholderMainWnd::DrawDialog(QPainter* dc) {
  const QRect area = rect();
  dc->fillRect(area, Qt::white);
  const QRect band(0, 0, area.width(), 30);
  dc->fillRect(band, ColorFromRef(g_skinColors.qcolor[1]));
  dc->setFont(SharedFont(0));
  dc->setPen(QColor(40, 40, 40));
  dc->drawText(band.adjusted(10, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, g_strTitleName);
  dc->setFont(SharedFont(2));
  dc->setPen(Qt::black);
  dc->drawText(QRect(10, 44, area.width() - 20, 20), Qt::AlignLeft | Qt::AlignVCenter,
               SessionPaths::Account() + QStringLiteral(" 已登录"));
  dc->setPen(QColor(128, 128, 128));
  dc->drawText(QRect(10, 66, area.width() - 20, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("（主窗口的占位窗口）"));
  DrawControls(dc);
}
