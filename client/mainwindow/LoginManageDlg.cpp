/*
 * Shows the account's sign-ins as one fixed block and up to five rows, and sends a request for a
 * row's terminal when its button is clicked. FillLogins is the one path by which the rows change:
 * it rebuilds the texts, records in m_rowShown and m_rowLoginIds what each row stands for, and
 * lets PlaceRows lay out the shown ones. A refresh from the connection code is posted through the
 * relay and ends in the same method. DrawDialog and OnControlClick read the row state it left.
 */
#include "LoginManageDlg.h"

#include <QCloseEvent>
#include <QPainter>

#include "Colorref.h"
#include "ContactRequests.h"
#include "DialogForm.h"
#include "LoginManageDialogCalls.h"
#include "NoticeKeys.h"
#include "SkinFiles.h"
#include "TerminalRecords.h"
#include "TextColours.h"
#include "WeatherTipCalls.h"
#include "WindowRelay.h"

namespace {

// The connection code's refresh, handed to the user-interface thread.
constexpr UINT kMsgFillLogins = WM_USER + 100;

constexpr COLORREF kNameColor = RGB(42, 42, 42);

// Posting only queues a message, so the caller's thread doesn't touch the controls; OnFillLogins
// does the work when the window handles it.
class FillLoginsRelay final : public WindowRelay<LoginManageDialogCalls> {
 public:
  static FillLoginsRelay& Instance() {
    static FillLoginsRelay relay;
    return relay;
  }
  void FillLogins() override { Post(kMsgFillLogins); }
};

}  // namespace

BEGIN_MESSAGE_MAP(CLoginManageDlg, CExDialog)
ON_MESSAGE(kMsgFillLogins, OnFillLogins)
END_MESSAGE_MAP()

CLoginManageDlg::CLoginManageDlg(std::function<void()> onClosed)
    : CExDialog(nullptr), m_onClosed(std::move(onClosed)) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
}

CLoginManageDlg::~CLoginManageDlg() {
  FillLoginsRelay::Instance().Detach(GetSafeHwnd());
}

bool CLoginManageDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  setWindowTitle(QStringLiteral("多处登录管理"));
  BuildControls();
  LoadSkin();
  // Attached last, so that a posted refresh finds the controls built and the skin loaded.
  FillLoginsRelay::Instance().Attach(GetSafeHwnd());
  return true;
}

void CLoginManageDlg::BuildControls() {
  // The kinds depend on the order of the ids: 1 to 6 are the row buttons and the close button, 7
  // to 19 are labels.
  for (int id = kFirstRowButton; id <= kLastElement; ++id) {
    CExControl& element = m_elements[id];
    element.m_nID = id;
    element.m_nKind = id <= kClose ? CExControl::kPushButton : CExControl::kLabel;
    AddControl(id, &element);
  }
  m_elements[kTitle].SetFont(12, 400, false, QStringLiteral("宋体"));
  m_elements[kTitle].m_strText = QStringLiteral("多处登录管理");
  m_elements[kOwnName].SetFont(15, 600, false, QStringLiteral("Arial"));
  m_elements[kOwnPlace].SetFont(15, 400, false, QStringLiteral("Arial"));
  for (int row = 0; row < kRows; ++row) {
    m_elements[RowName(row)].SetFont(15, 600, false, QStringLiteral("Arial"));
    m_elements[RowPlace(row)].SetFont(15, 400, false, QStringLiteral("Arial"));
    m_elements[RowButton(row)].m_strText = QStringLiteral("下线");
  }
  m_elements[kClose].MoveTo(QRect(kWidth - 40, 0, 40, 40));
  m_elements[kTitle].MoveTo(QRect(20, 15, kWidth - 60, 15));
  m_elements[kOwnName].MoveTo(QRect(80, 60, 280, 15));
  // Must precede FillLogins, because PlaceRows measures the first row from this control. With the
  // name at y 60 and 15 high, the place runs from y 80 to 95.
  PlaceControlBesideControl(&m_elements[kOwnName], &m_elements[kOwnPlace], 1, 0, 5, 280, 15);
  FillLogins();
}

void CLoginManageDlg::PlaceRows() {
  // Rows follow one another: the name 33 below what is above, the place 5 below the name, the
  // button 9 below the place. The window grows when more rows are shown than fit.
  const CExControl* above = &m_elements[kOwnPlace];
  int bottom = 0;
  for (int row = 0; row < kRows; ++row) {
    if (!m_rowShown[row]) continue;
    PlaceControlBesideControl(above, &m_elements[RowName(row)], 1, 0, 33, 280, 15);
    PlaceControlBesideControl(&m_elements[RowName(row)], &m_elements[RowPlace(row)], 1, 0, 5, 280,
                              15);
    PlaceControlBesideControl(&m_elements[RowPlace(row)], &m_elements[RowButton(row)], 1, 0, 9, 74,
                              27);
    above = &m_elements[RowButton(row)];
    bottom = above->m_nY + above->m_nHeight;
  }
  // Below the own place, which ends at y 95, the first row has its name at 128, its place at 148
  // and its button from 172 to 199. 199 + 16 gives 215, which is kHeight, so one row just fits;
  // each further row adds 104, so two need 319. With no rows bottom is 0 and kHeight holds.
  setFixedSize(kWidth, std::max(kHeight, bottom + 16));
}

