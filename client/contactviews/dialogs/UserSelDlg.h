#pragma once
// "客服选择": the modal contact picker. Left, the organisation tree (departments with their
// persons) or, while the user types in the search box, the tree of matches; right, the chosen
// entries. Entries move right by the add button, Enter or a double click, and back by Delete
// or a double click; a chosen department stands for all of its persons. The opener fills the
// preset entries and the two switches before DoModal and, after a confirmation (1), reads the
// chosen records and the person ids. The choices live in CUserSelModel; the trees show it.

#include <QImage>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ExControl.h"
#include "ExDialog.h"
#include "ExEdit.h"
#include "UserSelModel.h"
#include "contactviews/dialogs/MemberPickers.h"
#include "contactviews/trees/ContactListPictures.h"
#include "contactviews/trees/UserList.h"

class CContactStore;
class CSkinScrollWnd;

class SearchBoxHint;

class CUserSelDlg : public CExDialog {
 public:
  enum Element {
    kClose = 1,
    kOk = 2,
    kCancel = 3,
    kAdd = 4,
    kCaption = 8,
    kChosenCaption = 10,
  };
  static constexpr int kWidth = 520;
  static constexpr int kHeight = 400;

  CUserSelDlg(QWidget* parent, CUserSelModel::Source source);
  ~CUserSelDlg() override;

  // The source of the signed-in user's organisation: the store's persons and departments,
  // the domains of the main database, the organisation type and the pane's display mode.
  static CUserSelModel::Source SourceOf(const CContactStore& store, int mode, int showType);

  // What an opener asks: run the picker over the store; the person ids chosen, or nothing
  // when the user cancelled (or the picker was closed from outside). A picker opened for a
  // public group first closes the group's pickers of its kind and stays registered under its
  // key while it runs.
  struct Request {
    int mode = 0;
    int showType = 1;
    std::vector<ContactInfo> preset;
    bool presetRemovable = false;
    bool needTwo = false;
    MemberPickerKey forGroup;
  };
  static std::optional<std::vector<std::int32_t>> Pick(QWidget* parent, const CContactStore& store,
                                                       const Request& request);

  // Inputs, set before DoModal.
  std::vector<ContactInfo> m_vecPreset;
  bool m_bPresetRemovable = false;
  bool m_bNeedTwo = false;
  // Whether the user is signed in (mode 1 confirms only then); by default the own record's
  // presence as it was when the picker was made.
  std::function<bool()> m_isSignedIn;

  // Results, filled on confirmation.
  std::vector<ContactInfo> m_vecSelected;
  std::vector<std::int32_t> m_vecSelectedIds;

  // For tests and the opener.
  CExControl& ElementAt(int id) { return m_elements[id]; }
  CUserList& OrganisationTree() { return m_treeOrg; }
  CUserList& ResultTree() { return m_treeResult; }
  CUserList& ChosenList() { return m_listSelected; }
  CExEdit& SearchBox() { return m_editSearch; }
  const CUserSelModel& Model() const { return m_model; }
  // The add button's and OK's states follow the trees (timer 1 and every change here).
  void UpdateStates();

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void OnTimer(UINT_PTR id) override;

  LRESULT OnTreeDblClick(WPARAM wParam, LPARAM lParam);

 private:
  void CreateElements();
  void SetUpTree(CUserList& tree, bool twoLineTexts);
  void FillTree(CUserList& tree, const std::vector<CUserSelModel::TreeRow>& rows,
                bool expandGroups);
  void OnChangeSearch();
  CUserList& CurrentTree();
  void AddSelection();
  void AddFromTree(CUserList& tree);
  void AddToChosen(ContactInfo* record);
  // The records of the rows a group row of the result tree (a domain) adds.
  std::vector<ContactInfo*> DomainMembers(HTREEITEM node) const;
  bool CanAdd(CUserList& tree) const;
  void RemoveChosen();
  void OnConfirm();
  void EndWith(INT_PTR result);
  void SetElementEnabled(int id, bool enabled);
  bool InTree(const QWidget* widget, const CUserList& tree) const;

  CUserSelModel m_model;
  CExControl m_elements[kChosenCaption + 1];
  CExEdit m_editSearch;
  SearchBoxHint* m_pSearchHint = nullptr;  // belongs to the search box
  CUserList m_treeOrg;
  CUserList m_listSelected;
  CUserList m_treeResult;
  CSkinScrollWnd* m_pScrollOrg = nullptr;  // belong to their trees
  CSkinScrollWnd* m_pScrollSelected = nullptr;
  CSkinScrollWnd* m_pScrollResult = nullptr;
  ContactListPictures m_pictures;
  const QImage* m_pFormImage = nullptr;

  DECLARE_MESSAGE_MAP()
};
