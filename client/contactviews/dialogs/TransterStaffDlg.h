#pragma once
// "客服转换": the modal dialog in which a customer-service member chooses the colleague a
// visitor is handed to. The visitor is shown on the left, the colleagues online now on the
// right (fixed when the dialog is made), with a search box over them; "确定" is enabled while
// the list shown has a colleague selected. The dialog only chooses: the opener sends the
// transfer. Confirming while offline shows "您还未登录！" and keeps the dialog open; it ends
// with 1 and the chosen colleague's id after a confirmation, with 2 after a cancel.

#include <QImage>

#include <memory>
#include <vector>

#include "ExControl.h"
#include "ExDialog.h"
#include "VisitorInfo.h"
#include "contactviews/dialogs/StaffChoice.h"
#include "contactviews/trees/ContactListPictures.h"
#include "contactviews/trees/UserListEx.h"

class CContactStore;
class CExEdit;
class CSkinScrollWnd;

class CTransterStaffDlg : public CExDialog {
 public:
  enum Element {
    kClose = 1,
    kOk = 2,
    kCancel = 3,
    kTitle = 4,
    kVisitorLabel = 5,
    kStaffLabel = 6,
    kArrow = 7,
  };
  static constexpr int kWidth = 520;
  static constexpr int kHeight = 400;

  // visitor may be null (no visitor row); store gives the persons and the own presence.
  CTransterStaffDlg(QWidget* parent, const VisitorInfo* visitor, const CContactStore& store);
  ~CTransterStaffDlg() override;

  // The chosen colleague's id; -1 until a confirmation.
  std::int32_t StaffId() const { return m_nStaffId; }
  const std::vector<ContactInfo>& Candidates() const { return m_candidates; }

  CExControl& ElementAt(int id) { return m_elements[id]; }
  CExEdit& SearchBox() { return *m_pSearch; }
  CUserListEx& VisitorTree() { return m_visitorTree; }
  CUserListEx& StaffTree() { return m_staffTree; }
  CUserListEx& SearchTree() { return m_searchTree; }
  // The search box holds the user's text rather than the hint.
  bool SearchActive() const { return m_bSearchActive; }

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void SetUpTree(CUserListEx& tree, int left, int width);
  void AppendRow(CUserListEx& tree, const StaffChoiceRow& row,
                 std::vector<std::unique_ptr<ContactInfo>>& records);
  void FillVisitorList();
  void FillStaffList();
  void SearchStaff(const QString& text);
  void OnSearchSetFocus();
  void OnSearchKillFocus();
  void OnSearchChange();
  void ShowSearchColours();
  CUserListEx& ShownTree();
  void UpdateOkButton();
  void ConfirmStaff();
  void FreeLists();

  const VisitorInfo* m_pVisitor;
  const CContactStore& m_store;
  std::vector<ContactInfo> m_candidates;
  CExControl m_elements[kArrow + 1];  // by element id; 0 unused
  const QImage* m_pFormImage = nullptr;
  CExEdit* m_pSearch = nullptr;  // a child widget
  CUserListEx m_visitorTree;
  CUserListEx m_staffTree;
  CUserListEx m_searchTree;
  std::vector<CSkinScrollWnd*> m_scrollWnds;  // belong to the trees
  ContactListPictures m_pictures;
  // The items' records: of the visitor and staff lists, and of the search results.
  std::vector<std::unique_ptr<ContactInfo>> m_records;
  std::vector<std::unique_ptr<ContactInfo>> m_searchRecords;
  QString m_strLastSearch;
  bool m_bSearchActive = false;
  std::int32_t m_nStaffId = -1;
};
