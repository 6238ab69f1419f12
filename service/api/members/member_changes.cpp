/*
 * Changes a member's role, removes a member or lets them leave, and hands a member's cards to
 * others. Each handler finds the caller and the organisation, opens a transaction, reads a roster
 * of effective roles, checks the request against it, and writes. Live events are collected during
 * the transaction and published only after the commit, so clients do not hear of a change that was
 * rolled back. Removal is refused while the member still has cards, so the transfer has to come
 * first.
 */
#include "api/members/member_changes.hpp"

#include <algorithm>

#include "api/cards/card_responsibles.hpp"
#include "api/environments/environment_access.hpp"
#include "api/live/live_events.hpp"
#include "api/members/member_rules.hpp"
#include "api/members/member_texts.hpp"
#include "api/notifications/notify.hpp"
#include "api/organisations/membership.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "core/log.hpp"
#include "http/error.hpp"
#include "store/members.hpp"

// Drafts are written with designated initializers that leave defaulted members out.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vorn::api {
namespace {

using nlohmann::json;
using store::Role;
namespace texts = member_texts;

// Applies to the list as sent, before duplicates are dropped: 50 entries pass and 51 are refused.
constexpr std::size_t kMaxTransferTargets = 50;

// The organisation's members with their effective roles.
struct Roster {
  std::vector<std::pair<std::int64_t, Role>> members;  // oldest membership first

