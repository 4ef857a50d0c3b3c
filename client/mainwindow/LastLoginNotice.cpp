/*
 * Builds the texts and colours of the sign-in notice and decides on each tick whether it repaints
 * or hides. SetLoginInfo resets both sign-in records, resolves their city ids to place names and
 * then compares them, so the check and the two lines draw on the same records. ShowTerminalNotice
 * fills a separate set of texts and leaves the mode alone; Start has to select it.
 */
#include "LastLoginNotice.h"

#include "Log.h"
#include "LoginNoticeTexts.h"
#include "TerminalRecords.h"
#include "TextHelpers.h"

namespace {

// CheckPassed compares checkText with this same constant, so the wording can change here without
// breaking that test.
const QString kNothingUnusual = QStringLiteral("登录未发现异常");

// Pass 1 gives each sign-in its province id and city name, pass 2 the province names.
void ResolvePlaces(const std::vector<CityRecord>& cities, LastLoginInfo& last,
                   LastLoginInfo& current) {
  // Both sign-ins are tested against each record because they may share one city. The province
  // names need a second pass, since a province may be listed before its cities. With an id that is
  // not in the table the early break never fires and the whole table is read.
  LastLoginInfo* infos[] = {&current, &last};
  for (const CityRecord& city : cities) {
    const QString id = QString::number(city.cityId);
    for (LastLoginInfo* info : infos) {
      if (info->cityIdText == id) {
        info->provinceIdText = QString::number(city.parentId);
        info->cityName = city.name;
      }
    }
    if (!last.provinceIdText.isEmpty() && !current.provinceIdText.isEmpty()) break;
  }
  for (const CityRecord& city : cities) {
    const QString id = QString::number(city.cityId);
    for (LastLoginInfo* info : infos) {
      if (!info->provinceIdText.isEmpty() && info->provinceIdText == id) {
        info->provinceName = city.name;
      }
    }
    if (!last.provinceName.isEmpty() && !current.provinceName.isEmpty()) break;
  }
}

void SetPlaceText(LastLoginInfo& info, const char16_t* missingLog) {
  if (info.cityName.isEmpty()) {
    info.placeText = QStringLiteral("未知");
    LogError(__FILE__, __LINE__, missingLog);
  } else {
    // A city without a resolved province leaves a leading space, which trimmed() removes.
    info.placeText = QStringLiteral("%1 %2").arg(info.provinceName, info.cityName).trimmed();
  }
}

}  // namespace

void LastLoginNotice::SetLoginInfo(const LastLoginRecord& previous, std::uint32_t thisCityId,
                                   const QString& ownName, const QDateTime& now,
                                   const std::vector<CityRecord>& cities) {
  greeting = QStringLiteral("%1，%2").arg(GreetingForHour(now), ownName);
  m_lastInfo = LastLoginInfo{};
  m_thisInfo = LastLoginInfo{};
  m_thisInfo.cityIdText = QString::number(thisCityId);
  m_lastInfo.cityIdText = QString::number(previous.locationCode);
  m_thisInfo.ipText = QString::number(previous.currentAddress);
  m_lastInfo.ipText = QString::number(previous.address);
  ResolvePlaces(cities, m_lastInfo, m_thisInfo);
  SetPlaceText(m_lastInfo, u"没有找到上次登陆城市\r\n");
  SetPlaceText(m_thisInfo, u"没有找到本次登陆城市\r\n");
  m_lastInfo.timeText = FormatLoginTime(previous.loginTime);

  const bool fromPhone = IsPhoneTerminal(previous.terminalKind);
  checkText = kNothingUnusual;
  checkColor = kLineColor;
  checkTip.clear();
  // The region is tested before the address, so a sign-in that differs in both gets only the
  // region warning and no tip.
  if (!fromPhone && m_lastInfo.cityIdText != m_thisInfo.cityIdText) {
    checkText = QStringLiteral("注意：您的登录地区与上次不同！");
    checkColor = kWarningColor;
  } else if (!fromPhone && m_lastInfo.ipText != m_thisInfo.ipText) {
    checkText = QStringLiteral("注意：您的登录IP与上次不同！");
    checkColor = kWarningColor;
    checkTip = QStringLiteral("上次：%1\r\n本次：%2")
                   .arg(FormatIPv4(previous.address), FormatIPv4(previous.currentAddress));
  }

  lastLine = {{QStringLiteral("上次："), kLineColor}};
  if (fromPhone) {
    lastLine.push_back({QStringLiteral("手机登录 "), kPhoneColor});
  } else {
    lastLine.push_back({m_lastInfo.placeText + QLatin1Char(' '), kLineColor});
  }
  lastLine.push_back({m_lastInfo.timeText, kLineColor});
  thisLine = {{QStringLiteral("本次："), kLineColor},
              {m_thisInfo.placeText + QLatin1Char(' '), kLineColor}};
}

bool LastLoginNotice::CheckPassed() const {
  return m_nMode == kLastLogin && (checkText.isEmpty() || checkText == kNothingUnusual);
}

void LastLoginNotice::ShowTerminalNotice(const TerminalNotice& event, const QString& title,
                                         const QString& version, const QString& account) {
  // Any state other than 2 is announced as a sign-out.
  const bool signedIn = event.state == 2;
  terminalLine = QStringLiteral("从手机%1 %2(%3)%4")
                     .arg(title, ShortVersionText(version), GetDeviceTypeName(event.kind),
                          signedIn ? QStringLiteral("登录") : QStringLiteral("下线"));
  terminalTitle = signedIn ? QStringLiteral("其它终端登录") : QStringLiteral("其它终端下线");
  terminalAccount = account;
}

LastLoginNotice::TickAction LastLoginNotice::Tick(bool visible, bool cursorInside) {
  // Twenty visible ticks bring the counter to 20, and the next call asks to hide. The counter
  // stays at 20 while the cursor is inside, so the first tick after it leaves returns kHide at
  // once.
  if (m_nTicks > 19) return cursorInside ? TickAction::kNone : TickAction::kHide;
  if (!visible) return TickAction::kNone;
  return ++m_nTicks == 1 ? TickAction::kRepaint : TickAction::kNone;
}
