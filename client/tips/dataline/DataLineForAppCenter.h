#pragma once
// The data line of the signed-in period as the application centre and the main window reach
// it: the window made hidden when the centre initialises (so that transfers report to it),
// shown from the data-line launcher and by an arriving text or file, and made anew after the
// user closed it; the transfers the main window asks about (DataLineCalls.h). A file notice
// replayed after sign-in is only stored: the history shows and downloads it. It sends through
// the chat-message request and the offline-file threads, checks the own presence, chooses
// files with the system's file dialog and tells through the skinned message box.

#include <QString>

#include <cstdint>
#include <memory>

#include "DataLineCalls.h"

class CDataLineDlg;
class DataLineHost;
struct DataLineFileRecord;
struct DataLineItem;

class DataLineForAppCenter final : public DataLineCalls {
 public:
  DataLineForAppCenter();
  ~DataLineForAppCenter() override;
  DataLineForAppCenter(const DataLineForAppCenter&) = delete;
  DataLineForAppCenter& operator=(const DataLineForAppCenter&) = delete;

  // receiveFolder ends with '/'.
  void CreateHidden(const QString& receiveFolder);
  void Open();
  void OnText(const DataLineItem& item);
  void OnFile(const DataLineFileRecord& file, bool picture, bool logged);

  std::vector<DataLineTransfer> Transfers() override;
  void MarkFinished(std::int32_t fileId, bool sending) override;
  void ShowItemState(std::int32_t fileId) override;

  CDataLineDlg* Window() const { return m_window.get(); }

 private:
  // The window, made again when the user closed it.
  CDataLineDlg& Ensure();

  std::unique_ptr<DataLineHost> m_host;
  std::unique_ptr<CDataLineDlg> m_window;
  QString m_folder;
};