  // Empty for anyone who is not a member, which is how the handlers detect a foreign user id.
  std::optional<Role> role_of(std::int64_t user_id) const {
    for (const auto& [id, role] : members)
      if (id == user_id) return role;
    return std::nullopt;
  }
  // Counts effective roles, so the owner of record is included; the rules use this number to
  // protect the last owner.
  int owners() const {
    return static_cast<int>(std::count_if(members.begin(), members.end(),
                                          [](const auto& m) { return m.second == Role::kOwner; }));
  }
  // The owner who takes over the record when `leaving` goes (0: none).
  std::int64_t next_owner(std::int64_t leaving) const {
    // The oldest other owner wins. With 7 as owner, 9 as manager and 12 as owner, next_owner(7) is
    // 12; without 12 it is 0.
    for (const auto& [id, role] : members)
      if (role == Role::kOwner && id != leaving) return id;
    return 0;
  }
};

// A snapshot: later writes do not change it, so handlers read it inside their transaction and
// before they write.
Roster roster_of(store::Connection& db, const store::Enterprise& enterprise) {
  Roster r;
  for (const auto& m : store::MemberRepository(db).of_enterprise(enterprise.id))
    r.members.emplace_back(m.user.id, effective_role(enterprise, m.role, m.user.id));
  return r;
}

// Turns a refusal from the member rules into a 403 with its own text. It must be called with a
// real refusal; kNone ends in a logic_error, as that would be a mistake in the calling code.
[[noreturn]] void refuse(MemberRefusal refusal, const Texts& t) {
  switch (refusal) {
    case MemberRefusal::kOwnersOnly:
      throw http::HttpError(403, t(texts::kOwnersOnly));
    case MemberRefusal::kOwnRole:
      throw http::HttpError(403, t(texts::kOwnRole));
    case MemberRefusal::kManagersOnly:
      throw http::HttpError(403, t(texts::kManagersOnly));
    case MemberRefusal::kOwnerAboveYou:
      throw http::HttpError(403, t(texts::kOwnerAboveYou));
    case MemberRefusal::kLastOwner:
      throw http::HttpError(403, t(texts::kLastOwner));
    case MemberRefusal::kNone:
      break;
  }
  throw std::logic_error("refuse() without a refusal");
}

// A missing or empty parameter means that no organisation was named, and
// require_scope_organisation then gets an empty optional to work from.
std::optional<std::int64_t> query_enterprise(const http::Request& request) {
  const auto named = request.query_value("enterprise_id");
  if (!named || named->empty()) return std::nullopt;
  return parse_id(*named);
}

// A member of the organisation named by the path's {user}; 404 for anyone else.
std::pair<std::int64_t, Role> require_target(const http::Request& request, const Roster& roster,
                                             const Texts& t) {
  const std::int64_t id = parse_id(request.param("user"));
  // Ids of zero or below are never looked up and end in the same 404 as a stranger's id.
  const auto role = id > 0 ? roster.role_of(id) : std::nullopt;
  if (!role) throw http::HttpError(404, t(texts::kNotMember));
  return {id, *role};
}

// POST /enterprise/role/{user}: `role` ("owner", "manager", "member"), `enterprise_id`.
http::Response change_role(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  // The body wins over the query string; a JSON null counts as not given.
  const auto named = body.contains("enterprise_id") && !body["enterprise_id"].is_null()
                         ? std::optional(id_field(body, "enterprise_id"))
                         : query_enterprise(request);
  const Access a = require_scope_organisation(*db, user, request, named);
  const auto wanted = store::parse_role(trimmed(string_field(body, "role")));
  // An error has just been added, so throw_if_any leaves the function here and *wanted is valid
  // from then on.
  if (!wanted) {
    http::ValidationErrors errors;
    errors.add("role", t(texts::kInvalidRole));
    errors.throw_if_any();
  }
  // Opened before the roster is read, so that the owner count being checked and the role being
  // written belong to one transaction.
  store::Transaction tx(*db);
  const Roster roster = roster_of(*db, a.enterprise);
  const auto [target, now_role] = require_target(request, roster, t);
  // Both roles are effective ones, and the owner count is the one before the change.
  const MemberChangeCase c{a.role, target == user.id, now_role, roster.owners()};
  if (const auto refusal = role_change_refusal(c, *wanted); refusal != MemberRefusal::kNone)
    refuse(refusal, t);
  store::OrganisationRepository(*db).set_member(a.enterprise.id, target, *wanted);
  // The owner of record always counts as owner: one who is demoted hands the record to the owner
  // who demoted them.
  if (a.enterprise.user_id == target && *wanted != Role::kOwner)
    store::MemberRepository(*db).set_owner_of_record(a.enterprise.id, user.id);
  LiveEvents live(ctx.broadcaster(), request);
  // Goes to the target's own member channel, so their open sessions learn of the new role.
  live.add(member_channel(a.enterprise.id, target), "enterprise.role.updated",
           {{"role", std::string(store::role_name(*wanted))},
            {"enterprise_id", a.enterprise.id},
            {"user_id", target}},
           user.id);
  notify(*db, live,
         {.user_id = target,
          .actor_id = user.id,
          .enterprise_id = a.enterprise.id,
          .type = "role_changed",
          .local = a.enterprise.name});
  tx.commit();
  live.publish();
  log::info("members: user " + std::to_string(user.id) + " made " + std::to_string(target) + " " +
            std::string(store::role_name(*wanted)) + " of " + a.enterprise.uuid);
  return http::Response::json({{"success", true}, {"message", t(texts::kRoleChanged)}});
}

// DELETE /enterprise/members-enterprise/{user}: removes a member, or the caller leaves. Refused
// while they are responsible for cards of the organisation: those are handed on first.
http::Response remove_member(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const Access a = require_scope_organisation(*db, user, request, query_enterprise(request));
  store::Transaction tx(*db);
  // Still lists the target after the removal below, which is why next_owner is told whom to skip.
  const Roster roster = roster_of(*db, a.enterprise);
  const auto [target, target_role] = require_target(request, roster, t);
  const bool self = target == user.id;
  if (const auto refusal = removal_refusal({a.role, self, target_role, roster.owners()});
      refusal != MemberRefusal::kNone)
    refuse(refusal, t);
  store::MemberRepository members(*db);
  // Checked before anything is written; removing the member first would leave cards with a
  // responsible person outside the organisation.
  if (!members.responsible_cards(a.enterprise.id, target).empty())
    throw http::HttpError(422, t(texts::kHasCards));
  members.remove(a.enterprise.id, target);
  // The organisation must not keep pointing at someone who has left, so the record passes to the
  // oldest remaining owner.
  if (a.enterprise.user_id == target)
    members.set_owner_of_record(a.enterprise.id, roster.next_owner(target));
  store::OrganisationRepository repo(*db);
  LiveEvents live(ctx.broadcaster(), request);
  // Tells the removed user's sessions that access is gone, with a suggested organisation worked
  // out for them after the removal.
  live.add(member_channel(a.enterprise.id, target), "enterprise.role.updated",
           {{"removed", true},
            {"enterprise_id", a.enterprise.id},
            {"user_id", target},
            {"suggested_enterprise", suggested_enterprise(repo, target, a.enterprise.id)}},
           user.id);
  tx.commit();
  live.publish();
  log::info("members: user " + std::to_string(target) + (self ? " left " : " removed from ") +
            a.enterprise.uuid);
  return http::Response::json(
      {{"success", true}, {"message", t(self ? texts::kLeft : texts::kRemoved)}});
}

}  // namespace

