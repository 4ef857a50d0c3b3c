#pragma once
// An X server of a benchmark's own: Xvfb on a free display (-displayfd), 1600x1000 at 24 bits,
// started with the object and stopped with it.

#include <QProcess>
#include <QString>

class XvfbServer {
 public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // ":<n>", empty when the server did not start.
  const QString& Display() const { return m_display; }

 private:
  QProcess m_server;
  QString m_display;
};
