/*
 * Carries out one HTTP GET or POST for a CWebCall and stores the answer in a file. CWebCall::Run
 * picks the method, which builds a WebTransfer; its Run sets up the curl handle and blocks in
 * Perform while curl calls back into ReadBody, WriteBody and CheckCancel. A callback that stops
 * the transfer sets m_aborted and, unless it was a cancel, the error fields of the call.
 * Unsuccessful transfers end in Fail, which removes a partial file. The window hears of progress
 * and of the end through posted messages, and the callback comes last.
 */
#include "WebCall.h"

#include <QFile>

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "CurlHandle.h"
#include "FileCook.h"
#include "HttpHelpers.h"
#include "Log.h"
#include "Percentage.h"
#include "Wnd.h"

namespace {

// Indexed by error code in GetErrorText, so the order has to follow the codes of CWebCall.
const char16_t* const kErrorTexts[] = {
    u"没有错误！", u"未定义的错误！", u"未知错误！",
    u"参数错误！", u"打开URL失败！",  u"打开文件失败！",
};

const QString kDiskFullText = QStringLiteral("磁盘空间不足，无法完成操作！");
constexpr qsizetype kMaxErrorText = 1024;
constexpr UINT kFileReadBlock = 8192;
constexpr auto kProgressPause = std::chrono::milliseconds(100);

std::int64_t NowMs() {
  using namespace std::chrono;
  // The steady clock keeps intervals right when the system time is changed.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One piece of a POST body: literal bytes, or the bytes of an open file.
struct BodySegment {
  QByteArray bytes;
  std::unique_ptr<CFileCook> file;
  // Taken once when the body is built, because the announced length is summed from it.
  std::int64_t fileSize = 0;

  std::int64_t Size() const { return file ? fileSize : bytes.size(); }
};

// "Name: value" without line breaks.
bool IsHeaderLine(const QString& line) {
  // The colon must not come first, so the name is never empty. A line break inside would start
  // another header, and a zero would cut the text short once it is passed on as a C string.
  return line.indexOf(u':') > 0 && !line.contains(u'\r') && !line.contains(u'\n') &&
         !line.contains(QChar(0));
}

QString HeaderName(const QString& line) {
  return line.left(line.indexOf(u':')).trimmed();
}

bool HasHeader(const curl_slist* list, const QString& name) {
  for (; list; list = list->next) {
    const QString line = QString::fromUtf8(list->data);
    // HTTP header names ignore case, so "content-type" counts as "Content-Type".
    if (HeaderName(line).compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// Adds the header line unless a line of that name is there already.
bool AddHeaderIfNew(CurlHeaderList& list, const QString& line) {
  if (!IsHeaderLine(line) || HasHeader(list.get(), HeaderName(line))) return false;
  curl_slist* grown = CurlLibrary::Instance().AppendHeader(list.get(), line.toUtf8().constData());
  if (!grown) return false;
  // Appending returns the head of the same list, so the old pointer is released first; reset alone
  // would free the list it is about to hold. On failure above, the old list stays owned and
  // unchanged.
  list.release();
  list.reset(grown);
  return true;
}

}  // namespace

// The transfer of one request: GET, or POST with its body streamed from segments.
class WebTransfer {
 public:
  // An object serves one Run: the segments, totals and flags are never reset.
  WebTransfer(CWebCall& call, bool post) : m_call(call), m_post(post) {}

  bool Run() {
    m_call.m_errorId = CWebCall::kNoError;
    m_call.m_error = CWebCall::GetErrorText(CWebCall::kNoError);
    m_start = NowMs();
    m_lastReport = m_start;
    if (m_call.IsCancelRequested()) return Fail();

    m_url = m_call.Url();
    CurlHandle curl = NewCurlHandle(m_url);
    if (!curl) {
      LogOpenFailure(CURLE_OUT_OF_MEMORY);
      return Fail();
    }
    m_curl = curl.get();
    // An empty buffer tells CurlErrorText later that curl wrote no message of its own.
    m_errorBuffer[0] = 0;
    CurlLibrary::Instance().SetOption(m_curl, CURLOPT_ERRORBUFFER, m_errorBuffer.data());
    CurlLibrary::Instance().SetOption(m_curl, CURLOPT_WRITEFUNCTION, &WebTransfer::WriteBody);
    CurlLibrary::Instance().SetOption(m_curl, CURLOPT_WRITEDATA, this);
    // curl calls the progress function only while this option is 0; without it CheckCancel would
    // never run.
    CurlLibrary::Instance().SetOption(m_curl, CURLOPT_NOPROGRESS, 0L);
    CurlLibrary::Instance().SetOption(m_curl, CURLOPT_XFERINFOFUNCTION, &WebTransfer::CheckCancel);
    CurlLibrary::Instance().SetOption(m_curl, CURLOPT_XFERINFODATA, this);

    // curl does not copy the header list, so it lives here in Run until Perform has returned.
    CurlHeaderList headers;
    if (m_post) {
      Report(5);
      // Each Report may pause for 100 ms, so a cancel is looked for again after it.
      if (m_call.IsCancelRequested()) return Fail();
      Report(10);
      if (m_call.IsCancelRequested()) return Fail();
      if (!PrepareBody(headers)) return Fail();
      Report(20);
      if (m_call.IsCancelRequested()) return Fail();
    } else {
      CurlLibrary::Instance().SetOption(m_curl, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode code = CurlLibrary::Instance().Perform(m_curl);
    // Comes before the test of code: a stopped callback also makes Perform return an error, and
    // the error branch below would overwrite what the callback recorded. After a cancel the error
    // stays kNoError although the result is false.
    if (m_aborted) return Fail();
    if (code != CURLE_OK) {
      // m_begun is still false when no body byte came in, so the failure belongs to opening the
      // URL.
      if (!m_begun) {
        LogOpenFailure(code);
      } else {
        // Lost in the middle of the body.
        m_call.m_errorId = CWebCall::kUndefinedError;
        m_call.m_error = CurlErrorText(code).left(kMaxErrorText);
      }
      return Fail();
    }
    // An answer without a body still makes its (empty) response file.
    if (!m_begun && !BeginBody()) return Fail();
    m_file.Close();
    // The caller gets the path of the response file here, not the content.
    m_call.m_request->m_content = m_filePath;
    Report(100);
    return true;
  }

 private:
  // ---- request ---------------------------------------------------------------------------

  bool PrepareBody(CurlHeaderList& headers) {
    // The caller's lines go in first because the first line of a name wins. A refused line is
    // logged and the request goes on.
    for (const QString& line : m_call.m_request->m_headers) {
      if (!AddHeaderIfNew(headers, line)) {
        LogError(__FILE__, __LINE__, u"httpFile->AddRequestHeaders(*itHeader);  false\r\n");
      }
    }
    const auto stamp = static_cast<std::uint32_t>(std::time(nullptr));
    const QString boundary = QStringLiteral("---------------------------") + QString::number(stamp);
    // In the body each boundary is preceded by two more dashes than in the header.
    m_delimiter = (QStringLiteral("--") + boundary).toUtf8();
    AddHeaderIfNew(
        headers,
        (m_call.m_multipart
             ? QStringLiteral("Content-Type: multipart/form-data; boundary=")
             : QStringLiteral("Content-Type: application/x-www-form-urlencoded; boundary=")) +
            boundary);
    // No "Expect: 100-continue" round trip.
    AddHeaderIfNew(headers, QStringLiteral("Expect:"));
    if (m_call.IsCancelRequested()) return false;

    // The segments must be complete before the sum, as the sum becomes the announced length and
    // ReadBody has to deliver exactly that many bytes.
    BuildSegments();
    for (const BodySegment& segment : m_segments)
      m_total += segment.Size();
    CurlLibrary::Instance().SetOption(m_curl, CURLOPT_POST, 1L);
    CurlLibrary::Instance().SetOption(m_curl, CURLOPT_POSTFIELDSIZE_LARGE,
                                      static_cast<curl_off_t>(m_total));
    CurlLibrary::Instance().SetOption(m_curl, CURLOPT_READFUNCTION, &WebTransfer::ReadBody);
    CurlLibrary::Instance().SetOption(m_curl, CURLOPT_READDATA, this);
    CurlLibrary::Instance().SetOption(m_curl, CURLOPT_HTTPHEADER, headers.get());
    return true;
  }

  void AddBytes(const QByteArray& bytes) {
    // Neighbouring literal bytes merge into one segment; a new one starts only at the beginning or
    // after a file.
    if (!m_segments.empty() && !m_segments.back().file) {
      m_segments.back().bytes += bytes;
    } else {
      m_segments.push_back(BodySegment{bytes, nullptr, 0});
    }
  }

  void BuildSegments() {
    const QByteArray crlf("\r\n");
    if (!m_call.m_multipart) {
      // The line break counts towards the length: a body of "a=1" is sent as 5 bytes.
      AddBytes(m_call.m_body.toUtf8() + crlf);
      return;
    }
    for (const std::unique_ptr<WebRequest>& part : m_call.m_request->m_parts) {
      AddBytes(m_delimiter + crlf);
      if (!part) {
        LogError(__FILE__, __LINE__, u"wd==NULL\r\n");
        continue;
      }
      for (const QString& line : part->m_headers)
        AddBytes(line.toUtf8() + crlf);
      // The empty line ends the headers of the part.
      AddBytes(crlf);
      // A non-empty m_content is the path of a file to stream; otherwise m_value is the part's
      // text.
      if (part->m_content.isEmpty()) {
        AddBytes(part->m_value.toUtf8());
      } else {
        auto file = std::make_unique<CFileCook>(QString());
        if (file->Open(part->m_content,
                       CFileCook::modeRead | CFileCook::shareDenyNone | CFileCook::typeBinary)) {
          // A negative length counts as 0, which keeps the total from shrinking.
          const std::int64_t size = std::max<std::int64_t>(file->GetLength(), 0);
          m_segments.push_back(BodySegment{QByteArray(), std::move(file), size});
        } else {
          LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", part->m_content,
                   GetLastErrorText());
        }
      }
      AddBytes(crlf);
    }
    // Two dashes after the last delimiter mark the end of a multipart body.
    AddBytes(m_delimiter + QByteArray("--") + crlf);
  }

  // curl's read callback: fills the buffer across segment borders, with m_segment and
  // m_segmentOffset remembering the place between calls. Once all segments are used up it returns
  // 0, which curl takes as the end of the body.
  static size_t ReadBody(char* buffer, size_t size, size_t count, void* context) {
    auto* self = static_cast<WebTransfer*>(context);
    if (self->m_call.IsCancelRequested()) {
      self->m_aborted = true;
      return CURL_READFUNC_ABORT;
    }
    const size_t room = size * count;
    size_t filled = 0;
    while (filled < room && self->m_segment < self->m_segments.size()) {
      BodySegment& segment = self->m_segments[self->m_segment];
      const std::int64_t left = segment.Size() - self->m_segmentOffset;
      const auto take = static_cast<size_t>(std::min<std::int64_t>(left, room - filled));
      if (segment.file) {
        // A file is read in blocks of at most 8192 bytes, and the loop asks again until the room
        // is full. With room for 16384 and a file of 20000, two full reads fill the first call and
        // 3616 bytes are left for the next.
        const UINT want = static_cast<UINT>(std::min<size_t>(take, kFileReadBlock));
        const UINT got = segment.file->Read(buffer + filled, want);
        // An empty file gives want 0 and passes on to the next segment; only a read that should
        // have brought bytes is a failure.
        if (got == 0 && want > 0) {
          // The file shrank after its size was counted: the announced length cannot be kept.
          self->m_aborted = true;
          self->m_call.m_errorId = CWebCall::kOpenFileError;
          self->m_call.m_error = CWebCall::GetErrorText(CWebCall::kOpenFileError);
          return CURL_READFUNC_ABORT;
        }
        filled += got;
        self->m_segmentOffset += got;
      } else {
        std::memcpy(buffer + filled, segment.bytes.constData() + self->m_segmentOffset, take);
        filled += take;
        self->m_segmentOffset += static_cast<std::int64_t>(take);
      }
      if (self->m_segmentOffset >= segment.Size()) {
        ++self->m_segment;
        self->m_segmentOffset = 0;
      }
    }
    self->m_sent += static_cast<std::int64_t>(filled);
    if (self->m_total > 0 && self->DueForReport()) {
      // Sending covers 20 to 60 percent: at half the body, 20 + 50 * 40 / 100 = 40.
      self->Report(20 + PercentOf(self->m_sent, self->m_total) * 40 / 100);
    }
    return filled;
  }

  // ---- response ----------------------------------------------------------------------------

  // The response has arrived (after any redirects): check its status and open the file.
  bool BeginBody() {
    // Set before anything can fail, so that neither WriteBody nor Run begins a second time and Run
    // does not take the failure for a lost connection.
    m_begun = true;
    Report(m_post ? 60 : 10);
    long status = 0;
    CurlLibrary::Instance().GetInfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
    // 200 to 399 pass, so a 304 still produces a file, while a 404 ends the transfer before one is
    // opened.
    if (status < 200 || status >= 400) {
      if (m_post) {
        LogError(__FILE__, __LINE__, u"http post response: %d - %s:%u/%s\r\n", status,
                 m_call.m_host, m_call.m_port, RedactedUrl(m_call.m_uri));
      } else {
        LogError(__FILE__, __LINE__, u"http get response: %d - %s\r\n", status, RedactedUrl(m_url));
      }
      m_call.m_errorId = CWebCall::kOpenUrlError;
      m_call.m_error = CWebCall::GetErrorText(CWebCall::kOpenUrlError);
      return false;
    }
    curl_off_t length = -1;
    CurlLibrary::Instance().GetInfo(m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // curl reports -1 for an unknown length; as 0 it switches off the percentages in WriteBody.
    m_length = std::max<curl_off_t>(length, 0);
    if (m_call.IsCancelRequested()) return false;

    m_filePath = m_call.ResponseFilePath();
    if (!m_file.Open(m_filePath,
                     CFileCook::modeCreate | CFileCook::modeWrite | CFileCook::typeBinary)) {
      LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", m_filePath, GetLastErrorText());
      m_call.m_errorId = CWebCall::kOpenFileError;
      m_call.m_error =
          m_file.IsDiskFull() ? kDiskFullText : CWebCall::GetErrorText(CWebCall::kOpenFileError);
      return false;
    }
    // Set only after the open succeeded, so Fail does not delete a file this transfer never
    // opened.
    m_created = true;
    if (!m_post) Report(20);
    return true;
  }

  static size_t WriteBody(char* data, size_t size, size_t count, void* context) {
    auto* self = static_cast<WebTransfer*>(context);
    const size_t bytes = size * count;
    // The first block opens the file. Returning 0 instead of the block's size makes curl stop the
    // transfer.
    if ((!self->m_begun && !self->BeginBody()) || self->m_call.IsCancelRequested()) {
      self->m_aborted = true;
      return 0;
    }
    self->m_file.Write(data, static_cast<UINT>(bytes));
    if (self->m_file.IsDiskFull()) {
      self->m_call.m_errorId = CWebCall::kOpenFileError;
      self->m_call.m_error = kDiskFullText;
      self->m_aborted = true;
      return 0;
    }
    self->m_received += static_cast<std::int64_t>(bytes);
    if (self->m_length > 0 && self->DueForReport()) {
      // What is left of the scale differs, as a POST has used 60 percent for sending. At half the
      // answer a GET shows 20 + 50 * 80 / 100 = 60 and a POST 60 + 50 * 40 / 100 = 80.
      const int base = self->m_post ? 60 : 20;
      const int span = self->m_post ? 40 : 80;
      self->Report(base + PercentOf(self->m_received, self->m_length) * span / 100);
    }
    return bytes;
  }

  // curl calls this even while no data moves, so a stalled connection can be cancelled too; a
  // value other than 0 stops the transfer.
  static int CheckCancel(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* self = static_cast<WebTransfer*>(context);
    if (!self->m_call.IsCancelRequested()) return 0;
    self->m_aborted = true;
    return 1;
  }

  // ---- outcome ------------------------------------------------------------------------------

  bool DueForReport() {
    const std::int64_t now = NowMs();
    // At most one report a second from the data callbacks, since each can hold up the transfer by
    // the pause in PostProgress.
    if (now - m_lastReport < 1000) return false;
    m_lastReport = now;
    return true;
  }

  void Report(int percent) {
    m_position = std::min(percent, 100);
    m_call.PostProgress(m_position);
  }

  QString CurlErrorText(CURLcode code) const {
    // The buffer holds the more detailed message when curl wrote one; the general text for the
    // code is the fallback, also when no handle could be made.
    return m_errorBuffer[0] ? QString::fromUtf8(m_errorBuffer.data())
                            : QString::fromUtf8(CurlLibrary::Instance().ErrorText(code));
  }

  // Sets kOpenUrlError in every case; the branches differ only in the log line. A POST that never
  // got a connection is logged with host and port alone.
  void LogOpenFailure(CURLcode code) {
    const QString error = CurlErrorText(code);
    if (!m_post) {
      LogError(__FILE__, __LINE__, u"http get request: %s\r\n%s\r\n", RedactedUrl(m_url), error);
    } else if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT ||
               code == CURLE_SSL_CONNECT_ERROR || code == CURLE_OUT_OF_MEMORY) {
      LogError(__FILE__, __LINE__, u"http post connect: %s %u\r\n%s\r\n", m_call.m_host,
               m_call.m_port, error);
    } else {
      LogError(__FILE__, __LINE__, u"http post request: %s:%u/%s\r\n%s\r\n", m_call.m_host,
               m_call.m_port, RedactedUrl(m_call.m_uri), error);
    }
    m_call.m_errorId = CWebCall::kOpenUrlError;
    m_call.m_error = CWebCall::GetErrorText(CWebCall::kOpenUrlError);
  }

  bool Fail() {
    // Closed first, so that no open handle is left on the file when it is removed. The error
    // fields are not touched: whoever calls Fail has set them already or leaves kNoError for a
    // cancel.
    m_file.Close();
    // A body that did not arrive whole is not left behind.
    if (m_created) QFile::remove(m_filePath);
    const auto seconds = static_cast<std::uint32_t>((NowMs() - m_start) / 1000);
    if (m_post) {
      LogError(__FILE__, __LINE__, u"return false; nPos:%d CWebCall::PostData() time: %lu\r\n",
               m_position, seconds);
    } else {
      LogError(__FILE__, __LINE__, u"return false; nPos:%d CWebCall::GetData() time: %lu\r\n",
               m_position, seconds);
    }
    return false;
  }

  CWebCall& m_call;
  const bool m_post;
  // Borrowed from the CurlHandle local to Run, and valid only while that runs.
  CURL* m_curl = nullptr;
  QString m_url;
  // curl writes into this during the transfer, so it must live as long as the handle uses it.
  std::array<char, CURL_ERROR_SIZE> m_errorBuffer{};
  std::int64_t m_start = 0;       // milliseconds
  std::int64_t m_lastReport = 0;  // milliseconds
  int m_position = 0;
  bool m_aborted = false;

  QByteArray m_delimiter;
  std::vector<BodySegment> m_segments;
  std::size_t m_segment = 0;
  std::int64_t m_segmentOffset = 0;
  std::int64_t m_total = 0;
  std::int64_t m_sent = 0;

  bool m_begun = false;
  bool m_created = false;
  QString m_filePath;
  CFileCook m_file{kDiskFullText};
  std::int64_t m_length = 0;
  std::int64_t m_received = 0;
};

QString CWebCall::GetErrorText(std::int32_t code) {
  // A code outside the table gives an empty text instead of reading past its end.
  if (code < 0 || code >= static_cast<std::int32_t>(std::size(kErrorTexts))) return QString();
  return QString::fromUtf16(kErrorTexts[code]);
}

QString CWebCall::Url() const {
  return WebUrl(m_host, m_port, m_uri);
}

bool CWebCall::IsCancelRequested() const {
  // Either source is enough: the call's own stop mark or the flag lent by the caller, which may be
  // null.
  return m_bStop || (m_cancelFlag && m_cancelFlag->load());
}

void CWebCall::PostProgress(int percent) const {
  // Without a window there is neither a message nor a pause.
  if (m_hwnd == HWND{}) return;
  PostMessage(m_hwnd, kProgressMessage, 1, std::min(percent, 100));
  std::this_thread::sleep_for(kProgressPause);
}

// Strips trailing slashes, so "/tmp/x//" in thread 123 gives "/tmp/x/httpg_123". The thread id
// keeps simultaneous calls apart, but the next call on the same thread with the same folder uses
// the same name, so the file must be consumed before that.
QString CWebCall::ResponseFilePath() const {
  QString folder = m_path;
  while (folder.size() > 1 && folder.endsWith(u'/'))
    folder.chop(1);
  return folder + QStringLiteral("/httpg_") + QString::number(static_cast<std::uint32_t>(gettid()));
}

bool CWebCall::GetData() {
  return WebTransfer(*this, false).Run();
}

bool CWebCall::PostData() {
  return WebTransfer(*this, true).Run();
}

void CWebCall::Run() {
  // Stays false when the request or the folder is missing or the method is neither GET nor POST; a
  // transfer must not start then, as it uses both.
  m_result = false;
  if (m_request && !m_path.isEmpty()) {
    if (m_method == kGet) {
      m_result = GetData();
    } else if (m_method == kPost) {
      m_result = PostData();
    }
  }
  // Checked whatever the result, so a flag raised at the last moment marks even a finished
  // transfer as cancelled. Only the lent flag counts here, not m_bStop.
  if (m_cancelFlag && m_cancelFlag->load()) {
    m_cancelled = true;
    m_cancelFlag = nullptr;
  }
  // The first parameter tells the messages apart: 2 for the end, 1 for progress. Result and cancel
  // mark are stored before the window and the callback hear of them, and the object is not touched
  // after the callback.
  if (m_hwnd != HWND{}) PostMessage(m_hwnd, kProgressMessage, 2, 0);
  if (m_callback) m_callback(this);
}
