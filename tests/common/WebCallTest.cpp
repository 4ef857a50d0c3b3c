/*
 * Runs real HTTP calls against a local test server and checks what the caller gets to see. Start
 * hands a self-deleting call to its own thread; progress and completion arrive as window messages
 * in ProgressWindow, while RecordOutcome copies the result into Outcome from the callback. Finish
 * waits for both before a test looks at anything. The response body travels through a file in a
 * temporary folder, which lets the tests check for leftovers after failures and cancelled calls.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "ProfileIni.h"
#include "ProxySettings.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "WebCall.h"
#include "Wnd.h"

namespace {

// Records the progress and completion messages of the calls it owns.
class ProgressWindow : public CWnd {
  DECLARE_MESSAGE_MAP()

 public:
  LRESULT OnProgress(WPARAM wParam, LPARAM lParam) {
    // The first value is the kind of message: 1 carries a percentage, 2 reports completion.
    messages.emplace_back(wParam, lParam);
    return 0;
  }
  std::vector<std::pair<WPARAM, LPARAM>> messages;
};

BEGIN_MESSAGE_MAP(ProgressWindow, CWnd)
ON_MESSAGE(CWebCall::kProgressMessage, OnProgress)
END_MESSAGE_MAP()

// What the completion callback saw.
struct Outcome {
  // Written last by the callback and read by the waiting test. Being atomic, it also makes the
  // plain fields below visible to the test thread once it reads true.
  std::atomic<bool> done{false};
  bool result = false;
  bool cancelled = false;
  std::int32_t errorId = -1;
  QString error;
  QString contentPath;
  QByteArray content;

  // Needed before a second call in the same test; otherwise Finish would see the old done flag and
  // return before the new call had ended.
  void Reset() {
    done = false;
    result = false;
    cancelled = false;
    errorId = -1;
    error.clear();
    contentPath.clear();
    content.clear();
  }
};

void RecordOutcome(CWebCall* call) {
  // The callback takes over the request and frees it on return, so the call must not need it
  // afterwards.
  std::unique_ptr<WebRequest> request(call->m_request);
  auto* outcome = static_cast<Outcome*>(call->m_userData);
  outcome->result = call->m_result;
  outcome->cancelled = call->m_cancelled;
  outcome->errorId = call->m_errorId;
  outcome->error = call->m_error;
  if (request && !request->m_content.isEmpty()) {
    outcome->contentPath = request->m_content;
    QFile file(request->m_content);
    if (file.open(QIODevice::ReadOnly)) outcome->content = file.readAll();
    // The response file belongs to the callback by now; removing it keeps the response folder
    // empty for later checks.
    file.remove();
  }
  // Must stay the last step: the test may read or reset the outcome as soon as this is set.
  outcome->done = true;
}

class WebCallTest : public ::testing::Test {
 protected:
  // Starts a call to the test server; fill adjusts it before the start.
  void Start(std::int32_t method, const QString& uri,
             const std::function<void(CWebCall&)>& fill = {}) {
    auto call = std::make_unique<CWebCall>();
    call->m_hwnd = m_window.GetSafeHwnd();
    call->m_method = method;
    call->m_path = m_responses.path();
    call->m_host = QStringLiteral("127.0.0.1");
    call->m_port = m_server.port();
    call->m_uri = uri;
    call->m_request = new WebRequest;
    call->m_callback = &RecordOutcome;
    // The call keeps this plain pointer and the window handle, so a test has to wait with Finish
    // or join the thread before the fixture goes away.
    call->m_userData = &m_outcome;
    call->m_bAutoDelete = true;
    // Runs after the defaults are set, so a test can override any of them, even the path or the
    // port.
    if (fill) fill(*call);
    // Ownership is given up here because m_bAutoDelete leaves the call to delete itself; it must
    // not be touched after the start.
    call.release()->Start();
  }
  void Finish() {
    ASSERT_TRUE(WaitUntil([this] { return m_outcome.done.load(); }, 15000));
    // The completion message was posted before the callback ran.
    ASSERT_TRUE(WaitUntil(
        [this] { return !m_window.messages.empty() && m_window.messages.back().first == 2; }));
  }
  std::vector<LPARAM> Percents() const {
    std::vector<LPARAM> percents;
    for (const auto& [kind, value] : m_window.messages)
      if (kind == 1) percents.push_back(value);
    return percents;
  }
  // The fixed steps of a transfer, in order, rising to 100. A loaded machine may add a timed
  // report in between (at most one a second), so those are allowed wherever they fit.
  void ExpectSteps(const std::vector<LPARAM>& steps) const {
    const std::vector<LPARAM> percents = Percents();
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()))
        << ::testing::PrintToString(percents);
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    auto next = percents.begin();
    for (const LPARAM step : steps) {
      // The search goes on from the previous hit, which enforces the order. Percentages 10, 20,
      // 35, 100 satisfy the steps 10, 20, 100, with 35 passed over.
      next = std::find(next, percents.end(), step);
      ASSERT_NE(next, percents.end())
          << "step " << step << " missing from " << ::testing::PrintToString(percents);
    }
  }
  bool ResponseFolderEmpty() const {
    return QDir(m_responses.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty();
  }

  ScopedDataFolder m_data;
  TestHttpServer m_server;
  QTemporaryDir m_responses;
  ProgressWindow m_window;
  Outcome m_outcome;
};

TEST_F(WebCallTest, GetSavesTheBodyWithAndWithoutContentLength) {
  for (const bool withLength : {true, false}) {
    SCOPED_TRACE(withLength);
    m_outcome.Reset();
    m_window.messages.clear();
    CannedResponse response;
    // 5003 bytes with a distinct ending, so a body that is cut short is noticed.
    response.body = QByteArray(5000, 'a') + QByteArray("end");
    response.contentLength = withLength;
    // Served without the query; the full target, query included, is checked at the end.
    m_server.Serve("/file", response);
    Start(CWebCall::kGet, QStringLiteral("file?x=1"));
    Finish();
    EXPECT_TRUE(m_outcome.result);
    EXPECT_EQ(m_outcome.errorId, CWebCall::kNoError);
    EXPECT_EQ(m_outcome.error, QStringLiteral("没有错误！"));
    EXPECT_EQ(m_outcome.content, response.body);
    EXPECT_TRUE(m_outcome.contentPath.startsWith(m_responses.path() + QStringLiteral("/httpg_")));
    ExpectSteps({10, 20, 100});
  }
  EXPECT_EQ(m_server.Requests().back().target, "/file?x=1");
  EXPECT_EQ(m_server.Requests().back().method, "GET");
}

TEST_F(WebCallTest, SlowBodyReportsPercentOnlyWithAKnownLength) {
  CannedResponse response;
  response.body = QByteArray(4000, 'b');
  response.chunkBytes = 1000;
  // Four chunks 700 ms apart make the transfer last over two seconds, long enough for a timed
  // report to fall in the middle.
  response.chunkDelayMs = 700;
  m_server.Serve("/slow", response);
  Start(CWebCall::kGet, QStringLiteral("slow"));
  Finish();
  ASSERT_TRUE(m_outcome.result);
  const std::vector<LPARAM> percents = Percents();
  // Guards the indexes and iterator offsets below, which assume two opening steps, something in
  // between and a final one.
  ASSERT_GT(percents.size(), 3u);
  EXPECT_EQ(percents[0], 10);
  EXPECT_EQ(percents[1], 20);
  EXPECT_EQ(percents.back(), 100);
  // Leaves out the first two reports and the last, hence the size minus 3 in the comparison. Every
  // report in between must lie above 20.
  const auto between = std::count_if(percents.begin() + 2, percents.end() - 1,
                                     [](LPARAM percent) { return percent > 20 && percent <= 100; });
  EXPECT_EQ(between, static_cast<std::ptrdiff_t>(percents.size() - 3));
  EXPECT_TRUE(std::any_of(percents.begin(), percents.end(),
                          [](LPARAM percent) { return percent > 20 && percent < 100; }));

  // Without a length there is no total to measure against, so just the fixed steps are required.
  response.contentLength = false;
  m_server.Serve("/slow", response);
  m_outcome.Reset();
  m_window.messages.clear();
  Start(CWebCall::kGet, QStringLiteral("slow"));
  Finish();
  ASSERT_TRUE(m_outcome.result);
  ExpectSteps({10, 20, 100});
}

TEST_F(WebCallTest, StatusDecidesTheOutcome) {
  struct Case {
    int status;
    bool ok;
  } cases[] = {{200, true}, {204, true}, {399, true}, {400, false}, {404, false}, {500, false}};
  // The line is drawn at 400: everything tried below it succeeds, even the unusual 399, and from
  // there on the call fails and leaves no file behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    m_outcome.Reset();
    CannedResponse response;
    response.status = c.status;
    // HTTP allows no body with status 204, so success with empty content is expected there.
    response.body = c.status == 204 ? QByteArray() : QByteArray("body");
    m_server.Serve("/status", response);
    Start(CWebCall::kGet, QStringLiteral("status"));
    Finish();
    EXPECT_EQ(m_outcome.result, c.ok);
    if (c.ok) {
      EXPECT_EQ(m_outcome.content, response.body);
    } else {
      EXPECT_EQ(m_outcome.errorId, CWebCall::kOpenUrlError);
      EXPECT_EQ(m_outcome.error, QStringLiteral("打开URL失败！"));
      EXPECT_TRUE(m_outcome.contentPath.isEmpty());
      EXPECT_TRUE(ResponseFolderEmpty());
    }
  }
}

TEST_F(WebCallTest, CancelDuringTheBodyRemovesThePartialFile) {
  CannedResponse response;
  response.body = QByteArray(100 * 1000, 'c');
  response.chunkBytes = 1000;
  response.chunkDelayMs = 100;  // ten seconds in all
  m_server.Serve("/endless", response);
  // Lives in the test, and the call holds a pointer to it, so it must outlast the call; Finish
  // makes sure of that.
  std::atomic<bool> cancel{false};
  const auto start = std::chrono::steady_clock::now();
  Start(CWebCall::kGet, QStringLiteral("endless"),
        [&](CWebCall& call) { call.m_cancelFlag = &cancel; });
  // Cancel once the response file exists.
  ASSERT_TRUE(WaitUntil([this] { return !ResponseFolderEmpty(); }));
  cancel = true;
  Finish();
  // The full body would take 100 chunks of 100 ms, so ending within five seconds shows that the
  // transfer was really broken off.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(m_outcome.cancelled);
  EXPECT_FALSE(m_outcome.result);
  EXPECT_TRUE(m_outcome.contentPath.isEmpty());
  EXPECT_TRUE(ResponseFolderEmpty());
}

TEST_F(WebCallTest, TheProgramsEndStopsARequestUnderWay) {
  CannedResponse response;
  response.body = QByteArray(100 * 1000, 'e');
  response.chunkBytes = 1000;
  response.chunkDelayMs = 100;  // ten seconds in all
  m_server.Serve("/endless", response);
  const auto start = std::chrono::steady_clock::now();
  Start(CWebCall::kGet, QStringLiteral("endless"));
  ASSERT_TRUE(WaitUntil([this] { return !ResponseFolderEmpty(); }));
  // Takes the place of Finish: joining the thread guarantees that the callback has run, so done
  // can be checked without waiting.
  EXPECT_TRUE(CThread::StopAllAndJoin(std::chrono::seconds(5)));
  // Joined: the callback has run and the thread is gone, well before the body's end.
  EXPECT_TRUE(m_outcome.done);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(m_outcome.result);
  EXPECT_FALSE(m_outcome.cancelled);  // no cancel flag of the caller's was set
  EXPECT_TRUE(ResponseFolderEmpty());
}

TEST_F(WebCallTest, CancelBeforeTheStartSendsNothing) {
  // Set before the start, so the call must report itself cancelled without contacting the server,
  // yet still deliver its callback and completion message.
  std::atomic<bool> cancel{true};
  Start(CWebCall::kPost, QStringLiteral("form"),
        [&](CWebCall& call) { call.m_cancelFlag = &cancel; });
  Finish();
  EXPECT_TRUE(m_outcome.cancelled);
  EXPECT_FALSE(m_outcome.result);
  EXPECT_TRUE(m_server.Requests().empty());
}

// An empty response folder or an unknown method sends no request, but the caller is still told.
// The error id stays kNoError, so success has to be read from the result and not from the error.
TEST_F(WebCallTest, NothingToDoStillCompletes) {
  Start(CWebCall::kGet, QStringLiteral("file"), [](CWebCall& call) { call.m_path.clear(); });
  Finish();
  EXPECT_FALSE(m_outcome.result);
  EXPECT_EQ(m_outcome.errorId, CWebCall::kNoError);
  m_outcome.Reset();
  Start(3, QStringLiteral("file"));
  Finish();
  EXPECT_FALSE(m_outcome.result);
  EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(WebCallTest, UnreachableServerIsAnOpenUrlError) {
  Start(CWebCall::kGet, QStringLiteral("x"), [](CWebCall& call) {
    // The server exists just long enough to lend its port number. It is destroyed when the lambda
    // returns, which is before the call starts.
    TestHttpServer closed;
    call.m_port = closed.port();  // nobody listens there once it is gone
  });
  Finish();
  EXPECT_FALSE(m_outcome.result);
  EXPECT_EQ(m_outcome.errorId, CWebCall::kOpenUrlError);
}

TEST_F(WebCallTest, MultipartPostBody) {
  m_server.Serve("/upload", CannedResponse{200, "stored", true, {}, 0, 0});
  QTemporaryDir files;
  const QString attachment = files.filePath(QStringLiteral("a.bin"));
  QFile file(attachment);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The length is given because the data begins with a zero byte. It counts 3 control bytes, 11
  // characters of text and the literal's closing zero, 15 in all.
  file.write(QByteArray("\x00\x01\x02 file bytes", 15));
  file.close();
  Start(CWebCall::kPost, QStringLiteral("upload?id=7"), [&](CWebCall& call) {
    // The second entry is no header at all, and the third tries to smuggle in another header
    // through a line break; X-Injected must not reach the server as a header.
    call.m_request->m_headers = {QStringLiteral("X-Token: abc"), QStringLiteral("no colon here"),
                                 QStringLiteral("X-Evil: a\r\nX-Injected: b")};
    auto text = std::make_unique<WebRequest>();
    text->m_headers = {QStringLiteral("Content-Disposition: form-data; name=\"名\"")};
    text->m_value = QStringLiteral("值");
    auto upload = std::make_unique<WebRequest>();
    upload->m_headers = {
        QStringLiteral("Content-Disposition: form-data; name=\"f\"; filename=\"a.bin\"")};
    upload->m_content = attachment;
    auto missing = std::make_unique<WebRequest>();
    missing->m_headers = {QStringLiteral("Content-Disposition: form-data; name=\"m\"")};
    missing->m_content = files.filePath(QStringLiteral("missing.bin"));
    call.m_request->m_parts.push_back(std::move(text));
    // A null part is tolerated and leaves a bare boundary line in the expected body.
    call.m_request->m_parts.push_back(nullptr);
    call.m_request->m_parts.push_back(std::move(upload));
    // The file of this part does not exist: its headers are still sent, with empty content, and
    // the call succeeds.
    call.m_request->m_parts.push_back(std::move(missing));
  });
  Finish();
  ASSERT_TRUE(m_outcome.result);
  EXPECT_EQ(m_outcome.content, QByteArray("stored"));
  ExpectSteps({5, 10, 20, 60, 100});

  const RecordedRequest request = m_server.Requests().at(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/upload?id=7");
  EXPECT_EQ(request.headers.at("x-token"), "abc");
  EXPECT_EQ(request.headers.count("x-injected"), 0u);
  const std::string type = request.headers.at("content-type");
  const std::string prefix = "multipart/form-data; boundary=---------------------------";
  ASSERT_EQ(type.rfind(prefix, 0), 0u);
  // The digits after the dashes vary from call to call, so they are taken from the header to build
  // the expected body.
  const QByteArray number = QByteArray::fromStdString(type.substr(prefix.size()));
  // In the body, a delimiter is the header's boundary with two more dashes in front, as the
  // multipart format requires.
  const QByteArray b = QByteArray("-----------------------------") + number;
  const QByteArray expected =
      b + "\r\n" + "Content-Disposition: form-data; name=\"名\"\r\n\r\n" + "值" + "\r\n" + b +
      "\r\n" + b + "\r\n" +
      "Content-Disposition: form-data; name=\"f\"; filename=\"a.bin\"\r\n\r\n" +
      QByteArray("\x00\x01\x02 file bytes", 15) + "\r\n" + b + "\r\n" +
      "Content-Disposition: form-data; name=\"m\"\r\n\r\n" + "\r\n" + b + "--\r\n";
  EXPECT_EQ(request.body, expected);
  // Counts bytes, not characters: the Chinese name and value take three bytes each in UTF-8.
  EXPECT_EQ(request.headers.at("content-length"), std::to_string(expected.size()));
}

// A multipart request without parts consists of the closing delimiter alone, while a URL-encoded
// body is sent as given with a line break added.
TEST_F(WebCallTest, EmptyMultipartAndUrlEncodedBodies) {
  Start(CWebCall::kPost, QStringLiteral("form"));
  Finish();
  m_outcome.Reset();
  Start(CWebCall::kPost, QStringLiteral("form"), [](CWebCall& call) {
    call.m_multipart = false;
    call.m_body = QStringLiteral("a=1&b=%E5%80%BC");
  });
  Finish();
  const std::vector<RecordedRequest> requests = m_server.Requests();
  // Makes the indexing below valid, and shows that both posts arrived.
  ASSERT_EQ(requests.size(), 2u);
  const std::string type = requests[0].headers.at("content-type");
  const std::string number = type.substr(type.rfind('-') + 1);
  EXPECT_EQ(requests[0].body.toStdString(), "-----------------------------" + number + "--\r\n");
  EXPECT_EQ(requests[1].body, QByteArray("a=1&b=%E5%80%BC\r\n"));
  EXPECT_EQ(
      requests[1]
          .headers.at("content-type")
          .rfind("application/x-www-form-urlencoded; boundary=---------------------------", 0),
      0u);
  // Both answers were 404: a failed POST is an open-URL error.
  EXPECT_EQ(m_outcome.errorId, CWebCall::kOpenUrlError);
}

TEST_F(WebCallTest, HttpsOnlyForHostsConfiguredSo) {
  CWebCall call;
  call.m_host = QStringLiteral("secure.example");
  call.m_port = 8443;
  call.m_uri = QStringLiteral("api/x");
  EXPECT_EQ(call.Url(), QStringLiteral("http://secure.example:8443/api/x"));
  QDir().mkpath(m_data.file(QStringLiteral("conf")));
  ProfileIni::WriteString(ServerSettingsFile(), QStringLiteral("web"), QStringLiteral("HttpsHosts"),
                          QStringLiteral("other.example, SECURE.example,127.0.0.1"));
  EXPECT_EQ(call.Url(), QStringLiteral("https://secure.example:8443/api/x"));

  // The test server speaks plain HTTP, so the TLS handshake fails.
  Start(CWebCall::kGet, QStringLiteral("file"));
  Finish();
  EXPECT_FALSE(m_outcome.result);
  EXPECT_EQ(m_outcome.errorId, CWebCall::kOpenUrlError);
}

TEST(WebCallErrorTextTest, Table) {
  EXPECT_EQ(CWebCall::GetErrorText(0), QStringLiteral("没有错误！"));
  EXPECT_EQ(CWebCall::GetErrorText(1), QStringLiteral("未定义的错误！"));
  EXPECT_EQ(CWebCall::GetErrorText(5), QStringLiteral("打开文件失败！"));
  // Ids outside the table, on either side, give an empty text.
  EXPECT_TRUE(CWebCall::GetErrorText(6).isEmpty());
  EXPECT_TRUE(CWebCall::GetErrorText(-1).isEmpty());
}

}  // namespace
