// Chat through Application::handle: who reads which conversation, the file size boundary, the
// edit window, reaction toggling and exact unread counts under concurrent sends.
#include <gtest/gtest.h>

#include <thread>

#include "app/application_fixture.hpp"
#include "push/recording_subscriber.hpp"
#include "store/environments.hpp"

namespace vorn {
namespace {

using nlohmann::json;

// Signs in three members of the demo organisation and one outsider, and lets the tests act as them
// by short name. Those names key both tokens and ids and must be spelled as in SetUp, because
// operator[] would quietly insert an empty token or a zero id for another spelling.
class ChatTest : public testing::ApplicationFixture {
 protected:
  void SetUp() override {
    ApplicationFixture::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so it has to be asked for here
    // before the application is used.
    if (HasFatalFailure()) return;
    for (const auto& [who, email] : {std::pair{"owner", "demo@vorn.local"},
                                     {"manager", "gerente@vorn.local"},
                                     {"member", "membro@vorn.local"}}) {
      tokens[who] = sign_in(email);
      // user_ids is looked up by token, so the sign-in has to come first.
      ids[who] = user_ids[tokens[who]];
    }
    sign_up("Olga Outsider", "olga@example.com");
    tokens["outsider"] = sign_in("olga@example.com");
    ids["outsider"] = user_ids[tokens["outsider"]];
    // The outsider gets an organisation of their own, so later refusals come from not belonging to
    // the demo organisation rather than from having none.
    ASSERT_EQ(call("POST", "/api/enterprise", {{"name", "Outra"}, {"is_new_enterprise", true}},
                   tokens["outsider"])
                  .status,
              201);
    const Reply list = call("GET", "/api/user/access/enterprise/" + std::to_string(ids["owner"]),
                            nullptr, tokens["owner"]);
    // Guards the [0] lookups below and makes sure the ids taken are those of the owner's only
    // organisation.
    ASSERT_EQ(list.body["enterprise_pivot"].size(), 1u) << list.raw.body;
    enterprise_id = list.body["enterprise_pivot"][0]["enterprise"]["id"];
    enterprise_uuid = list.body["enterprise_pivot"][0]["enterprise"]["uuid"];
  }

  // An environment made straight in the store; the member is added to private ones only when
  // `with_member`.
  void make_environment(const std::string& name, const std::string& permission, bool with_member) {
    auto db = app->database().acquire();
    // The environment and its optional member are committed together, so a listing never meets the
    // environment without the member it was meant to have.
    store::Transaction tx(*db);
    store::EnvironmentRepository repo(*db);
    const auto e = repo.create(
        {enterprise_id, std::nullopt, ids["owner"], name, "📣", "#22C55E", permission, false});
    if (with_member) repo.set_member(e.id, ids["member"], store::EnvironmentRole::kView);
    tx.commit();
  }

  // The header names the demo organisation for every caller, the outsider included. That is what
  // makes the outsider's calls ask for an organisation that is not theirs.
  Reply as(const std::string& who, const std::string& method, const std::string& target,
           const json& body = nullptr) {
    return call(method, target, body, tokens[who], {{"x-enterprise-id", enterprise_uuid}});
  }

  // A multipart request with the given text fields and one file part of `file_size` bytes.
  Reply send_multipart(const std::string& who, std::int64_t chat, const std::string& text,
                       std::size_t file_size) {
    // The boundary must not occur inside a part. The file content is nothing but 'x' bytes, so it
    // cannot collide whatever its size.
    const std::string boundary = "vornboundary7MA4YWxkTrZu0gW";
    std::string body = "--" + boundary +
                       "\r\nContent-Disposition: form-data; name=\"content[text]\"\r\n\r\n" + text +
                       "\r\n";
    body += "--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"content[medias][]\"; "
            "filename=\"planilha.bin\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    body.append(file_size, 'x');
    body += "\r\n--" + boundary + "--\r\n";
    // The request is built by hand because its body is raw multipart bytes, while the other
    // helpers send JSON.
    http::Request r;
    r.method = "POST";
    r.target = "/api/chats/" + std::to_string(chat) + "/messages";
    // This request does not pass through the network layer, so path and query are split from the
    // target here, before body_limit and handle receive it.
    EXPECT_TRUE(http::split_target(r.target, r.path, r.query));
    r.body = std::move(body);
    r.headers = {{"content-type", "multipart/form-data; boundary=" + boundary},
                 {"authorization", "Bearer " + tokens[who]}};
    // The network layer reads a body this large only on an upload route, for a signed-in caller.
    EXPECT_GE(app->body_limit(r), r.body.size());
    http::Response raw = app->handle(r);
    // With exceptions turned off, a reply that is not JSON becomes a discarded value instead of a
    // throw, and the test can still check the status.
    return {raw.status, json::parse(raw.body, nullptr, false), raw};
  }

