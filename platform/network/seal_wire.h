// The trailer that a sealed socket puts behind every datagram of the peer protocol, and the keyed
// hashes behind it (libsodium). A trailer ends in a four-byte footer: the magic "VS", the format's
// version and the form. Reading never goes past the datagram's size.
//
//   kSealed     payload | counter u64 LE | tag[16] | footer                  a link with keys on both ends
//   kHello      payload | public key[32] | nonce[16] | cookie[16] | footer   a connection request, no
//                                                                            keys yet
//   kChallenge  nonce[16] | cookie[16] | footer                              answer to a request without
//                                                                            a valid cookie
//   kAccept     payload | public key[32] | counter | tag | footer            the accepting end until the
//                                                                            requester has shown it has
//                                                                            the keys
//
// Both ends make a key pair and the requester a nonce for each link alone. The challenge repeats the
// request's nonce, and the link's keys are derived over it, so that neither a challenge nor an accept
// counts unless it answers that very request. The tag is a keyed BLAKE2b hash of the counter and the
// whole payload (the protocol header, the channel of every command, the data) under the key of the
// direction it travels in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace seal_wire {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kPublicKeySize = 32;
constexpr std::size_t kSecretKeySize = 32;
constexpr std::size_t kCookieSize = 16;
constexpr std::size_t kNonceSize = 16;
constexpr std::size_t kTagSize = 16;
constexpr std::size_t kCounterSize = 8;
constexpr std::size_t kFooterSize = 4;
constexpr std::uint8_t kVersion = 2;
// The longest trailer (kHello).
constexpr std::size_t kMaxTrailer = kPublicKeySize + kNonceSize + kCookieSize + kFooterSize;

enum class Form : std::uint8_t { kSealed = 1, kHello = 2, kChallenge = 3, kAccept = 4 };

using Key = std::array<std::uint8_t, kKeySize>;
using PublicKey = std::array<std::uint8_t, kPublicKeySize>;
using Cookie = std::array<std::uint8_t, kCookieSize>;
using Nonce = std::array<std::uint8_t, kNonceSize>;
using Tag = std::array<std::uint8_t, kTagSize>;

struct Trailer {
  Form form = Form::kSealed;
  std::size_t payloadSize = 0;  // the bytes before the trailer
  PublicKey publicKey{};        // kHello, kAccept
  Nonce nonce{};                // kHello, kChallenge
  Cookie cookie{};              // kHello, kChallenge
  std::uint64_t counter = 0;    // kSealed, kAccept
  Tag tag{};                    // kSealed, kAccept
};

// The trailer of a received datagram; nothing for one without a well-formed trailer.
std::optional<Trailer> ReadTrailer(const std::uint8_t* data, std::size_t size);
// Writes `t`'s trailer (all but payloadSize) at `out`, which has room for kMaxTrailer bytes; returns
// its length.
std::size_t WriteTrailer(const Trailer& t, std::uint8_t* out);

// One end's key pair for the key exchange of one link.
struct KeyPair {
  PublicKey publicKey{};
  std::array<std::uint8_t, kSecretKeySize> secretKey{};
};
KeyPair NewKeyPair();
// Overwrites the secret key once the link's keys are derived.
void WipeSecret(KeyPair& pair);
Key RandomKey();
Nonce RandomNonce();

// The keys of one link, one for each direction.
struct LinkKeys {
  Key receive{};
  Key send{};
};
// The keys both ends of a link agree on: the key exchange of the requester's (`requester` true) or the
// accepting end's key pair with the other end's public key, each mixed with the nonce of the request
// they answer. False for a public key that gives no shared secret.
bool DeriveLinkKeys(bool requester, const KeyPair& own, const PublicKey& remote, const Nonce& nonce,
                    LinkKeys& out);

Tag MakeTag(const Key& key, std::uint64_t counter, const std::uint8_t* payload, std::size_t size);
// Compares in constant time.
bool TagMatches(const Tag& a, const Tag& b);

// The accepting end's answer to a request from `ip`:`port` (network byte order for ip, host order for
// the port) in the time window `window`, from the end's own secret.
Cookie MakeCookie(const Key& secret, std::uint32_t ip, std::uint16_t port, std::uint32_t window);

// Counters seen from one direction of a link: each is taken once, and not when it is 64 or more below
// the highest taken.
class ReplayWindow {
 public:
  bool Fresh(std::uint64_t counter) const;
  void Take(std::uint64_t counter);

 private:
  std::uint64_t highest_ = 0;
  std::uint64_t seen_ = 0;  // bit i: highest_ - i was taken
};

}  // namespace seal_wire
