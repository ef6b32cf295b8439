// What a sealed socket shows when it asks for links, read by a plain socket in the place of the other
// end: every attempt (also a second one to the same address and port, as a retry is) has a public key
// and a nonce of its own, each attempt shows the same ones every time it repeats its request, and a
// challenge counts only when it repeats the nonce of the request it answers.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iterator>
#include <map>
#include <vector>

#include "platform/network/datagram_screen.h"
#include "platform/network/peer_wire.h"
#include "platform/network/seal_wire.h"
#include "tests/net/forged_datagrams.h"
#include "tests/net/plain_socket.h"
#include "tests/net/sealed_host.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Hello {
  std::uint32_t connectId = 0;
  seal_wire::Trailer trailer;
};

class LinkAttemptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = sealed_host::Create("127.0.0.1", 4);
    ASSERT_NE(host_, nullptr);
    ASSERT_NE(other_.Port(), 0);
    enet_address_set_host_ip(&to_, "127.0.0.1");
    to_.port = other_.Port();
  }
  void TearDown() override { sealed_host::Destroy(host_); }

  // Services the sealed host and reads what reaches the other end until `done` holds (60 s at most).
  bool ServiceUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ENetEvent event;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      while (enet_host_service(host_, &event, 1) > 0)
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
      Bytes bytes;
      std::uint16_t from = 0;
      while (other_.Receive(bytes, from)) {
        const auto t = seal_wire::ReadTrailer(bytes.data(), bytes.size());
        const DatagramClaim claim = ClassifyDatagram(bytes.data(), t ? t->payloadSize : 0);
        if (t && t->form == seal_wire::Form::kHello && claim.kind == DatagramKind::kConnectRequest) {
          hellos_.push_back({claim.connectId, *t});
          sender_ = from;
        }
      }
    }
    return true;
  }

  std::size_t Attempts() const {
    std::map<std::uint32_t, int> ids;
    for (const Hello& h : hellos_) ++ids[h.connectId];
    return ids.size();
  }

  ENetHost* host_ = nullptr;
  PlainSocket other_;  // in the place of the other end
  ENetAddress to_{};
  std::vector<Hello> hellos_;
  std::uint16_t sender_ = 0;
};

TEST_F(LinkAttemptsTest, EveryAttemptHasAKeyPairAndANonceOfItsOwn) {
  ASSERT_NE(enet_host_connect(host_, &to_, peer_wire::kChannelCount, peer_wire::kPeerTag), nullptr);
  ASSERT_NE(enet_host_connect(host_, &to_, peer_wire::kChannelCount, peer_wire::kPeerTag), nullptr);
  // Each attempt's request is sent again until answered: wait for both attempts, one of them twice.
  ASSERT_TRUE(ServiceUntil([&] { return Attempts() == 2 && hellos_.size() >= 3; }));
  std::map<std::uint32_t, seal_wire::Trailer> first;
  for (const Hello& h : hellos_) {
    const auto [it, isNew] = first.try_emplace(h.connectId, h.trailer);
    if (isNew) continue;
    EXPECT_EQ(h.trailer.publicKey, it->second.publicKey);
    EXPECT_EQ(h.trailer.nonce, it->second.nonce);
  }
  ASSERT_EQ(first.size(), 2u);
  const seal_wire::Trailer& a = first.begin()->second;
  const seal_wire::Trailer& b = std::next(first.begin())->second;
  EXPECT_NE(a.publicKey, b.publicKey);
  EXPECT_NE(a.nonce, b.nonce);
}

TEST_F(LinkAttemptsTest, AChallengeCountsOnlyWithTheNonceOfTheRequestItAnswers) {
  ASSERT_NE(enet_host_connect(host_, &to_, peer_wire::kChannelCount, peer_wire::kPeerTag), nullptr);
  ASSERT_TRUE(ServiceUntil([&] { return !hellos_.empty(); }));
  const seal_wire::Nonce nonce = hellos_.front().trailer.nonce;
  auto challenge = [](const seal_wire::Nonce& n, std::uint8_t cookieByte) {
    seal_wire::Trailer t;
    t.form = seal_wire::Form::kChallenge;
    t.nonce = n;
    t.cookie.fill(cookieByte);
    return forged::WithTrailer({}, t);
  };
  seal_wire::Nonce other = nonce;
  other[0] ^= 0x01;
  // A challenge with another nonce first, then the request's own: the request comes again at once with
  // the second cookie only.
  ASSERT_TRUE(other_.Send(sender_, challenge(other, 0xAA)));
  ASSERT_TRUE(other_.Send(sender_, challenge(nonce, 0xBB)));
  ASSERT_TRUE(ServiceUntil([&] { return hellos_.back().trailer.cookie[0] == 0xBB; }));
  for (const Hello& h : hellos_) EXPECT_NE(h.trailer.cookie[0], 0xAA);
}

}  // namespace
