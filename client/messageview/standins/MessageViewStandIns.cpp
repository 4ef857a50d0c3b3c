#include "MessageViewStandIns.h"

#include <QWidget>

namespace {

// The pop-ups lie on the view's parent (the input strip sits below the view).
QWidget* PopupParent(QWidget* view) {
  return view->parentWidget() ? view->parentWidget() : view;
}

template <typename Calls>
void TakeBack(Calls& standIn) {
  if (&Calls::Current() == &standIn) Calls::Register(nullptr);
}

}  // namespace

std::unique_ptr<RichPopup> RichPopupStandIn::CreateContentTip(QWidget* view, HWND) {
  return std::make_unique<RecordingPopup>(QStringLiteral("new-message strip"), PopupParent(view));
}

std::unique_ptr<RichPopup> RichPopupStandIn::CreateContentInputing(QWidget* view, HWND) {
  return std::make_unique<RecordingPopup>(QStringLiteral("input strip"), PopupParent(view));
}

std::unique_ptr<RichPopup> RichPopupStandIn::CreateToolBar(QWidget* view, HWND) {
  return std::make_unique<RecordingPopup>(QStringLiteral("item tool bar"), PopupParent(view));
}

MessageViewStandIns::MessageViewStandIns() {
  RichEditOwnerCalls::Register(&m_owner);
  RichPopupCalls::Register(&m_popups);
}

QStringList MessageViewStandIns::Served() const {
  QStringList served;
  if (&RichEditOwnerCalls::Current() == &m_owner) served << QStringLiteral("RichEditOwnerCalls");
  if (&RichPopupCalls::Current() == &m_popups) served << QStringLiteral("RichPopupCalls");
  return served;
}

MessageViewStandIns::~MessageViewStandIns() {
  TakeBack<RichEditOwnerCalls>(m_owner);
  TakeBack<RichPopupCalls>(m_popups);
}
