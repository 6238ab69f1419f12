#pragma once
// SQLite access: a small pool of connections to one WAL database, cached prepared statements and
// values bound only as parameters.
#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vorn::store {

class DatabaseError : public std::runtime_error {
 public:
  DatabaseError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  int code() const { return code_; }
  bool is_constraint() const { return (code_ & 0xff) == SQLITE_CONSTRAINT; }

 private:
  int code_;
};

// A row that must exist: one just written, or read again under the same transaction. Its
// absence means the database is damaged or was changed behind the service's back; that is
// reported as a database error (500) rather than dereferenced.
template <typename T>
T required(std::optional<T> row, std::string_view what) {
  if (!row)
    throw DatabaseError(SQLITE_CORRUPT, std::string(what) + " is missing from the database");
  return std::move(*row);
}

class Connection;

// Committed writes of every database of the process so far, counted once each commit is visible
// to readers. Read before reading some data, a value that is still current afterwards means
// nothing those reads saw has changed since.
std::uint64_t write_generation();

// One execution of a cached statement: binds on construction, resets on destruction.
class Query {
 public:
  Query(Connection& connection, sqlite3_stmt* statement);
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  void bind(int index, std::int64_t value);
  void bind(int index, int value) { bind(index, static_cast<std::int64_t>(value)); }
  void bind(int index, double value);
  void bind(int index, std::string_view value);
  void bind(int index, const std::string& value) { bind(index, std::string_view(value)); }
  void bind(int index, const char* value) { bind(index, std::string_view(value)); }
  void bind(int index, std::nullptr_t);
  template <typename T>
  void bind(int index, const std::optional<T>& value) {
    if (value)
      bind(index, *value);
    else
      bind(index, nullptr);
  }

  // Advances to the next row; false when done. Throws DatabaseError on failure.
  bool step();
  // Runs a statement that returns no rows.
  void run();

  bool is_null(int column) const;
  std::int64_t int64(int column) const;
  double real(int column) const;
  std::string text(int column) const;
  std::optional<std::string> optional_text(int column) const;
  std::optional<std::int64_t> optional_int64(int column) const;

 private:
  Connection& connection_;
  sqlite3_stmt* statement_;
};

class Checkpointer;

class Connection {
 public:
  // Without a checkpointer, a commit that leaves the log long copies it into the database file
  // itself, as SQLite's own hook does.
  explicit Connection(const std::filesystem::path& file, Checkpointer* checkpointer = nullptr);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void exec(std::string_view sql);
  template <typename... Args>
  std::unique_ptr<Query> query(std::string_view sql, const Args&... args) {
    auto q = std::make_unique<Query>(*this, prepare(sql));
    int index = 0;
    (q->bind(++index, args), ...);
    return q;
  }
  template <typename... Args>
  void run(std::string_view sql, const Args&... args) {
    query(sql, args...)->run();
  }
  std::int64_t last_insert_id() const;
  int changes() const;
  sqlite3* handle() const { return db_; }
  [[noreturn]] void fail(int code) const;
  void checkpoint_with(Checkpointer* checkpointer);

 private:
  sqlite3_stmt* prepare(std::string_view sql);
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

// Writes that must land together: BEGIN IMMEDIATE now, ROLLBACK unless commit() ran.
// Transactions of the process wait their turn in a queue of their own rather than in SQLite's
// busy handler, whose sleeps (1, 2, 5, 10 ms and more) would add to every write that meets
// another one.
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  void release();
  Connection& connection_;
  std::unique_lock<std::timed_mutex> turn_;
  bool done_ = false;
};

// Reads that make one reply from several queries: they all see the same committed state (a count
// agrees with the page beside it), and the statements do not each take and leave the log's read
// lock. Only for reads: a write inside would bypass the writers' turn (Transaction).
class ReadTransaction {
 public:
  explicit ReadTransaction(Connection& connection);
  ~ReadTransaction();
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  Connection& connection_;
};

// Copies the log into the database file on a thread of its own once commits have made it long:
// no request waits for that write and its sync to disk. Readers and writers go on meanwhile (a
// passive checkpoint copies what no reader still needs).
class Checkpointer {
 public:
  explicit Checkpointer(const std::filesystem::path& file);
  ~Checkpointer();
  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;
  // Called by the commit hook: only wakes the thread.
  void request();

 private:
  void run();
  std::unique_ptr<Connection> connection_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool due_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

class Database {
 public:
  // Opens (creating) the file, switches it to WAL and applies pending migrations. Refuses, with
  // a message saying what to do, a file that cannot be written or fails SQLite's quick check.
  Database(std::filesystem::path file, std::size_t pool_size);
  ~Database();

  class Lease {
   public:
    Lease(Database& db, std::unique_ptr<Connection> c) : db_(&db), connection_(std::move(c)) {}
    Lease(Lease&& other) noexcept = default;
    ~Lease();
    Connection& operator*() const { return *connection_; }
    Connection* operator->() const { return connection_.get(); }

   private:
    Database* db_;
    std::unique_ptr<Connection> connection_;
  };

  // A connection for the calling code's exclusive use until the lease ends.
  Lease acquire();
  const std::filesystem::path& file() const { return file_; }

 private:
  void give_back(std::unique_ptr<Connection> connection);

  std::filesystem::path file_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::unique_ptr<Checkpointer> checkpointer_;
};

}  // namespace vorn::store
