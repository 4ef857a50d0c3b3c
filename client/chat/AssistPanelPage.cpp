/*
 * Turns the numeric state in fields into a sentence and a choice of buttons, and turns clicks into
 * calls of the host's functions. LayoutButtons has to run after fields change, as nothing here
 * watches them. The stop key is a second way to the host's stopAssist: it arrives as WM_HOTKEY
 * through the message map and counts while m_stopKeyHeld is set.
 */
#include "AssistPanelPage.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "HotKeyBackend.h"
#include "Log.h"

namespace {

// An empty function is skipped, so a host may leave an action unset.
void Call(const std::function<void()>& action) {
  // A copy: the action may end the panel that holds it.
  if (const std::function<void()> run = action) run();
}

}  // namespace

BEGIN_MESSAGE_MAP(AssistPanelPage, CWnd)
ON_MESSAGE(WM_HOTKEY, OnHotKey)
END_MESSAGE_MAP()

AssistPanelPage::AssistPanelPage(QWidget* parent, CallPanelHost host)
    : CWnd(parent),
      m_host(std::move(host)),
      m_text(new QLabel(this)),
      m_accept(new QPushButton(QStringLiteral("接受"), this)),
      m_refuse(new QPushButton(QStringLiteral("拒绝"), this)),
      m_stop(new QPushButton(this)) {
  setAutoFillBackground(true);
  QPalette look = palette();
  look.setColor(QPalette::Window, Qt::white);
  setPalette(look);
  m_text->setTextFormat(Qt::RichText);
  m_text->setWordWrap(true);
  m_text->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 24, 8, 12);
  layout->addWidget(m_text);
  layout->addStretch(1);
  layout->addWidget(m_accept);
  layout->addWidget(m_refuse);
  layout->addWidget(m_stop);
  QObject::connect(m_accept, &QPushButton::clicked, this, [this] { Call(m_host.acceptAssist); });
  QObject::connect(m_refuse, &QPushButton::clicked, this, [this] { Call(m_host.refuseAssist); });
  QObject::connect(m_stop, &QPushButton::clicked, this, [this] {
    // One button serves two purposes, chosen from the state at the moment of the click: from 4 on
    // it ends the session, below that it withdraws the user's own request or invitation.
    Call(fields.state >= 4 ? m_host.stopAssist : m_host.cancelAssist);
  });
  hide();
}

AssistPanelPage::~AssistPanelPage() {
  // Unregistering needs this window's handle, so it is done before the CWnd base is destroyed.
  UnregisterStopHotKey();
}

QString AssistPanelPage::StateText(int state, const QString& peer) {
  // The sentence is shown as rich text, so the name is escaped: a peer called a<b appears as typed
  // and is not read as markup.
  const QString name = QStringLiteral("<b>%1</b> ").arg(peer.toHtmlEscaped());
  switch (state) {
    case 0:
      return QStringLiteral("正在请求控制对方电脑，等待对方响应...");
    case 1:
      return name + QStringLiteral("请求控制您的电脑...");
    case 2:
      return QStringLiteral("正在邀请对方控制电脑，等待对方响应...");
    case 3:
      return name + QStringLiteral("邀请您控制其电脑...");
    case 4:
      return QStringLiteral("正在控制对方电脑...");
    case 5:
      return name + QStringLiteral("正在控制您的电脑，按下\"Shift+Esc\"键可以停止受控。");
    default:
      return {};
  }
}

void AssistPanelPage::LayoutButtons() {
  // States 0 to 3 are still waiting for an answer and need no session. In state 5 without one, the
  // unavailable text replaces the sentence while the end button stays.
  const bool missing = fields.state >= 4 && !fields.sessionAvailable;
  m_text->setText(missing ? QStringLiteral("远程协助暂不可用。")
                          : StateText(fields.state, fields.peerName));
  const bool incoming = fields.state == 1 || fields.state == 3;
  m_accept->setVisible(incoming);
  m_refuse->setVisible(incoming);
  m_stop->setVisible(!incoming);
  m_stop->setText(fields.state >= 4 ? QStringLiteral("结束") : QStringLiteral("取消"));
  // Placed at once, so that a longer sentence is never shown in the last state's room.
  layout()->activate();
}

bool AssistPanelPage::RegisterStopHotKey() {
  // Cleared whatever the outcome below; m_stopKeyHeld alone tells whether the key was obtained.
  fields.stopKeyUnregistered = false;
  m_stopKeyHeld =
      HotKeyBackend::Program().Register(GetSafeHwnd(), kStopKeyId, MOD_SHIFT, VK_ESCAPE);
  if (!m_stopKeyHeld) LogInfo(u"远程协助：Shift+Esc 不能注册为全局快捷键，以结束按钮停止\r\n");
  return m_stopKeyHeld;
}

void AssistPanelPage::UnregisterStopHotKey() {
  fields.stopKeyUnregistered = true;
  // A repeated call, such as the destructor's after an earlier release, stops here, so the backend
  // gets one Unregister for each key held.
  if (!m_stopKeyHeld) return;
  m_stopKeyHeld = false;
  HotKeyBackend::Program().Unregister(GetSafeHwnd(), kStopKeyId);
}

LRESULT AssistPanelPage::OnHotKey(WPARAM id, LPARAM) {
  // A key press still queued when the key was given up finds m_stopKeyHeld false and is dropped.
  if (id != kStopKeyId || !m_stopKeyHeld) return 0;
  Call(m_host.stopAssist);
  return 0;
}
