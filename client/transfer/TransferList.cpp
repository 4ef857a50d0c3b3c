/*
 * Each list is built on first use and shared by all callers.
 */
#include "TransferList.h"

FileTransferList& GetFileTransferList() {
  static FileTransferList list;
  return list;
}

FolderTransferList& GetFolderTransferList() {
  static FolderTransferList list;
  return list;
}
