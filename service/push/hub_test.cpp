/*
 * Plays the part of the socket layer: the tests build Connection objects by hand, feed them JSON
 * frames and check both the replies and the frames that the recording subscribers were given. The
 * fixture makes a new Hub for each of its tests, so channels and identities do not carry over. A
 * connection and its subscriber are separate objects that must be given the same socket id: the
 * connection's id is what signatures are checked against, the subscriber's is what an exclusion
 * compares.
 */
#include "push/hub.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "push/frames.hpp"
#include "push/recording_subscriber.hpp"

namespace vorn::push {
namespace {

using nlohmann::json;

class HubTest : public ::testing::Test {
 protected:
  Hub hub{{"vorn", "app-key", "0123456789abcdef0123456789abcdef"}, 120};

  json message(const json& m, Connection& c, const std::shared_ptr<Subscriber>& s) {
    const Outcome out = c.on_message(m.dump(), s);
    // Only the first reply is returned, and a null value when there is none, as after an
    // unsubscribe.
    return out.replies.empty() ? json() : json::parse(out.replies.front());
  }
  json subscribe(Connection& c, const std::shared_ptr<Subscriber>& s, const std::string& channel,
                 const std::string& auth) {
    return message(
        {{"event", "pusher:subscribe"}, {"data", {{"channel", channel}, {"auth", auth}}}}, c, s);
  }
};

TEST_F(HubTest, AdmitsOnlyTheKeyAndSupportedProtocols) {
  // An empty answer means admitted, hence the false.
  EXPECT_FALSE(hub.admit("app-key", "7"));
  EXPECT_EQ(hub.admit("other", "7")->code, 4001);
  EXPECT_EQ(hub.admit("app-key", std::nullopt)->code, 4008);
  EXPECT_EQ(hub.admit("app-key", "8")->code, 4007);
}

TEST_F(HubTest, GreetsWithSocketIdAndActivityTimeout) {
  Connection c(hub, "11.22");
  const json greeting = json::parse(c.greeting());
  EXPECT_EQ(greeting["event"], "pusher:connection_established");
  // The frame carries `data` as JSON text, so it takes a second parse.
  const json data = json::parse(greeting["data"].get<std::string>());
  EXPECT_EQ(data["socket_id"], "11.22");
  EXPECT_EQ(data["activity_timeout"], 120);
}

TEST_F(HubTest, SubscriptionsNeedTheRightSignatureForPrivateChannels) {
  auto s = std::make_shared<RecordingSubscriber>("11.22");
  Connection c(hub, "11.22");
  struct Case {
    std::string channel;
    std::string auth;
    std::string event;
  };
  // The second row presents the signature of private-user.1 for another channel, and the third one
  // made for another socket. Both must fail, because a signature covers the socket id and the
  // channel together.
  const Case cases[] = {
      {"private-user.1", channel_auth(hub.credentials(), "11.22", "private-user.1"),
       "pusher_internal:subscription_succeeded"},
      {"private-user.2", channel_auth(hub.credentials(), "11.22", "private-user.1"),
       "pusher:subscription_error"},
      {"private-user.3", channel_auth(hub.credentials(), "99.99", "private-user.3"),
       "pusher:subscription_error"},
      {"private-user.4", "", "pusher:subscription_error"},
      {"public-news", "", "pusher_internal:subscription_succeeded"},
      {"presence-room", "", "pusher:subscription_error"},
      {"bad channel", "", "pusher:subscription_error"},
  };
  for (const auto& c2 : cases) {
    SCOPED_TRACE(c2.channel);
    const json reply = subscribe(c, s, c2.channel, c2.auth);
    EXPECT_EQ(reply["event"], c2.event);
  }
  // Of the seven channels tried on this one connection, only private-user.1 and public-news were
  // joined.
  EXPECT_EQ(c.channel_count(), 2u);
  EXPECT_EQ(hub.registry().subscriber_count("private-user.1"), 1u);
  EXPECT_EQ(hub.registry().subscriber_count("private-user.2"), 0u);
}

TEST_F(HubTest, PublishesToSubscribersExceptTheExcludedSocket) {
  auto a = std::make_shared<RecordingSubscriber>("1.1");
  auto b = std::make_shared<RecordingSubscriber>("2.2");
  Connection ca(hub, "1.1");
  Connection cb(hub, "2.2");
  subscribe(ca, a, "private-user.1", channel_auth(hub.credentials(), "1.1", "private-user.1"));
  subscribe(cb, b, "private-user.1", channel_auth(hub.credentials(), "2.2", "private-user.1"));
  EXPECT_EQ(
      hub.registry().publish("private-user.1", "user.invite.received", R"({"uuid":"x"})", "2.2"),
      1u);
  ASSERT_EQ(a->frames.size(), 1u);
  EXPECT_EQ(a->frames[0]["event"], "user.invite.received");
  EXPECT_EQ(a->frames[0]["channel"], "private-user.1");
  EXPECT_EQ(json::parse(a->frames[0]["data"].get<std::string>())["uuid"], "x");
  EXPECT_TRUE(b->frames.empty());

  // Nobody is excluded this time, so this is the first frame that b receives.
  hub.registry().broadcast("private-user.1", "e", {{"n", 1}});
  EXPECT_EQ(b->frames.size(), 1u);
  // A change made from a window skips that window's own connection.
  hub.registry().broadcast("private-user.1", "e", {{"n", 2}}, "2.2");
  EXPECT_EQ(b->frames.size(), 1u);
  // The publish and both broadcasts reached a; b got only the broadcast without an exclusion.
  EXPECT_EQ(a->frames.size(), 3u);

  // One listener leaves by a protocol frame and the other as on a closed socket. After the last
  // one the channel itself must be gone from the registry.
  message({{"event", "pusher:unsubscribe"}, {"data", {{"channel", "private-user.1"}}}}, cb, b);
  ca.leave_all(a.get());
  EXPECT_EQ(hub.registry().publish("private-user.1", "e", "{}"), 0u);
  EXPECT_EQ(hub.registry().channel_count(), 0u);
}

// An event for some listeners only reaches each as the user who was given its signature: the
// audience the event itself, everybody else the reduced form; nobody vouched for is no audience.
TEST_F(HubTest, EventsForSomeListenersReachEachAsTheUserSignedFor) {
  const std::string channel = "private-enterprise.1.environment.2";
  struct Listener {
    const char* socket;
    std::optional<std::int64_t> user;  // whom the service signed for
    const char* receives;              // "full", "reduced" or "" (nothing)
  };
  // Sockets 1.1 and 4.4 are the same user in two windows, which shows that the exclusion goes by
  // connection and wins over being in the audience.
  const Listener listeners[] = {
      {"1.1", 7, "full"},
      {"2.2", 8, "reduced"},
      {"3.3", std::nullopt, "reduced"},
      {"4.4", 7, ""},  // the acting window
  };
  std::vector<std::pair<const Listener*, std::shared_ptr<RecordingSubscriber>>> subscribed;
  std::vector<std::unique_ptr<Connection>> connections;
  for (const auto& l : listeners) {
    // Has to happen before the subscribe frame, since the hub looks the user up only while
    // handling that frame.
    if (l.user) hub.identities().remember(l.socket, channel, *l.user);
    auto s = std::make_shared<RecordingSubscriber>(l.socket);
    // A Connection can be neither copied nor moved, so the vector holds pointers.
    connections.push_back(std::make_unique<Connection>(hub, l.socket));
    subscribe(*connections.back(), s, channel, channel_auth(hub.credentials(), l.socket, channel));
    // The registry keeps weak references only; without this copy the subscriber would expire at
    // the end of the loop body and receive nothing.
    subscribed.emplace_back(&l, s);
  }
  const json reduced = {{"card_id", 5}, {"restricted", true}};
  hub.registry().broadcast_to(channel, "card.updated", {{"card_id", 5}, {"title", "Segredo"}}, {7},
                              &reduced, "4.4");
  // With no reduced form this event reaches the audience alone, which is why "full" expects two
  // frames below and "reduced" one.
  hub.registry().broadcast_to(channel, "card.created", {{"card_id", 6}}, {7}, nullptr, "4.4");
  for (const auto& [l, s] : subscribed) {
    SCOPED_TRACE(l->socket);
    const std::string kind = l->receives;
    if (kind.empty()) {
      EXPECT_TRUE(s->frames.empty());
      continue;
    }
    ASSERT_EQ(s->frames.size(), kind == "full" ? 2u : 1u);
    // The first frame is card.updated, the event that was sent in both forms: `title` is only in
    // the full one, `restricted` only in the reduced one.
    const json data = json::parse(s->frames[0]["data"].get<std::string>());
    EXPECT_EQ(data.contains("title"), kind == "full");
    EXPECT_EQ(data.value("restricted", false), kind == "reduced");
  }
  // Identities are kept per connection and channel: another channel knows nobody.
  EXPECT_FALSE(hub.identities().user_of("1.1", "private-enterprise.1.environment.3"));
}

TEST_F(HubTest, AnswersPingsAndRefusesClientEventsAndGarbage) {
  auto s = std::make_shared<RecordingSubscriber>("1.1");
  Connection c(hub, "1.1");
  EXPECT_EQ(message({{"event", "pusher:ping"}, {"data", {}}}, c, s)["event"], "pusher:pong");
  // Data given as JSON text, the form older clients send.
  EXPECT_EQ(
      message({{"event", "pusher:subscribe"}, {"data", R"({"channel":"news"})"}}, c, s)["event"],
      "pusher_internal:subscription_succeeded");
  // The connection has joined "news" just above, so the refusal is due to the event's name and not
  // to a missing subscription.
  const json client_event =
      message({{"event", "client-typing"}, {"channel", "news"}, {"data", "{}"}}, c, s);
  EXPECT_EQ(client_event["event"], "pusher:error");
  // Each text fails the first check in on_message differently: not JSON, not an object, no event,
  // an event that is not text. None of them may close the connection.
  for (const char* garbage : {"not json", "[]", "{\"data\":{}}", "{\"event\":5}"}) {
    const Outcome out = c.on_message(garbage, s);
    ASSERT_EQ(out.replies.size(), 1u) << garbage;
    EXPECT_EQ(json::parse(out.replies[0])["event"], "pusher:error") << garbage;
    EXPECT_FALSE(out.close) << garbage;
  }
}

TEST(Frames, ErrorFrameCarriesCodeAndMessageAsAnObject) {
  const json with_code = json::parse(error_frame(4001, "no such app"));
  // Unlike in event frames, `data` is an object here and is read without a second parse.
  EXPECT_EQ(with_code["data"]["code"], 4001);
  EXPECT_EQ(with_code["data"]["message"], "no such app");
  EXPECT_TRUE(json::parse(error_frame(std::nullopt, "x"))["data"]["code"].is_null());
}

}  // namespace
}  // namespace vorn::push
