#pragma once
// The owner-drawn list of the vote panes, in one of four modes: the votes of one page (a row of
// 72 pixels each: subject, initiator, deadline), the options of a vote as results (1) or as
// choices to tick (2) with a mark, a result bar, the count and the percentage, and the editable
// option rows of a new vote (3), typed into in place. Rows are counted from 0 from the top.

#include <QAbstractScrollArea>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QLineEdit;

// One row of a page of votes; sid 0 marks the row of an empty page.
struct VoteListRow {
  std::int32_t sid = 0;
  QString initiator;
  QString deadline;  // "已截止" for a closed vote
  QString subject;
};

// One option as the detail pane shows it.
struct VoteOptionRow {
  std::int32_t option_id = 0;
  int checked = 0;  // 1 ticked
  int count = 0;
  QString text;
};

class CVoteList : public QAbstractScrollArea {
 public:
  enum Mode { kVotes = 0, kResults = 1, kChoices = 2, kEditing = 3 };
  static constexpr int kMaxRows = 20;  // editable option rows
  static constexpr int kMaxOptionText = 80;

  explicit CVoteList(QWidget* parent);
  ~CVoteList() override;

  void SetVoteRows(std::vector<VoteListRow> rows);
  // singleChoice picks the radio mark and untick-others rule of mode 2; total is the number of
  // participants the bars divide by.
  void SetOptionRows(Mode mode, bool singleChoice, std::vector<VoteOptionRow> rows, int total);
  // Three empty editable rows numbered 1, 2, 3.
  void SetEditRows();
  // Appends an editable row while there are fewer than kMaxRows; false when full.
  bool AddEditRow();
  void Clear();

  Mode CurrentMode() const { return m_mode; }
  int RowCount() const;
  const std::vector<VoteListRow>& VoteRows() const { return m_votes; }
  const std::vector<VoteOptionRow>& OptionRows() const { return m_options; }
  // Editable rows: the row's number (1 for the first row made) and its text.
  struct EditRow {
    int number = 0;
    QString text;
  };
  const std::vector<EditRow>& EditRows() const { return m_edits; }

  int Selected() const { return m_selected; }
  void Select(int row);
  void SetResultsShown(bool shown);
  bool ResultsShown() const { return m_resultsShown; }
  // The number of participants the result bars divide by.
  int Total() const { return m_total; }
  // Sets the ticked flag of the option rows with the id.
  void Tick(std::int32_t optionId);
  // Deletes a row of the page of votes; the row selected afterwards or -1.
  int RemoveVoteRow(int row);
  // Mode 3: the editor open on the row, or none.
  QLineEdit* Editor() const { return m_editor; }
  int EditorRow() const { return m_editorRow; }
  void OpenEditor(int row);
  void CloseEditor();

  // Pictures: the mark (radio, check box or delete button) and the result bar.
  void SetPictures(const QImage* mark, const QImage* bar);
  // After every left click on a row: its row.
  std::function<void(int)> m_onClick;

  // The rectangle of a row in the viewport's coordinates.
  QRect RowRect(int row) const;
  int RowHeight() const;
  int Spacing() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int RowAt(const QPoint& pt) const;
  void Reset(Mode mode);
  void UpdateScrollRange();
  void DrawVoteRow(QPainter& dc, int row, const QRect& rect);
  void DrawOptionRow(QPainter& dc, int row, const QRect& rect);
  void DrawEditRow(QPainter& dc, int row, const QRect& rect);
  QRect DeleteButtonRect(const QRect& row) const;
  void MoveEditor(int step);

  Mode m_mode = kVotes;
  bool m_singleChoice = true;
  bool m_resultsShown = true;
  int m_total = 0;
  int m_selected = -1;
  int m_hovered = -1;
  int m_nextNumber = 1;
  std::vector<VoteListRow> m_votes;
  std::vector<VoteOptionRow> m_options;
  std::vector<EditRow> m_edits;
  const QImage* m_mark = nullptr;
  const QImage* m_bar = nullptr;
  QLineEdit* m_editor = nullptr;  // a child of the viewport
  int m_editorRow = -1;
};