void CLoginManageDlg::FillLogins() {
  const LoginManageTexts texts = BuildLoginManageTexts(
      SignInValues::OwnLoginTerminal(), LoginTerminals::Others(),
      SignInValues::ProductDisplayName(), WeatherTipCalls::Current().CityTable());
  m_elements[kTitle].SetText(texts.title);
  m_elements[kOwnName].SetTextValue(texts.ownName, kNameColor);
  m_elements[kOwnPlace].SetText(texts.ownPlace);
  for (int row = 0; row < kRows; ++row) {
    const bool shown = static_cast<std::size_t>(row) < texts.rows.size();
    m_rowShown[row] = shown;
    m_rowLoginIds[row] = shown ? texts.rows[row].loginId : 0;
    if (shown) {
      m_elements[RowName(row)].SetTextValue(texts.rows[row].name, kNameColor);
      m_elements[RowPlace(row)].SetText(texts.rows[row].place);
    }
    for (int id : {RowName(row), RowPlace(row), RowButton(row)})
      m_elements[id].SetVisible(shown);
    // The remembered flag is applied here too, so a refresh while offline doesn't turn the buttons
    // back on.
    m_elements[RowButton(row)].m_bEnabled = shown && m_bButtonsEnabled;
  }
  PlaceRows();
  update();
}

// Hidden rows stay disabled whatever the flag; FillLogins applies the stored value when they
// appear.
void CLoginManageDlg::SetRowButtonsEnabled(bool enabled) {
  m_bButtonsEnabled = enabled;
  for (int row = 0; row < kRows; ++row) {
    CExControl& button = m_elements[RowButton(row)];
    const bool now = m_rowShown[row] && enabled;
    if (button.m_bEnabled != now) {
      button.m_bEnabled = now;
      button.Invalidate();
    }
  }
}

LRESULT CLoginManageDlg::OnFillLogins(WPARAM /*wParam*/, LPARAM /*lParam*/) {
  FillLogins();
  return 0;
}

bool CLoginManageDlg::OnControlClick(int id) {
  if (id == kClose) {
    CloseByUser();
  } else if (id >= kFirstRowButton && id < kFirstRowButton + kRows) {
    const int row = id - kFirstRowButton;
    // The window changes only when the service's answer changes the list.
    if (m_rowShown[row] && m_bButtonsEnabled) SendLoginManageRequest(m_rowLoginIds[row]);
  }
  return true;
}

void CLoginManageDlg::CloseByUser() {
  // m_bClosing is never cleared, so m_onClosed runs at most once for each window object, even if a
  // close event follows the button. The callback comes last because the owner may schedule the
  // window's deletion there.
  if (m_bClosing) return;
  m_bClosing = true;
  hide();
  if (m_onClosed) m_onClosed();
}

void CLoginManageDlg::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps Qt from closing the window itself, so both ways of closing share
  // CloseByUser.
  event->ignore();
  CloseByUser();
}

bool CLoginManageDlg::PreTranslateMessage(const InputMessage& msg) {
  return RouteAndSwallowEnterEscape(*this, msg) || CExDialog::PreTranslateMessage(msg);
}

void CLoginManageDlg::LoadSkin() {
  m_pFormImage = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  m_pDeviceIcons = LoadSkinImage(QStringLiteral("V4_4_Ico_1.png"));
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  const QImage* buttons = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  for (int row = 0; row < kRows; ++row) {
    SetPushButtonImage(m_elements[RowButton(row)], buttons);
    CExControl& place = m_elements[RowPlace(row)];
    place.m_clrText = place.m_clrHover = kSecondaryTextColor;
  }
  m_elements[kTitle].m_clrText = m_elements[kTitle].m_clrHover = g_skinColors.qcolor[5];
  m_elements[kOwnPlace].m_clrText = m_elements[kOwnPlace].m_clrHover = kSecondaryTextColor;
  update();
}

// The form is painted first, then the icons over it and the controls on top.
void CLoginManageDlg::DrawDialog(QPainter* dc) {
  DrawSkinStrip(dc, m_pFormImage, 490, 310, 55, 160, 10, 50);
  if (m_pDeviceIcons) {
    dc->drawImage(QRect(20, 50, 50, 50), *m_pDeviceIcons, QRect(0, 0, 50, 50));
    for (int row = 0; row < kRows; ++row) {
      // A hidden row keeps its old position, so its icon must be skipped.
      if (!m_rowShown[row]) continue;
      // The phone beside its row (the first row's icon at y 120).
      const int top = m_elements[RowName(row)].m_nY - 8;
      dc->drawImage(QRect(20, top, 50, 50), *m_pDeviceIcons, QRect(50, 0, 50, 50));
    }
  }
  DrawControls(dc);
}
