#include "AssistPanelPage.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Log.h"

AssistPanelPage::AssistPanelPage(QWidget* parent, CallPanelHost host)
    : QWidget(parent),
      m_host(std::move(host)),
      m_text(new QLabel(this)),
      m_accept(new QPushButton(QStringLiteral("接受"), this)),
      m_refuse(new QPushButton(QStringLiteral("拒绝"), this)),
      m_stop(new QPushButton(this)) {
  setAutoFillBackground(true);
  QPalette look = palette();
  look.setColor(QPalette::Window, Qt::white);
  setPalette(look);
  m_text->setWordWrap(true);
  m_text->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 24, 8, 12);
  layout->addWidget(m_text);
  layout->addStretch(1);
  layout->addWidget(m_accept);
  layout->addWidget(m_refuse);
  layout->addWidget(m_stop);
  const auto call = [](const std::function<void()>& action) {
    if (action) action();
  };
  QObject::connect(m_accept, &QPushButton::clicked, this, [this, call] { call(m_host.acceptAssist); });
  QObject::connect(m_refuse, &QPushButton::clicked, this, [this, call] { call(m_host.refuseAssist); });
  QObject::connect(m_stop, &QPushButton::clicked, this, [this, call] {
    call(fields.state >= 4 ? m_host.stopAssist : m_host.cancelAssist);
  });
  hide();
}

QString AssistPanelPage::StateText(int state, const QString& peer) {
  switch (state) {
    case 0:
      return QStringLiteral("正在等待 %1 接受您的远程协助请求…").arg(peer);
    case 1:
      return QStringLiteral("%1 请求控制您的电脑").arg(peer);
    case 2:
      return QStringLiteral("正在等待 %1 接受您的远程协助邀请…").arg(peer);
    case 3:
      return QStringLiteral("%1 邀请您控制他的电脑").arg(peer);
    case 4:
      return QStringLiteral("您正在控制 %1 的电脑").arg(peer);
    case 5:
      return QStringLiteral("%1 正在控制您的电脑").arg(peer);
    default:
      return {};
  }
}

void AssistPanelPage::LayoutButtons() {
  m_text->setText(StateText(fields.state, fields.peerName));
  const bool incoming = fields.state == 1 || fields.state == 3;
  m_accept->setVisible(incoming);
  m_refuse->setVisible(incoming);
  m_stop->setVisible(!incoming);
  m_stop->setText(fields.state >= 4 ? QStringLiteral("结束远程协助") : QStringLiteral("取消"));
}

bool AssistPanelPage::RegisterStopHotKey() {
  fields.stopKeyUnregistered = false;
  LogInfo(u"远程协助：没有全局快捷键，以结束按钮停止\r\n");
  return false;
}
