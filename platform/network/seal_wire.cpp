// The trailer's bytes and the keyed hashes behind it.
#include "platform/network/seal_wire.h"

#include <sodium.h>

#include <cstring>
#include <mutex>

namespace seal_wire {

namespace {

// The first two bytes of every footer; ReadTrailer refuses a datagram whose footer lacks them.
constexpr std::uint8_t kMagic0 = 'V';
constexpr std::uint8_t kMagic1 = 'S';

// Runs sodium_init once per process, however many threads call it; the functions that draw random
// bytes or derive keys call it first.
void InitSodium() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (sodium_init() < 0) std::abort();  // no source of random numbers: no key can be made
  });
}

// Little-endian: byte i holds bits 8i to 8i+7, so 0x0102 is written as 02 01 followed by six zero
// bytes.
void PutU64(std::uint8_t* out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Builds from byte 7 down, so byte 0 ends least significant; the inverse of PutU64.
std::uint64_t GetU64(const std::uint8_t* in) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | in[i];
  return v;
}

// Sealed 8+16+4 = 28 bytes, Hello 32+16+16+4 = 68, Challenge 16+16+4 = 36, Accept 32+8+16+4 = 60.
std::size_t TrailerSize(Form form) {
  switch (form) {
    case Form::kSealed:
      return kCounterSize + kTagSize + kFooterSize;
    case Form::kHello:
      return kPublicKeySize + kNonceSize + kCookieSize + kFooterSize;
    case Form::kChallenge:
      return kNonceSize + kCookieSize + kFooterSize;
    case Form::kAccept:
      return kPublicKeySize + kCounterSize + kTagSize + kFooterSize;
  }
  return 0;
}

// Mixes the request's nonce into one key of the exchange.
Key Mix(const std::uint8_t* exchanged, const Nonce& nonce) {
  Key key{};
  // The exchanged key keys the hash and the nonce is the message, so the same key pairs give other
  // link keys under another request's nonce.
  crypto_generichash(key.data(), key.size(), nonce.data(), nonce.size(), exchanged, kKeySize);
  return key;
}

}  // namespace

// Works from the end: footer first, then the form's fixed size fixes where the payload ends. A
// 100-byte kSealed datagram has payloadSize 72, the counter at 72 to 79, the tag at 80 to 95 and
// the footer at 96 to 99.
std::optional<Trailer> ReadTrailer(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size < kFooterSize) return std::nullopt;
  const std::uint8_t* footer = data + size - kFooterSize;
  if (footer[0] != kMagic0 || footer[1] != kMagic1 || footer[2] != kVersion) return std::nullopt;
  const std::uint8_t formByte = footer[3];
  if (formByte < static_cast<std::uint8_t>(Form::kSealed) || formByte > static_cast<std::uint8_t>(Form::kAccept))
    return std::nullopt;
  Trailer t;
  t.form = static_cast<Form>(formByte);
  const std::size_t trailerSize = TrailerSize(t.form);
  // Checked before any copy, so every memcpy below stays inside size.
  if (size < trailerSize) return std::nullopt;
  t.payloadSize = size - trailerSize;
  const std::uint8_t* p = data + t.payloadSize;
  if (t.form == Form::kHello || t.form == Form::kAccept) {
    std::memcpy(t.publicKey.data(), p, kPublicKeySize);
    p += kPublicKeySize;
  }
  if (t.form == Form::kHello || t.form == Form::kChallenge) {
    std::memcpy(t.nonce.data(), p, kNonceSize);
    std::memcpy(t.cookie.data(), p + kNonceSize, kCookieSize);
    p += kNonceSize + kCookieSize;
  }
  if (t.form == Form::kSealed || t.form == Form::kAccept) {
    t.counter = GetU64(p);
    std::memcpy(t.tag.data(), p + kCounterSize, kTagSize);
  }
  // A challenge is only its trailer; any bytes ahead of it make the datagram unreadable.
  if (t.form == Form::kChallenge && t.payloadSize != 0) return std::nullopt;
  return t;
}

// Fields in the same order ReadTrailer takes them; the result is TrailerSize(t.form) bytes.
std::size_t WriteTrailer(const Trailer& t, std::uint8_t* out) {
  std::uint8_t* p = out;
  if (t.form == Form::kHello || t.form == Form::kAccept) {
    std::memcpy(p, t.publicKey.data(), kPublicKeySize);
    p += kPublicKeySize;
  }
  if (t.form == Form::kHello || t.form == Form::kChallenge) {
    std::memcpy(p, t.nonce.data(), kNonceSize);
    std::memcpy(p + kNonceSize, t.cookie.data(), kCookieSize);
    p += kNonceSize + kCookieSize;
  }
  if (t.form == Form::kSealed || t.form == Form::kAccept) {
    PutU64(p, t.counter);
    std::memcpy(p + kCounterSize, t.tag.data(), kTagSize);
    p += kCounterSize + kTagSize;
  }
  p[0] = kMagic0;
  p[1] = kMagic1;
  p[2] = kVersion;
  p[3] = static_cast<std::uint8_t>(t.form);
  return static_cast<std::size_t>(p + kFooterSize - out);
}

