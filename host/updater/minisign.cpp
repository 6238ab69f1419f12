/*
 * Parses minisign keys and signatures and checks data against them with libsodium. The parsers
 * split the text into lines, decode the base64 blobs and copy fields out at fixed offsets. Each
 * check compares key ids first, then reduces the data to what was signed (the bytes themselves or
 * their BLAKE2b hash) and ends in check_signatures, which needs both signatures to hold. Data may
 * arrive whole through verify, in pieces through SignatureCheck, or from disk through verify_file,
 * which uses one of the other two depending on the algorithm.
 */
#include "minisign.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

namespace vorn::updater {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
// Two algorithm bytes, eight of key id, then the 32-byte key: 42 in all.
constexpr std::size_t kKeyBlobSize = 2 + 8 + 32;
// The same ten-byte head followed by a 64-byte signature: 74 in all.
constexpr std::size_t kSignatureBlobSize = 2 + 8 + 64;
constexpr std::size_t kHashSize = crypto_generichash_BYTES_MAX;  // 64: BLAKE2b-512
static_assert(kHashSize == 64);

void ensure_sodium() {
  // sodium_init is idempotent and thread-safe; a failure means no usable RNG, which
  // verification never needs, so its result is deliberately not fatal here.
  static const int initialised = sodium_init();
  (void)initialised;
}

// Strict base64 (standard alphabet, padded); `ignore` lists characters skipped anywhere.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text,
                                                       const char* ignore = nullptr) {
  ensure_sodium();
  // Four characters give three bytes, and the extra three cover an incomplete last group. Seven
  // characters reserve 7 / 4 * 3 + 3 = 6 bytes; the real length is set after decoding.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  // With no end pointer passed, libsodium fails unless the whole text was consumed, so trailing
  // characters are an error.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), ignore, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

// Splits on '\n', dropping a '\r' before it and a final empty line.
std::vector<std::string_view> split_lines(std::string_view text) {
  // The views point into `text` and must not outlive it. "a\r\nb\n" gives "a" and "b"; empty lines
  // in the middle are kept.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

Status check_key_id(const PublicKey& key, const Signature& signature) {
  if (key.key_id != signature.key_id) return Error{std::string(kWrongKey)};
  return success();
}

// `message` is what was signed: the file for the legacy form, its 64-byte hash for the hashed
// form. Both failures give the same error.
Status check_signatures(const PublicKey& key, const Signature& signature,
                        std::span<const std::uint8_t> message) {
  if (crypto_sign_verify_detached(signature.signature.data(), message.data(), message.size(),
                                  key.key.data()) != 0) {
    return Error{std::string(kSignatureMismatch)};
  }
  // The second signature covers the first one's 64 bytes followed by the comment, so a changed
  // comment fails even when the file matches.
  std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global.data(), global.size(),
                                  key.key.data()) != 0) {
    return Error{std::string(kSignatureMismatch)};
  }
  return success();
}

// Owns a descriptor and closes it on each return path. Copying is disabled because two owners
// would close the same number twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Streams a file into the check, reading on a second thread so that copying the next blocks
// out of the page cache overlaps with hashing the current one.
bool feed_file(int fd, SignatureCheck& check) {
  constexpr std::size_t kBlockSize = 256 * 1024;
  constexpr std::size_t kSlots = 4;
  // A slot belongs to the reader while `full` is false and to the hashing side while it is true.
  // Only the flag needs the mutex, so reading and hashing run outside it.
  struct Slot {
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(kBlockSize);
    std::size_t size = 0;
    bool full = false;
  };
  std::array<Slot, kSlots> slots;
  std::mutex mutex;
  std::condition_variable changed;
  bool ended = false;
  bool failed = false;

  std::thread reader([&] {
    for (std::size_t i = 0;; ++i) {
      Slot& slot = slots[i % kSlots];
      {
        std::unique_lock lock(mutex);
        // Waits when the reader is a whole ring ahead, so that a block not yet hashed is never
        // overwritten.
        changed.wait(lock, [&] { return !slot.full; });
      }
      ssize_t got;
      do {
        // Interrupted reads are repeated. A short read is fine, since `size` records how much of
        // the slot counts.
        got = read(fd, slot.data.data(), slot.data.size());
      } while (got < 0 && errno == EINTR);
      {
        std::lock_guard lock(mutex);
        if (got > 0) {
          slot.size = static_cast<std::size_t>(got);
          slot.full = true;
        } else {
          // Zero bytes means the end of the file and a negative result an error; both end the
          // loop, and `failed` tells them apart.
          ended = true;
          failed = got < 0;
        }
      }
      changed.notify_all();
      if (got <= 0) return;
    }
  });

  for (std::size_t i = 0;; ++i) {
    Slot& slot = slots[i % kSlots];
    {
      std::unique_lock lock(mutex);
      // `full` is looked at before giving up, so blocks read before the end are still hashed. With
      // full reads, a 600 KiB file fills slots 0, 1 and 2 (256, 256 and 88 KiB), and the loop ends
      // at the empty slot 3.
      changed.wait(lock, [&] { return slot.full || ended; });
      if (!slot.full) break;  // the reader fills slots in order, so this one was the last
    }
    // Both sides walk the slots in the same order, which keeps the chunks in file order; the hash
    // depends on it.
    check.update(std::span(slot.data.data(), slot.size));
    {
      std::lock_guard lock(mutex);
      slot.full = false;
    }
    changed.notify_all();
  }
  // The thread uses this function's locals, so it must end before they go. After the join `failed`
  // can be read without the lock.
  reader.join();
  return !failed;
}

}  // namespace

