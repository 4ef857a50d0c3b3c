/*
 * Loads libcurl on first use, resolves its entry points and forwards calls to them. The
 * constructor does all the loading and sets m_loaded last, and the wrappers test that flag before
 * they touch a pointer.
 */
#include "CurlLibrary.h"

#include <dlfcn.h>

#include "LibraryEntry.h"
#include "Log.h"

namespace {

constexpr const char* kLibraryName = "libcurl.so.4";

}  // namespace

const CurlLibrary& CurlLibrary::Instance() {
  // Initialised once even when threads race here; a failed load is kept too and not tried again.
  static const CurlLibrary library;
  return library;
}

CurlLibrary::CurlLibrary() {
  // Kept loaded for the process's life: handles may live until exit.
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    LogError(__FILE__, __LINE__, u"http: %s not loaded\r\n", QString::fromLatin1(kLibraryName));
    return;
  }
  CURLcode (*globalInit)(long) = nullptr;
  // Global initialisation runs only after every entry point is bound, so m_loaded implies that no
  // pointer is null.
  if (!Bind(library) || !BindLibraryEntry(library, "curl_global_init", globalInit) ||
      globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    LogError(__FILE__, __LINE__, u"http: %s unusable\r\n", QString::fromLatin1(kLibraryName));
    return;
  }
  m_loaded = true;
}

bool CurlLibrary::Bind(void* library) {
  // The chain stops at the first missing name, which leaves the later pointers null.
  return BindLibraryEntry(library, "curl_easy_init", m_easyInit) &&
         BindLibraryEntry(library, "curl_easy_cleanup", m_easyCleanup) &&
         BindLibraryEntry(library, "curl_easy_perform", m_easyPerform) &&
         BindLibraryEntry(library, "curl_slist_append", m_slistAppend) &&
         BindLibraryEntry(library, "curl_slist_free_all", m_slistFreeAll) &&
         BindLibraryEntry(library, "curl_easy_strerror", m_easyStrerror) &&
         BindLibraryEntry(library, "curl_easy_setopt", SetOption) &&
         BindLibraryEntry(library, "curl_easy_getinfo", GetInfo);
}

void CurlLibrary::Cleanup(CURL* handle) const {
  if (m_loaded && handle) m_easyCleanup(handle);
}

CURLcode CurlLibrary::Perform(CURL* handle) const {
  return m_loaded && handle ? m_easyPerform(handle) : CURLE_FAILED_INIT;
}

curl_slist* CurlLibrary::AppendHeader(curl_slist* list, const char* line) const {
  // A null result leaves the list passed in unchanged and still owned by the caller, so keep the
  // old pointer until the call has succeeded.
  return m_loaded ? m_slistAppend(list, line) : nullptr;
}

void CurlLibrary::FreeHeaders(curl_slist* list) const {
  if (m_loaded && list) m_slistFreeAll(list);
}

const char* CurlLibrary::ErrorText(CURLcode code) const {
  return m_loaded ? m_easyStrerror(code) : "libcurl is not available";
}
