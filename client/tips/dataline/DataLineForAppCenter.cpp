/*
 * Backs the data-line window with the real program: clock, presence, dialogs, chat request and
 * offline-file threads, all behind one host object. Arriving texts and live files go through
 * Ensure, which replaces a missing or closed window, and then into that window. A logged file goes
 * straight into the table, and the transfer queries use the window just when one exists. The
 * receive folder given to CreateHidden is remembered for later replacement windows, so that call
 * has to come before the first Open, text or live file.
 */
#include "DataLineForAppCenter.h"

#include <QFileDialog>

#include <array>
#include <ctime>

#include "ChatRequests.h"
#include "ConnectionValues.h"
#include "ContactModelCalls.h"
#include "DataLineDlg.h"
#include "DataLineHost.h"
#include "DataLineRowState.h"
#include "DataLineStatements.h"
#include "FileCook.h"
#include "MessageFont.h"
#include "NoticeRecords.h"
#include "NoticeRequests.h"
#include "ReadMarks.h"
#include "ShowMsgBox.h"
#include "TransferEngine.h"

namespace {

constexpr std::uint32_t kPcText = 7;

class ProgramDataLineHost final : public DataLineHost {
 public:
  std::int64_t Now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  bool Online() override { return ContactModelCalls::Current().OwnRecord().m_nState != 0; }
  QStringList ChooseFiles(QWidget* over, bool pictures) override {
    return QFileDialog::getOpenFileNames(
        over, QString(), QString(),
        pictures ? QStringLiteral("图片文件 (*.jpeg *.png *.jpg *.gif *.bmp *.ico)")
                 : QStringLiteral("所有文件 (*)"));
  }
  void Tell(QWidget* over, const QString& text) override {
    ShowMsgBox(over, text, 0, QStringLiteral("提示"), 1, 0);
  }
  void SendText(const DataLineItem& item) override {
    const std::uint32_t own = OwnUserId.load();
    SendChatMessage(kPcText, own, {own}, {}, item.content.toUtf8(), DataLineFont(), 74);
  }
  bool Announce(const DataLineItem& item) override { return SendDataLineFile(item); }
  void StartUpload(std::shared_ptr<SessionRecord> task) override {
    TransferEngine::Current().StartOfflineSend(std::move(task));
  }
  void StartDownload(std::shared_ptr<FileTransferTask> task) override {
    TransferEngine::Current().StartOfflineReceive(std::move(task));
  }
  void OpenFolder(const QString& folder) override { OpenFolderInExplorer(folder); }
  std::int64_t LatestStamp(int kind) override {
    const auto own = static_cast<std::int32_t>(OwnUserId.load());
    return ContactModelCalls::Current().FindMessageStamp(kind, own, own);
  }
  void ReportRead(int kind, std::int64_t stamp) override {
    const std::uint32_t own = OwnUserId.load();
    // The own id fills both user fields, as in LatestStamp, because sender and receiver are the
    // same account here.
    const MessageBoxReference item{static_cast<std::uint32_t>(kind), 0, own, own, stamp};
    SendMessagesRead(std::span(&item, 1));
  }

 private:
  // 宋体 of height 180, black, no bold, italic, underline or strike-out.
  static std::array<std::uint8_t, 80> DataLineFont();
};

std::array<std::uint8_t, 80> ProgramDataLineHost::DataLineFont() {
  MessageFont font;
  font.face = QStringLiteral("宋体");
  font.height = 180;
  return font.ToBytes();
}

}  // namespace

// Registering comes after the host is built, so a call arriving through DataLineCalls finds a
// complete object; without a window yet, it gets empty answers.
DataLineForAppCenter::DataLineForAppCenter() : m_host(std::make_unique<ProgramDataLineHost>()) {
  DataLineCalls::Register(this);
}

DataLineForAppCenter::~DataLineForAppCenter() {
  // The window holds a reference to the host, so it is destroyed first, while the host still
  // lives.
  m_window.reset();
  // An instance registered later keeps its place; the registration is cleared just when it is
  // still this one.
  if (&DataLineCalls::Current() == this) DataLineCalls::Register(nullptr);
}

void DataLineForAppCenter::CreateHidden(const QString& receiveFolder) {
  m_folder = receiveFolder;
  Ensure();
}

// A returned reference lasts until a later call finds the window closed and replaces it, so
// callers use it at once and do not store it.
CDataLineDlg& DataLineForAppCenter::Ensure() {
  if (!m_window || m_window->Closed()) {
    m_window = std::make_unique<CDataLineDlg>(*m_host, OwnUserId.load(), m_folder);
    m_window->CreateHidden();
  }
  return *m_window;
}

void DataLineForAppCenter::Open() {
  Ensure().Open();
}

void DataLineForAppCenter::OnText(const DataLineItem& item) {
  CDataLineDlg& window = Ensure();
  window.Open();
  window.ReceiveText(item);
}

void DataLineForAppCenter::OnFile(const DataLineFileRecord& file, bool picture, bool logged) {
  DataLineItem item = file.item;
  item.id = 0;  // the record carries the sending terminal's id there
  item.logtype = picture ? 2 : 3;
  item.logtime = static_cast<std::int32_t>(m_host->Now());
  // A logged notice becomes a row in state 7 (kAnnounced) and returns before Ensure, so no window
  // pops up for it.
  if (logged) {
    // Shown, and downloaded, when the history reaches it.
    item.filestate = kAnnounced;
    InsertDataLine(item);
    return;
  }
  CDataLineDlg& window = Ensure();
  window.Open();
  window.ReceiveFile(item);
}

std::vector<DataLineTransfer> DataLineForAppCenter::Transfers() {
  return m_window ? m_window->Transfers() : std::vector<DataLineTransfer>{};
}

void DataLineForAppCenter::MarkFinished(std::int32_t fileId, bool sending) {
  if (m_window) m_window->MarkFinished(fileId, sending);
}

void DataLineForAppCenter::ShowItemState(std::int32_t fileId) {
  if (m_window) m_window->ShowItemState(fileId);
}