std::string key_id_hex(const KeyId& id) {
  std::string hex;
  char digits[3];
  // The id is stored lowest byte first, so it is walked backwards: bytes 01 02 03 04 05 06 07 08
  // print as "0807060504030201".
  for (auto it = id.rbegin(); it != id.rend(); ++it) {
    std::snprintf(digits, sizeof digits, "%02X", *it);
    hex += digits;
  }
  return hex;
}

Result<PublicKey> parse_public_key(std::string_view text) {
  const auto lines = split_lines(text);
  std::string_view key_line;
  if (lines.size() == 1) {
    key_line = lines[0];
  } else if (lines.size() == 2 && starts_with(lines[0], kUntrustedPrefix)) {
    key_line = lines[1];
  } else {
    return Error{"The public key is not a minisign public key"};
  }
  const auto blob = decode_base64(key_line);
  // The exact size check is what makes the indexes and the fixed-offset copies below valid.
  if (!blob || blob->size() != kKeyBlobSize) {
    return Error{"The public key could not be decoded"};
  }
  // Keys carry "Ed" whichever form the signature takes; "ED" occurs only in signatures.
  if ((*blob)[0] != 'E' || (*blob)[1] != 'd') {
    return Error{"The public key uses an unsupported algorithm"};
  }
  PublicKey key;
  std::memcpy(key.key_id.data(), blob->data() + 2, key.key_id.size());
  std::memcpy(key.key.data(), blob->data() + 10, key.key.size());
  return key;
}

