// The seal's trailer and keyed hashes: malformed trailers are refused within their size, the two ends
// of a link derive each other's keys only over the same nonce, a tag changes with every byte it covers
// and is refused when any one of its bytes differs, and a counter is taken once.
#include "platform/network/seal_wire.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace seal_wire;
using Bytes = std::vector<std::uint8_t>;

// An exact heap copy makes any read past the end trip the sanitizer. One byte is allocated for
// empty input, while the size passed stays 0.
std::optional<Trailer> Read(const Bytes& bytes) {
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
  std::copy(bytes.begin(), bytes.end(), copy.get());
  return ReadTrailer(copy.get(), bytes.size());
}

// The buffer is grown by kMaxTrailer for WriteTrailer, then cut to payload plus the count it
// returns.
Bytes Sealed(const Bytes& payload, const Trailer& t) {
  Bytes d = payload;
  d.resize(payload.size() + kMaxTrailer);
  d.resize(payload.size() + WriteTrailer(t, d.data() + payload.size()));
  return d;
}

// Each field gets its own byte pattern, so a field read from the wrong place fails the
// comparisons.
Trailer Sample(Form form) {
  Trailer t;
  t.form = form;
  for (std::size_t i = 0; i < kPublicKeySize; ++i) t.publicKey[i] = static_cast<std::uint8_t>(i + 1);
  for (std::size_t i = 0; i < kCookieSize; ++i) t.cookie[i] = static_cast<std::uint8_t>(0xC0 + i);
  for (std::size_t i = 0; i < kNonceSize; ++i) t.nonce[i] = static_cast<std::uint8_t>(0xA0 + i);
  t.counter = 0x0102030405060708;
  for (std::size_t i = 0; i < kTagSize; ++i) t.tag[i] = static_cast<std::uint8_t>(0x70 + i);
  return t;
}

// Sealed carries counter and tag; Hello carries key, nonce and cookie; Accept carries key, counter
// and tag. A challenge has only nonce, cookie and footer, with no payload.
TEST(SealWireTest, EveryFormReadsBackWhatWasWritten) {
  const Bytes payload = {1, 2, 3, 4, 5};
  for (const Form form : {Form::kSealed, Form::kHello, Form::kAccept}) {
    SCOPED_TRACE(static_cast<int>(form));
    const Trailer t = Sample(form);
    const auto read = Read(Sealed(payload, t));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->form, form);
    EXPECT_EQ(read->payloadSize, payload.size());
    if (form != Form::kSealed) {
      EXPECT_EQ(read->publicKey, t.publicKey);
    }
    if (form == Form::kHello) {
      EXPECT_EQ(read->nonce, t.nonce);
      EXPECT_EQ(read->cookie, t.cookie);
    }
    if (form != Form::kHello) {
      EXPECT_EQ(read->counter, t.counter);
      EXPECT_EQ(read->tag, t.tag);
    }
  }
  const auto challenge = Read(Sealed({}, Sample(Form::kChallenge)));
  ASSERT_TRUE(challenge);
  EXPECT_EQ(challenge->nonce, Sample(Form::kChallenge).nonce);
  EXPECT_EQ(challenge->cookie, Sample(Form::kChallenge).cookie);
  EXPECT_EQ(Sealed({}, Sample(Form::kChallenge)).size(), kNonceSize + kCookieSize + kFooterSize);
}

TEST(SealWireTest, MalformedTrailersAreRefused) {
  const Bytes sealed = Sealed({9, 9}, Sample(Form::kSealed));
  // The footer is the last four bytes: two magic bytes, the version and the form. So fromEnd 4
  // hits the magic, 2 the version and 1 the form.
  auto with = [&](std::size_t fromEnd, std::uint8_t value) {
    Bytes d = sealed;
    d[d.size() - fromEnd] = value;
    return d;
  };
  // Forms 0 and 5 are refused. Twenty bytes are too few for a sealed trailer, and a bare footer is
  // too few for an accept.
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"footer only, cut", {'V', 'S', kVersion}},
      {"no footer", Bytes(40, 0)},
      {"bad magic", with(4, 'X')},
      {"other version", with(2, kVersion + 1)},
      {"form 0", with(1, 0)},
      {"form 5", with(1, 5)},
      {"sealed, shorter than its trailer", Bytes(sealed.end() - 20, sealed.end())},
      {"accept, shorter than its trailer", Bytes{'V', 'S', kVersion, static_cast<std::uint8_t>(Form::kAccept)}},
      {"challenge with a payload", Sealed({1}, Sample(Form::kChallenge))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Read(c.bytes));
  }
}