  // The conversations `who` lists, by kind and name.
  std::map<std::string, std::int64_t> listed(const std::string& who) {
    // Keys look like "direct:Marcos Membro", with the name as this caller sees it, so one direct
    // conversation has a different key for each side. Tests must therefore not give two
    // conversations of one kind the same name, or the later one replaces the earlier.
    const Reply r = as(who, "GET", "/api/chats");
    EXPECT_EQ(r.status, 200) << r.raw.body;
    std::map<std::string, std::int64_t> found;
    for (const char* section : {"favorites", "channel", "environments", "directs"}) {
      for (const auto& c : r.body["data"][section]) {
        found[c["kind"].get<std::string>() + ":" + c["name"].get<std::string>()] = c["id"];
      }
    }
    return found;
  }

  // Returns the new message's id. ASSERT macros need a void function, so a wrong status is only
  // recorded here and the test goes on.
  std::int64_t send(const std::string& who, std::int64_t chat, const std::string& text) {
    const Reply r = as(who, "POST", "/api/chats/" + std::to_string(chat) + "/messages",
                       {{"content", {{"text", text}}}});
    EXPECT_EQ(r.status, 201) << r.raw.body;
    return r.body["data"].value("id", 0);
  }

  // Moves the sending time into the past instead of waiting. Calls add up: 290 seconds and then 20
  // make the message 310 seconds old.
  void age_message(std::int64_t message, std::int64_t seconds) {
    auto db = app->database().acquire();
    db->run("UPDATE chat_messages SET sent_at = sent_at - ? WHERE id = ?", seconds, message);
  }

