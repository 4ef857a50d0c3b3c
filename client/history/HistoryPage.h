#pragma once
// Writes a page of stored messages as an HTML file from the program folder's template
// (kivtpl/temp.html, or temp_<skin>.html for a skin other than "default"), read where it is.
// Every value is escaped for the place it goes; links use the page's private scheme
// (pqhistory://); pictures and clips come only from the user's picture folders; every field
// is set anew for every message. Page files go to the reader's page folder (0700), written
// whole and readable by the user alone.

#include <QString>

#include <functional>
#include <vector>

#include "HistoryPageText.h"
#include "HistoryRecords.h"

class CMsgDB;

class HistoryPage {
 public:
  // unavailable: whether a picture's download is pending or given up (the file table); may
  // be empty.
  HistoryPage(const CMsgDB& reader, std::function<bool(const QString&)> unavailable);

  // The template of the current skin, in the program folder.
  static QString TemplatePath();
  // Conversations (one-to-one, visitor, multi-person, group); false when the template cannot
  // be loaded or the page cannot be written (logged).
  bool RenderHistoryHtml(const std::vector<HistoryMessage>& messages, const QString& path) const;
  // Verification messages, with a date line before each new day.
  bool RenderTimelineHtml(const std::vector<HistoryMessage>& messages, const QString& path) const;

 private:
  bool Render(const std::vector<HistoryMessage>& messages, const QString& path,
              bool timeline) const;
  // The file-result notice of a content holding "[fileResultId]".
  QString FileResultText(const QString& content) const;

  const CMsgDB& m_reader;
  PictureSources m_pictures;
};
