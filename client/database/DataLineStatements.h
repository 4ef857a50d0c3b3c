#pragma once
// Statements over the data-line log (dataline) and the per-member results of group file
// sends (file_resultlog) of the main database.

#include <cstdint>
#include <vector>

#include "DataLineItem.h"
#include "FileResultRecord.h"

std::int32_t InsertDataLine(const DataLineItem& item);
bool UpdateDataLine(const DataLineItem& item);
// The shown rows with ids in (highestId - pageSize, highestId], newest first.
void GetDataLinePage(std::int32_t highestId, std::int32_t pageSize,
                     std::vector<DataLineItem>& items);
std::int32_t GetDataLineMaxId();
std::int32_t CountDataLineHidden(std::int32_t id);
bool GetDataLineByFileId(DataLineItem& item, std::uint32_t fileId);

std::int32_t InsertFileResult(const FileResultRecord& result);
void UpdateFileResult(const FileResultRecord& result);
// Rebuilds the member list: every received member with flag 1, then the others with flag 0.
bool GetFileResult(std::int32_t rowId, FileResultRecord& result);
