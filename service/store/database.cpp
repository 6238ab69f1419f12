#include "store/database.hpp"

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "store/migrations.hpp"

namespace vorn::store {

Query::Query(Connection& connection, sqlite3_stmt* statement)
    : connection_(connection), statement_(statement) {}

Query::~Query() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

void Query::bind(int index, std::int64_t value) {
  if (const int rc = sqlite3_bind_int64(statement_, index, value); rc != SQLITE_OK) {
    connection_.fail(rc);
  }
}

void Query::bind(int index, double value) {
  if (const int rc = sqlite3_bind_double(statement_, index, value); rc != SQLITE_OK) {
    connection_.fail(rc);
  }
}

void Query::bind(int index, std::string_view value) {
  if (const int rc = sqlite3_bind_text64(statement_, index, value.data(), value.size(),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
      rc != SQLITE_OK) {
    connection_.fail(rc);
  }
}

void Query::bind(int index, std::nullptr_t) {
  if (const int rc = sqlite3_bind_null(statement_, index); rc != SQLITE_OK) connection_.fail(rc);
}

bool Query::step() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  connection_.fail(rc);
}

void Query::run() {
  while (step()) {
  }
}

bool Query::is_null(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t Query::int64(int column) const { return sqlite3_column_int64(statement_, column); }

double Query::real(int column) const { return sqlite3_column_double(statement_, column); }

std::string Query::text(int column) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (!data) return {};
  return std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

std::optional<std::string> Query::optional_text(int column) const {
  if (is_null(column)) return std::nullopt;
  return text(column);
}

std::optional<std::int64_t> Query::optional_int64(int column) const {
  if (is_null(column)) return std::nullopt;
  return int64(column);
}

namespace {

// Whether the calling thread holds the writers' turn (a second transaction of the same thread,
// on another connection, must not wait for itself).
thread_local bool holds_turn = false;

std::atomic<std::uint64_t> committed_writes{0};

// The log has grown past the size SQLite's own hook would checkpoint at (1,000 pages).
constexpr int kCheckpointPages = 1000;

// Called by SQLite after each commit in WAL mode, once the commit is visible and the write lock
// released. It replaces SQLite's automatic checkpoint hook, which would copy the log into the
// database file (and sync it) on the committing thread, before its request can answer.
int after_commit(void* checkpointer, sqlite3* db, const char* name, int wal_pages) {
  committed_writes.fetch_add(1, std::memory_order_acq_rel);
  if (wal_pages < kCheckpointPages) return SQLITE_OK;
  if (checkpointer)
    static_cast<Checkpointer*>(checkpointer)->request();
  else
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return SQLITE_OK;
}

}  // namespace

std::uint64_t write_generation() { return committed_writes.load(std::memory_order_acquire); }

namespace {

// Process-wide settings, before the first connection starts the library: without the count of
// memory in use, which takes a global lock on every allocation of every connection.
void configure_library() {
  static std::once_flag once;
  std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

}  // namespace

Connection::Connection(const std::filesystem::path& file, Checkpointer* checkpointer) {
  configure_library();
  const int rc =
      sqlite3_open_v2(file.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw DatabaseError(rc, "cannot open database " + file.string() + ": " + message);
  }
  sqlite3_busy_timeout(db_, 5000);
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=NORMAL");
  exec("PRAGMA foreign_keys=ON");
  // Rows that a REPLACE deletes fire their delete triggers (the kept column sizes count on it).
  exec("PRAGMA recursive_triggers=ON");
  checkpoint_with(checkpointer);
}

void Connection::checkpoint_with(Checkpointer* checkpointer) {
  sqlite3_wal_hook(db_, after_commit, checkpointer);
}

Connection::~Connection() {
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  sqlite3_close(db_);
}

void Connection::exec(std::string_view sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    throw DatabaseError(rc, message);
  }
}

sqlite3_stmt* Connection::prepare(std::string_view sql) {
  std::string key(sql);
  if (const auto it = statements_.find(key); it != statements_.end()) return it->second;
  sqlite3_stmt* statement = nullptr;
  const int rc = sqlite3_prepare_v3(db_, key.c_str(), static_cast<int>(key.size()),
                                    SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  if (rc != SQLITE_OK) fail(rc);
  statements_.emplace(std::move(key), statement);
  return statement;
}

std::int64_t Connection::last_insert_id() const { return sqlite3_last_insert_rowid(db_); }

int Connection::changes() const { return sqlite3_changes(db_); }

void Connection::fail(int code) const {
  throw DatabaseError(sqlite3_extended_errcode(db_) ? sqlite3_extended_errcode(db_) : code,
                      sqlite3_errmsg(db_));
}

namespace {

std::timed_mutex& writers() {
  static std::timed_mutex mutex;
  return mutex;
}

}  // namespace

Transaction::Transaction(Connection& connection)
    : connection_(connection), turn_(writers(), std::defer_lock) {
  // Bounded like SQLite's own wait; past it, SQLite's busy handling decides as without the queue.
  if (!holds_turn && turn_.try_lock_for(std::chrono::milliseconds(5000))) holds_turn = true;
  try {
    connection_.run("BEGIN IMMEDIATE");
  } catch (...) {
    release();
    throw;
  }
}

Transaction::~Transaction() {
  if (!done_) {
    try {
      connection_.exec("ROLLBACK");
    } catch (...) {
      // Nothing sensible to do: SQLite rolls back an open transaction when the connection closes.
    }
  }
  release();
}

void Transaction::commit() {
  connection_.run("COMMIT");
  done_ = true;
  // The next writer's turn comes as soon as these changes are in, not when the caller is done
  // building its reply.
  release();
}

ReadTransaction::ReadTransaction(Connection& connection) : connection_(connection) {
  connection_.run("BEGIN DEFERRED");
}

ReadTransaction::~ReadTransaction() {
  try {
    connection_.run("COMMIT");
  } catch (...) {
    // A read transaction has nothing to keep; the next BEGIN would report a real fault.
  }
}

void Transaction::release() {
  if (!turn_.owns_lock()) return;
  turn_.unlock();
  holds_turn = false;
}

namespace {

// A read-only or damaged file would start and answer health checks, then fail (or crash) on the
// first write; better to say so at start.
void check_usable(Connection& connection, const std::filesystem::path& file) {
  if (sqlite3_db_readonly(connection.handle(), "main") == 1) {
    throw std::runtime_error("the database " + file.string() +
                             " is read-only; give the service write access to it and its "
                             "directory");
  }
  std::string problems;
  auto q = connection.query("PRAGMA quick_check");
  for (int rows = 0; q->step() && rows < 5; ++rows) {
    const std::string line = q->text(0);
    if (line == "ok") break;
    problems += (problems.empty() ? "" : "; ") + line;
  }
  if (!problems.empty()) {
    throw std::runtime_error("the database " + file.string() + " is damaged (" + problems +
                             "); restore it from a backup or move it aside to start empty");
  }
}

}  // namespace

Database::Database(std::filesystem::path file, std::size_t pool_size) : file_(std::move(file)) {
  std::unique_ptr<Connection> first;
  try {
    first = std::make_unique<Connection>(file_);
    check_usable(*first, file_);
  } catch (const DatabaseError& e) {
    // Failing to open or check (an unreadable header, a page that cannot be read, a file that
    // cannot be written) says the same as a failed check.
    const bool read_only = (e.code() & 0xff) == SQLITE_READONLY;
    throw std::runtime_error("the database " + file_.string() + " cannot be used (" + e.what() +
                             "); " +
                             (read_only ? "give the service write access to it and its directory"
                                        : "restore it from a backup or move it aside"));
  }
  migrate(*first, all_migrations());
  checkpointer_ = std::make_unique<Checkpointer>(file_);
  first->checkpoint_with(checkpointer_.get());
  idle_.push_back(std::move(first));
  for (std::size_t i = 1; i < pool_size; ++i)
    idle_.push_back(std::make_unique<Connection>(file_, checkpointer_.get()));
}

Database::~Database() {
  // No checkpoint runs beside the last one, below.
  checkpointer_.reset();
  std::lock_guard lock(mutex_);
  if (!idle_.empty()) {
    try {
      idle_.front()->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (...) {
      // A busy checkpoint is harmless; the next start finishes it.
    }
  }
}

Checkpointer::Checkpointer(const std::filesystem::path& file)
    : connection_(std::make_unique<Connection>(file)), thread_([this] { run(); }) {}

Checkpointer::~Checkpointer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void Checkpointer::request() {
  {
    std::lock_guard lock(mutex_);
    due_ = true;
  }
  wake_.notify_one();
}

void Checkpointer::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return due_ || stopping_; });
    if (stopping_) return;
    due_ = false;
    lock.unlock();
    // Busy or partial is fine: what is left goes with the next one.
    sqlite3_wal_checkpoint_v2(connection_->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                              nullptr);
    lock.lock();
  }
}

Database::Lease::~Lease() {
  if (connection_) db_->give_back(std::move(connection_));
}

Database::Lease Database::acquire() {
  std::unique_lock lock(mutex_);
  available_.wait(lock, [this] { return !idle_.empty(); });
  auto connection = std::move(idle_.back());
  idle_.pop_back();
  return Lease(*this, std::move(connection));
}

void Database::give_back(std::unique_ptr<Connection> connection) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
  }
  available_.notify_one();
}

}  // namespace vorn::store