Result<PublicKey> decode_public_key_setting(std::string_view base64_text) {
  // Base64 is applied twice: this layer wraps the file's text, whose key line is base64 again.
  // Whitespace is skipped in this layer only.
  const auto file = decode_base64(base64_text, " \t\r\n");
  if (!file) return Error{"The public key setting is not valid base64"};
  return parse_public_key(
      std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
}

Result<Signature> parse_signature(std::string_view text) {
  const auto lines = split_lines(text);
  // All four lines must be there. A final newline adds no fifth line, but an extra blank line does
  // and is refused.
  if (lines.size() != 4 || !starts_with(lines[0], kUntrustedPrefix) ||
      !starts_with(lines[2], kTrustedPrefix)) {
    return Error{"The signature is not a minisign signature"};
  }
  const auto blob = decode_base64(lines[1]);
  if (!blob || blob->size() != kSignatureBlobSize) {
    return Error{"The signature could not be decoded"};
  }
  Signature signature;
  // The case of the second letter decides how the file is checked later: "Ed" for its bytes, "ED"
  // for its hash.
  if ((*blob)[0] == 'E' && (*blob)[1] == 'd') {
    signature.algorithm = SignatureAlgorithm::kLegacy;
  } else if ((*blob)[0] == 'E' && (*blob)[1] == 'D') {
    signature.algorithm = SignatureAlgorithm::kHashed;
  } else {
    return Error{"The signature uses an unsupported algorithm"};
  }
  std::memcpy(signature.key_id.data(), blob->data() + 2, signature.key_id.size());
  std::memcpy(signature.signature.data(), blob->data() + 10, signature.signature.size());
  // Stored without its prefix, because the global signature covers only the text after it.
  signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  const auto global = decode_base64(lines[3]);
  if (!global || global->size() != signature.global_signature.size()) {
    return Error{"The signature's trusted comment signature could not be decoded"};
  }
  std::memcpy(signature.global_signature.data(), global->data(), global->size());
  return signature;
}

Result<Signature> decode_signature_field(std::string_view base64_text) {
  const auto file = decode_base64(base64_text, " \t\r\n");
  if (!file) return Error{"The signature could not be decoded: it is not valid base64"};
  return parse_signature(
      std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
}

// Kept out of the header so that users of the class do not need libsodium's types. `hash` is set
// up only for the hashed form.
struct SignatureCheck::State {
  PublicKey key;
  Signature signature;
  crypto_generichash_state hash{};
  std::vector<std::uint8_t> message;  // legacy form only
};

SignatureCheck::SignatureCheck(std::unique_ptr<State> state) : state_(std::move(state)) {}
// The move operations and destructor are defaulted here, where State is complete; unique_ptr needs
// that to delete it.
SignatureCheck::SignatureCheck(SignatureCheck&&) noexcept = default;
SignatureCheck& SignatureCheck::operator=(SignatureCheck&&) noexcept = default;
SignatureCheck::~SignatureCheck() = default;

Result<SignatureCheck> SignatureCheck::start(const PublicKey& key, const Signature& signature) {
  ensure_sodium();
  if (auto status = check_key_id(key, signature); !status) return Error{status.error()};
  // The key and signature are copied into the state, so the caller's objects need not outlive the
  // check.
  auto state = std::make_unique<State>();
  state->key = key;
  state->signature = signature;
  if (signature.algorithm == SignatureAlgorithm::kHashed) {
    crypto_generichash_init(&state->hash, nullptr, 0, kHashSize);
  }
  return SignatureCheck(std::move(state));
}

// Chunks must arrive in file order; their sizes do not matter.
void SignatureCheck::update(std::span<const std::uint8_t> chunk) {
  if (state_->signature.algorithm == SignatureAlgorithm::kHashed) {
    crypto_generichash_update(&state_->hash, chunk.data(), chunk.size());
  } else {
    state_->message.insert(state_->message.end(), chunk.begin(), chunk.end());
  }
}

// Call once, after the last update(): finalising uses up the hash state.
Status SignatureCheck::finish() {
  if (state_->signature.algorithm == SignatureAlgorithm::kLegacy) {
    return check_signatures(state_->key, state_->signature, state_->message);
  }
  std::array<std::uint8_t, kHashSize> digest{};
  crypto_generichash_final(&state_->hash, digest.data(), digest.size());
  return check_signatures(state_->key, state_->signature, digest);
}

Status verify(const PublicKey& key, const Signature& signature,
              std::span<const std::uint8_t> data) {
  ensure_sodium();
  if (auto status = check_key_id(key, signature); !status) return status;
  if (signature.algorithm == SignatureAlgorithm::kLegacy) {
    return check_signatures(key, signature, data);
  }
  std::array<std::uint8_t, kHashSize> digest{};
  // One call gives the same digest as start(), update() and finish() over the same bytes.
  crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
  return check_signatures(key, signature, digest);
}

Status verify_file(const PublicKey& key, const Signature& signature,
                   const std::filesystem::path& file) {
  // Comparing ids first reports a wrong key without opening or reading the file.
  if (auto status = check_key_id(key, signature); !status) return status;
  const FileDescriptor fd(open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return Error{"Cannot open " + file.string()};
  struct stat info {};
  // Directories, pipes and devices are refused: the size below is meaningful for a regular file.
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return Error{"Cannot read " + file.string()};
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  // mmap refuses a length of zero, so an empty file is checked as an empty message.
  if (size == 0) return verify(key, signature, {});
  if (signature.algorithm == SignatureAlgorithm::kHashed) {
    // The result is used without a test because start() fails only on a key id mismatch, already
    // ruled out above.
    auto check = SignatureCheck::start(key, signature);
    if (!feed_file(fd.get(), *check)) return Error{"Cannot read " + file.string()};
    return check->finish();
  }
  // The legacy form signs the message itself, so it needs all of it at once: mapped, not
  // copied.
  int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
  flags |= MAP_POPULATE;  // one pass over the page tables instead of a fault per page
#endif
  void* mapped = mmap(nullptr, size, PROT_READ, flags, fd.get(), 0);
  if (mapped == MAP_FAILED) return Error{"Cannot read " + file.string()};
  // The status holds no reference to the mapping, so it stays valid after munmap.
  const auto status = verify(key, signature, {static_cast<const std::uint8_t*>(mapped), size});
  munmap(mapped, size);
  return status;
}

}  // namespace vorn::updater
