#pragma once
// The bulletin editor ("编辑新公告"): a title, the receivers from the contact picker, a rich
// text with its editing toolbar (cut, copy, paste, bold, italic, underline, text and
// background colour, alignment, indents, lists, links, pictures, screen shots and the shared
// emoticon picker, whose picks the editor does not insert), the font
// and size lists, attachments shown in the attachment list with the desktop's file-type icons,
// and three check boxes. Publishing only checks the input: the system has no bulletin request
// or store, so nothing is sent and the window stays as it is. Closing and cancelling only hide
// it, so reopening shows the earlier input. UI thread.

#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

#include "ContactInfo.h"
#include "ExControl.h"
#include "ExDialog.h"
#include "ImagePicker.h"

class BulletinHost;
class CAnnexListCtrl;
class CComboxDlg;
class QLineEdit;
class QTextEdit;

class CBulletinEditDlg : public CExDialog {
 public:
  enum Element {
    kMinimize = 1,
    kClose = 2,
    kTitleLabel = 4,
    kReceiversLabel = 5,
    kAddAttachment = 6,
    kPublish = 7,
    kCancel = 8,
    kLimitNote = 9,
    kCut = 11,
    kCopy = 12,
    kPaste = 13,
    kBold = 14,
    kItalic = 15,
    kUnderline = 16,
    kForeColour = 17,
    kBackColour = 18,
    kJustifyLeft = 19,
    kJustifyCenter = 20,
    kJustifyRight = 21,
    kIndent = 22,
    kOutdent = 23,
    kOrderedList = 24,
    kUnorderedList = 25,
    kLink = 26,
    kUnlink = 27,
    kImage = 28,
    kScreenShot = 29,
    kEmoticons = 30,
    kReceipt = 31,
    kAllContacts = 32,
    kOwnCompany = 33,
    kChooseReceivers = 34,
    kReceivers = 35,
    // The shared emoticon picker reports a pick or its closing as a click on this id, which
    // the editor leaves alone: a picked emoticon goes nowhere.
    kEmoticonReport = 36,
  };
  static constexpr int kElementCount = 36;
  static constexpr QSize kSize{680, 515};

  explicit CBulletinEditDlg(BulletinHost& host);
  ~CBulletinEditDlg() override;

  void Open();
  void Publish();
  void AddAttachment();
  void ChooseReceivers();
  void SetFontName();
  void SetFontSize();
  void InsertImageFile();
  void InsertScreenShot();
  void ShowEmoticons();

  CExControl& ElementAt(int id) { return m_elements[static_cast<std::size_t>(id)]; }
  QLineEdit* TitleEdit() const { return m_pTitle; }
  QTextEdit* TextView() const { return m_pText; }
  CComboxDlg* FontNames() const { return m_pFontNames; }
  CComboxDlg* FontSizes() const { return m_pFontSizes; }
  CAnnexListCtrl* Attachments() const { return m_pAttachments; }
  const std::vector<std::int32_t>& ReceiverIds() const { return m_receiverIds; }

  bool OnControlClick(int id) override;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnChildSelChanged(QWidget* child) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void RunToolbarCommand(int id);
  void ChooseColour(bool background);
  void InsertPicture(const QString& path);

  BulletinHost& m_host;
  std::array<CExControl, kElementCount> m_elements;
  QLineEdit* m_pTitle = nullptr;  // child widgets, deleted with the window
  QTextEdit* m_pText = nullptr;
  CComboxDlg* m_pFontNames = nullptr;
  CComboxDlg* m_pFontSizes = nullptr;
  CAnnexListCtrl* m_pAttachments = nullptr;
  const QImage* m_background = nullptr;
  CImagePicker m_picker;
  std::vector<std::int32_t> m_receiverIds;
  std::vector<ContactInfo> m_receivers;
  QStringList m_attachmentPaths;
  bool m_bCreated = false;
};
