#pragma once
// One HTTP request on a worker thread of its own.
//
// The caller creates a CWebCall and a WebRequest with new, fills them, sets m_bAutoDelete and
// calls Start, and keeps no pointer afterwards. The response body always lands in a file in
// m_path, whose path the request's m_content holds after a successful call. After every run
// the owner window (when set) gets WM_USER+2037 (2, 0), then the callback runs on the worker
// thread; it owns m_request, m_userData and the response file and must free them. During a
// transfer WM_USER+2037 (1, percent) reports progress at most once a second.
//
// Requests go to "http://host:port/uri", or https for a host configured so (IsHttpsHost).

#include <QString>

#include <atomic>
#include <cstdint>

#include "Thread.h"
#include "WebRequest.h"
#include "WinTypes.h"

class CWebCall : public CThread {
 public:
  using Callback = void (*)(CWebCall*);

  static constexpr UINT kProgressMessage = WM_USER + 2037;
  static constexpr std::int32_t kGet = 1;
  static constexpr std::int32_t kPost = 2;

  // Error codes, indexes of GetErrorText.
  static constexpr std::int32_t kNoError = 0;
  static constexpr std::int32_t kUndefinedError = 1;
  static constexpr std::int32_t kUnknownError = 2;
  static constexpr std::int32_t kParameterError = 3;
  static constexpr std::int32_t kOpenUrlError = 4;
  static constexpr std::int32_t kOpenFileError = 5;

  CWebCall() = default;
  ~CWebCall() override = default;

  // The text of an error code; empty for a code outside the table.
  static QString GetErrorText(std::int32_t code);

  // The URL of the request.
  QString Url() const;

  HWND m_hwnd{};              // receives progress and completion; null = none
  std::int32_t m_method = 0;  // kGet or kPost; any other value does nothing
  QString m_path;             // folder of the response file; must not be empty
  QString m_host;
  std::uint16_t m_port = 80;
  QString m_uri;                    // path and query without a leading '/'
  WebRequest* m_request = nullptr;  // not owned
  Callback m_callback = nullptr;
  void* m_userData = nullptr;  // not owned
  // Owned by the caller; true = cancel. Cleared (set to null) after the run. A stop request
  // (the program ending) cancels the request too.
  const std::atomic<bool>* m_cancelFlag = nullptr;
  bool m_cancelled = false;  // the cancel flag was found set after the request
  bool m_result = false;     // the request completed
  std::int32_t m_errorId = kNoError;
  QString m_error;
  bool m_multipart = true;  // POST body: multipart form from the parts, else m_body
  QString m_body;           // url-encoded body of a POST with m_multipart false

 protected:
  void Run() override;

 private:
  friend class WebTransfer;

  bool GetData();
  bool PostData();
  bool IsCancelRequested() const;
  void PostProgress(int percent) const;
  QString ResponseFilePath() const;
};
