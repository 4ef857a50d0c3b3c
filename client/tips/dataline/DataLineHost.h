#pragma once
// What the data-line window asks of the program: the clock, whether the client is online, the
// file chooser and the message box, the chat-message request that carries its texts to the
// user's other terminals, the notice that announces a whole upload, the offline-file threads
// and the file manager. The program answers with the real ones (DataLineForAppCenter); tests
// answer with a clock, scripted choices and, where they run against the stand-in service, the
// real requests and threads. UI thread.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

struct DataLineItem;
struct FileTransferTask;
struct SessionRecord;
class QWidget;

class DataLineHost {
 public:
  virtual ~DataLineHost() = default;

  virtual std::int64_t Now() = 0;
  virtual bool Online() = 0;
  // The files chosen (pictures only when asked); empty when cancelled.
  virtual QStringList ChooseFiles(QWidget* over, bool pictures) = 0;
  virtual void Tell(QWidget* over, const QString& text) = 0;
  // A text item to the user's other terminals.
  virtual void SendText(const DataLineItem& item) = 0;
  // The data-line file notice of a whole upload; false when it could not be sent.
  virtual bool Announce(const DataLineItem& item) = 0;
  virtual void StartUpload(std::shared_ptr<SessionRecord> task) = 0;
  virtual void StartDownload(std::shared_ptr<FileTransferTask> task) = 0;
  virtual void OpenFolder(const QString& folder) = 0;
  // The newest message stamp the main window recorded of a data-line stamp kind (15, 16, 19,
  // 20) from the own terminals, 0 when none; and the read report (215) of it.
  virtual std::int64_t LatestStamp(int kind) = 0;
  virtual void ReportRead(int kind, std::int64_t stamp) = 0;
};