// The first argument picks the requester side. Each side's send key equals the other's receive
// key, and the two directions use different keys.
TEST(SealWireTest, TheTwoEndsAgreeOnKeysOnlyOverTheSameNonce) {
  const KeyPair requester = NewKeyPair();
  const KeyPair acceptor = NewKeyPair();
  const Nonce nonce = RandomNonce();
  LinkKeys r, a;
  ASSERT_TRUE(DeriveLinkKeys(true, requester, acceptor.publicKey, nonce, r));
  ASSERT_TRUE(DeriveLinkKeys(false, acceptor, requester.publicKey, nonce, a));
  EXPECT_EQ(r.send, a.receive);
  EXPECT_EQ(r.receive, a.send);
  EXPECT_NE(r.send, r.receive);

  // Flipping one nonce bit is enough to give the requester other keys.
  Nonce other = nonce;
  other[kNonceSize - 1] ^= 1;
  LinkKeys wrong;
  ASSERT_TRUE(DeriveLinkKeys(true, requester, acceptor.publicKey, other, wrong));
  EXPECT_NE(wrong.send, a.receive);
  // A third party's keys over the same nonce do not match either.
  ASSERT_TRUE(DeriveLinkKeys(true, NewKeyPair(), acceptor.publicKey, nonce, wrong));
  EXPECT_NE(wrong.send, a.receive);
  // A public key that gives no shared secret is refused.
  EXPECT_FALSE(DeriveLinkKeys(true, requester, PublicKey{}, nonce, wrong));
  // Fresh pairs and nonces differ every time.
  EXPECT_NE(NewKeyPair().publicKey, requester.publicKey);
  EXPECT_NE(RandomNonce(), nonce);
}

// MakeTag takes the key, the counter and the payload, and changing any one of them changes the
// tag, including dropping the last byte.
TEST(SealWireTest, ATagCoversTheKeyTheCounterAndEveryPayloadByte) {
  const Key key = RandomKey();
  const Bytes payload = {0x80, 0x01, 0x02, 0x03, 0x04, 0x05};
  const Tag tag = MakeTag(key, 5, payload.data(), payload.size());
  EXPECT_TRUE(TagMatches(tag, MakeTag(key, 5, payload.data(), payload.size())));
  EXPECT_FALSE(TagMatches(tag, MakeTag(RandomKey(), 5, payload.data(), payload.size())));
  EXPECT_FALSE(TagMatches(tag, MakeTag(key, 6, payload.data(), payload.size())));
  EXPECT_FALSE(TagMatches(tag, MakeTag(key, 5, payload.data(), payload.size() - 1)));
  for (std::size_t i = 0; i < payload.size(); ++i) {
    Bytes bent = payload;
    bent[i] ^= 0x01;
    EXPECT_FALSE(TagMatches(tag, MakeTag(key, 5, bent.data(), bent.size()))) << "byte " << i;
  }
}

// Every byte is bent three ways and compared in both argument orders.
TEST(SealWireTest, ATagWithAnyOneByteChangedDoesNotMatch) {
  const Key key = RandomKey();
  const Bytes payload = {0x80, 0x01, 0x02};
  const Tag tag = MakeTag(key, 9, payload.data(), payload.size());
  for (std::size_t i = 0; i < kTagSize; ++i)
    for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
      Tag bent = tag;
      bent[i] ^= flip;
      EXPECT_FALSE(TagMatches(tag, bent)) << "byte " << i << " ^ " << int{flip};
      EXPECT_FALSE(TagMatches(bent, tag)) << "byte " << i << " ^ " << int{flip};
    }
}

// The same four inputs give the same cookie, and changing any one of them gives another.
TEST(SealWireTest, CookiesDependOnTheAddressThePortAndTheWindow) {
  const Key secret = RandomKey();
  const Cookie c = MakeCookie(secret, 0x0100007F, 5000, 10);
  EXPECT_EQ(c, MakeCookie(secret, 0x0100007F, 5000, 10));
  EXPECT_NE(c, MakeCookie(secret, 0x0200007F, 5000, 10));
  EXPECT_NE(c, MakeCookie(secret, 0x0100007F, 5001, 10));
  EXPECT_NE(c, MakeCookie(secret, 0x0100007F, 5000, 11));
  EXPECT_NE(c, MakeCookie(RandomKey(), 0x0100007F, 5000, 10));
}

// Fresh checks a counter and Take records it. Zero is never fresh. At 100, counter 37 (63 behind)
// is still fresh and 36 (64 behind) is not. After a jump to 200, 1 has fallen behind, while 199 is
// fresh once.
TEST(SealWireTest, EachCounterIsTakenOnceAndNotFarBehind) {
  // Each step: a counter and whether it is fresh then; fresh ones are taken.
  const struct {
    const char* name;
    std::vector<std::pair<std::uint64_t, bool>> steps;
  } cases[] = {
      {"zero never", {{0, false}, {1, true}, {0, false}}},
      {"in order", {{1, true}, {2, true}, {3, true}}},
      {"repeat", {{1, true}, {1, false}, {2, true}, {1, false}, {2, false}}},
      {"out of order within the window", {{5, true}, {3, true}, {4, true}, {3, false}, {5, false}}},
      {"63 behind, then 64 behind", {{100, true}, {37, true}, {36, false}}},
      {"a jump forgets nothing it must", {{1, true}, {200, true}, {1, false}, {199, true}, {199, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReplayWindow window;
    for (const auto& [counter, fresh] : c.steps) {
      EXPECT_EQ(window.Fresh(counter), fresh) << counter;
      if (fresh) window.Take(counter);
    }
  }
}

}  // namespace
