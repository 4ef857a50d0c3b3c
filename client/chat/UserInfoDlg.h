#pragma once
// The user card: the page of a one-to-one or visitor conversation's right panel that shows who
// the user talks to. A colleague's card shows the picture, the account, and the nickname, full
// name, telephone, mobile and signature; a visitor's card shows its name, remark (editable),
// region, and for a WeChat visitor the sex and the time it subscribed, for another visitor its
// address. A right click on a value offers "复制", which puts the value on the clipboard; a
// click on the picture or the name opens the contact's profile card. A child of the
// conversation window, filled by it whenever it reloads the peer. UI thread.

#include <QImage>
#include <QStringList>

#include <cstdint>
#include <map>

#include "ContactInfo.h"
#include "ExControl.h"
#include "ExDialog.h"

class CUserInfoDlg : public CExDialog {
 public:
  enum Element {
    kAvatar = 1,
    kName = 3,
    kNickname = 4,
    kFullName = 5,
    kTelephone = 6,
    kMobile = 7,
    kDescription = 8,
    kRemark = 9,
    kRegion = 10,
    kFollowTime = 11,
    kAddress = 12,
    kEditRemark = 13,
    kBoy = 14,
    kGirl = 15,
    kUnknownSex = 16,
    kLocation = 17,
  };
  static constexpr UINT kCopyCommand = 39999;

  CUserInfoDlg(QWidget* parent, bool visitor);

  // Builds the elements and loads the skin (once, before the first Fill).
  void Create();
  // The peer's record and picture; for a visitor the remark, region and source come from the
  // contact store as the card paints.
  void Fill(std::int32_t peerId, const ContactInfo& peer, const QImage& picture);

  // What a right click at the point (client coordinates) copies: the value under it, or
  // nothing where there is no value or the value is empty.
  QString CopyableTextAt(const QPoint& pt) const;
  // Puts the copy buffer on the clipboard (command 39999).
  void CopyBuffer() const;
  // Asks for a new remark and saves a changed one through the main window.
  void EditRemark();

  std::int32_t PeerId() const { return m_peerId; }
  bool IsVisitorCard() const { return m_visitor; }
  CExControl& ElementOf(int id) { return m_elements[id]; }
  // The signature (or remark) lines as last painted.
  const QStringList& ShownDescription() const { return m_shownDescription; }
  const QString& Remark() const { return m_texts.description; }

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Texts {
    QString account, fullName, displayName, telephone, mobile, description, address;
  };

  // Places the elements for the current size and texts.
  void Layout();
  void LayoutPerson(const QFontMetrics& metrics);
  void LayoutVisitor(const QFontMetrics& metrics);
  // Sets a value element's text and whether it copies (only while not empty).
  void SetValue(int id, const QString& text, const QRect& place);

  bool m_visitor;
  bool m_created = false;
  std::int32_t m_peerId = -1;
  Texts m_texts;
  ContactInfo m_visitorRecord;
  QImage m_picture;
  QStringList m_shownDescription;
  QString m_copyBuffer;
  std::map<int, CExControl> m_elements;
  std::map<int, QString> m_values;  // the copyable values by element
  const QImage* m_ring = nullptr;
  COLORREF m_background = 0;
};
