#pragma once
// The record of one HTTP request of CWebCall, which also serves as one part of a multipart
// form.

#include <QString>

#include <memory>
#include <vector>

struct WebRequest {
  // As the request: extra header lines of a POST, each without line end.
  // As a form part: the part's header lines (its Content-Disposition line, say).
  std::vector<QString> m_headers;
  // As the request: empty when handed over; after a successful call the full path of the
  // response file. As a form part: a file whose bytes are the part's value; empty = m_value.
  QString m_content;
  // As a form part: its text value.
  QString m_value;
  // As the request: the parts of a multipart POST, in order; null entries are skipped.
  std::vector<std::unique_ptr<WebRequest>> m_parts;
};
