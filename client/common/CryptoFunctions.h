#pragma once
// The crypto library's functions the program calls, each as
// X(result, name, (parameters), (arguments)); CryptoLibrary.cpp defines every one of them over
// the library loaded at the first call. A function the program starts to call goes here first
// (the link fails until it does).

#define PQ_CRYPTO_FUNCTIONS(X)                                                                \
  X(void, EVP_CIPHER_free, (EVP_CIPHER * cipher), (cipher))                                   \
  X(EVP_CIPHER*, EVP_CIPHER_fetch,                                                            \
    (OSSL_LIB_CTX * context, const char* algorithm, const char* properties),                  \
    (context, algorithm, properties))                                                         \
  X(int, EVP_DigestFinal_ex, (EVP_MD_CTX * c, unsigned char* digest, unsigned int* size),     \
    (c, digest, size))                                                                        \
  X(int, EVP_DigestInit_ex, (EVP_MD_CTX * c, const EVP_MD* type, ENGINE* engine),            \
    (c, type, engine))                                                                        \
  X(int, EVP_DigestUpdate, (EVP_MD_CTX * c, const void* data, size_t size), (c, data, size))  \
  X(void, EVP_KDF_free, (EVP_KDF * kdf), (kdf))                                               \
  X(EVP_KDF*, EVP_KDF_fetch,                                                                  \
    (OSSL_LIB_CTX * context, const char* algorithm, const char* properties),                  \
    (context, algorithm, properties))                                                         \
  X(void, EVP_MD_CTX_free, (EVP_MD_CTX * c), (c))                                             \
  X(EVP_MD_CTX*, EVP_MD_CTX_new, (), ())                                                      \
  X(void, EVP_MD_free, (EVP_MD * md), (md))                                                   \
  X(EVP_MD*, EVP_MD_fetch, (OSSL_LIB_CTX * context, const char* algorithm, const char* properties), \
    (context, algorithm, properties))                                                         \
  X(const EVP_MD*, EVP_md5, (), ())                                                           \
  X(int, RAND_bytes, (unsigned char* bytes, int count), (bytes, count))                       \
  X(unsigned char*, SHA1, (const unsigned char* data, size_t size, unsigned char* digest),   \
    (data, size, digest))                                                                     \
  X(int, SHA1_Final, (unsigned char* digest, SHA_CTX* c), (digest, c))                        \
  X(int, SHA1_Init, (SHA_CTX * c), (c))                                                       \
  X(void, SHA1_Transform, (SHA_CTX * c, const unsigned char* block), (c, block))              \
  X(int, SHA1_Update, (SHA_CTX * c, const void* data, size_t size), (c, data, size))
