#pragma once
// What the last-login notice shows. In its first mode it greets the user, tells where and when
// the previous sign-in came from and where this one comes from, and warns in red when the
// region or the address changed (a previous sign-in from a phone is never questioned). In its
// second mode it announces that the account signed in or out on a phone. It also counts the
// half-second ticks that decide when the notice hides again. UI thread.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

#include "CityRecord.h"
#include "Colorref.h"
#include "SignInValues.h"

struct TerminalNotice;

// Where and when one sign-in came from; every field is text, empty until filled.
struct LastLoginInfo {
  QString cityName;
  QString provinceName;
  QString placeText;
  QString timeText;
  QString ipText;  // the 32-bit address in decimal
  QString cityIdText;
  QString provinceIdText;
};

// One coloured piece of a line.
struct NoticeTextPiece {
  QString text;
  COLORREF color = 0;
  bool operator==(const NoticeTextPiece&) const = default;
};

class LastLoginNotice {
 public:
  enum Mode { kLastLogin = 0, kTerminal = 1 };
  enum class TickAction { kNone, kRepaint, kHide };

  static constexpr COLORREF kLineColor = RGB(25, 25, 25);
  static constexpr COLORREF kPhoneColor = RGB(255, 77, 3);
  static constexpr COLORREF kWarningColor = RGB(255, 0, 0);

  // Fills both sign-in records and the texts of the first mode. previous is what the login
  // reply told of the previous sign-in (with this sign-in's address), thisCityId this sign-in's
  // city from the route answer.
  void SetLoginInfo(const LastLoginRecord& previous, std::uint32_t thisCityId,
                    const QString& ownName, const QDateTime& now,
                    const std::vector<CityRecord>& cities);
  // Fills the texts of the second mode from a phone's sign-in or sign-out.
  void ShowTerminalNotice(const TerminalNotice& event, const QString& title, const QString& version,
                          const QString& account);

  // Starts showing in a mode: the ten seconds count from now.
  void Start(Mode mode) {
    m_nMode = mode;
    m_nTicks = 0;
  }
  // One half-second tick: after ten seconds up the notice hides unless the cursor rests on it;
  // while it is up the ticks are counted and the first one repaints it.
  TickAction Tick(bool visible, bool cursorInside);

  Mode CurrentMode() const { return m_nMode; }
  const LastLoginInfo& LastInfo() const { return m_lastInfo; }
  const LastLoginInfo& ThisInfo() const { return m_thisInfo; }

  // First mode.
  QString greeting;
  std::vector<NoticeTextPiece> lastLine;  // "上次：" ...
  std::vector<NoticeTextPiece> thisLine;  // "本次：" ...
  QString checkText;
  COLORREF checkColor = kLineColor;
  QString checkTip;  // both addresses, with the address warning only
  // Whether the check found nothing unusual (the first hint picture).
  bool CheckPassed() const;

  // Second mode.
  QString terminalTitle;
  QString terminalAccount;
  QString terminalLine;

 private:
  LastLoginInfo m_lastInfo;
  LastLoginInfo m_thisInfo;
  Mode m_nMode = kLastLogin;
  int m_nTicks = 0;
};
