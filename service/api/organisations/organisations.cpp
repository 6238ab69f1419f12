#include "api/organisations/organisations.hpp"
// Every route with an organisation segment right after /api/enterprise/ names it {enterprise}
// (the router wants one name per position): a numeric id or a uuid, as each request says.

#include <sodium.h>

#include <array>

#include "api/accounts/user_json.hpp"
#include "api/organisations/enterprise_json.hpp"
#include "api/session.hpp"
#include "core/crypto.hpp"
#include "core/log.hpp"
#include "core/time.hpp"
#include "http/error.hpp"
#include "http/paging.hpp"
#include "http/url.hpp"
#include "store/organisations.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;
using store::Role;

constexpr std::size_t kMaxName = 255;
constexpr std::size_t kMaxText = 5000;

// Reply texts in the caller's language (Portuguese unless the account says English).
struct Texts {
  bool en;
  explicit Texts(const store::User& user) : en(user.language.value_or("") == "en") {}
  std::string pick(const char* pt, const char* english) const { return en ? english : pt; }
  std::string not_found() const { return pick("Empresa não encontrada.", "Company not found."); }
  std::string forbidden() const {
    return pick("Você não faz parte desta empresa.", "You are not part of this company.");
  }
  std::string owner_only() const {
    return pick("Apenas o proprietário da empresa pode fazer isso.",
                "Only the company owner can do this.");
  }
  std::string invalid(const char* field) const {
    return pick("O campo ", "The field ") + field + pick(" é inválido.", " is invalid.");
  }
};

std::string string_field(const json& body, const char* name) {
  const auto it = body.find(name);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::int64_t parse_id(std::string_view text) {
  if (text.empty() || text.size() > 18) return 0;
  std::int64_t id = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    id = id * 10 + (c - '0');
  }
  return id;
}

// An id given as a JSON number or a string of digits; 0 when unusable.
std::int64_t id_field(const json& body, const char* name) {
  const auto it = body.find(name);
  if (it == body.end()) return 0;
  if (it->is_number_unsigned() || it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_string()) return parse_id(it->get_ref<const std::string&>());
  return 0;
}

