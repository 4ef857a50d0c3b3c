// The crypto library's functions, defined here over libcrypto loaded at the first call
// (thread-safe, once per process) instead of linked: linked, it would be loaded and relocated
// before main(), on the login window's path. Its first caller is the key worker at the start.
// When it cannot be loaded, that is logged once and every call fails as the library reports
// failure: 0 from a function that answers 1 for success, a null handle, nothing done.
//
// These definitions are not exported from the program, so a program that also links the
// library (the stand-in service's tests) keeps the library's own calls inside it.

// The system headers the crypto headers include are declared first, with their own visibility.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#pragma GCC visibility push(hidden)
// SHA-1's block-level interface, which the key derivation uses, is marked deprecated.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#pragma GCC visibility pop

#include "CryptoFunctions.h"
#include "LibraryEntry.h"

namespace {

struct CryptoEntries {
#define PQ_ENTRY(result, name, parameters, arguments) decltype(&::name) name = nullptr;
  PQ_CRYPTO_FUNCTIONS(PQ_ENTRY)
#undef PQ_ENTRY

  bool Bind(void* library) {
#define PQ_BIND(result, name, parameters, arguments) BindLibraryEntry(library, #name, name) &&
    return PQ_CRYPTO_FUNCTIONS(PQ_BIND) true;
#undef PQ_BIND
  }
};

const CryptoEntries* Crypto() {
  return SystemLibraryEntries<CryptoEntries>("libcrypto.so.3");
}

}  // namespace

#define PQ_FORWARD(result, name, parameters, arguments)                   \
  result name parameters {                                                \
    const CryptoEntries* crypto = Crypto();                               \
    return crypto != nullptr ? crypto->name arguments                     \
                             : FailedLibraryCall<result>(0);              \
  }
PQ_CRYPTO_FUNCTIONS(PQ_FORWARD)
#undef PQ_FORWARD
