#include "InputActivityFilter.h"

#include <QCoreApplication>
#include <QEvent>

InputActivityFilter::InputActivityFilter(std::function<void()> onInput)
    : m_onInput(std::move(onInput)) {
  QCoreApplication::instance()->installEventFilter(this);
}

InputActivityFilter::~InputActivityFilter() {
  if (QCoreApplication* application = QCoreApplication::instance())
    application->removeEventFilter(this);
}

bool InputActivityFilter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
      // Qt hands input to the native window's object before the widget: only what reaches a
      // widget counts.
      if (watched->isWidgetType()) m_onInput();
      break;
    default:
      break;
  }
  return false;
}
