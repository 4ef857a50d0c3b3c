/*
 * Builds the script that watches a page's clicks and receives what that script reports. The script
 * climbs from the clicked element to the nearest ancestor with an id, then calls click over the
 * web channel, which passes the strings to the elementClicked hook.
 */
#include "PageBridge.h"

#include <QFile>

QString PageBridge::ClickScript() {
  QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (!channel.open(QIODevice::ReadOnly)) return {};
  // The channel library goes first because the listener code uses QWebChannel at once. For an id
  // in sameIds, ancestors with the same id are passed over: "delete" inside "delete" inside "msg7"
  // reports "delete" and "msg7".
  return QString::fromUtf8(channel.readAll()) + QStringLiteral(R"(
(function() {
  var sameIds = ['forward', 'addgood', 'comment', 'delzan', 'delete', 'delete2'];
  new QWebChannel(qt.webChannelTransport, function(channel) {
    var bridge = channel.objects.bridge;
    document.addEventListener('click', function(event) {
      var element = event.target;
      if (!element || element.nodeType !== 1 || !element.id) return;
      var skipSame = sameIds.indexOf(element.id) >= 0;
      var container = element.parentElement;
      while (container && (!container.id || (skipSame && container.id === element.id)))
        container = container.parentElement;
      if (!container) return;
      bridge.click(element.id, container.id, container.getAttribute('SID_VALUE') || '');
    }, true);
  });
})();
)");
}

void PageBridge::click(const QString& elementId, const QString& containerId,
                       const QString& containerSid) {
  if (m_hooks.elementClicked) m_hooks.elementClicked(elementId, containerId, containerSid);
}
