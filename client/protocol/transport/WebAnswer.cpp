/*
 * Starts web POSTs on self-deleting calls and evaluates their JSON answers. StartWebPost gives the
 * call a request record and a context; when it finishes, TakeWebCallContext takes the context
 * over, and FinishWebCall takes the request, reads the response file it names and picks the
 * handler to run. The member "ret" decides between refusal and data, with JsonIsTrue turning it
 * into an integer whatever its JSON type.
 */
#include "WebAnswer.h"

#include <QFile>

#include <memory>
#include <stdexcept>

#include "Log.h"
#include "SessionPaths.h"
#include "TextHelpers.h"
#include "WebHosts.h"

namespace {

// The response files of these interfaces are small; a bigger one is not an answer.
constexpr qint64 kMaxAnswerBytes = 1024 * 1024;

}  // namespace

std::int32_t JsonIsTrue(JsonNodeRef& node) {
  // The node's kind is read only after Parse.
  node->Parse();
  switch (node->kind) {
    case JsonKind::Number: {
      const double value = node->number;
      // The bounds lie one outside the 32-bit range because the cast truncates: 2147483647.5 still
      // gives 2147483647. Written as a negation, the test also turns NaN into 0.
      if (!(value > -2147483649.0 && value < 2147483648.0)) return 0;
      return static_cast<std::int32_t>(value);
    }
    case JsonKind::String: {
      const QString text = node.GetString().trimmed();
      qsizetype end = 0;
      if (end < text.size() && (text[end] == u'-' || text[end] == u'+')) ++end;
      // isDigit also accepts digits of other scripts, hence the limit to ASCII. "12abc" gives 12;
      // a lone sign or a number beyond 32 bits fails in toInt and gives 0.
      while (end < text.size() && text[end].isDigit() && text[end].unicode() < 128)
        ++end;
      bool ok = false;
      const std::int32_t value = text.left(end).toInt(&ok);
      return ok ? value : 0;
    }
    case JsonKind::Bool:
      return node->flag ? 1 : 0;
    default:
      return 0;
  }
}

void StartWebPost(const QString& host, const QString& uri, const QString& body,
                  CWebCall::Callback callback, void* context) {
  auto call = std::make_unique<CWebCall>();
  call->m_method = CWebCall::kPost;
  call->m_multipart = false;
  call->m_body = body;
  call->m_host = host;
  call->m_port = WebPort();
  call->m_uri = uri;
  call->m_path = SessionPaths::UserFolder() + QStringLiteral("/http");
  call->m_request = new WebRequest();
  call->m_callback = callback;
  call->m_userData = context;
  call->m_bAutoDelete = true;
  // Ownership is released before the start, because a call with m_bAutoDelete set must not be
  // deleted here as well.
  call.release()->Start();
}

void LogMissingWebCall(const char* module) {
  LogError(module, __LINE__, u"void CallBackSyncSync(CWebCall *t_webCall) t_webCall == NULL \r\n");
}

QString* EmptyString() {
  return new QString();
}

void FinishWebCall(CWebCall* call, const char* module, const QString& name,
                   const std::function<void(JsonNodeRef& data)>& onData,
                   const std::function<void()>& onNoContent,
                   const std::function<void(std::int32_t ret, const QString& msg)>& onRefusal) {
  // Taking the request over and clearing the call's pointer frees it exactly once, on every path
  // out of this function.
  std::unique_ptr<WebRequest> request(call->m_request);
  call->m_request = nullptr;
  const QString responseFile = request ? request->m_content : QString();
  if (request && !call->m_cancelled) {
    if (call->m_errorId != CWebCall::kNoError) {
      LogError(module, __LINE__, u"m_domain:%s  m_errorId:%d  m_error:%s\r\n", name,
               call->m_errorId, call->m_error);
      LogError(module, __LINE__, u"m_host: %s ,m_port:%d , m_uri:%s , m_path:%s, \r\n",
               call->m_host, static_cast<std::int32_t>(call->m_port), call->m_uri, call->m_path);
    } else if (!responseFile.isEmpty()) {
      QFile file(responseFile);
      if (!file.open(QIODevice::ReadOnly)) {
        LogError(module, __LINE__, u"file open: %s %s\r\n", responseFile, file.errorString());
      } else if (file.size() <= kMaxAnswerBytes) {
        const QString text = QString::fromUtf8(file.readAll());
        try {
          JsonNodeRef root = JsonValue::FromText(text);
          std::int32_t ret = 0;
          QString msg;
          JsonNodeRef data(JsonValue::NewObject());
          bool hasData = false;
          // The members may come in any order, so all are read before anything is decided. A
          // repeated name takes its last value, and a missing "ret" counts as 0, that is success.
          for (JsonNodeRef* member = root.ChildrenBegin(); member != root.ChildrenEnd(); ++member) {
            const QString memberName = member->GetName();
            if (memberName == u"ret") {
              ret = JsonIsTrue(*member);
            } else if (memberName == u"msg") {
              msg = member->GetString();
            } else if (memberName == u"data") {
              data = *member;
              hasData = true;
            }
          }
          if (ret != 0) {
            LogError(module, __LINE__, u"m_domain:%s  m_errorId:%d  m_error:%s\r\n", name, ret,
                     msg);
            if (onRefusal) onRefusal(ret, msg);
          } else if (hasData) {
            // Runs only when a "data" member was present. Unlike the other two handlers onData is
            // not tested first, so callers must supply it.
            onData(data);
          }
        } catch (const std::exception&) {
          // Not JSON: nothing to apply.
        }
      }
    } else {
      LogError(module, __LINE__, u" void CallBackSyncShare webData->m_content.IsEmpty()\r\n");
      if (onNoContent) onNoContent();
    }
  }
  // The file is removed for cancelled and failed calls too; the QFile above has gone out of scope
  // by now and closed it.
  if (!responseFile.isEmpty()) QFile::remove(responseFile);
}
