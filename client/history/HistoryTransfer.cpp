/*
 * Runs one history export or import from the file choice to the result box. Export and Import
 * share their course: refuse when busy, choose a file, check it, run the work behind the pop-up
 * and show the text that ResultText makes of the outcome. The global busy flag links them, held by
 * a BusyScope for the whole course, dialogs included. ExportSendRecord stands apart: it neither
 * tests nor sets the flag and calls the text export directly.
 */
#include "HistoryTransfer.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

#include "AppGlobals.h"
#include "ExportNames.h"
#include "FileCook.h"
#include "HistoryExport.h"
#include "HistoryImport.h"
#include "Log.h"
#include "MsrProcessDlg.h"
#include "TextHistoryExport.h"
#include "UserPrompt.h"

namespace {

constexpr const char* kLogSource = "HistoryTransfer";

// A static inside the function is built on first use, so a chooser can be set at any time. An
// empty one means that ChooseFile shows the Qt dialog.
HistoryTransfer::FileChooser& Chooser() {
  static HistoryTransfer::FileChooser chooser;
  return chooser;
}

// A plain bool is enough on the UI thread. It is needed there because a modal dialog keeps
// handling events, so a second call can arrive while the first still waits.
bool g_busy = false;

// Set while an operation runs, cleared when it ends however it ends.
class BusyScope {
 public:
  // Sets the flag without looking at it, so callers test g_busy first. A second scope inside a
  // running operation would clear the flag too early when it ends.
  BusyScope() { g_busy = true; }
  ~BusyScope() { g_busy = false; }
  // The destructor of a copy would clear the flag while the operation still runs.
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

QString ProductName() {
  return g_strTitleName.isEmpty() ? QStringLiteral("Pelquardo") : g_strTitleName;
}

QString ChooseFile(QWidget* owner, bool save, const QString& defaultName) {
  if (Chooser()) return Chooser()(owner, save, defaultName);
  QFileDialog dialog(owner);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (save) {
    dialog.setWindowTitle(QStringLiteral("消息记录导出"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added to a name typed without a suffix. ModeForPath later goes by the suffix of the final
    // path, not by the filter picked here.
    dialog.setDefaultSuffix(QStringLiteral("msr"));
    dialog.setNameFilters({QStringLiteral("%1专用格式，支持导入 (*.msr)").arg(ProductName()),
                           QStringLiteral("文本文件，不支持导入 (*.txt)")});
    dialog.selectFile(defaultName);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral(" (*.msr)"));
  }
  // Cancelling and an empty selection both give an empty path, which callers take as giving up.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

void ShowResult(QWidget* owner, const QString& text) {
  AskUser(owner, text, 0, QStringLiteral("提示"));
}

QPoint CentreOf(QWidget* owner, QPoint centre) {
  // A null point (0,0) stands for no position given, and the owner's middle in screen coordinates
  // replaces it. Without an owner the null point is passed on.
  if (!centre.isNull() || !owner) return centre;
  return owner->mapToGlobal(owner->rect().center());
}

TransferOutcome RunBehindPopUp(QWidget* owner, int mode, QPoint centre, CMsrProcessDlg::Work work) {
  // The pop-up stays alive after DoModal so that the outcome can be read from it.
  CMsrProcessDlg popUp(owner, mode, centre, std::move(work));
  popUp.DoModal();
  return popUp.Outcome();
}

}  // namespace

void HistoryTransfer::SetFileChooser(FileChooser chooser) {
  Chooser() = std::move(chooser);
}

bool HistoryTransfer::IsBusy() {
  return g_busy;
}

HistoryTransfer::Mode HistoryTransfer::ModeForPath(const QString& path) {
  // Only the last suffix counts: "a.TXT" is text, while "a.txt.msr" and a name without a suffix
  // are kMsr.
  return QFileInfo(path).suffix().compare(u"txt", Qt::CaseInsensitive) == 0 ? kText : kMsr;
}

QString HistoryTransfer::ResultText(Mode mode, const TransferOutcome& outcome,
                                    const QString& path) {
  // The notice goes on a line of its own, then the function calls itself with the notice cleared,
  // so it recurses once at most.
  if (!outcome.notice.isEmpty()) {
    TransferOutcome rest = outcome;
    rest.notice.clear();
    return outcome.notice + u'\n' + ResultText(mode, rest, path);
  }
  switch (mode) {
    case kMsr:
      return outcome.ok
                 ? QStringLiteral("成功导出到 %1").arg(path)
                 : QStringLiteral("%1 导出失败！已写入%2条记录。").arg(path).arg(outcome.rows);
    case kText:
      return outcome.ok
                 ? QStringLiteral("成功导出到 %1 ").arg(path)
                 : QStringLiteral("%1 导出失败！已写入%2条记录。").arg(path).arg(outcome.rows);
    case kImport:
      if (outcome.ok) return QStringLiteral("导入成功，共导入%1条记录！").arg(outcome.rows);
      // With no row imported and none refused, counts would say nothing. With 3 imported and 2
      // failed, the text below names both numbers.
      if (outcome.rows == 0 && outcome.failedRows == 0) return QStringLiteral("导入失败！");
      return QStringLiteral("导入失败！已导入%1条记录，%2条记录未能导入。")
          .arg(outcome.rows)
          .arg(outcome.failedRows);
  }
  return {};
}

std::optional<TransferOutcome> HistoryTransfer::Export(ExportRequest request,
                                                       const QString& defaultName, QWidget* owner,
                                                       QPoint centre) {
  if (g_busy) return std::nullopt;
  // Must follow the test above: the destructor runs on each return below, so a refused call that
  // had built a scope would release the running operation's flag.
  BusyScope busy;
  request.path = ChooseFile(owner, true, defaultName);
  if (request.path.isEmpty()) return std::nullopt;
  if (!HasEnoughDiskSpace(request.path, 0)) {
    ShowResult(owner, QStringLiteral("磁盘空间不足，导出失败！"));
    return std::nullopt;
  }
  const Mode mode = ModeForPath(request.path);
  const TransferOutcome outcome =
      RunBehindPopUp(owner, CMsrProcessDlg::kExport, CentreOf(owner, centre), [request, mode] {
        return mode == kText ? TextHistoryExport::Export(request)
                             : HistoryExport::ExportToMsr(request);
      });
  ShowResult(owner, ResultText(mode, outcome, request.path));
  return outcome;
}

std::optional<TransferOutcome> HistoryTransfer::Import(ImportRequest request, QWidget* owner,
                                                       QPoint centre) {
  if (g_busy) return std::nullopt;
  BusyScope busy;
  request.path = ChooseFile(owner, false, {});
  if (request.path.isEmpty()) return std::nullopt;
  MsrKeyRow key;
  // Checked before the pop-up opens. The key handed to the check then goes into ImportMsr with the
  // request, so the check has to come first.
  if (HistoryImport::CheckFile(request, key) != HistoryImport::Check::kOk) {
    ShowResult(owner, QStringLiteral("导入失败，打开文件失败！"));
    return std::nullopt;
  }
  const TransferOutcome outcome =
      RunBehindPopUp(owner, CMsrProcessDlg::kImport, CentreOf(owner, centre),
                     [request, key] { return HistoryImport::ImportMsr(request, key); });
  if (!outcome.ok) LogError(kLogSource, __LINE__, u"import: %s\r\n", outcome.error);
  ShowResult(owner, ResultText(kImport, outcome, request.path));
  return outcome;
}

TransferOutcome HistoryTransfer::ExportSendRecord(ExportRequest request) {
  // Replaces whatever path the caller set. No mode is chosen from it, as this is a text export in
  // every case.
  request.path = ExportNames::SendRecordPath(request.kind);
  return TextHistoryExport::Export(request);
}