KeyPair NewKeyPair() {
  InitSodium();
  KeyPair pair;
  crypto_kx_keypair(pair.publicKey.data(), pair.secretKey.data());
  return pair;
}

void WipeSecret(KeyPair& pair) { sodium_memzero(pair.secretKey.data(), pair.secretKey.size()); }

Key RandomKey() {
  InitSodium();
  Key key{};
  randombytes_buf(key.data(), key.size());
  return key;
}

Nonce RandomNonce() {
  InitSodium();
  Nonce nonce{};
  randombytes_buf(nonce.data(), nonce.size());
  return nonce;
}

bool DeriveLinkKeys(bool requester, const KeyPair& own, const PublicKey& remote, const Nonce& nonce,
                    LinkKeys& out) {
  InitSodium();
  std::uint8_t rx[crypto_kx_SESSIONKEYBYTES];
  std::uint8_t tx[crypto_kx_SESSIONKEYBYTES];
  static_assert(crypto_kx_SESSIONKEYBYTES == kKeySize && crypto_kx_PUBLICKEYBYTES == kPublicKeySize &&
                crypto_kx_SECRETKEYBYTES == kSecretKeySize);
  // The requester takes the client side and the accepting end the server side, so one end's tx key
  // equals the other's rx key.
  const int result =
      requester ? crypto_kx_client_session_keys(rx, tx, own.publicKey.data(), own.secretKey.data(), remote.data())
                : crypto_kx_server_session_keys(rx, tx, own.publicKey.data(), own.secretKey.data(), remote.data());
  // crypto_kx refuses a remote public key that gives no usable shared secret.
  if (result != 0) return false;
  out.receive = Mix(rx, nonce);
  out.send = Mix(tx, nonce);
  // The raw exchanged keys are zeroed once mixed; only the nonce-mixed keys leave.
  sodium_memzero(rx, sizeof rx);
  sodium_memzero(tx, sizeof tx);
  return true;
}

Tag MakeTag(const Key& key, std::uint64_t counter, const std::uint8_t* payload, std::size_t size) {
  crypto_generichash_state state;
  crypto_generichash_init(&state, key.data(), key.size(), kTagSize);
  std::uint8_t counterBytes[kCounterSize];
  PutU64(counterBytes, counter);
  // The counter goes in first as eight little-endian bytes, so the same payload under another
  // counter gets another tag; an empty payload hashes the counter alone.
  crypto_generichash_update(&state, counterBytes, sizeof counterBytes);
  if (size > 0) crypto_generichash_update(&state, payload, size);
  Tag tag{};
  crypto_generichash_final(&state, tag.data(), tag.size());
  return tag;
}

bool TagMatches(const Tag& a, const Tag& b) { return crypto_verify_16(a.data(), b.data()) == 0; }

Cookie MakeCookie(const Key& secret, std::uint32_t ip, std::uint16_t port, std::uint32_t window) {
  std::uint8_t input[10];
  // Ten bytes: the ip's four bytes as stored, the port and then the window little-endian; the same
  // secret, address and window always give the same cookie, so a cookie counts only within its
  // window.
  std::memcpy(input, &ip, 4);
  input[4] = static_cast<std::uint8_t>(port);
  input[5] = static_cast<std::uint8_t>(port >> 8);
  for (int i = 0; i < 4; ++i) input[6 + i] = static_cast<std::uint8_t>(window >> (8 * i));
  Cookie cookie{};
  crypto_generichash(cookie.data(), cookie.size(), input, sizeof input, secret.data(), secret.size());
  return cookie;
}

bool ReplayWindow::Fresh(std::uint64_t counter) const {
  // Counter 0 is never fresh, so a fresh window, whose highest_ is 0, accepts any counter from 1
  // on.
  if (counter == 0) return false;
  if (counter > highest_) return true;
  // With highest_ 100, counter 90 is 10 behind and fresh while bit 10 is clear; counter 36 is 64
  // behind and always refused.
  const std::uint64_t behind = highest_ - counter;
  return behind < 64 && (seen_ & (std::uint64_t{1} << behind)) == 0;
}

void ReplayWindow::Take(std::uint64_t counter) {
  if (counter > highest_) {
    const std::uint64_t shift = counter - highest_;
    // A shift of 64 or more is undefined for a 64-bit value, so the bits are cleared instead. With
    // highest_ 100 and bit 0 set, taking 103 shifts by 3, moving 100's bit to bit 3 before bit 0
    // marks 103.
    seen_ = shift >= 64 ? 0 : seen_ << shift;
    highest_ = counter;
    seen_ |= 1;
  } else {
    // Callers pass only counters Fresh accepted, which keeps highest_ - counter under 64 here and
    // the shift in range.
    seen_ |= std::uint64_t{1} << (highest_ - counter);
  }
}

}  // namespace seal_wire
