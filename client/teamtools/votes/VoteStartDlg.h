#pragma once
// The start-vote form in the right-hand part of the votes window: the subject (at most 80
// characters, with its counter), the participants chosen through the contact picker, the
// deadline in hours (1 to 72) or, after "详细", as a date and time, single or multiple choice,
// and two to twenty option rows. The submit button checks the input (NewVoteCheck.h), shows
// the first failure and keeps every input, or queues the new vote, disables itself until the
// answer and leaves the form to be opened empty the next time.

#include <QDateTimeEdit>
#include <QLineEdit>

#include <array>
#include <cstdint>
#include <vector>

#include "ExControl.h"
#include "ExDialog.h"

class CVoteListDlg;
class VoteHost;

class CVoteStartDlg : public CExDialog {
 public:
  enum Element {
    kParticipants = 2,
    kAddOption = 3,
    kSubmit = 4,
    kSingle = 5,
    kMultiple = 6,
    kDetailed = 7,
    kNames = 9,
    kHoursMode = 12,
    kSubjectLabel = 13,
    kParticipantsLabel,
    kDeadlineLabel,
    kTypeLabel,
    kOptionsLabel,
    kHoursUnit = 18,
    kCounter = 19,
  };
  static constexpr int kOffset = 40;

  CVoteStartDlg(QWidget* parent, VoteHost& host, std::int32_t ownId);
  ~CVoteStartDlg() override;

  void Create();
  // An empty form with three option rows and "3" hours, shown.
  void OpenNew();
  void Submit();
  void AddParticipants();
  void SetDateMode(bool atTime);

  bool m_shown = true;      // the pane the votes window shows
  bool m_prepared = false;  // holds input the votes window keeps

  QLineEdit* Subject() const { return m_subject; }
  QLineEdit* Hours() const { return m_hours; }
  QDateTimeEdit* Deadline() const { return m_deadline; }
  CVoteListDlg* Options() const { return m_options; }
  CExControl& ElementAt(int id) { return m_elements[static_cast<std::size_t>(id)]; }
  const std::vector<std::int32_t>& Participants() const { return m_participants; }

 protected:
  bool OnInitDialog() override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;
  void LoadSkin() override;

 private:
  void CreateElements();
  void SelectType(bool single);
  void ShowNames();

  VoteHost& m_host;
  std::int32_t m_ownId;
  std::vector<std::int32_t> m_participants;
  bool m_atTime = false;
  QLineEdit* m_subject = nullptr;  // children, deleted with the form
  QLineEdit* m_hours = nullptr;
  QDateTimeEdit* m_deadline = nullptr;
  CVoteListDlg* m_options = nullptr;
  std::array<CExControl, kCounter + 1> m_elements;
};
