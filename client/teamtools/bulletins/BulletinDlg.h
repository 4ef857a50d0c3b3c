#pragma once
// The electronic bulletin window ("电子公告"). The system has no bulletin source: the window
// shows its fixed layout with placeholder texts and an empty content area, opens the bulletin
// editor (kept from its first opening on) and exports the placeholder content "Hello world" as
// an HTML file; its list tabs, navigation and receipt buttons do nothing. Closing only hides
// it. UI thread.

#include <QByteArray>

#include <array>
#include <memory>

#include "ExControl.h"
#include "ExDialog.h"

class BulletinHost;
class CBulletinEditDlg;
class QTextEdit;

class CBulletinDlg : public CExDialog {
 public:
  enum Element {
    kTitle = 1,
    kMinimize = 2,
    kClose = 3,
    kNew = 4,
    kRecent = 5,
    kAll = 6,
    kMine = 7,
    kPrevious = 8,
    kNext = 9,
    kIcon1 = 10,
    kIcon2 = 11,
    kExport = 12,
    kHeading = 13,
    kPublisherLabel = 14,
    kTimeLabel = 15,
    kReceiptLabel = 16,
    kPublisher = 17,
    kTime = 18,
    kReceipt = 19,
  };
  static constexpr int kElementCount = 20;
  static constexpr QSize kSize{802, 603};

  explicit CBulletinDlg(BulletinHost& host);
  ~CBulletinDlg() override;

  // Creates the window the first time, then shows it again in front.
  void Open();
  void OpenEditor();
  void ExportHtml();

  CExControl& ElementAt(int id) { return m_elements[static_cast<std::size_t>(id)]; }
  QTextEdit* ContentView() const { return m_pContent; }
  CBulletinEditDlg* Editor() const { return m_editor.get(); }

  bool OnControlClick(int id) override;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();

  BulletinHost& m_host;
  std::array<CExControl, kElementCount> m_elements;
  QTextEdit* m_pContent = nullptr;  // a child widget, deleted with the window
  const QImage* m_background = nullptr;
  QByteArray m_exportText;
  bool m_bCreated = false;
  std::unique_ptr<CBulletinEditDlg> m_editor;
};