bool is_uuid_text(std::string_view s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

std::string avatar_color() {
  static constexpr std::array<const char*, 8> kColors = {
      "#EF4444", "#F97316", "#EAB308", "#22C55E", "#14B8A6", "#3B82F6", "#8B5CF6", "#EC4899"};
  return kColors[randombytes_uniform(kColors.size())];
}

// The owner of record counts as owner whatever the membership row says.
Role effective_role(const store::Enterprise& e, Role stored, std::int64_t user_id) {
  return e.user_id == user_id ? Role::kOwner : stored;
}

struct Access {
  store::Enterprise enterprise;
  Role role;
};

// A live organisation the caller belongs to: 404 when unknown or deleted, 403 for outsiders.
Access require_membership(store::OrganisationRepository& repo, const store::User& user,
                          std::optional<store::Enterprise> enterprise) {
  const Texts t(user);
  if (!enterprise || enterprise->deleted_at) throw http::HttpError(404, t.not_found());
  const auto role = repo.role_of(user.id, enterprise->id);
  if (!role) throw http::HttpError(403, t.forbidden());
  return {std::move(*enterprise), effective_role(*enterprise, *role, user.id)};
}

constexpr std::string_view kInAppRestoreToken = "restore";

// A deleted organisation that its caller owns and can still restore.
store::Enterprise require_restorable(store::OrganisationRepository& repo, const store::User& user,
                                     const std::string& uuid) {
  const Texts t(user);
  auto enterprise = is_uuid_text(uuid) ? repo.by_uuid(uuid) : std::nullopt;
  if (!enterprise || !enterprise->deleted_at ||
      enterprise->restore_until.value_or(0) <= clock::now_seconds()) {
    throw http::HttpError(404, t.not_found());
  }
  const auto role = repo.stored_role(user.id, enterprise->id);
  if (!role || effective_role(*enterprise, *role, user.id) != Role::kOwner) {
    throw http::HttpError(403, t.owner_only());
  }
  return std::move(*enterprise);
}

// The organisation the user should land in after losing another: the default one, if any.
json suggested_enterprise(store::OrganisationRepository& repo, std::int64_t user_id,
                          std::int64_t except_id) {
  for (const auto& m : repo.of_user(user_id)) {
    if (m.enterprise.id != except_id && m.enterprise.onboarding_completed) {
      return enterprise_json(m.enterprise, m.role, m.is_default);
    }
  }
  return nullptr;
}

// The last organisation the user worked in, only while it is still theirs and live.
json last_enterprise_reply(store::OrganisationRepository& repo, const store::User& user) {
  json enterprise = nullptr;
  json uuid = nullptr;
  if (user.last_enterprise_uuid) {
    if (auto e = repo.by_uuid(*user.last_enterprise_uuid); e && !e->deleted_at) {
      if (const auto role = repo.role_of(user.id, e->id)) {
        enterprise = enterprise_json(*e, effective_role(*e, *role, user.id));
        uuid = e->uuid;
      }
    }
  }
  json user_record = user_json(user);
  user_record["last_enterprise_uuid"] = uuid;
  user_record["current_enterprise_uuid"] = uuid;
  return {{"last_enterprise_uuid", uuid},  {"current_enterprise_uuid", uuid},
          {"current_enterprise", nullptr}, {"enterprise", enterprise},
          {"user", user_record},           {"invite_accepted", false},
          {"invited_enterprise", nullptr}};
}

json onboarding_status(const std::optional<store::Enterprise>& e) {
  const bool done = e && e->onboarding_completed;
  return {{"is_completed", done},
          {"completed", done},
          {"onboarding", {{"stage", done ? "completed" : "update_enterprise"}}},
          {"next_stage", done ? json(nullptr) : json("update_enterprise")},
          {"update_enterprise", done},
          {"invite_member", done},
          {"create_environment", done}};
}

struct Mailer {
  ServiceContext& ctx;
  void restore_link(const store::User& owner, const store::Enterprise& e,
                    const std::string& token) {
    const std::string link = ctx.settings.public_url + "/recover-enterprise/" + e.uuid + "/" +
                             http::percent_encode(token);
    const bool en = owner.language.value_or("") == "en";
    const std::int64_t days = ctx.settings.enterprise_restore_period / (24 * 3600);
    ctx.outbox.send({owner.email,
                     en ? "Your company \"" + e.name + "\" was deleted"
                        : "Sua empresa \"" + e.name + "\" foi excluída",
                     en ? "Hello " + owner.name + ",\n\nThe company \"" + e.name +
                              "\" was deleted. You can restore it within " + std::to_string(days) +
                              " days at:\n\n" + link + "\n"
                        : "Olá " + owner.name + ",\n\nA empresa \"" + e.name +
                              "\" foi excluída. Você pode restaurá-la em até " +
                              std::to_string(days) + " dias em:\n\n" + link + "\n"});
  }
};

}  // namespace