  std::map<std::string, std::string> tokens;
  std::map<std::string, std::int64_t> ids;
  // The numeric id serves store calls and channel names; the uuid is what the request header
  // carries.
  std::int64_t enterprise_id = 0;
  std::string enterprise_uuid;
};

// Nothing is sent in this test: the expected counts and texts come from the demo data, so a change
// to that data has to be matched here.
TEST_F(ChatTest, TheDemoOwnerFindsConversationsWithUnreadMessages) {
  const Reply r = as("owner", "GET", "/api/chats");
  std::map<std::string, json> by_name;
  for (const char* section : {"channel", "environments", "directs"}) {
    for (const auto& c : r.body["data"][section]) by_name[c["name"]] = c;
  }
  // at() throws on a name that is not listed, which fails the test instead of comparing against an
  // empty record.
  EXPECT_EQ(by_name.at("geral")["unread_messages"], 1);
  EXPECT_EQ(by_name.at("liderança")["settings"]["visibility"], "private");
  EXPECT_EQ(by_name.at("Marcos Membro")["unread_messages"], 2);
  EXPECT_EQ(by_name.at("Produto")["last_message"]["content"]["text"],
            "Podemos liberar para os testes na quinta?");
  const json page =
      as("owner", "GET",
         "/api/chats/" + std::to_string(by_name.at("geral")["id"].get<int>()) + "/messages")
          .body["data"]["paginate"]["data"];
  // Within a page the oldest message comes first, so index 2 is the third message from the top and
  // not the third newest.
  EXPECT_EQ(page[2]["content"]["medias"][0]["name"], "pauta-reuniao.txt");
  EXPECT_EQ(page[1]["reactions"]["👍"].size(), 2u);
  // The same private channel the owner sees above must be absent from the plain member's list.
  EXPECT_FALSE(listed("member").contains("channel:liderança"));
}

TEST_F(ChatTest, MembersWithAnOpenConnectionAreOnlineInConversationRecords) {
  // The member's window holds their user channel; the manager has none open.
  auto window = std::make_shared<push::RecordingSubscriber>("7.7");
  const std::string channel = "private-user." + std::to_string(ids["member"]);
  // Subscribing straight to the registry has the effect of an open window, as presence only counts
  // the subscribers of this channel.
  app->hub().registry().subscribe(channel, window);
  const Reply r = as("owner", "GET", "/api/chats");
  std::map<std::string, json> by_name;
  for (const char* section : {"favorites", "channel", "environments", "directs"}) {
    for (const auto& c : r.body["data"][section]) by_name[c["name"]] = c;
  }
  EXPECT_EQ(by_name.at("Marcos Membro")["status"], "online");
  EXPECT_EQ(by_name.at("Gabriela Gerente")["status"], "offline");
  // The single-conversation reply is checked as well as the list, since both have to carry the
  // presence marks.
  const json geral =
      as("owner", "GET", "/api/chats/" + std::to_string(by_name.at("geral")["id"].get<int>()))
          .body["data"];
  // Collected by user id, so the test does not depend on the order of the participants.
  std::map<std::int64_t, std::string> status;
  for (const auto& p : geral["participants"]) {
    EXPECT_EQ(p["status"], p["user"]["status"]);
    status[p["user"]["id"]] = p["status"];
  }
  EXPECT_EQ(status.at(ids["member"]), "online");
  EXPECT_EQ(status.at(ids["manager"]), "offline");
  // This has to come before the next request. Presence is counted again for each record, so the
  // same conversation must now answer "offline" with nothing else changed.
  app->hub().registry().unsubscribe(channel, window.get());
  EXPECT_EQ(as("owner", "GET",
               "/api/chats/" + std::to_string(by_name.at("Marcos Membro")["id"].get<int>()))
                .body["data"]["status"],
            "offline");
}

TEST_F(ChatTest, ListsADirectConversationPerMemberAndTheEnvironmentsEachMayRead) {
  // The three environments cover the cases for a plain member: public, private without them, and
  // private with them added.
  make_environment("Marketing", "public", false);
  make_environment("Diretoria", "private", false);
  make_environment("Suporte", "private", true);
  const auto owner = listed("owner");
  const auto member = listed("member");
  EXPECT_TRUE(owner.contains("direct:Marcos Membro"));
  EXPECT_TRUE(owner.contains("direct:Gabriela Gerente"));
  EXPECT_TRUE(owner.contains("environment:Diretoria"));
  // Both sides hold the same conversation id, each under the other person's name.
  EXPECT_EQ(member.at("direct:Demo Vorn"), owner.at("direct:Marcos Membro"));
  EXPECT_TRUE(member.contains("environment:Marketing"));
  EXPECT_TRUE(member.contains("environment:Suporte"));
  EXPECT_FALSE(member.contains("environment:Diretoria"));
  // Listing again makes nothing new.
  EXPECT_EQ(listed("owner"), owner);
  // Another organisation's member lists only their own (none here but no error), and asking
  // for this organisation is refused.
  EXPECT_EQ(
      call("GET", "/api/chats", nullptr, tokens["outsider"], {{"x-enterprise-id", enterprise_uuid}})
          .status,
      403);
}

// Runs every route on a conversation for a reader, a non-reader of the same organisation and an
// outsider, so that no single route answers differently from the rest.
TEST_F(ChatTest, OnlyReadersReachAConversationItsMessagesAndItsChannel) {
  make_environment("Diretoria", "private", false);
  const auto owner = listed("owner");
  listed("manager");
  struct Conversation {
    std::string name;
    std::int64_t id;
  };
  const Conversation conversations[] = {
      {"direct owner-manager", owner.at("direct:Gabriela Gerente")},
      {"private environment", owner.at("environment:Diretoria")},
  };
  for (const auto& c : conversations) {
    const std::string chat = std::to_string(c.id);
    // The owner writes the message but is not among the callers below, so even the reader is never
    // its author.
    const std::int64_t message = send("owner", c.id, "Reunião às 15h");
    const std::string m = std::to_string(message);
    struct Case {
      std::string who;
      bool reads;
    };
    // Nobody was added to the private environment, yet the manager is expected to read it and the
    // plain member is not.
    for (const Case& who :
         {Case{"manager", true}, Case{"member", false}, Case{"outsider", false}}) {
      SCOPED_TRACE(c.name + " / " + who.who);
      // A non-reader gets 404, the same answer a deleted conversation gives, so the reply does not
      // tell that the conversation exists.
      const int read = who.reads ? 200 : 404;
      EXPECT_EQ(as(who.who, "GET", "/api/chats/" + chat).status, read);
      EXPECT_EQ(as(who.who, "GET", "/api/chats/" + chat + "/messages").status, read);
      EXPECT_EQ(as(who.who, "POST", "/api/chats/" + chat + "/typing", {{"is_typing", true}}).status,
                read);
      EXPECT_EQ(
          as(who.who, "POST", "/api/chats/messages/" + m + "/reactions", {{"emoji", "👍"}}).status,
          read);
      EXPECT_EQ(
          as(who.who, "POST", "/api/chats/" + chat + "/messages", {{"content", {{"text", "oi"}}}})
              .status,
          who.reads ? 201 : 404);
      EXPECT_EQ(
          as(who.who, "POST", "/api/chats/" + chat + "/messages/read", {{"message_id", message}})
              .status,
          read);
      // Joining the live channel is refused with 403, unlike the 404 of the chat routes.
      EXPECT_EQ(as(who.who, "POST", "/api/broadcasting/auth",
                   {{"socket_id", "123.456"}, {"channel_name", "private-chat." + chat}})
                    .status,
                who.reads ? 200 : 403);
      // Not the author: neither editing nor deleting, whoever reads it.
      EXPECT_EQ(
          as(who.who, "PUT", "/api/chats/messages/" + m, {{"content", {{"text", "x"}}}}).status,
          who.reads ? 403 : 404);
      // Reading is decided before authorship: a reader who is not the author gets 403, while
      // someone who cannot read still gets 404.
      EXPECT_EQ(as(who.who, "DELETE", "/api/chats/messages/" + m).status, who.reads ? 403 : 404);
    }
  }
}

TEST_F(ChatTest, AFileOfExactlyFiftyMebibytesIsAcceptedAndOneByteMoreIsRefused) {
  const std::int64_t chat = listed("owner").at("direct:Marcos Membro");
  // 52,428,800 bytes, counted for the file alone. The whole request is larger, because the text
  // field and part headers come on top, and it must still be accepted.
  constexpr std::size_t kLimit = 50u * 1024 * 1024;
  // Counts the regular files in the upload directory; each true adds one.
  const auto stored = [&] {
    std::size_t n = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir / "data" / "uploads")) {
      n += f.is_regular_file();
    }
    return n;
  };
  // Measured first, so files already in the directory do not affect the comparison.
  const std::size_t before = stored();
  // The refused upload goes first. The final count of exactly one more file then also shows that
  // it left nothing behind.
  const Reply over = send_multipart("owner", chat, "grande demais", kLimit + 1);
  EXPECT_EQ(over.status, 413) << over.raw.body;
  const Reply exact = send_multipart("owner", chat, "relatório anual", kLimit);
  // Only the start of the body is printed on failure, to keep the message short.
  ASSERT_EQ(exact.status, 201) << exact.raw.body.substr(0, 300);
  const json media = exact.body["data"]["content"]["medias"][0];
  EXPECT_EQ(media["size"], kLimit);
  EXPECT_EQ(media["name"], "planilha.bin");
  // Only the accepted file is on disk, and it downloads from its address.
  EXPECT_EQ(stored(), before + 1);
  const std::string url = media["url"];
  // The stored address is absolute, so it is cut from "/api/" on to get a request target. No token
  // is passed for the download.
  const Reply file = call("GET", url.substr(url.find("/api/")));
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.raw.body.size(), kLimit);
  EXPECT_EQ(file.raw.header("Content-Type"), "application/octet-stream");
}

