#pragma once
// The object a page's program script (apart from the page's own scripts) reports clicks to,
// over the page's web channel: hands them to the owner's elementClicked hook.

#include <QObject>
#include <QString>

#include <utility>

#include "BrowserControl.h"

class PageBridge : public QObject {
  Q_OBJECT

 public:
  PageBridge(BrowserHooks hooks, QObject* parent) : QObject(parent), m_hooks(std::move(hooks)) {}

  // The script that reports the page's clicks to the bridge; it runs in the program's own
  // world, with the channel's script before it.
  static QString ClickScript();

 public slots:
  void click(const QString& elementId, const QString& containerId, const QString& containerSid);

 private:
  BrowserHooks m_hooks;
};
