#include "port/src/online/net_session.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <enet/enet.h>

#include "port/src/session/net_cli.h"
#include "port/src/session/net_options.h"
#include "tests/support/free_port.h"
#include "tests/support/run_program.h"
#include "tests/support/tampering_relay.h"

namespace {

using namespace online;

// Pumps every session until done() holds or a generous deadline passes.
bool pump_until(std::initializer_list<NetSession*> sessions, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        for (NetSession* s : sessions) s->pump();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

NetOptions options(const char* name, const char* code, int32_t delay = 0) {
    NetOptions o;
    net_options_default(o);
    o.name = name;
    o.join_code = code;
    o.build = "v0.1.0";
    o.input_delay = delay;
    o.bind_address = "127.0.0.1";
    return o;
}

// A host on any free loopback port (port 0), which every session test then joins.
int host_somewhere(NetSession& host, const NetOptions& o) {
    std::string error;
    if (host.host(0, o, error) != 0) ADD_FAILURE() << error;
    EXPECT_NE(host.bound_port(), 0) << "port 0 is not a port a guest can join";
    return host.bound_port();
}

std::string address(int port) { return "127.0.0.1:" + std::to_string(port); }

TEST(NetSession, TwoSidesAgreeADelayPlayInLockstepAndCarrySessionMessages) {
    NetSession host, guest;
    std::vector<std::vector<uint8_t>> received;
    guest.set_callbacks(NetCallbacks{.on_session_message = [&](const uint8_t* d, size_t n) {
        received.emplace_back(d, d + n);
    }});
    host.set_hash_callback([] { return uint64_t{42}; });
    guest.set_hash_callback([] { return uint64_t{42}; });
    const int port = host_somewhere(host, options("Anna", "abcd-efgh", 2));
    std::string error;
    ASSERT_EQ(guest.join(address(port), options("Bert", "ABCDEFGH"), error), 0) << error;
    ASSERT_TRUE(pump_until({&host, &guest}, [&] {
        return host.state() == NetState::Ready && guest.state() == NetState::Ready;
    })) << net_state_name(host.state()) << " / " << net_state_name(guest.state()) << ": " << guest.status().end_text;
    EXPECT_EQ(host.status().other_name, "Bert");
    EXPECT_EQ(guest.status().other_name, "Anna");
    EXPECT_EQ(guest.status().input_delay, 2);

    ASSERT_EQ(host.start(), 0);
    ASSERT_TRUE(pump_until({&host, &guest}, [&] { return guest.state() == NetState::Playing; }));
    EXPECT_EQ(guest.wait_for_state(NetState::Ready, 100, nullptr), 1) << "a guest already playing was ready";
    // 60 ticks, each side running a tick whenever the lockstep lets it.
    ASSERT_TRUE(pump_until({&host, &guest}, [&] {
        for (NetSession* s : {&host, &guest}) {
            Lockstep& l = s->lockstep();
            if (l.next_tick() < 60 && l.ready()) {
                LockstepPad pad{};
                pad.buttons = static_cast<uint16_t>(l.next_tick());
                LockstepPad both[2];
                l.exchange(pad, both);
                EXPECT_EQ(both[0].buttons, both[1].buttons) << "both ports gave the tick number D ticks before";
                l.end_tick();
            }
        }
        return host.lockstep().next_tick() == 60 && guest.lockstep().next_tick() == 60 &&
               host.status().hash_checks_passed == 2 && guest.status().hash_checks_passed == 2;
    }));
    // The pings go on under the lockstep: each side hears the other answer one sent from now on.
    const uint64_t from = host.now_ns();
    ASSERT_TRUE(pump_until({&host, &guest}, [&] {
        return host.status().answered_ping_ns > from && guest.status().answered_ping_ns > from;
    }));

    std::vector<uint8_t> small(254, 7), two_pieces(255, 8), big(1 << 20);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 31);
    for (const auto* m : {&small, &two_pieces, &big}) ASSERT_EQ(host.send_session_message(m->data(), m->size()), 0);
    std::vector<uint8_t> too_big(kMaxSessionMessage + 1);
    EXPECT_EQ(host.send_session_message(too_big.data(), too_big.size()), -1);
    ASSERT_TRUE(pump_until({&host, &guest}, [&] { return received.size() == 3; }));
    EXPECT_EQ(received[0], small);
    EXPECT_EQ(received[1], two_pieces);
    EXPECT_EQ(received[2], big);

    guest.cancel();
    EXPECT_EQ(guest.status().end_reason, NetEndReason::Cancelled);
    ASSERT_TRUE(pump_until({&host}, [&] {
        if (host.lockstep().active() && host.lockstep().ready()) {
            LockstepPad both[2];
            host.lockstep().exchange(LockstepPad{}, both);
            host.lockstep().end_tick();
        }
        return host.state() == NetState::Ended;
    }));
    EXPECT_EQ(host.status().end_reason, NetEndReason::OtherLeft) << host.status().end_text;
    EXPECT_EQ(host.status().end_text.rfind("Bert left the game", 0), 0u) << host.status().end_text;
    EXPECT_GT(host.status().bytes_sent, big.size());
}

TEST(NetSession, WrongCodesNeverKeepTheNextGuestOutNorEndHosting) {
    NetSession host, right, second;
    const int port = host_somewhere(host, options("Anna", "ABCDEFGH", 3));
    std::string error;
    // More wrong codes than any cap a host might keep, each followed at once by the next try.
    for (int i = 0; i < 21; ++i) {
        NetSession wrong;
        ASSERT_EQ(wrong.join(address(port), options("Eve", "ABCDEFGX"), error), 0);
        ASSERT_TRUE(pump_until({&host, &wrong}, [&] { return wrong.state() == NetState::Ended; }));
        ASSERT_EQ(wrong.status().end_text, "the host refused the connection: wrong join code") << i;
        EXPECT_EQ(wrong.status().end_reason, NetEndReason::Refused);
        ASSERT_TRUE(pump_until({&host}, [&] { return host.state() == NetState::WaitingForGuest; }))
            << i << ": " << host.status().end_text;
    }
    EXPECT_EQ(host.status().end_text, "a guest tried a wrong join code");

    ASSERT_EQ(right.join(address(port), options("Bert", "ABCDEFGH"), error), 0);
    ASSERT_TRUE(pump_until({&host, &right}, [&] { return right.state() == NetState::Measuring; }))
        << right.status().end_text;

    // A further guest is refused while one is connected.
    ASSERT_EQ(second.join(address(port), options("Carl", "ABCDEFGH"), error), 0);
    ASSERT_TRUE(pump_until({&host, &right, &second}, [&] { return second.state() == NetState::Ended; }));
    EXPECT_EQ(second.status().end_text, "the host refused the connection: another guest is already connected");
    EXPECT_NE(host.state(), NetState::Ended);

    // Once the guest has left, the ended session takes no newcomer: its program has
    // left it (its page says the session ended) until it hosts again.
    right.cancel();
    ASSERT_TRUE(pump_until({&host, &right}, [&] { return host.state() == NetState::Ended; }));
    const std::string ended = host.status().end_text;
    NetSession late;
    ASSERT_EQ(late.join(address(port), options("Dora", "ABCDEFGH"), error), 0);
    ASSERT_TRUE(pump_until({&host, &late}, [&] { return late.state() == NetState::Ended; }));
    EXPECT_EQ(late.status().end_text, "the host refused the connection: the host is not hosting now");
    EXPECT_EQ(late.status().end_reason, NetEndReason::Refused);
    EXPECT_EQ(host.state(), NetState::Ended);
    EXPECT_EQ(host.status().end_text, ended);
}

// The host stops hosting (Cancel) while a guest's join code is being checked, before any
// channel for a leave is up: the guest is told that the host stopped, not that its
// connection was lost.
TEST(NetSession, AHostThatStopsWhileAGuestJoinsTellsTheGuest) {
    NetSession host, guest;
    const int port = host_somewhere(host, options("Anna", "ABCDEFGH"));
    std::string error;
    ASSERT_EQ(guest.join(address(port), options("Bert", "ABCDEFGH"), error), 0) << error;
    ASSERT_TRUE(pump_until({&guest, &host}, [&] { return host.state() == NetState::CheckingCode; }));
    host.cancel();
    ASSERT_TRUE(pump_until({&guest}, [&] { return guest.state() == NetState::Ended; }));
    EXPECT_EQ(guest.status().end_reason, NetEndReason::OtherLeft);
    EXPECT_EQ(guest.status().end_text, "the host stopped hosting");
}

// A guest of another build or network version refuses the host's greeting: the host
// says so from its own side, as it says a wrong join code, and goes on hosting.
TEST(NetSession, AGuestThatRefusesTheHostsGreetingIsToldOnTheHost) {
    NetSession host, other, right;
    const int port = host_somewhere(host, options("Anna", "ABCDEFGH"));
    NetOptions o = options("Eve", "ABCDEFGH");
    o.build = "v0.2.0";
    std::string error;
    ASSERT_EQ(other.join(address(port), o, error), 0) << error;
    std::string out;
    ASSERT_TRUE(pump_until({&host, &other}, [&] {
        out += test_support::capture_stdout([&] { host.pump(); });
        return other.state() == NetState::Ended && !host.status().end_text.empty() &&
               host.state() == NetState::WaitingForGuest;
    })) << net_state_name(host.state()) << ": " << host.status().end_text;
    EXPECT_EQ(other.status().end_text, "different builds of the program (this side v0.2.0, the other v0.1.0)");
    const std::string said = "a guest could not join: different builds of the program (the guest v0.2.0, this host v0.1.0)";
    EXPECT_EQ(host.status().end_text, said);
    EXPECT_NE(out.find("[net] " + said + "\n"), std::string::npos) << out;
    EXPECT_EQ(net_guest_refusal_text("different network versions (this side 4, the other 3): both need the same program"),
              "a guest could not join: different network versions (the guest 4, this host 3): both need the same program");

    ASSERT_EQ(right.join(address(port), options("Bert", "ABCDEFGH"), error), 0);
    ASSERT_TRUE(pump_until({&host, &right}, [&] { return right.state() == NetState::Measuring; }))
        << right.status().end_text;
}

// A long end text, or the detail of a refused message, is cut between characters, so a
// name or a path in another script never shows half a letter on the page or in a replay.
TEST(NetSession, ALongEndTextIsCutBetweenCharacters) {
    struct Case {
        const char* what;
        std::string tail;  // after kMaxEndTextBytes - 4 bytes of ASCII
        size_t kept;       // bytes kept of the whole text
    };
    const size_t lead = kMaxEndTextBytes - 4;
    const Case cases[] = {
        {"ASCII past the limit", "abcdefgh", kMaxEndTextBytes},
        {"a 2-byte character straddling", "abc\xC3\xA9z", lead + 3},
        {"a 3-byte character straddling", "ab\xE2\x82\xACz", lead + 2},
        {"a 4-byte character straddling", "a\xF0\x9D\x84\x9Ez", lead + 1},
        {"a 2-byte character ending at the limit", "ab\xC3\xA9z", kMaxEndTextBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = std::string(lead, 'x') + c.tail;
        for (const NetEndReason reason : {NetEndReason::OtherLeft, NetEndReason::ProtocolError}) {
            NetSession host;
            std::string told;
            host.set_callbacks({.on_end = [&](NetEndReason, const std::string& t) { told = t; }});
            host_somewhere(host, options("Anna", "ABCDEFGH"));
            test_support::capture_stdout([&] { host.end_session(reason, text); });
            ASSERT_EQ(host.state(), NetState::Ended);
            // A refused message keeps its detail beside the sentence that ends the session.
            const std::string kept =
                reason == NetEndReason::ProtocolError ? host.status().refused_text : host.status().end_text;
            EXPECT_EQ(kept, text.substr(0, c.kept));
            if (reason == NetEndReason::OtherLeft) {
                EXPECT_EQ(told, kept);
            }
        }
    }
}

// The side that refuses a message tells the other, and both end with the same sentence,
// named by the refusing side's player: neither takes it for a lost connection.
TEST(NetSession, AReplayedOrChangedSealedMessageEndsALiveSessionAlikeOnBothSides) {
    struct Case {
        const char* what;
        bool replay;  // else the last byte is changed
        const char* detail;
        const char* text;
    };
    const Case cases[] = {
        {"replayed", true, "a message was replayed or reordered", "Bert's game received a message that it could not read"},
        {"changed", false, "a message failed its authentication (changed on the way)",
         "Bert's game received a message that was changed on the way"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetSession host, guest;
        const int port = host_somewhere(host, options("Anna", "ABCDEFGH", 1));
        std::string error;
        ASSERT_EQ(guest.join(address(port), options("Bert", "ABCDEFGH"), error), 0) << error;
        ASSERT_TRUE(pump_until({&host, &guest}, [&] {
            return host.state() == NetState::Ready && guest.state() == NetState::Ready;
        }));
        const uint8_t ping[13] = {static_cast<uint8_t>(NetMessageType::Ping)};
        uint8_t frame[kMaxSealedFrame];
        guest.set_receive_counter_for_test(host.send_counter_for_test());
        const size_t n = host.seal_for_test(ping, sizeof ping, frame);
        ASSERT_GT(n, 0u);
        if (c.replay) {
            guest.receive_for_test(frame, n);
            EXPECT_EQ(guest.state(), NetState::Ready) << "the first copy is taken";
        } else {
            frame[n - 1] ^= 1;
        }
        std::string out = test_support::capture_stdout([&] { guest.receive_for_test(frame, n); });
        EXPECT_EQ(guest.state(), NetState::Ended);
        EXPECT_EQ(guest.status().end_reason, NetEndReason::ProtocolError);
        EXPECT_EQ(guest.status().end_text, c.text);
        EXPECT_EQ(guest.status().refused_text, c.detail);
        EXPECT_NE(out.find(std::string("[net] refused: ") + c.detail + "\n"), std::string::npos) << out;
        ASSERT_TRUE(pump_until({&host, &guest}, [&] { return host.state() == NetState::Ended; }));
        EXPECT_EQ(host.status().end_reason, NetEndReason::ProtocolError) << host.status().end_text;
        EXPECT_EQ(host.status().end_text, c.text);
        EXPECT_EQ(host.status().refused_text, "");
    }
}

// Each side runs its next tick whenever the lockstep lets it, up to the last one.
void run_ticks(std::initializer_list<NetSession*> sessions, uint32_t last) {
    for (NetSession* s : sessions) {
        Lockstep& l = s->lockstep();
        if (l.active() && l.next_tick() < last && l.ready()) {
            LockstepPad both[2];
            l.exchange(LockstepPad{}, both);
            l.end_tick();
        }
    }
}

// Bytes changed below the sealed channel, in a session that plays in lockstep through a
// relay: a datagram whose first command was made a disconnect (with the CRC-32 check word
// kept, or made anew from the connection's id that travels in the clear: a disconnect
// forged on the way), a sealed byte changed with the CRC-32 made anew, or junk with a real
// header, fails the transport's keyed check and is dropped unread as a lost one: the
// session plays on.
TEST(NetSession, BytesChangedBelowTheSealedChannelAreDroppedNeverTakenAsTheOthersEnd) {
    using Relay = test_support::TamperingRelay;
    struct Case {
        const char* what;
        Relay::Direction toward;
        Relay::Tamper tamper;
    };
    const Case cases[] = {
        {"a transport byte, to the host", Relay::Direction::ToHost, Relay::Tamper::TransportByte},
        {"a transport byte, to the guest", Relay::Direction::ToGuest, Relay::Tamper::TransportByte},
        {"junk, to the host", Relay::Direction::ToHost, Relay::Tamper::Junk},
        {"junk, to the guest", Relay::Direction::ToGuest, Relay::Tamper::Junk},
        {"a forged disconnect, to the host", Relay::Direction::ToHost, Relay::Tamper::ForgedDisconnect},
        {"a forged disconnect, to the guest", Relay::Direction::ToGuest, Relay::Tamper::ForgedDisconnect},
        {"a sealed byte with the check made anew, to the host", Relay::Direction::ToHost, Relay::Tamper::SealedByte},
        {"a sealed byte with the check made anew, to the guest", Relay::Direction::ToGuest, Relay::Tamper::SealedByte},
    };
    constexpr uint32_t kArmAt = 30, kLast = 240;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetSession host, guest;
        for (NetSession* s : {&host, &guest}) s->set_hash_callback([] { return uint64_t{42}; });
        const int port = host_somewhere(host, options("Anna", "ABCDEFGH", 2));
        const int relay_port = test_support::free_udp_port();
        Relay relay(relay_port, port, c.toward, false, c.tamper);
        ASSERT_TRUE(relay.ready());
        std::string error;
        ASSERT_EQ(guest.join(address(relay_port), options("Bert", "ABCDEFGH"), error), 0) << error;
        ASSERT_TRUE(pump_until({&host, &guest}, [&] {
            return host.state() == NetState::Ready && guest.state() == NetState::Ready;
        })) << guest.status().end_text;
        ASSERT_EQ(host.start(), 0);
        ASSERT_TRUE(pump_until({&host, &guest}, [&] {
            run_ticks({&host, &guest}, kLast);
            if (host.lockstep().next_tick() >= kArmAt) relay.arm();
            return host.state() == NetState::Ended || guest.state() == NetState::Ended ||
                   (host.status().hash_checks_passed == kLast / kHashInterval &&
                    guest.status().hash_checks_passed == kLast / kHashInterval && relay.tampered());
        }));
        EXPECT_TRUE(relay.tampered());
        for (const NetSession* s : {&host, &guest}) {
            SCOPED_TRACE(s == &host ? "host" : "guest");
            EXPECT_EQ(s->state(), NetState::Playing) << s->status().end_text;
            EXPECT_EQ(s->status().hash_checks_passed, kLast / kHashInterval);
        }
    }
}

// A program that ends its transport's connection with no leave before it (a changed
// program: nobody on the way can make the keyed disconnect) is taken to have left, at the
// lockstep or before it; its own side says that its program ended the connection.
TEST(NetSession, ADisconnectThatNoLeaveCameBeforeCountsAsTheOtherSideLeaving) {
    for (const bool cutting_host : {true, false}) {
        for (const bool playing : {true, false}) {
            SCOPED_TRACE(std::string(cutting_host ? "the host cuts" : "the guest cuts") +
                         (playing ? ", in the lockstep" : ", before it"));
            NetSession host, guest;
            for (NetSession* s : {&host, &guest}) s->set_hash_callback([] { return uint64_t{42}; });
            const int port = host_somewhere(host, options("Anna", "ABCDEFGH", 2));
            std::string error;
            ASSERT_EQ(guest.join(address(port), options("Bert", "ABCDEFGH"), error), 0) << error;
            ASSERT_TRUE(pump_until({&host, &guest}, [&] {
                return host.state() == NetState::Ready && guest.state() == NetState::Ready;
            }));
            if (playing) {
                ASSERT_EQ(host.start(), 0);
                ASSERT_TRUE(pump_until({&host, &guest}, [&] {
                    run_ticks({&host, &guest}, 60);
                    return host.lockstep().next_tick() >= 40 && guest.lockstep().next_tick() >= 40;
                }));
            }
            NetSession& cutting = cutting_host ? host : guest;
            NetSession& other = cutting_host ? guest : host;
            const std::string out = test_support::capture_stdout([&] {
                cutting.cut_for_test();
                pump_until({&host, &guest}, [&] {
                    if (playing) run_ticks({&host, &guest}, 600);
                    return other.state() == NetState::Ended;
                });
            });
            ASSERT_EQ(cutting.state(), NetState::Ended);
            EXPECT_EQ(cutting.status().end_reason, NetEndReason::EndedHere);
            EXPECT_EQ(cutting.status().end_text, std::string("this game ended the connection to ") +
                                                     (cutting_host ? "Bert" : "Anna") + " without a leave");
            ASSERT_EQ(other.state(), NetState::Ended) << out;
            EXPECT_EQ(other.status().end_reason, NetEndReason::OtherLeft) << other.status().end_text;
            EXPECT_EQ(other.status().end_text, std::string(cutting_host ? "Anna" : "Bert") + " left the game");
            EXPECT_NE(out.find("'s program ended the connection without a leave: it counts as leaving\n"),
                      std::string::npos)
                << out;
        }
    }
}

// A guest that refuses the host's proof of the join code tells the host so before its
// transport disconnects, once the host holds the channel's keys: the host reads the refusal,
// not a disconnect with no leave before it (the guest leaving).
TEST(NetSession, AGuestThatRefusesTheHostsProofSaysSoBeforeItDisconnects) {
    NetSession host, guest;
    const int port = host_somewhere(host, options("Anna", "ABCDEFGH", 1));
    std::string error;
    ASSERT_EQ(guest.join(address(port), options("Bert", "ABCDEFGH"), error), 0) << error;
    // The guest pumps first: it has sent its reply and not yet read the host's proof.
    ASSERT_TRUE(pump_until({&guest, &host}, [&] { return host.state() == NetState::Measuring; }));
    ASSERT_EQ(guest.state(), NetState::CheckingCode);
    uint8_t proof[kMessage3Bytes] = {static_cast<uint8_t>(HandshakeKind::HostProof)};
    test_support::capture_stdout([&] { guest.receive_for_test(proof, sizeof proof); });
    ASSERT_EQ(guest.state(), NetState::Ended);
    EXPECT_EQ(guest.status().end_reason, NetEndReason::Refused);
    EXPECT_EQ(guest.status().end_text, "the host could not prove the join code");
    ASSERT_TRUE(pump_until({&host, &guest}, [&] { return host.state() == NetState::Ended; }));
    EXPECT_EQ(host.status().end_reason, NetEndReason::ProtocolError) << host.status().end_text;
    // The guest's name comes only once its channel is up.
    EXPECT_EQ(host.status().end_text, "the other player's game received a message that it could not accept");
}

// A side that gives up while the connection is measured (the other stopped answering) says
// its leave before it disconnects: the other side reads that player leaving from the leave,
// not from a disconnect that no leave came before. Each side in turn gives up, pumped alone
// so that the other cannot answer in time.
TEST(NetSession, ASideThatGivesUpWhileMeasuringSaysItsLeaveFirst) {
    for (const bool host_gives_up : {true, false}) {
        SCOPED_TRACE(host_gives_up ? "the host gives up" : "the guest gives up");
        NetSession host, guest;
        const int port = host_somewhere(host, options("Anna", "ABCDEFGH"));
        std::string error;
        ASSERT_EQ(guest.join(address(port), options("Bert", "ABCDEFGH"), error), 0) << error;
        ASSERT_TRUE(pump_until({&host, &guest}, [&] {
            return host.state() == NetState::Measuring && guest.state() == NetState::Measuring &&
                   !host.status().other_name.empty() && !guest.status().other_name.empty();
        }));
        NetSession& giving_up = host_gives_up ? host : guest;
        NetSession& other = host_gives_up ? guest : host;
        giving_up.set_handshake_limit_for_test(200);
        test_support::capture_stdout(
            [&] { ASSERT_TRUE(pump_until({&giving_up}, [&] { return giving_up.state() == NetState::Ended; })); });
        EXPECT_EQ(giving_up.status().end_reason, NetEndReason::ConnectionLost);
        EXPECT_EQ(giving_up.status().end_text, "the connection was set up but the other side stopped answering");
        const std::string out = test_support::capture_stdout(
            [&] { pump_until({&host, &guest}, [&] { return other.state() == NetState::Ended; }); });
        ASSERT_EQ(other.state(), NetState::Ended) << out;
        EXPECT_EQ(other.status().end_reason, NetEndReason::OtherLeft) << other.status().end_text;
        EXPECT_EQ(other.status().end_text, std::string(host_gives_up ? "Anna" : "Bert") + " left the game");
        EXPECT_EQ(out.find("without a leave"), std::string::npos) << out;
    }
}

// A host that gives up on a guest whose reply to its greeting has not come has no channel
// for a leave yet: it refuses that guest in words, not as a lost connection, and goes on hosting.
TEST(NetSession, AHostThatGivesUpOnAJoinTellsTheGuestAndGoesOnHosting) {
    NetSession host, guest;
    const int port = host_somewhere(host, options("Anna", "ABCDEFGH"));
    std::string error;
    ASSERT_EQ(guest.join(address(port), options("Bert", "ABCDEFGH"), error), 0) << error;
    // The host pumps last: it has sent its greeting, which the guest has not read yet.
    ASSERT_TRUE(pump_until({&guest, &host}, [&] { return host.state() == NetState::CheckingCode; }));
    host.set_handshake_limit_for_test(200);
    // The guest, not pumped, sends no reply in time.
    const auto given_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    ASSERT_TRUE(pump_until({&host}, [&] { return std::chrono::steady_clock::now() >= given_up; }));
    ASSERT_TRUE(pump_until({&host, &guest}, [&] {
        return guest.state() == NetState::Ended && host.state() == NetState::WaitingForGuest;
    })) << net_state_name(host.state()) << ", " << net_state_name(guest.state());
    EXPECT_EQ(guest.status().end_reason, NetEndReason::Refused);
    EXPECT_EQ(guest.status().end_text,
              "the host refused the connection: this game did not answer the host's greeting in time");
    EXPECT_EQ(host.status().end_text, "a guest did not answer this host's greeting in time");
}

// An end that is this side's own (it ran out of memory, or it refused a leave that is not
// one of its network version's) is told to the other side before the transport's
// disconnect, so that both end with the same sentence for nobody: the disconnect alone
// would read there as a connection cut on the way, or the bad leave here as a plain one.
TEST(NetSession, AnEndOfOneSidesOwnIsToldToTheOtherNeverTakenThereForACutConnection) {
    struct Case {
        const char* what;
        std::vector<uint8_t> leave;  // sealed by the host and taken by the guest; empty: memory runs out
        NetEndReason guest_reason;
        const char* detail;
        const char* text;
    };
    const uint8_t leave = static_cast<uint8_t>(NetMessageType::Leave);
    const Case cases[] = {
        {"the simulated latency's queue overflows", {}, NetEndReason::NoResources,
         "the simulated-latency queue overflowed", "Bert's game ran out of memory"},
        {"a leave of an unknown kind", {leave, 9, 0, 0, 0, 0}, NetEndReason::ProtocolError,
         "a malformed LEAVE message", "Bert's game received a message that it could not read"},
        {"a leave too short", {leave, 0, 0, 0, 0}, NetEndReason::ProtocolError, "a malformed LEAVE message",
         "Bert's game received a message that it could not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetSession host, guest;
        const int port = host_somewhere(host, options("Anna", "ABCDEFGH", 1));
        NetOptions joining = options("Bert", "ABCDEFGH");
        // Long enough that the fragments of the host's message fill the queue before the first is due.
        if (c.leave.empty()) joining.sim_latency_ms = 1500;
        std::string error;
        ASSERT_EQ(guest.join(address(port), joining, error), 0) << error;
        ASSERT_TRUE(pump_until({&host, &guest}, [&] {
            return host.state() == NetState::Ready && guest.state() == NetState::Ready;
        }));
        std::string out;
        if (c.leave.empty()) {
            const std::vector<uint8_t> big(1 << 20, 5);
            ASSERT_EQ(host.send_session_message(big.data(), big.size()), 0);
            out = test_support::capture_stdout([&] {
                pump_until({&host, &guest}, [&] { return guest.state() == NetState::Ended; });
            });
        } else {
            uint8_t frame[kMaxSealedFrame];
            guest.set_receive_counter_for_test(host.send_counter_for_test());
            const size_t n = host.seal_for_test(c.leave.data(), c.leave.size(), frame);
            ASSERT_GT(n, 0u);
            out = test_support::capture_stdout([&] { guest.receive_for_test(frame, n); });
        }
        ASSERT_EQ(guest.state(), NetState::Ended);
        EXPECT_EQ(guest.status().end_reason, c.guest_reason);
        EXPECT_EQ(guest.status().end_text, c.text);
        EXPECT_EQ(guest.status().refused_text, c.detail);
        EXPECT_NE(out.find(c.detail), std::string::npos) << out;
        ASSERT_TRUE(pump_until({&host, &guest}, [&] { return host.state() == NetState::Ended; }));
        EXPECT_EQ(host.status().end_reason, NetEndReason::ProtocolError) << host.status().end_text;
        EXPECT_EQ(host.status().end_text, c.text);
        EXPECT_EQ(host.status().refused_text, "");
    }
}

// A leave that came before the transport's disconnect, but still waits out the simulated
// latency when the disconnect comes, is read first: the session ends as that leave says,
// not as a connection cut on the way.
TEST(NetSession, ALeaveStillHeldByTheSimulatedLatencyIsReadBeforeTheDisconnectAfterIt) {
    NetSession host, guest;
    const int port = host_somewhere(host, options("Anna", "ABCDEFGH", 1));
    NetOptions joining = options("Bert", "ABCDEFGH");
    joining.sim_latency_ms = 1500;
    std::string error;
    ASSERT_EQ(guest.join(address(port), joining, error), 0) << error;
    ASSERT_TRUE(pump_until({&host, &guest}, [&] {
        return host.state() == NetState::Ready && guest.state() == NetState::Ready;
    }));
    // The host refuses a changed message: it says so in a leave, then disconnects.
    const uint8_t ping[13] = {static_cast<uint8_t>(NetMessageType::Ping)};
    uint8_t frame[kMaxSealedFrame];
    host.set_receive_counter_for_test(guest.send_counter_for_test());
    const size_t n = guest.seal_for_test(ping, sizeof ping, frame);
    ASSERT_GT(n, 0u);
    frame[n - 1] ^= 1;
    test_support::capture_stdout([&] { host.receive_for_test(frame, n); });
    ASSERT_EQ(host.state(), NetState::Ended);
    ASSERT_TRUE(pump_until({&host, &guest}, [&] { return guest.state() == NetState::Ended; }));
    EXPECT_EQ(guest.status().end_reason, NetEndReason::ProtocolError);
    EXPECT_EQ(guest.status().end_text, "Anna's game received a message that was changed on the way");
    EXPECT_EQ(guest.status().refused_text, "");
}

// A program of before the transport's check word cannot read this one's datagrams, nor
// this one its: the host says that such a guest tried to join, and still takes a guest of
// its own version after it.
TEST(NetSession, AHostSaysThatAGuestOfAnOlderProgramTriedToJoin) {
    NetSession host, guest;
    const int port = host_somewhere(host, options("Anna", "ABCDEFGH", 1));
    // The older program's transport: no check word on its datagrams.
    ENetHost* older = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_NE(older, nullptr);
    ENetAddress target{};
    enet_address_set_host(&target, "127.0.0.1");
    target.port = static_cast<enet_uint16>(port);
    ASSERT_NE(enet_host_connect(older, &target, 2, 0), nullptr);
    const char* const told =
        "a guest with an older program (network version 5 or before) tried to join: both need the same program";
    const std::string out = test_support::capture_stdout([&] {
        pump_until({&host}, [&] {
            ENetEvent event;
            while (enet_host_service(older, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            }
            return host.status().end_text == told;
        });
    });
    enet_host_destroy(older);
    EXPECT_EQ(host.status().end_text, told) << out;
    EXPECT_NE(out.find(std::string("[net] guest refused: ") + told + "\n"), std::string::npos) << out;
    EXPECT_EQ(host.state(), NetState::WaitingForGuest);
    std::string error;
    ASSERT_EQ(guest.join(address(port), options("Bert", "ABCDEFGH"), error), 0) << error;
    EXPECT_TRUE(pump_until({&host, &guest}, [&] {
        return host.state() == NetState::Ready && guest.state() == NetState::Ready;
    })) << guest.status().end_text;
}


// A READY whose input delay is not the host's own is read well but refused: both sides say
// the host's game could not accept it, not that it could not read it, and the host keeps why.
TEST(NetSession, AReadyWithAnotherInputDelayIsRefusedAsReadButNotAcceptedOnBothSides) {
    NetSession host, guest;
    const int port = host_somewhere(host, options("Anna", "ABCDEFGH", 2));
    std::string error;
    ASSERT_EQ(guest.join(address(port), options("Bert", "ABCDEFGH"), error), 0) << error;
    ASSERT_TRUE(pump_until({&host, &guest}, [&] {
        return host.state() == NetState::Ready && guest.state() == NetState::Ready;
    }));
    const uint8_t ready[2] = {static_cast<uint8_t>(NetMessageType::Ready), 3};
    uint8_t frame[kMaxSealedFrame];
    host.set_receive_counter_for_test(guest.send_counter_for_test());
    const size_t n = guest.seal_for_test(ready, sizeof ready, frame);
    ASSERT_GT(n, 0u);
    const std::string out = test_support::capture_stdout([&] { host.receive_for_test(frame, n); });
    const std::string text = "Anna's game received a message that it could not accept";
    EXPECT_EQ(host.state(), NetState::Ended);
    EXPECT_EQ(host.status().end_reason, NetEndReason::ProtocolError);
    EXPECT_EQ(host.status().end_text, text);
    EXPECT_EQ(host.status().refused_text, "the two sides disagree on the input delay");
    EXPECT_NE(out.find("[net] refused: the two sides disagree on the input delay\n"), std::string::npos) << out;
    ASSERT_TRUE(pump_until({&host, &guest}, [&] { return guest.state() == NetState::Ended; }));
    EXPECT_EQ(guest.status().end_reason, NetEndReason::ProtocolError) << guest.status().end_text;
    EXPECT_EQ(guest.status().end_text, text);
    EXPECT_EQ(guest.status().refused_text, "");
}

// A game told of the other's refusal plays again in the same run: in the new session a
// message it cannot read is told to the other side as before, not kept to itself as if
// the other had announced a refusal again.
TEST(NetSession, ARefusalOfAnEarlierSessionIsForgottenByTheNext) {
    NetSession host, guest;
    for (const char* session : {"first", "second"}) {
        SCOPED_TRACE(session);
        const int port = host_somewhere(host, options("Anna", "ABCDEFGH", 1));
        std::string error;
        ASSERT_EQ(guest.join(address(port), options("Bert", "ABCDEFGH"), error), 0) << error;
        ASSERT_TRUE(pump_until({&host, &guest}, [&] {
            return host.state() == NetState::Ready && guest.state() == NetState::Ready;
        }));
        // The first time the guest refuses a changed message, the second time the host one
        // it has taken already.
        NetSession& refusing = std::string(session) == "first" ? guest : host;
        NetSession& told = &refusing == &guest ? host : guest;
        const uint8_t ping[13] = {static_cast<uint8_t>(NetMessageType::Ping)};
        uint8_t frame[kMaxSealedFrame];
        refusing.set_receive_counter_for_test(told.send_counter_for_test());
        const size_t n = told.seal_for_test(ping, sizeof ping, frame);
        ASSERT_GT(n, 0u);
        if (&refusing == &guest) frame[n - 1] ^= 1;
        else refusing.receive_for_test(frame, n);
        test_support::capture_stdout([&] { refusing.receive_for_test(frame, n); });
        ASSERT_EQ(refusing.state(), NetState::Ended);
        ASSERT_TRUE(pump_until({&host, &guest}, [&] { return told.state() == NetState::Ended; }));
        EXPECT_EQ(told.status().end_reason, NetEndReason::ProtocolError) << told.status().end_text;
        EXPECT_EQ(told.status().end_text, refusing.status().end_text);
        host.close();
        guest.close();
    }
}

TEST(NetSession, StartFailuresAreSentences) {
    struct Case {
        const char* address;
        const char* code;
        const char* error;
    };
    const Case cases[] = {
        {"127.0.0.1:0", "ABCDEFGH", "not a port: 0"},
        {"127.0.0.1:65536", "ABCDEFGH", "not a port: 65536"},
        {"127.0.0.1:x", "ABCDEFGH", "not a port: x"},
        {":7777", "ABCDEFGH", "not an address: :7777"},
        {"127.0.0.1", "", "a join code is needed"},
        {"127.0.0.1", " - ", "a join code is needed"},
    };
    for (const Case& c : cases) {
        NetSession s;
        NetOptions o = options("G", c.code);
        std::string error;
        EXPECT_EQ(s.join(c.address, o, error), -1) << c.address;
        EXPECT_EQ(error, c.error) << c.address;
        EXPECT_EQ(s.state(), NetState::Idle);
    }
    NetSession host;
    NetOptions o = options("H", "ABCDEFGH");
    o.bind_address = "not.an.address";
    std::string error;
    EXPECT_EQ(host.host(7777, o, error), -1);
    EXPECT_EQ(error, "not an address to listen on: not.an.address");
    for (const int port : {-1, 65536}) {
        EXPECT_EQ(host.host(port, options("H", "ABCDEFGH"), error), -1) << port;
        EXPECT_EQ(error, "port " + std::to_string(port) + " could not be opened (in use?)");
        EXPECT_EQ(host.state(), NetState::Idle);
    }
}

TEST(NetSession, RoundTripLeavesOutBunchedPongsAndSetsTheDelay) {
    // Sixteen pings 40 ms apart, replies 20 ms later; two pongs arrive bunched.
    std::vector<PingSample> samples;
    for (uint64_t i = 0; i < 16; ++i) {
        const uint64_t sent = i * 40'000'000;
        samples.push_back({20.0 + static_cast<double>(i % 4), sent, sent + 20'000'000});
    }
    samples[8].received_ns = samples[9].received_ns - 1'000'000;
    samples[8].round_trip_ms = 500;  // only kept if bunching were ignored
    const RoundTrip rt = round_trip_of(samples);
    EXPECT_EQ(rt.usable, 14u);
    // Kept: 20 x3, 21 x3, 22 x4, 23 x4; the median of 14 is 22, the 90th percentile (index 12) 23.
    EXPECT_DOUBLE_EQ(rt.median_ms, 22.0);
    EXPECT_DOUBLE_EQ(rt.jitter_ms, 1.0);

    const RoundTrip few = round_trip_of({samples.begin(), samples.begin() + 3});
    EXPECT_DOUBLE_EQ(few.median_ms, 21.0);
    EXPECT_EQ(round_trip_of({}).median_ms, 0.0);

    struct Case {
        double rtt, jitter;
        int32_t delay;
    };
    for (const Case& c : {Case{0, 0, 1}, Case{20, 1, 2}, Case{66.6, 0, 2}, Case{70, 0, 3}, Case{1000, 0, 8}}) {
        EXPECT_EQ(net_input_delay_for(c.rtt, c.jitter), c.delay) << c.rtt;
    }
}

// Only the three fields, each with a whole number that fits, are read: anything
// else would simulate another network than the one asked for.
TEST(NetSession, SimulatedNetworkText) {
    struct Case {
        const char* text;
        bool read;
        NetSimValues v;
    };
    const Case cases[] = {
        {"lat=50,jitter=10,loss=5", true, {50, 10, 5}},
        {"loss=5", true, {0, 0, 5}},
        {"jitter=7,loss=0,lat=30", true, {30, 7, 0}},
        {"lat=5,loss=3,lat=7", true, {5, 0, 3}},  // the first of a field given twice
        {"lat=5,lat=x", false, {}},
        {"", true, {0, 0, 0}},
        {"latency=200", false, {}},
        {"delay=50", false, {}},
        {"lat=abc", false, {}},
        {"loss=", false, {}},
        {"loss=5x", false, {}},
        {"jitter=3 lat=7", false, {}},
        {"lat=5,", false, {}},
        {"loss=4294967301", false, {}},
    };
    for (const Case& c : cases) {
        NetSimValues v;
        EXPECT_EQ(parse_net_sim(c.text, &v), c.read) << c.text;
        if (!c.read) continue;
        EXPECT_EQ(v.latency_ms, c.v.latency_ms) << c.text;
        EXPECT_EQ(v.jitter_ms, c.v.jitter_ms) << c.text;
        EXPECT_EQ(v.loss_percent, c.v.loss_percent) << c.text;
    }
}

// PORT_NET_SIM goes through the same reader: a text it refuses simulates nothing
// (not what its numbers wrap to), and a loss above 90 is held at 90; either is said.
TEST(NetSession, TheEnvironmentsSimulationIsReadWithTheSameChecks) {
    const std::string refused = "PORT_NET_SIM: expected lat=<ms>,jitter=<ms>,loss=<0-90>, got '";
    const struct {
        const char* text;
        int32_t latency, jitter, loss;
        std::string err;
    } cases[] = {
        {"lat=40,loss=95", 40, 0, 90,
         "PORT_NET_SIM: a loss of 95% is above the 90% the simulation loses at most: it loses 90%\n"},
        {"lat=40,loss=90", 40, 0, 90, ""},
        {"loss=4294967301", 0, 0, 0, refused + "loss=4294967301'; no network is simulated\n"},
        {"latency=200,loss=5", 0, 0, 0, refused + "latency=200,loss=5'; no network is simulated\n"},
        {"lat=-5", 0, 0, 0, refused + "lat=-5'; no network is simulated\n"},
    };
    for (const auto& c : cases) {
        setenv("PORT_NET_SIM", c.text, 1);
        NetOptions options;
        testing::internal::CaptureStderr();
        net_options_default(options);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.text;
        EXPECT_EQ(options.sim_latency_ms, c.latency) << c.text;
        EXPECT_EQ(options.sim_jitter_ms, c.jitter) << c.text;
        EXPECT_EQ(options.sim_loss_percent, c.loss) << c.text;
    }
    unsetenv("PORT_NET_SIM");
}

TEST(NetCommandLine, AHostWithoutAJoinCodeIsRefused) {
    net_options_reset();
    unsetenv("PORT_NET_CODE");
    std::string args[] = {"qz", "--net-host", "7777"};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data()};
    int i = 1;
    ASSERT_EQ(net_parse_option(3, argv, &i), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(net_start(), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "--net-host needs --net-code: the guest has to type the same code\n");
    EXPECT_EQ(online::net_session().state(), NetState::Idle) << "nothing was opened";
    net_options_reset();
}

}  // namespace