TEST_F(ChatTest, OnlyTheAuthorEditsOrDeletesAndOnlyWithinFiveMinutes) {
  make_environment("Marketing", "public", false);
  const std::int64_t chat = listed("owner").at("environment:Marketing");
  const std::int64_t message = send("owner", chat, "Campanha de verão");
  const std::string m = "/api/chats/messages/" + std::to_string(message);
  EXPECT_EQ(as("member", "PUT", m, {{"content", {{"text", "alterado"}}}}).status, 403);
  // Two spaces count as no text, so the edit is refused as invalid even though the author is
  // within the time limit.
  EXPECT_EQ(as("owner", "PUT", m, {{"content", {{"text", "  "}}}}).status, 422);
  const Reply edited = as("owner", "PUT", m, {{"content", {{"text", "Campanha de inverno"}}}});
  ASSERT_EQ(edited.status, 200) << edited.raw.body;
  EXPECT_EQ(edited.body["data"]["content"]["text"], "Campanha de inverno");
  EXPECT_TRUE(edited.body["data"]["edited_at"].is_string());

  // 290 seconds is just inside the 300 allowed and leaves ten seconds for the test's own running
  // time. The next step brings it to 310, just outside.
  age_message(message, 4 * 60 + 50);
  EXPECT_EQ(as("owner", "PUT", m, {{"content", {{"text", "ainda dá"}}}}).status, 200);
  age_message(message, 20);
  EXPECT_EQ(as("owner", "PUT", m, {{"content", {{"text", "tarde demais"}}}}).status, 403);
  // The time limit holds for deleting as well as for editing.
  EXPECT_EQ(as("owner", "DELETE", m).status, 403);

  // The first message is past its limit by now, so deletion needs a new one.
  const std::int64_t fresh = send("owner", chat, "apague-me");
  const std::string f = "/api/chats/messages/" + std::to_string(fresh);
  EXPECT_EQ(as("member", "DELETE", f).status, 403);
  EXPECT_EQ(as("owner", "DELETE", f).status, 200);
  // Read as another member: the deleted message keeps its place in the page, with a deletion time
  // and null text.
  const Reply page = as("member", "GET", "/api/chats/" + std::to_string(chat) + "/messages");
  const json last = page.body["data"]["paginate"]["data"].back();
  EXPECT_EQ(last["id"], fresh);
  EXPECT_TRUE(last["deleted_at"].is_string());
  EXPECT_TRUE(last["content"]["text"].is_null());
  // A second deletion is refused as invalid, not answered as if it had worked again.
  EXPECT_EQ(as("owner", "DELETE", f).status, 422);
}

