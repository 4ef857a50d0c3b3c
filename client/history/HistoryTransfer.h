#pragma once
// What the message manager calls to export and import history (UI thread).
//
// Export: the manager fills an ExportRequest from its selected node, the record list's rows and
// the time-range chooser, and passes the default name (ExportNames::DefaultName). Export asks
// for the file, checks the free space, runs the work behind CMsrProcessDlg centred on the
// history view (".txt", in any case, gives a text file, anything else a history export file)
// and shows the result. Import asks for a file, refuses one that is not the user's before the
// pop-up, runs the import and shows the result; the manager refreshes its view afterwards. One
// operation at a time: a call while one runs returns nothing at once. The file dialogs and the
// result boxes go through replaceable functions, so that tests answer them.

#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

#include "ExportRequest.h"

class QWidget;

class HistoryTransfer {
 public:
  enum Mode { kMsr = 0, kImport = 1, kText = 2 };

  // save: the export's save dialog (default name given); else the import's open dialog.
  // Returns the chosen path, empty when cancelled.
  using FileChooser = std::function<QString(QWidget* owner, bool save, const QString& defaultName)>;
  // An empty function restores the file dialogs.
  static void SetFileChooser(FileChooser chooser);

  // Nothing when the user gave up (no file chosen, too little space) or another operation
  // runs; else the outcome (also shown to the user).
  static std::optional<TransferOutcome> Export(ExportRequest request, const QString& defaultName,
                                               QWidget* owner, QPoint centre);
  static std::optional<TransferOutcome> Import(ImportRequest request, QWidget* owner,
                                               QPoint centre);
  // The send record (window command 43009): a text export of the node into a free name of the
  // user's sendRcord folder, at once, without pop-up or result.
  static TransferOutcome ExportSendRecord(ExportRequest request);

  static bool IsBusy();
  // The operation a chosen export path selects.
  static Mode ModeForPath(const QString& path);
  // The texts of the result box (a notice of the outcome on a line before).
  static QString ResultText(Mode mode, const TransferOutcome& outcome, const QString& path);
};