// The path parameter named "card" is read as the id of the member whose cards are handed on, not
// as a card id.
http::Response transfer_member_cards(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const auto named = body.contains("enterprise_id") && !body["enterprise_id"].is_null()
                         ? std::optional(id_field(body, "enterprise_id"))
                         : query_enterprise(request);
  const Access a = require_scope_organisation(*db, user, request, named);
  const std::int64_t from = parse_id(request.param("card"));
  // Managers and owners hand anyone's cards on; a member only their own (before leaving).
  if (from != user.id) require_organisation_admin(a, user);
  store::Transaction tx(*db);
  const Roster roster = roster_of(*db, a.enterprise);
  std::vector<std::int64_t> to;
  const auto list = body.find("to_users");
  // Short-circuits from left to right, so `list` is only dereferenced when the key exists.
  bool valid = list != body.end() && list->is_array() && !list->empty() &&
               list->size() <= kMaxTransferTargets;
  if (valid) {
    for (const json& entry : *list) {
      // Ids may come as numbers or as strings; any other type becomes 0, which is no member's id
      // and so fails the check below.
      const std::int64_t id = entry.is_number_integer() ? entry.get<std::int64_t>()
                              : entry.is_string()       ? parse_id(entry.get<std::string>())
                                                        : 0;
      // One bad entry rejects the whole list. Duplicates are merged: [7, "9", 7] becomes 7 and 9,
      // in the order first seen.
      if (id == from || !roster.role_of(id)) valid = false;
      if (std::find(to.begin(), to.end(), id) == to.end()) to.push_back(id);
    }
  }
  if (!valid) {
    http::ValidationErrors errors;
    errors.add("to_users", t(texts::kTransferTargets));
    errors.throw_if_any();
  }
  store::MemberRepository members(*db);
  const auto cards = members.responsible_cards(a.enterprise.id, from);
  // Nothing has been written yet, so returning without a commit loses nothing. Having no cards is
  // reported with success false and not as an HTTP error.
  if (cards.empty()) {
    return http::Response::json({{"success", false}, {"message", t(texts::kNothingToTransfer)}});
  }
  LiveEvents live(ctx.broadcaster(), request);
  store::CardRepository card_repo(*db);
  // Every card gets the same new people in place of `from`. All of them change in one transaction,
  // so a failure partway leaves no card handed on.
  for (const auto& [id, card] : card_repo.by_ids(cards))
    change_responsibles(*db, live, user.id, card, to, {from});
  tx.commit();
  live.publish();
  log::info("members: " + std::to_string(cards.size()) + " cards of user " + std::to_string(from) +
            " handed on in " + a.enterprise.uuid);
  return http::Response::json(
      {{"success", true}, {"transferred", cards.size()}, {"message", t(texts::kTransferred)}});
}

// Routes only the role change and the removal; transfer_member_cards is visible outside this file
// and is not registered here.
void register_member_changes(http::Router& router, ServiceContext& ctx) {
  router.post("/api/enterprise/role/{user}", handler(ctx, change_role));
  router.del("/api/enterprise/members-enterprise/{user}", handler(ctx, remove_member));
}

}  // namespace vorn::api