TEST_F(ChatTest, AReactionTogglesPerUserAndEmojiAndAnEmptiedEmojiDisappears) {
  const std::int64_t chat = listed("owner").at("direct:Marcos Membro");
  const std::string r =
      "/api/chats/messages/" + std::to_string(send("owner", chat, "Bom dia!")) + "/reactions";
  // Posts to the same message each time and returns the full reaction map from the reply, so each
  // check below builds on the state left by the one before.
  const auto reactions = [&](const std::string& who, const std::string& emoji) {
    const Reply reply = as(who, "POST", r, {{"emoji", emoji}});
    EXPECT_EQ(reply.status, 200) << reply.raw.body;
    return reply.body["data"]["reactions"];
  };
  const json owner = {{"id", ids["owner"]}, {"name", "Demo Vorn"}};
  const json member = {{"id", ids["member"]}, {"name", "Marcos Membro"}};
  // Users are listed in the order they reacted. The owner adds 👍, the member joins as second and
  // adds ❤️; the owner's repeated 👍 then removes only the owner, and the member's own repeats
  // empty the rest.
  EXPECT_EQ(reactions("owner", "👍"), json({{"👍", {owner}}}));
  EXPECT_EQ(reactions("member", "👍"), json({{"👍", {owner, member}}}));
  EXPECT_EQ(reactions("member", "❤️"), json({{"👍", {owner, member}}, {"❤️", {member}}}));
  EXPECT_EQ(reactions("owner", "👍"), json({{"👍", {member}}, {"❤️", {member}}}));
  EXPECT_EQ(reactions("member", "👍"), json({{"❤️", {member}}}));
  // With no reaction left the value is an empty object, not null, and holds no emoji with an empty
  // list.
  EXPECT_EQ(reactions("member", "❤️"), json::object());
  EXPECT_EQ(as("owner", "POST", r, {{"emoji", ""}}).status, 422);
  // The emoji must be neither empty nor contain a space.
  EXPECT_EQ(as("owner", "POST", r, {{"emoji", "a b"}}).status, 422);
}

