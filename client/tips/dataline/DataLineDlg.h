#pragma once
// The data line "数据线": the signed-in user's conversation with the user's own other
// terminals. Texts typed here go to them as chat messages to the own id, chosen files and
// pictures as offline files to the own id announced once whole; what they send is shown as it
// arrives and every item is kept in table dataline. The history shows the newest 3 items when
// the window first opens and 20 older ones at each click on the picture for more above them,
// which goes when no older item is left; items the user deleted are skipped. A file row shown
// from the history is checked against its file: a download the window's closing interrupted
// goes on from the bytes on disk.
//
// Made hidden after sign-in (so that transfers report to it) and shown by the application
// centre; closing stops its transfers and hides it, and the owner makes a new window at the
// next opening.

#include <QTextEdit>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "DataLineDownloads.h"
#include "DataLineHistoryPages.h"
#include "DataLineItem.h"
#include "DataLineUploads.h"
#include "ExControl.h"
#include "TenSileDialog.h"

class CRichEditCtrlEx;
class DataLineHost;

class CDataLineDlg : public CTenSileDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum Element {
    kClose = 1,
    kTitle,
    kMaximize,
    kMinimize,
    kFolderPicture,
    kFolderLink,
    kChooseFiles,
    kChoosePictures,
    kSend
  };
  static constexpr int kWidth = 522;
  static constexpr int kHeight = 530;
  static constexpr int kInputLimit = 2048;

  // receiveFolder ends with '/'.
  CDataLineDlg(DataLineHost& host, std::uint32_t ownId, QString receiveFolder);
  ~CDataLineDlg() override;

  // Initialises the window without showing it; transfers report to it from now on.
  void CreateHidden();
  // Shows it (restored, raised); the first showing reads the first page of the history.
  void Open();
  void Close();

  // An item another terminal sent: shown at the end and stored; a file's download starts.
  void ReceiveText(DataLineItem item);
  void ReceiveFile(DataLineItem item);
  // The input text as a text item.
  void SendInput();
  // Files or pictures chosen: every one checked first, then each sent.
  void ChooseAndSend(bool pictures);
  // The next page of the history at the top.
  void ShowHistory();

  // The transfers running, for the main window's question before it goes offline or quits;
  // one it gave up is stopped here, and its item shows its stored state.
  std::vector<DataLineTransfer> Transfers() const;
  void MarkFinished(std::int32_t fileId, bool sending);
  void ShowItemState(std::int32_t fileId);
  // The item's button: stops (0) or goes on with (1) the file's transfer.
  void StopOrGoOn(std::int32_t fileId, bool goOn);
  // The item's 删除: the row is hidden from the history for good.
  void HideItem(std::int32_t fileId);
  // The user closed the window: the next opening makes a new one.
  bool Closed() const { return m_closed; }

  CRichEditCtrlEx* View() const { return m_view; }
  QTextEdit* Input() const { return m_input; }
  CExControl& ElementAt(int id) { return m_elements[static_cast<std::size_t>(id)]; }
  bool MoreShown() const { return m_moreShown; }
  bool HistoryStarted() const { return m_pages.has_value(); }
  // The ids of the rows the view shows, oldest first.
  const std::vector<std::int32_t>& ShownRows() const { return m_shownRows; }
  const DataLineUploads& Uploads() const { return m_uploads; }
  const DataLineDownloads& Downloads() const { return m_downloads; }

 protected:
  bool OnInitDialog() override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;
  void LoadSkin() override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void OnResized() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateElements();
  void Layout();
  // Sends an item composed here: false, with the offline text in the view, while offline.
  bool SendItem(DataLineItem& item);
  void AppendLine(const DataLineItem& item);
  // Writes the item at the cursor's place: its header line, then its text or file item.
  void WriteItem(QTextCursor& cursor, const DataLineItem& item, bool atStart);
  void AppendNote(const QString& text);
  // Tells the service that what the item's phone sent was seen, once per newer stamp.
  void AcknowledgeReceived(const DataLineItem& item);
  // A row read from the history: a download that did not end goes on.
  void Reconcile(DataLineItem& row);
  LRESULT OnHistoryMore(WPARAM wParam, LPARAM lParam);
  LRESULT OnReceiveProgress(WPARAM wParam, LPARAM lParam);
  LRESULT OnSendProgress(WPARAM wParam, LPARAM lParam);
  LRESULT OnReceiveFailed(WPARAM wParam, LPARAM lParam);
  LRESULT OnItemAction(WPARAM wParam, LPARAM lParam);
  LRESULT OnItemDeleted(WPARAM wParam, LPARAM lParam);

  DataLineHost& m_host;
  std::uint32_t m_ownId;
  QString m_folder;
  CRichEditCtrlEx* m_view = nullptr;  // children, deleted with the window
  QTextEdit* m_input = nullptr;
  std::optional<DataLineHistoryPages> m_pages;
  bool m_moreShown = false;
  bool m_closed = false;
  std::map<int, std::int64_t> m_acknowledged;  // stamp kind -> the stamp reported read
  std::vector<std::int32_t> m_shownRows;
  DataLineUploads m_uploads;
  DataLineDownloads m_downloads;
  const QImage* m_form = nullptr;
  std::array<CExControl, kSend + 1> m_elements;
};
