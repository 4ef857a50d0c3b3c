#pragma once
// The answers of the program's small web interfaces (web-mail key, organisation name): a JSON
// object {"ret": 0 for success, "msg": text, "data": {...}} in the response file of a CWebCall.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "JsonValue.h"
#include "WebCall.h"

// The integer value of a node: 0 for null, the number truncated for a number, the leading
// decimal number of a text (0 when it has none), 1 or 0 for a boolean.
std::int32_t JsonIsTrue(JsonNodeRef& node);

// A new empty text (the context of a web call that carries one).
QString* EmptyString();

// What a completion callback does with a finished call, for the account or domain named:
// - an error code is logged (with the request's host, port, uri and path);
// - otherwise the response file is read and parsed: a "ret" other than 0 is logged with "msg"
//   and handed to onRefusal (when given), ret 0 hands the "data" node (a null node when there
//   is none) to onData; a text that is not JSON is ignored; an unreadable file is logged;
// - a call without error code and without response file is logged and runs onNoContent.
// A cancelled call does none of this. The response file and the request record are always
// deleted; the caller releases its context. module names the log lines' source.
void FinishWebCall(CWebCall* call, const char* module, const QString& name,
                   const std::function<void(JsonNodeRef& data)>& onData,
                   const std::function<void()>& onNoContent = {},
                   const std::function<void(std::int32_t ret, const QString& msg)>& onRefusal = {});

// Starts an url-encoded POST of the body to host:WebPort/uri on a worker thread of its own;
// the response file goes to the user folder's "http" folder, and the callback gets the call
// with the context (which it owns from then on).
void StartWebPost(const QString& host, const QString& uri, const QString& body,
                  CWebCall::Callback callback, void* context);

// Logs a completion without a call.
void LogMissingWebCall(const char* module);

// The context of a finished call, taken over. Null for a missing call (logged) or a call
// without context (its request record is freed: there is nothing to report to).
template <typename Context>
std::unique_ptr<Context> TakeWebCallContext(CWebCall* call, const char* module) {
  if (!call) {
    LogMissingWebCall(module);
    return nullptr;
  }
  std::unique_ptr<Context> context(static_cast<Context*>(call->m_userData));
  call->m_userData = nullptr;
  if (!context) {
    delete call->m_request;
    call->m_request = nullptr;
  }
  return context;
}