TEST_F(ChatTest, UnreadCountsStayExactWhenTwoMembersSendAtOnce) {
  make_environment("Marketing", "public", false);
  const std::int64_t chat = listed("owner").at("environment:Marketing");
  // Received events are published one post at a time, so the recorder needs no lock.
  auto recorder = std::make_shared<push::RecordingSubscriber>("1.1");
  // The owner's member channel in this organisation, where the events meant for them as a reader
  // arrive.
  app->hub().registry().subscribe("private-enterprise." + std::to_string(enterprise_id) + ".user." +
                                      std::to_string(ids["owner"]),
                                  recorder);
  constexpr int kEach = 15;
  const auto sender = [&](const std::string& who) {
    for (int i = 0; i < kEach; ++i) send(who, chat, who + " " + std::to_string(i));
  };
  std::thread a(sender, "manager");
  std::thread b(sender, "member");
  // Both threads must have finished before the counts are read and the recorder's frames are
  // walked, since the sends are what fill them.
  a.join();
  b.join();

  const Reply page = as("owner", "GET", "/api/chats/" + std::to_string(chat) + "/messages");
  // Two senders with 15 messages each give 30 unread, and the messages page and the conversation
  // record must agree on it.
  EXPECT_EQ(page.body["data"]["unreaded_messages"], 2 * kEach);
  const Reply one = as("owner", "GET", "/api/chats/" + std::to_string(chat));
  EXPECT_EQ(one.body["data"]["unread_messages"], 2 * kEach);
  // Each received event counts one more than the one before.
  std::vector<json> received;
  for (const auto& f : recorder->frames) {
    // Other events may arrive on this channel and are skipped. The frame's data is itself a JSON
    // string, so it needs a second parse.
    if (f["event"] == "chat.message.received")
      received.push_back(json::parse(f["data"].get<std::string>()));
  }
  // Stops here on a wrong number, as the loop below would otherwise check an incomplete series.
  ASSERT_EQ(received.size(), 2u * kEach);
  // The counts must run 1, 2, 3 up to 30 with no gap or repeat. Two sends that counted from the
  // same state would both report the same number.
  for (std::size_t i = 0; i < received.size(); ++i) {
    EXPECT_EQ(received[i]["data"]["unread_messages"], i + 1);
    EXPECT_NE(received[i]["actor_id"], ids["owner"]);
  }
  // Reading up to the tenth newest leaves nine; an older mark does not move it back.
  const json messages = page.body["data"]["paginate"]["data"];
  // The page holds 30 messages, oldest first, so this is index 20. Nine messages come after it,
  // which is the unread count expected once it is marked.
  const std::int64_t tenth_newest = messages[messages.size() - 10]["id"];
  const std::string read = "/api/chats/" + std::to_string(chat) + "/messages/read";
  const Reply marked = as("owner", "POST", read, {{"message_id", tenth_newest}});
  ASSERT_EQ(marked.status, 200) << marked.raw.body;
  EXPECT_EQ(marked.body["data"]["chats"][0]["unread_messages"], 9);
  // Index 0 is the oldest message. Marking it after a newer one must leave the count at nine and
  // not raise it to 29.
  EXPECT_EQ(as("owner", "POST", read, {{"message_id", messages[0]["id"]}})
                .body["data"]["chats"][0]["unread_messages"],
            9);
  // The senders' own messages never count for themselves.
  EXPECT_EQ(
      as("member", "GET", "/api/chats/" + std::to_string(chat)).body["data"]["unread_messages"],
      kEach);
}

