/*
 * Starts Xvfb in the constructor, waits up to 10 s for the display number it prints, and stops it
 * in the destructor. When no number comes, m_display stays empty, which tells callers of the
 * failure.
 */
#include "XvfbServer.h"

#include <QStringList>

XvfbServer::XvfbServer() {
  m_server.setProcessChannelMode(QProcess::SeparateChannels);
  // -displayfd 1: the server writes the display number it took on its standard output.
  m_server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")});
  // A line "99" becomes the display ":99".
  if (m_server.waitForStarted() && m_server.waitForReadyRead(10000))
    m_display = QLatin1Char(':') + QString::fromLatin1(m_server.readLine().trimmed());
}

XvfbServer::~XvfbServer() {
  if (m_server.state() == QProcess::NotRunning) return;
  m_server.terminate();
  if (!m_server.waitForFinished(5000)) {
    m_server.kill();
    m_server.waitForFinished(2000);
  }
}