void register_organisations(http::Router& router, ServiceContext& ctx) {
  router.get("/api/enterprise/{enterprise}/uuid", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    const store::User user = require_user(*db, request);
    store::OrganisationRepository repo(*db);
    const std::string uuid(request.param("enterprise"));
    const Access a =
        require_membership(repo, user, is_uuid_text(uuid) ? repo.by_uuid(uuid) : std::nullopt);
    bool is_default = false;
    for (const auto& m : repo.of_user(user.id)) {
      if (m.enterprise.id == a.enterprise.id) is_default = m.is_default;
    }
    return http::Response::json(
        {{"enterprise", enterprise_json(a.enterprise, a.role, is_default)}});
  });

  router.get("/api/enterprise/user", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    const store::User user = require_user(*db, request);
    const Texts t(user);
    const std::int64_t asked = parse_id(request.query_value("user_id").value_or(""));
    if (asked <= 0) {
      http::ValidationErrors errors;
      errors.add("user_id", t.invalid("user_id"));
      errors.throw_if_any();
    }
    if (asked != user.id) throw http::HttpError::forbidden();
    json list = json::array();
    for (const auto& m : store::OrganisationRepository(*db).of_user(user.id)) {
      list.push_back(enterprise_json(m.enterprise, effective_role(m.enterprise, m.role, user.id),
                                     m.is_default));
    }
    return http::Response::json({{"enterprises", list}});
  });

  router.get("/api/user/access/enterprise/{user_id}", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    const store::User user = require_user(*db, request);
    const std::int64_t asked = parse_id(request.param("user_id"));
    if (asked <= 0) throw http::HttpError::not_found();
    if (asked != user.id) throw http::HttpError::forbidden();
    json pivot = json::array();
    for (const auto& m : store::OrganisationRepository(*db).of_user(user.id)) {
      const Role role = effective_role(m.enterprise, m.role, user.id);
      pivot.push_back({{"enterprise_id", m.enterprise.id},
                       {"user_id", user.id},
                       {"role", std::string(store::role_name(role))},
                       {"enterprise", enterprise_json(m.enterprise, role, m.is_default)}});
    }
    return http::Response::json({{"enterprise_pivot", pivot}});
  });

  router.get("/api/users/all-enterprises", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    const store::User user = require_user(*db, request);
    store::OrganisationRepository repo(*db);
    const http::PageRequest page = http::page_request(request, 12, 50);
    const std::int64_t now = clock::now_seconds();
    auto collection = [&](store::Listing listing) {
      json items = json::array();
      for (const auto& m : repo.page_of_user(user.id, listing, page.offset(), page.per_page, now)) {
        items.push_back(
            enterprise_json(m.enterprise, effective_role(m.enterprise, m.role, user.id)));
      }
      return http::page_reply(std::move(items), page, repo.count_of_user(user.id, listing, now));
    };
    // Invitations arrive with the members feature; until then there are none to list.
    return http::Response::json(
        {{"data",
          {{"enterprises", collection(store::Listing::kActive)},
           {"enterprises_pending", collection(store::Listing::kPending)},
           {"enterprises_to_restore", collection(store::Listing::kRestorable)},
           {"pending_invites", http::page_reply(json::array(), page, 0)}}}});
  });

  router.post("/api/enterprise", [&ctx](http::Request& request) {
    const json body = request.json_body();
    auto db = ctx.database.acquire();
    const store::User user = require_user(*db, request);
    const Texts t(user);
    const std::string name = trimmed(string_field(body, "name"));
    const std::string description = string_field(body, "description");
    const std::string links = trimmed(string_field(body, "links"));
    const std::string photo = trimmed(string_field(body, "photo"));
    http::ValidationErrors errors;
    if (name.empty() || name.size() > kMaxName)
      errors.add("name", t.pick("Informe um nome de até 255 caracteres.",
                                "Give a name of up to 255 characters."));
    if (description.size() > kMaxText) errors.add("description", t.invalid("description"));
    if (links.size() > kMaxName) errors.add("links", t.invalid("links"));
    if (photo.size() > 2048) errors.add("photo", t.invalid("photo"));
    const auto named_user = body.find("user_id");
    const std::int64_t user_id = id_field(body, "user_id");
    if (named_user != body.end() && !named_user->is_null() && user_id != 0 && user_id != user.id)
      errors.add("user_id", t.invalid("user_id"));
    errors.throw_if_any();
    const auto flag = body.find("is_new_enterprise");
    // Created in one step outside onboarding it is ready at once; otherwise its set-up is due.
    const bool ready = flag != body.end() && flag->is_boolean() && flag->get<bool>();
    store::Transaction tx(*db);
    store::OrganisationRepository repo(*db);
    const store::Enterprise e =
        repo.create({name, description, links, photo.empty() ? std::nullopt : std::optional(photo),
                     avatar_color(), user.id, ready});
    tx.commit();
    log::info("organisations: user " + std::to_string(user.id) + " created " + e.uuid);
    return http::Response::json(201, {{"enterprise", enterprise_json(e, Role::kOwner)}});
  });

  router.del("/api/enterprise/{enterprise}", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    const store::User user = require_user(*db, request);
    const Texts t(user);
    store::OrganisationRepository repo(*db);
    const std::int64_t id = parse_id(request.param("enterprise"));
    const Access a = require_membership(repo, user, id > 0 ? repo.by_id(id) : std::nullopt);
    if (a.role != Role::kOwner) throw http::HttpError(403, t.owner_only());
    const std::string token = crypto::random_token(32);
    const std::int64_t now = clock::now_seconds();
    store::Transaction tx(*db);
    repo.soft_delete(a.enterprise.id, now, now + ctx.settings.enterprise_restore_period,
                     crypto::sha256_hex(token));
    tx.commit();
    // The mail goes to the owner of record, who is the one who may restore.
    auto owner = store::UserRepository(*db).by_id(a.enterprise.user_id);
    Mailer{ctx}.restore_link(owner ? *owner : user, a.enterprise, token);
    log::info("organisations: " + a.enterprise.uuid + " deleted by user " +
              std::to_string(user.id));
    return http::Response::json(
        {{"success", true}, {"message", t.pick("Empresa excluída.", "Company deleted.")}});
  });

  router.get("/api/enterprise/restore-preview-info", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    const store::User user = require_user(*db, request);
    store::OrganisationRepository repo(*db);
    const store::Enterprise e =
        require_restorable(repo, user, request.query_value("uuid").value_or(""));
    const json full = enterprise_json(e);
    // Environments arrive with the work board; an organisation has none to show until then.
    return http::Response::json({{"data",
                                  {{"enterprise",
                                    {{"name", e.name},
                                     {"photo", full["photo"]},
                                     {"created_at", full["created_at"]},
                                     {"deleted_at", full["deleted_at"]}}},
                                   {"environment_list", json::array()}}}});
  });

  router.post("/api/enterprise/{enterprise}/restore-confirmed", [&ctx](http::Request& request) {
    const json body = request.json_body();
    auto db = ctx.database.acquire();
    const store::User user = require_user(*db, request);
    const Texts t(user);
    store::OrganisationRepository repo(*db);
    const store::Enterprise e =
        require_restorable(repo, user, std::string(request.param("enterprise")));
    const std::string token = string_field(body, "token");
    if (token.empty() || token.size() > 256) {
      http::ValidationErrors errors;
      errors.add("token", t.invalid("token"));
      errors.throw_if_any();
    }
    // The workspace manager's restore button sends the word "restore" instead of the mailed
    // token; require_restorable has already checked that the signed-in caller is the owner.
    const bool from_manager = token == kInAppRestoreToken;
    const std::int64_t now = clock::now_seconds();
    store::Transaction tx(*db);
    if (!(from_manager ? repo.restore_by_owner(e.id, now)
                       : repo.restore(e.id, crypto::sha256_hex(token), now))) {
      throw http::HttpError(422, t.pick("O link de restauração é inválido ou já foi usado.",
                                        "The restore link is invalid or was already used."));
    }
    tx.commit();
    log::info("organisations: " + e.uuid + " restored by user " + std::to_string(user.id));
    return http::Response::json(
        {{"success", true}, {"message", t.pick("Empresa restaurada.", "Company restored.")}});
  });

  router.get("/api/auth/permission", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    const store::User user = require_user(*db, request);
    const Texts t(user);
    const std::int64_t id = parse_id(request.query_value("enterprise_id").value_or(""));
    if (id <= 0) {
      http::ValidationErrors errors;
      errors.add("enterprise_id", t.invalid("enterprise_id"));
      errors.throw_if_any();
    }
    store::OrganisationRepository repo(*db);
    const Access a = require_membership(repo, user, repo.by_id(id));
    return http::Response::json({{"role", std::string(store::role_name(a.role))}});
  });

  router.post("/api/users/switch-enterprise", [&ctx](http::Request& request) {
    const json body = request.json_body();
    auto db = ctx.database.acquire();
    const store::User user = require_user(*db, request);
    const Texts t(user);
    const std::int64_t id = id_field(body, "enterprise_id");
    if (id <= 0) {
      http::ValidationErrors errors;
      errors.add("enterprise_id", t.invalid("enterprise_id"));
      errors.throw_if_any();
    }
    store::OrganisationRepository repo(*db);
    const Access a = require_membership(repo, user, repo.by_id(id));
    repo.set_current_enterprise(user.id, a.enterprise.id);
    repo.set_last_enterprise(user.id, a.enterprise.uuid);
    return http::Response::json({{"success", true}});
  });

  router.post("/api/users/last-enterprise", [&ctx](http::Request& request) {
    const json body = request.json_body();
    auto db = ctx.database.acquire();
    const store::User user = require_user(*db, request);
    const Texts t(user);
    const std::string uuid = string_field(body, "enterprise_uuid");
    const std::string source = string_field(body, "source");
    http::ValidationErrors errors;
    if (!is_uuid_text(uuid)) errors.add("enterprise_uuid", t.invalid("enterprise_uuid"));
    if (!source.empty() && source != "route" && source != "visible" && source != "pagehide")
      errors.add("source", t.invalid("source"));
    errors.throw_if_any();
    store::OrganisationRepository repo(*db);
    const auto e = repo.by_uuid(uuid);
    const bool member = e && !e->deleted_at && repo.role_of(user.id, e->id);
    if (!member) {
      // The client moves the user on to the organisation suggested here (or to onboarding).
      throw http::HttpError(
          403, t.forbidden(),
          {{"data",
            {{"suggested_enterprise", suggested_enterprise(repo, user.id, e ? e->id : 0)}}}});
    }
    repo.set_last_enterprise(user.id, e->uuid);
    return http::Response::json({{"success", true}});
  });

  // With `enterprise_uuid` it checks that the user still belongs there (404 otherwise);
  // without, it answers the last organisation the user worked in.
  auto last_enterprise = [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    const store::User user = require_user(*db, request);
    store::OrganisationRepository repo(*db);
    if (const auto asked = request.query_value("enterprise_uuid"); asked && !asked->empty()) {
      const auto e = is_uuid_text(*asked) ? repo.by_uuid(*asked) : std::nullopt;
      if (!e || e->deleted_at || !repo.role_of(user.id, e->id))
        throw http::HttpError(404, Texts(user).not_found());
    }
    return http::Response::json(last_enterprise_reply(repo, user));
  };
  router.get("/api/users/last-enterprise", last_enterprise);
  router.get("/api/users/verify-currents", last_enterprise);

  router.get("/api/onboarding/status", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    const store::User user = require_user(*db, request);
    store::OrganisationRepository repo(*db);
    const std::string scope(request.header("x-enterprise-id"));
    if (!scope.empty()) {
      const Access a =
          require_membership(repo, user, is_uuid_text(scope) ? repo.by_uuid(scope) : std::nullopt);
      return http::Response::json(onboarding_status(a.enterprise));
    }
    // Without a scope: the organisation the user last worked in, else the default one.
    std::optional<store::Enterprise> current;
    const auto list = repo.of_user(user.id);
    for (const auto& m : list) {
      if (user.last_enterprise_uuid && m.enterprise.uuid == *user.last_enterprise_uuid)
        current = m.enterprise;
    }
    if (!current) {
      for (const auto& m : list)
        if (m.is_default) current = m.enterprise;
    }
    return http::Response::json(onboarding_status(current));
  });
}

}  // namespace vorn::api