// Checks that page numbers and cursors cut the same conversation into the same slices, using
// indexes into `sent`, which runs from oldest to newest.
TEST_F(ChatTest, MessagesPageNewestFirstByPageOrCursor) {
  const std::int64_t chat = listed("member").at("direct:Gabriela Gerente");
  std::vector<std::int64_t> sent;
  // 65 messages at 30 per page make three pages of 30, 30 and 5. The two members take turns, so
  // both authors appear on the pages.
  for (int i = 0; i < 65; ++i) {
    sent.push_back(send(i % 2 ? "manager" : "member", chat, std::to_string(i)));
  }
  const std::string base = "/api/chats/" + std::to_string(chat) + "/messages";
  const json first = as("member", "GET", base).body["data"]["paginate"];
  EXPECT_EQ(first["last_page"], 3);
  EXPECT_EQ(first["data"].size(), 30u);
  EXPECT_EQ(first["data"].back()["id"], sent.back());
  // Pages are counted from the newest, but each is listed oldest first: page one covers sent[35]
  // to sent[64].
  EXPECT_EQ(first["data"][0]["id"], sent[35]);
  const json third = as("member", "GET", base + "?page=3").body["data"]["paginate"];
  EXPECT_EQ(third["data"].size(), 5u);
  // The last page holds the five oldest, sent[0] to sent[4].
  EXPECT_EQ(third["data"][0]["id"], sent[0]);
  // By cursor, new messages arriving meanwhile do not shift the pages.
  send("manager", chat, "chegou agora");
  // The cursor was taken before the extra message, so this slice is still sent[5] to sent[34].
  // Asking for page 2 by number would now start one message later, at sent[6].
  const json second =
      as("member", "GET",
         base + "?before=" + std::to_string(first["next_cursor"].get<std::int64_t>()))
          .body["data"]["paginate"];
  EXPECT_EQ(second["data"].back()["id"], sent[34]);
  EXPECT_EQ(second["data"][0]["id"], sent[5]);
  const json last =
      as("member", "GET",
         base + "?before=" + std::to_string(second["next_cursor"].get<std::int64_t>()))
          .body["data"]["paginate"];
  EXPECT_EQ(last["data"].size(), 5u);
  // A null cursor is how the client learns that nothing older is left.
  EXPECT_TRUE(last["next_cursor"].is_null());
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// Follows one private channel from creation through adding, promoting and removing a member, and
// asks after each change of access who reaches it.
TEST_F(ChatTest, APrivateChannelIsReadOnlyByItsParticipantsFromCreationToRemoval) {
  // The name is sent with blanks around it and must come back trimmed. The creator is not in the
  // members list but takes part all the same.
  const Reply created = as("owner", "POST", "/api/chats/channels",
                           {{"name", "  Diretoria  "},
                            {"visibility", "private"},
                            {"color", "#7C3AED"},
                            {"members", {ids["manager"]}}});
  ASSERT_EQ(created.status, 201) << created.raw.body;
  EXPECT_EQ(created.body["data"]["name"], "Diretoria");
  const std::string chat = std::to_string(created.body["data"]["id"].get<std::int64_t>());
  // The id is kept to try reactions on this message, and the first word of its text is what the
  // search below looks for.
  const std::string secret =
      std::to_string(send("owner", std::stoll(chat), "segredo: orçamento de 2027"));
  // Takes the answer of the conversation route as the measure and requires the messages, files,
  // reactions, live channel and search to agree with it for that user. A route that let someone
  // through on its own would fail here.
  const auto reaches = [&](const std::string& who) {
    const int show = as(who, "GET", "/api/chats/" + chat).status;
    EXPECT_EQ(as(who, "GET", "/api/chats/" + chat + "/messages").status, show) << who;
    EXPECT_EQ(as(who, "GET", "/api/chats/" + chat + "/files").status, show) << who;
    EXPECT_EQ(
        as(who, "POST", "/api/chats/messages/" + secret + "/reactions", {{"emoji", "🔒"}}).status,
        show == 200 ? 200 : 404)
        << who;
    EXPECT_EQ(as(who, "POST", "/api/broadcasting/auth",
                 {{"socket_id", "123.456"}, {"channel_name", "private-chat." + chat}})
                  .status,
              show == 200 ? 200 : 403)
        << who;
    // The outsider is refused by the organisation check, whereas a plain member may search but
    // must get an empty list.
    const auto list = as(who, "GET", "/api/chats/search?search=segredo");
    EXPECT_EQ(list.status, who == "outsider" ? 403 : 200) << who;
    const bool found = list.status == 200 && !list.body["data"].empty();
    EXPECT_EQ(found, show == 200) << who;
    return show == 200;
  };
  EXPECT_TRUE(reaches("owner"));
  EXPECT_TRUE(reaches("manager"));
  EXPECT_FALSE(reaches("member"));
  EXPECT_FALSE(reaches("outsider"));
  EXPECT_FALSE(listed("member").contains("channel:Diretoria"));

  // Only channel admins manage members; the owner stays.
  const std::string members = "/api/chats/" + chat + "/members";
  // The member does not read the channel yet and gets 404. Once added, the same person gets 403
  // below for lacking the admin role.
  EXPECT_EQ(as("member", "POST", members, {{"user_ids", {ids["member"]}}}).status, 404);
  // Someone outside the organisation cannot be added, even by the owner.
  EXPECT_EQ(as("owner", "POST", members, {{"user_ids", {ids["outsider"]}}}).status, 422);
  const Reply added = as("owner", "POST", members, {{"user_ids", {ids["member"]}}});
  ASSERT_EQ(added.status, 200) << added.raw.body;
  // The owner, the manager and the member just added.
  EXPECT_EQ(added.body["data"]["participants"].size(), 3u);
  EXPECT_TRUE(reaches("member"));
  EXPECT_EQ(as("member", "DELETE", members + "/" + std::to_string(ids["manager"])).status, 403);
  EXPECT_EQ(as("manager", "DELETE", members + "/" + std::to_string(ids["owner"])).status, 403);
  EXPECT_EQ(as("owner", "PATCH", members + "/" + std::to_string(ids["member"]) + "/role",
               {{"role", "admin"}})
                .body["data"]["participant"]["role"],
            "admin");
  // The member is removed while holding the admin role given just above, so the next check also
  // shows that the role leaves no access behind.
  EXPECT_EQ(as("owner", "DELETE", members + "/" + std::to_string(ids["member"])).status, 200);
  EXPECT_FALSE(reaches("member"));
  // The removal and the addition are in the conversation as system messages.
  const json page = as("owner", "GET", "/api/chats/" + chat + "/messages").body["data"]["paginate"];
  // The page ends with the newest message, which is the removal that just took place.
  EXPECT_EQ(page["data"].back()["system"]["kind"], "member_removed");
  EXPECT_EQ(page["data"].back()["system"]["target"]["name"], "Marcos Membro");
}

TEST_F(ChatTest, ChannelNamesAndSettingsAreCheckedAndOnlyAdminsPostWhenSoSet) {
  // Empty, blank, and 31 characters, one over the limit; the name of exactly 30 below must pass.
  for (const json& name : {json(""), json("   "), json(std::string(31, 'a'))}) {
    EXPECT_EQ(as("member", "POST", "/api/chats/channels", {{"name", name}}).status, 422) << name;
  }
  const Reply created =
      as("member", "POST", "/api/chats/channels", {{"name", std::string(30, 'a')}});
  ASSERT_EQ(created.status, 201);
  const std::string chat = std::to_string(created.body["data"]["id"].get<std::int64_t>());
  // Public: every member of the organisation is in it.
  EXPECT_EQ(created.body["data"]["participants"].size(), 3u);
  // The manager did not create this channel but may rename it.
  EXPECT_EQ(as("manager", "PATCH", "/api/chats/" + chat, {{"name", "Geral"}}).status, 200);
  const std::string settings = "/api/chats/" + chat + "/settings";
  EXPECT_EQ(as("owner", "PATCH", settings, {{"visibility", "secret"}}).status, 422);
  // The member created the channel and counts as its admin, so the change is allowed and the
  // member can still post afterwards.
  ASSERT_EQ(as("member", "PATCH", settings, {{"only_admins_can_post", true}}).status, 200);
  // Being able to rename the channel does not let the manager post once only admins may.
  EXPECT_EQ(
      as("manager", "POST", "/api/chats/" + chat + "/messages", {{"content", {{"text", "posso?"}}}})
          .status,
      403);
  EXPECT_EQ(as("member", "POST", "/api/chats/" + chat + "/messages",
               {{"content", {{"text", "eu posso"}}}})
                .status,
            201);
  // Closing the channel keeps everyone who was in it.
  ASSERT_EQ(as("member", "PATCH", settings, {{"visibility", "private"}}).status, 200);
  // The owner was in the channel only because it was public, so a 200 here shows that closing it
  // kept them as a participant.
  EXPECT_EQ(as("owner", "GET", "/api/chats/" + chat).status, 200);
  EXPECT_EQ(as("owner", "DELETE", "/api/chats/" + chat).status, 200);
  // After the owner's deletion the channel is gone even for the member who made it.
  EXPECT_EQ(as("member", "GET", "/api/chats/" + chat).status, 404);
}

}  // namespace
}  // namespace vorn
