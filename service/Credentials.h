#pragma once
// Secrets of the directory and the sessions: salted verifiers of the sign-in credential,
// login keys and one-time tokens, all from the system's random source.
//
// The client signs in with the lower-case hex MD5 of its UTF-8 password. The directory never
// stores that text: it keeps a random salt and SHA-256(salt text + credential text).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Lower-case hex of count random bytes.
std::string RandomHex(std::size_t count);
// A random number other than 0.
std::uint32_t RandomNonZeroU32();

// Lower-case hex MD5 of the bytes.
std::string Md5HexOf(std::string_view bytes);
// The credential a client sends for this password: hex MD5 of its UTF-8 bytes.
std::string CredentialOfPassword(std::string_view password);
// The stored verifier of a credential: hex SHA-256 of the salt text followed by the credential.
std::string HashCredential(std::string_view salt, std::string_view credential);
// Compares two texts in time that does not depend on where they differ.
bool SameSecret(std::string_view a, std::string_view b);
