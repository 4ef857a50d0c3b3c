// The visitor's typing strip over the bottom of the message view.

#include "ChatVisitorTyping.h"

#include <QScrollBar>

#include <utility>

#include "RichEditCtrlEx.h"

namespace {

constexpr int kHideMs = 180000;
constexpr int kScrollMs = 500;

}  // namespace

ChatVisitorTyping::ChatVisitorTyping(std::function<void()> relayout)
    : m_relayout(std::move(relayout)) {
  m_hide.setSingleShot(true);
  m_hide.setInterval(kHideMs);
  QObject::connect(&m_hide, &QTimer::timeout, [this] { Hide(); });
  m_scrollEnd.setSingleShot(true);
  m_scrollEnd.setInterval(kScrollMs);
  // Only Show starts this timer, after its check for an attached view, so m_view is set when it
  // fires.
  QObject::connect(&m_scrollEnd, &QTimer::timeout, [this] {
    QScrollBar* bar = m_view->verticalScrollBar();
    bar->setValue(bar->maximum());
  });
}

void ChatVisitorTyping::Show(const QString& text) {
  if (!m_view) return;
  // Read before the strip comes or goes, because the new layout changes the view's height and the
  // old position could no longer be told.
  const bool atEnd = m_view->IsScrolledToBottom();
  if (text.trimmed().isEmpty()) {
    Hide();
  } else {
    m_view->EnsureInputTip();
    m_shown = true;
    m_relayout();
    m_view->ShowInputTip(text);
    // Starting a running timer restarts it, so each notice with text gives the strip a full 180000
    // ms again.
    m_hide.start();
  }
  if (atEnd) m_scrollEnd.start();
}

void ChatVisitorTyping::Hide() {
  m_hide.stop();
  // A blank notice with no strip up ends here, without a needless relayout.
  if (!m_shown) return;
  m_shown = false;
  m_view->HideInputTip();
  m_relayout();
}
