#pragma once
// The data of one public group (群资料): picture, name, server id, synopsis, master and up
// to five administrators. The master and the administrators switch it into modify mode
// ("修改" / "退出修改"), where the name, the join validation and the synopsis are edited and
// "确定" saves them through the public-group pane (table publicgroup and the modify request;
// the server checks the right again). A member sees the modify button disabled. Leaving
// modify mode by the button keeps the edits' texts and saves nothing.
//
// Modeless with the desktop as parent; it owns itself and is deleted when closed.

#include <QString>

#include <cstdint>
#include <vector>

#include "ContactInfo.h"
#include "ExControl.h"
#include "ExDialog.h"
#include "PublicGroupInfo.h"

class CContactStore;
class CExEdit;
class CPublicGroupList;
class CSkinScrollWnd;
class ContactPaneHost;
class GroupTextEdit;

class CEditGroupDlg : public CExDialog {
 public:
  enum Element {
    kTitle = 1,
    kIdLabel = 2,
    kNameLabel = 3,
    kValidationLabel = 4,
    kSynopsisLabel = 5,
    kMasterLabel = 6,
    kAdminLabel = 7,
    kIdValue = 8,
    kNameValue = 9,
    kSynopsisValue = 10,
    kClose = 11,
    kModify = 12,
    kSave = 13,
    kAnyone = 14,  // validation radios 14, 15, 16 for types 0, 1, 2
    kVerify = 15,
    kNobody = 16,
    kPicture = 17,
    kPictureFrame = 18,
    kFirstAvatar = 101,  // slot 0 the master, 1-5 administrators
    kFirstName = 201,
  };
  static constexpr int kSlots = 6;

  // store gives the people's records, groups saves (null: no pane, nothing is saved), host
  // opens contact cards (may be null).
  CEditGroupDlg(CContactStore& store, CPublicGroupList* groups, ContactPaneHost* host);
  ~CEditGroupDlg() override;

  // The group: its publicgroup row when the local id has one, else the values given.
  void SetGroup(std::int32_t localId, std::uint32_t sid, std::uint32_t master, const QString& name,
                const QString& synopsis);
  void SetMemberOnly(bool memberOnly) { m_bMemberOnly = memberOnly; }

  // The people of the slots: the master, then the first five administrators the contact cache
  // knows, online first.
  static std::vector<ContactInfo> PeopleSlots(CContactStore& store, const PublicGroupInfo& group);

  const PublicGroupInfo& Group() const { return m_group; }
  bool InModifyMode() const { return m_bModify; }
  CExControl& ElementAt(int id);
  CExEdit* NameEdit() const { return m_pName; }
  GroupTextEdit* SynopsisEdit() const { return m_pSynopsis; }

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;

 private:
  void ToggleModify();
  void ShowMode();
  void SelectValidation(std::uint16_t type);
  void SaveChanges();
  void ShowMasterAndAdmins();

  CContactStore& m_store;
  CPublicGroupList* m_groups;
  ContactPaneHost* m_host;
  PublicGroupInfo m_group;
  std::vector<ContactInfo> m_people;
  bool m_bModify = false;
  bool m_bInit = false;
  bool m_bMemberOnly = false;
  CExEdit* m_pName;                          // child widget
  GroupTextEdit* m_pSynopsis;                // child widget
  CSkinScrollWnd* m_pScrollFrame = nullptr;  // belongs to the synopsis edit
  const QImage* m_pBackground = nullptr;
  CExControl m_elements[kPictureFrame + 1];  // by element id
  CExControl m_slots[2][kSlots];             // avatars (101-106) and names (201-206)
};
