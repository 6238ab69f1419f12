/*
 * Serves the release console: administrator sign-in with bearer tokens, and the listing, editing,
 * removal and upload of releases. Routes for signed-in administrators take a connection, pass
 * require_admin first and then work through ReleaseRepository. An upload goes from multipart parts
 * through read_upload, which checks the fields, into a transaction and a PendingFile that gets its
 * final name after the commit. Edits collect their field errors and write nothing if there is one.
 * ensure_admin works apart from the routes and shares with login the lower-cased form of the
 * address.
 */
#include "api/admin/admin.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>

#include "api/releases/release_signature.hpp"
#include "api/releases/release_store.hpp"
#include "api/releases/release_version.hpp"
#include "api/request_fields.hpp"
#include "api/sign_in_throttle.hpp"
#include "core/crypto.hpp"
#include "core/time.hpp"
#include "http/error.hpp"
#include "http/multipart.hpp"

namespace vorn::api {
namespace {

// Administrator tokens are shorter-lived than user sessions: the console is an occasional tool.
constexpr std::int64_t kAdminTokenLifetime = 12 * 3600;

// The account fields that may be shown to a client; login carries the password hash beside this
// struct, not in it.
struct Admin {
  std::int64_t id = 0;
  std::string email;
  std::string name;
};

nlohmann::json admin_json(const Admin& a) {
  return {{"id", a.id}, {"email", a.email}, {"name", a.name}};
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The table holds hashes, so the presented token is hashed and looked up in that form. The expiry
// test is strict: a token stops working in the very second stored as expires_at.
std::optional<Admin> session_admin(store::Connection& db, const http::Request& request) {
  const std::string_view token = request.bearer_token();
  if (token.empty()) return std::nullopt;
  auto q = db.query(
      "SELECT a.id, a.email, a.name FROM admin_tokens t JOIN admins a ON a.id = t.admin_id "
      "WHERE t.token_hash = ? AND t.expires_at > ?",
      crypto::sha256_hex(token), clock::now_seconds());
  if (!q->step()) return std::nullopt;
  return Admin{q->int64(0), q->text(1), q->text(2)};
}

// Both failures are a 401, but the expiry text appears only when a token was sent and matched no
// live row.
Admin require_admin(store::Connection& db, const http::Request& request) {
  if (request.bearer_token().empty()) throw http::HttpError::unauthorized();
  auto admin = session_admin(db, request);
  if (!admin) throw http::HttpError::unauthorized("Sessão inválida ou expirada.");
  return *admin;
}

// The number must use up the whole text: "12" gives 12, while "12abc" stops with used = 2 against
// a size of 5 and ends as a 404. Zero, negative, non-numeric and overflowing ids end the same way,
// the last two through the exceptions of std::stoll.
std::int64_t release_id(const http::Request& request) {
  const std::string text(request.param("id"));
  try {
    std::size_t used = 0;
    const long long id = std::stoll(text, &used);
    if (used == text.size() && id > 0) return id;
  } catch (const std::exception&) {
  }
  throw http::HttpError::not_found();
}

// Platform keys and file kinds become file names: keep them to a plain alphabet.
bool plain_name(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') {
      return false;
    }
  }
  // Dots are in the alphabet, so "." and ".." would pass the loop; refusing a leading dot stops
  // them.
  return s.front() != '.';
}

// Returns a pointer into `parts`, which must outlive it. When a name occurs twice, the first part
// wins.
const http::FormPart* part(const std::vector<http::FormPart>& parts, std::string_view name) {
  for (const auto& p : parts) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// A release file written under a temporary name; keep() gives it its name, otherwise it goes.
class PendingFile {
 public:
  // The temporary lies in the target's own directory so that keep() can rename it without crossing
  // filesystems. The random suffix keeps two uploads of the same file from writing into one
  // temporary.
  PendingFile(std::filesystem::path target, std::string_view bytes) : target_(std::move(target)) {
    temporary_ = target_.parent_path() /
                 ("." + target_.filename().string() + ".upload-" + crypto::random_token(8));
    std::ofstream out(temporary_, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings buffered write errors, such as a full disk, to light while the request can
    // still fail. A destructor does not run for an object whose constructor throws, so the partial
    // file is removed here by hand, after closing it because some platforms refuse to delete an
    // open file.
    if (!out.flush()) {
      out.close();
      discard();
      throw std::runtime_error("cannot store the release file");
    }
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile() { discard(); }

  // The rename replaces a file already at the target. Clearing the name afterwards turns the
  // destructor's discard() into a no-op; if the rename throws, the name is still set and the
  // temporary is removed.
  void keep() {
    std::filesystem::rename(temporary_, target_);
    temporary_.clear();
  }

 private:
  // Takes the error_code overload because the destructor calls it, and an exception leaving a
  // destructor would end the program.
  void discard() {
    if (temporary_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
  }
  std::filesystem::path target_;
  std::filesystem::path temporary_;
};

// An upload's fields, every one checked (422 with `errors` for each unusable one). Optional
// fields hold a value only when they were sent.
struct Upload {
  std::string version, target, kind, signature;
  // Points into the vector given to read_upload and is valid only as long as that vector.
  const http::FormPart* file = nullptr;
  std::optional<std::optional<std::string>> notes;  // sent empty: clears the notes
  std::optional<bool> is_critical;
  std::optional<double> rollout_percent;
};

constexpr std::size_t kMaxVersionLength = 64;
constexpr std::size_t kMaxNotesLength = 20000;

// from_chars ignores the locale and reports where it stopped: "12.5" is accepted, "12.5%" is
// refused because a character is left. It can also read "nan", for which both range comparisons
// are false, so isfinite has to catch it.
std::optional<double> percent(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
      value < 0 || value > 100) {
    return std::nullopt;
  }
  return value;
}

// Problems are gathered over all fields and thrown together at the end, so a client sees them in
// one reply. An unusable configured key is the server's fault, not the sender's, and throws at
// once as a runtime error.
Upload read_upload(const std::vector<http::FormPart>& parts, const Settings& settings) {
  const auto field = [&](std::string_view name) -> std::optional<std::string> {
    const auto* p = part(parts, name);
    // A part with a file name is a file, not a text field, and counts as not sent.
    if (!p || p->filename) return std::nullopt;
    return trimmed(p->data);
  };
  http::ValidationErrors errors;
  Upload u;
  u.version = field("version").value_or("");
  u.target = field("target").value_or("");
  u.kind = field("kind").value_or("");
  // Done before the name check, so a missing or blank kind becomes "update" instead of an error.
  if (u.kind.empty()) u.kind = "update";
  u.signature = field("signature").value_or("");
  u.file = part(parts, "file");
  if (u.version.size() > kMaxVersionLength || !parse_release_version(u.version)) {
    errors.add("version",
               "Versão inválida: use MAJOR.MINOR.PATCH, com pré-lançamento e metadados opcionais "
               "(ex.: 1.2.0-rc.1), até 64 caracteres.");
  }
  if (!plain_name(u.target)) errors.add("target", "Plataforma inválida.");
  if (!plain_name(u.kind)) errors.add("kind", "Tipo inválido.");
  // An empty file counts as missing. The flag also guards the use of u.file->data in the signature
  // check below, where u.file may be null.
  const bool has_file = u.file && u.file->filename && !u.file->data.empty();
  if (!has_file) errors.add("file", "Envie o arquivo.");
  if (u.signature.empty()) {
    errors.add("signature", "Informe a assinatura.");
  } else {
    std::optional<UpdatePublicKey> key;
    if (!settings.update_public_key.empty()) {
      key = decode_update_public_key(settings.update_public_key);
      if (!key) throw std::runtime_error("the configured update public key is unusable");
    }
    // Without the file only the form can be judged.
    const auto problem = has_file ? signature_problem(u.signature, u.file->data, key)
                                  : signature_problem(u.signature, "", std::nullopt);
    if (problem) errors.add("signature", *problem);
  }
  if (const auto notes = field("notes")) {
    if (notes->size() > kMaxNotesLength) {
      errors.add("notes", "As notas passam de 20000 caracteres.");
    } else {
      // The conditional has the type optional<string>, so an empty field sets the outer optional
      // with an empty inner one. Assigning a bare nullopt would clear the outer level and read as
      // "not sent".
      u.notes = notes->empty() ? std::nullopt : std::optional(*notes);
    }
  }
  if (const auto critical = field("is_critical")) {
    if (*critical == "true" || *critical == "1") {
      u.is_critical = true;
    } else if (*critical == "false" || *critical == "0") {
      u.is_critical = false;
    } else {
      errors.add("is_critical", "Use true ou false.");
    }
  }
  if (const auto rollout = field("rollout_percent")) {
    u.rollout_percent = percent(*rollout);
    if (!u.rollout_percent) errors.add("rollout_percent", "Informe um percentual entre 0 e 100.");
  }
  errors.throw_if_any();
  return u;
}

}  // namespace

bool has_admin_session(store::Connection& db, const http::Request& request) {
  return session_admin(db, request).has_value();
}

void ensure_admin(ServiceContext& ctx, const std::string& email, const std::string& password) {
  const std::string address = lower(trimmed(email));
  if (address.empty() || address.find('@') == std::string::npos) {
    throw std::runtime_error("the administrator e-mail is not valid");
  }
  if (password.size() < 8) throw std::runtime_error("the administrator password is too short");
  // Hashed before a connection is acquired, so none is held while the hash is computed.
  const std::string hash = ctx.passwords.hash(password);
  auto db = ctx.database.acquire();
  db->run(
      "INSERT INTO admins (email, name, password_hash, created_at) VALUES (?, ?, ?, ?) "
      "ON CONFLICT(email) DO UPDATE SET password_hash = excluded.password_hash",
      address, address.substr(0, address.find('@')), hash, clock::now_seconds());
  // A new password ends every open console session of that administrator.
  db->run(
      "DELETE FROM admin_tokens WHERE admin_id = (SELECT id FROM admins WHERE email = ?) "
      "AND created_at < ?",
      address, clock::now_seconds() + 1);
}

// The handlers keep a reference to ctx, which must therefore outlive the router.
void register_admin(http::Router& router, ServiceContext& ctx) {
  router.post(
      "/api/admin/auth/login",
      [&ctx](http::Request& request) {
        const auto body = request.json_body();
        const std::string email = lower(trimmed(string_field(body, "email")));
        // The password is taken as sent, without trimming. A value that is not a JSON string
        // becomes empty and is refused with 422.
        const std::string password =
            body.contains("password") && body["password"].is_string() ? body["password"] : "";
        if (email.empty() || password.empty()) {
          throw http::HttpError(422, "Informe e-mail e senha.");
        }
        // The prefix gives administrator attempts a throttle key of their own, even when a user
        // signs in with the same address.
        const std::string account = "admin:" + email;
        // Comes before the lookup and the password check, so a throttled request does neither.
        refuse_if_throttled(ctx, account, request, Texts("pt-BR"));
        auto db = ctx.database.acquire();
        std::optional<std::pair<Admin, std::string>> found;
        {
          // The row is copied into `found` inside this block, so the statement is gone before the
          // token insert uses the same connection.
          auto q =
              db->query("SELECT id, email, name, password_hash FROM admins WHERE email = ?", email);
          if (q->step()) found.emplace(Admin{q->int64(0), q->text(1), q->text(2)}, q->text(3));
        }
        if (!found) {
          // An unknown address still runs a dummy verification and gets the same text as a wrong
          // password, so that the reply does not reveal which addresses exist.
          ctx.passwords.verify_dummy(password);
          note_sign_in(ctx, account, request, false);
          throw http::HttpError::unauthorized("Credenciais inválidas.");
        }
        const bool correct = ctx.passwords.verify(found->second, password);
        // Noted before the refusal is thrown; placed after it, wrong passwords would not be
        // recorded.
        note_sign_in(ctx, account, request, correct);
        if (!correct) throw http::HttpError::unauthorized("Credenciais inválidas.");
        // The plain token appears only in this reply, while the table gets its hash. The lifetime
        // is 43200 seconds: with now = 1000 the row and the reply both say 44200, the reply in ISO
        // 8601.
        const std::string token = crypto::random_token();
        const auto now = clock::now_seconds();
        db->run(
            "INSERT INTO admin_tokens (admin_id, token_hash, created_at, expires_at) "
            "VALUES (?, ?, ?, ?)",
            found->first.id, crypto::sha256_hex(token), now, now + kAdminTokenLifetime);
        return http::Response::json({{"token", token},
                                     {"expires_at", clock::iso8601(now + kAdminTokenLifetime)},
                                     {"user", admin_json(found->first)}});
      },
      http::Work::kBlocking);

  router.get("/api/admin/auth/me", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    return http::Response::json({{"user", admin_json(require_admin(*db, request))}});
  });

  router.post("/api/admin/auth/logout", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    require_admin(*db, request);
    // Ends only the session whose token came with this request; other sessions of the same
    // administrator stay open.
    db->run("DELETE FROM admin_tokens WHERE token_hash = ?",
            crypto::sha256_hex(request.bearer_token()));
    return http::Response::json({{"message", "Sessão encerrada."}});
  });

  router.get("/api/admin/releases", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    require_admin(*db, request);
    nlohmann::json data = nlohmann::json::array();
    const auto status = request.query_value("status");
    for (const auto& r : ReleaseRepository(*db).all()) {
      // The filter is an exact comparison, so an unknown status gives an empty `data` array and
      // not an error.
      if (status && r.status != *status) continue;
      data.push_back(release_json(r, ctx.settings.public_url));
    }
    return http::Response::json({{"data", data}});
  });

