#include "CurlLibrary.h"

#include <dlfcn.h>

#include "Log.h"

namespace {

constexpr const char* kLibraryName = "libcurl.so.4";

template <typename Function>
bool BindEntry(void* library, const char* name, Function& entry) {
  entry = reinterpret_cast<Function>(dlsym(library, name));
  return entry != nullptr;
}

}  // namespace

const CurlLibrary& CurlLibrary::Instance() {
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
  if (!Bind(library) || !BindEntry(library, "curl_global_init", globalInit) ||
      globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    LogError(__FILE__, __LINE__, u"http: %s unusable\r\n", QString::fromLatin1(kLibraryName));
    return;
  }
  m_loaded = true;
}

bool CurlLibrary::Bind(void* library) {
  return BindEntry(library, "curl_easy_init", m_easyInit) &&
         BindEntry(library, "curl_easy_cleanup", m_easyCleanup) &&
         BindEntry(library, "curl_easy_perform", m_easyPerform) &&
         BindEntry(library, "curl_slist_append", m_slistAppend) &&
         BindEntry(library, "curl_slist_free_all", m_slistFreeAll) &&
         BindEntry(library, "curl_easy_strerror", m_easyStrerror) &&
         BindEntry(library, "curl_easy_setopt", SetOption) &&
         BindEntry(library, "curl_easy_getinfo", GetInfo);
}

void CurlLibrary::Cleanup(CURL* handle) const {
  if (m_loaded && handle) m_easyCleanup(handle);
}

CURLcode CurlLibrary::Perform(CURL* handle) const {
  return m_loaded && handle ? m_easyPerform(handle) : CURLE_FAILED_INIT;
}

curl_slist* CurlLibrary::AppendHeader(curl_slist* list, const char* line) const {
  return m_loaded ? m_slistAppend(list, line) : nullptr;
}

void CurlLibrary::FreeHeaders(curl_slist* list) const {
  if (m_loaded && list) m_slistFreeAll(list);
}

const char* CurlLibrary::ErrorText(CURLcode code) const {
  return m_loaded ? m_easyStrerror(code) : "libcurl is not available";
}
