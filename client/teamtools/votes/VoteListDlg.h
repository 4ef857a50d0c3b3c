#pragma once
// The pane around one vote list (VoteList.h): the votes of one page in the votes window (a
// click on a vote tells the owner its sid, 0 for the row of an empty page), the options of the
// shown vote in the detail pane, and the option rows of the start-vote form.

#include <cstdint>
#include <functional>
#include <vector>

#include "ExDialog.h"
#include "VoteList.h"
#include "VoteOptionRecord.h"
#include "VoteRecord.h"

class CVoteListDlg : public CExDialog {
 public:
  explicit CVoteListDlg(QWidget* parent);
  ~CVoteListDlg() override;

  void Create();
  // Mode 0: one row per vote (its initiator's display name, its deadline as year-month-day
  // hour:minute or "已截止"), or the row "暂时没有投票。".
  void SetVotes(const std::vector<VoteRecord>& votes);
  // Modes 1 and 2.
  void SetOptions(CVoteList::Mode mode, bool singleChoice, std::vector<VoteOptionRow> rows,
                  int total);
  // Mode 3 with three empty rows.
  void SetEditMode();
  bool AddOptionRow() { return m_list->AddEditRow(); }
  int GetRowCount() const { return m_list->RowCount(); }
  // One record per editable row: its number and its text as typed.
  std::vector<VoteOptionRecord> GetOptionTexts() const;
  // The option ids of the ticked rows, in row order.
  std::vector<std::int32_t> GetCheckedOptions() const;
  // Mode 0: selects the vote's row; mode 3: ends the editing.
  void SelectVote(std::int32_t sid);
  // Mode 0: deletes the vote's row; the sid selected afterwards, 0 when none or no such row.
  std::int32_t RemoveVote(std::int32_t sid);
  void Clear() { m_list->Clear(); }

  CVoteList* List() const { return m_list; }
  // A click on a vote row (mode 0): its sid.
  std::function<void(std::int32_t)> m_onVote;
  // After a click on an editable row (mode 3), which may have deleted it.
  std::function<void()> m_onEdited;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LoadPictures();

  CVoteList* m_list = nullptr;  // a child, deleted with the pane
  bool m_singleChoice = true;
};