  router.get("/api/admin/releases/{id}", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    require_admin(*db, request);
    const auto r = ReleaseRepository(*db).by_id(release_id(request));
    if (!r) throw http::HttpError::not_found();
    return http::Response::json(release_json(*r, ctx.settings.public_url));
  });

  router.patch("/api/admin/releases/{id}", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    require_admin(*db, request);
    // The read, the checks and the update share one transaction, so the status rules are judged
    // against the same row that is then changed.
    store::Transaction tx(*db);
    ReleaseRepository repo(*db);
    auto r = repo.by_id(release_id(request));
    if (!r) throw http::HttpError::not_found();
    const auto body = request.json_body();
    http::ValidationErrors errors;
    // Changes gather in a copy, while *r keeps the stored status that the transition rules compare
    // with.
    Release next = *r;
    if (body.contains("status")) {
      const auto& s = body["status"];
      // A status that is not a string becomes "" and is refused as a transition that is not
      // allowed.
      const std::string to = s.is_string() ? s.get<std::string>() : "";
      // A release moves forward only: draft → published → archived. Going back to draft would
      // take an offered version away from installations mid-download.
      const bool allowed = (r->status == "draft" && to == "published") ||
                           (r->status == "published" && to == "archived") ||
                           (r->status == "draft" && to == "archived") || to == r->status;
      if (!allowed) {
        errors.add("status", "Mudança de status não permitida.");
      } else if (to == "published" && r->status == "draft" && r->assets.empty()) {
        errors.add("status", "Uma release sem arquivos não pode ser publicada.");
      } else {
        next.status = to;
        // Set once: sending "published" again for a published release passes the rules but keeps
        // the first publication time.
        if (to == "published" && !r->published_at) next.published_at = clock::now_seconds();
      }
    }
    if (body.contains("is_critical")) {
      if (!body["is_critical"].is_boolean())
        errors.add("is_critical", "Valor inválido.");
      else
        next.is_critical = body["is_critical"].get<bool>();
    }
    if (body.contains("rollout_percent")) {
      const auto& p = body["rollout_percent"];
      // The type is tested first, because get<double>() throws on a string and would hide the
      // other field errors.
      if (!p.is_number() || p.get<double>() < 0 || p.get<double>() > 100) {
        errors.add("rollout_percent", "Informe um percentual entre 0 e 100.");
      } else {
        next.rollout_percent = p.get<double>();
      }
    }
    if (body.contains("notes")) {
      if (body["notes"].is_null())
        next.notes.reset();
      else if (body["notes"].is_string())
        next.notes = body["notes"].get<std::string>();
      else
        errors.add("notes", "Valor inválido.");
    }
    errors.throw_if_any();
    repo.update(next);
    tx.commit();
    // Read again so that the reply shows the stored row and not the copy edited here.
    next = store::required(repo.by_id(next.id), "the release");
    return http::Response::json(release_json(next, ctx.settings.public_url));
  });

  router.del("/api/admin/releases/{id}", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    require_admin(*db, request);
    const auto id = release_id(request);
    if (!ReleaseRepository(*db).by_id(id)) throw http::HttpError::not_found();
    ReleaseRepository(*db).remove(id);
    // The database record is already gone, so a directory that cannot be deleted must not turn the
    // reply into an error.
    std::error_code ignored;
    std::filesystem::remove_all(release_directory(ctx.settings.data_dir, id), ignored);
    return http::Response::json({{"message", "Release removida."}});
  });

  // Adds a file to the draft release of `version` (made when absent): multipart fields
  // `version`, `target`, `kind` ("update" for the update archive), `signature` (base64 of the
  // .minisig file, checked against the update key), optional `notes`, `is_critical`,
  // `rollout_percent` (applied to the draft whether new or not), and the file part `file`.
  router.post(
      "/api/admin/releases",
      [&ctx](http::Request& request) {
        auto db = ctx.database.acquire();
        require_admin(*db, request);
        const auto parts = request.form_parts();  // the upload points into these
        const auto upload = read_upload(parts, ctx.settings);

        store::Transaction tx(*db);
        ReleaseRepository repo(*db);
        auto release = repo.by_version(upload.version);
        // An archived version is refused as well: while its release exists, a version that has
        // left draft takes no more files.
        if (release && release->status != "draft") {
          throw http::HttpError(409, "Esta versão já foi publicada.");
        }
        // A new draft without the optional fields has no notes, is not critical and has a rollout
        // of 100 percent.
        const std::int64_t id =
            release ? release->id
                    : repo.create(upload.version, upload.notes.value_or(std::nullopt),
                                  upload.is_critical.value_or(false),
                                  upload.rollout_percent.value_or(100));
        // Creation fills only `id`, so `release` still tells an existing draft from one just made
        // with these values.
        if (release) {
          // A later file for the same draft may also change these: applied, never ignored.
          if (upload.notes) release->notes = *upload.notes;
          if (upload.is_critical) release->is_critical = *upload.is_critical;
          if (upload.rollout_percent) release->rollout_percent = *upload.rollout_percent;
          repo.update(*release);
        }
        // Version 1.2.0, target linux-x64 and kind update give vorn-1.2.0-linux-x64-update.bin.
        // The same three values give the same name, so a repeated upload replaces the earlier
        // file.
        const std::string file_name =
            "vorn-" + upload.version + "-" + upload.target + "-" + upload.kind + ".bin";
        const auto dir = release_directory(ctx.settings.data_dir, id);
        std::filesystem::create_directories(dir);
        // The file takes its name only after the database has committed: a failed request
        // leaves the earlier file of that platform as it was.
        PendingFile pending(dir / file_name, upload.file->data);
        repo.add_asset({0, id, upload.target, upload.kind, file_name, upload.signature,
                        static_cast<std::int64_t>(upload.file->data.size())});
        tx.commit();
        pending.keep();
        return http::Response::json(
            201,
            release_json(store::required(repo.by_id(id), "the release"), ctx.settings.public_url));
      },
      http::Work::kBlocking);
  // Release files may be large; only a signed-in administrator gets to send that much.
  router.accept_uploads("POST", "/api/admin/releases", [&ctx](const http::Request& head) {
    // A request without a token is turned away before a database connection is taken for it.
    if (head.bearer_token().empty()) return false;
    auto db = ctx.database.acquire();
    return has_admin_session(*db, head);
  });
}

}  // namespace vorn::api
