#pragma once
// The time-range chooser that the message manager runs before it deletes (mode 0) or exports
// (mode 1) history: every record, the records up to the end of a day a period back, or the
// records of a span of days. It ends with IDOK after a choice was applied (Range() then
// holds it) and with IDCANCEL from Escape, its close button or 取消. The clock and the time
// zone are given.

#include <QDate>
#include <QTimeZone>

#include <array>
#include <cstdint>

#include "ExControl.h"
#include "ExDialog.h"
#include "HistoryRecords.h"
#include "TimeRangeChoice.h"

class CComboxDlg;
class CDatetimeEx;

class CSelectTimeDlg : public CExDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum Mode { kDeleteMode = 0, kExportMode = 1 };
  enum Element {
    kOk = 1, kCancel = 2, kCloseButton = 3,
    kOptionAll = 4, kOptionBefore = 5, kOptionSpan = 6,
    kTitle = 7, kPrompt = 8, kBeforeLabel = 9, kToLabel = 10, kSpanLabel = 11,
  };

  CSelectTimeDlg(int mode, std::int64_t now, const QTimeZone& zone, QWidget* parent = nullptr);
  ~CSelectTimeDlg() override;

  void ChooseOption(TimeRangeChoice::Option option);
  TimeRangeChoice::Option Option() const { return m_option; }
  const HistoryTimeRange& Range() const { return m_range; }
  CExControl& ElementAt(int id) { return m_elements[static_cast<std::size_t>(id)]; }
  CComboxDlg& PeriodList() { return *m_periodList; }
  CDatetimeEx& DateFrom() { return *m_dateFrom; }
  CDatetimeEx& DateTo() { return *m_dateTo; }

  bool OnControlClick(int id) override;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  void OnOK() override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  // A press in the drop-down (3107) closes an open calendar.
  LRESULT OnClosePopups(WPARAM wParam, LPARAM lParam);
  void Layout();

  int m_mode;
  std::int64_t m_now;
  QTimeZone m_zone;
  TimeRangeChoice::Option m_option = TimeRangeChoice::kAll;
  HistoryTimeRange m_range;
  std::array<CExControl, 12> m_elements;
  CComboxDlg* m_periodList = nullptr;
  CDatetimeEx* m_dateFrom = nullptr;
  CDatetimeEx* m_dateTo = nullptr;
  const QImage* m_form = nullptr;
};
