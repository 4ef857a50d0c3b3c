/*
 * Asks the file, folder and offline-upload lists in turn to cancel everything.
 */
#include "CancelEveryTransfer.h"

#include "OfflineUploadList.h"
#include "TransferList.h"

void CancelEveryTransfer() {
  GetFileTransferList().CancelAll();
  GetFolderTransferList().CancelAll();
  GetOfflineUploadList().CancelAll();
}
