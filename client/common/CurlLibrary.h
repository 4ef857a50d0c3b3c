#pragma once
// libcurl bound at run time: the library and the two dozen it needs (TLS, Kerberos, LDAP, SSH,
// …) are loaded when the first HTTP request is made, not at the program's start, where mapping
// and relocating them took a fifth of the time to the login window. One instance per process;
// any thread. Only the entry points the program uses; their types are those of <curl/curl.h>.

#include <curl/curl.h>

class CurlLibrary {
 public:
  // The process's library, loaded (and curl_global_init run) on the first call.
  static const CurlLibrary& Instance();

  // Whether libcurl was found with every entry point; when not, Init gives null and the
  // other calls do nothing.
  bool Loaded() const { return m_loaded; }

  CURL* Init() const { return m_loaded ? m_easyInit() : nullptr; }
  void Cleanup(CURL* handle) const;
  CURLcode Perform(CURL* handle) const;
  curl_slist* AppendHeader(curl_slist* list, const char* line) const;
  void FreeHeaders(curl_slist* list) const;
  const char* ErrorText(CURLcode code) const;
  // The variadic entry points, called as libcurl's own: only with a handle from Init.
  CURLcode (*SetOption)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*GetInfo)(CURL*, CURLINFO, ...) = nullptr;

 private:
  CurlLibrary();
  bool Bind(void* library);

  bool m_loaded = false;
  CURL* (*m_easyInit)() = nullptr;
  void (*m_easyCleanup)(CURL*) = nullptr;
  CURLcode (*m_easyPerform)(CURL*) = nullptr;
  curl_slist* (*m_slistAppend)(curl_slist*, const char*) = nullptr;
  void (*m_slistFreeAll)(curl_slist*) = nullptr;
  const char* (*m_easyStrerror)(CURLcode) = nullptr;
};
