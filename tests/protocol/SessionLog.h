#pragma once
// The program log of a signed-in test account in a fresh data folder, open for the test's
// lifetime, and its text as written so far.

#include <QDir>
#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>

#include <cstdint>
#include <vector>

#include "Log.h"
#include "SessionPaths.h"
#include "TestSupport.h"

class ScopedSessionLog {
 public:
  ScopedSessionLog() {
    SessionPaths::SetAccount(QStringLiteral("logged"));
    QDir().mkpath(SessionPaths::UserFolder());
    OpenLogFile();
  }
  ~ScopedSessionLog() {
    CloseLogFile();
    SessionPaths::SetAccount(QString());
  }
  ScopedSessionLog(const ScopedSessionLog&) = delete;
  ScopedSessionLog& operator=(const ScopedSessionLog&) = delete;

  // Everything logged so far, without the byte-order mark.
  QString Text() const {
    const QByteArray bytes =
        ReadFileBytes(SessionPaths::UserFolder() + QStringLiteral("/exe_log.txt"));
    QStringDecoder decoder(QStringDecoder::Utf16LE);
    return decoder(bytes.mid(2));
  }
  // The numbers in the log that give a key away: a small counter (below 65536) XOR the key.
  std::vector<std::uint32_t> NumbersRevealing(std::uint32_t key) const {
    std::vector<std::uint32_t> found;
    static const QRegularExpression number(QStringLiteral("\\d+"));
    for (const auto& match : number.globalMatch(Text())) {
      bool ok = false;
      const std::uint32_t value = match.captured().toUInt(&ok);
      if (ok && (value ^ key) < 65536) found.push_back(value);
    }
    return found;
  }

 private:
  ScopedDataFolder m_data;
};
