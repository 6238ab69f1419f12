#include "minisign.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include "test_support.hpp"

namespace vorn::updater {
namespace {

using testing::base64;
using testing::bytes_of;
using testing::read_fixture;

// Replaces the `line`-th line (0-based) of a multi-line text.
std::string with_line(const std::string& text, int line, const std::string& replacement) {
  std::size_t start = 0;
  // The line must exist: once no newline is found, npos + 1 wraps to 0 and the count starts again
  // at the top.
  for (int i = 0; i < line; ++i) start = text.find('\n', start) + 1;
  const auto end = text.find('\n', start);
  // The rest begins with the old line's newline, so the replacement is given without one.
  return text.substr(0, start) + replacement + text.substr(end);
}

// Returns the line without its newline. A last line with no newline works too, because substr cuts
// the oversized count to what is left.
std::string line_of(const std::string& text, int line) {
  std::size_t start = 0;
  for (int i = 0; i < line; ++i) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

// Flips one base64 character of a signature line, which changes the decoded signature bytes.
std::string flip_signature_byte(const std::string& signature_file) {
  std::string line = line_of(signature_file, 1);
  // Character 40 carries bits 240 to 245, which is byte 30. The first 10 bytes are the algorithm
  // tag and the key id, so the change hits the signature proper and gives a mismatch, not a
  // wrong-key error.
  line[40] = line[40] == 'A' ? 'B' : 'A';
  return with_line(signature_file, 1, line);
}

// Re-encodes the signature line with another algorithm tag ("Ed" legacy, "ED" hashed).
std::string retag(const std::string& signature_file, const std::string& tag) {
  const std::string line = line_of(signature_file, 1);
  // A decoded signature line has 74 bytes: 2 for the tag, 8 for the key id and 64 for the
  // signature. The buffer is larger, so the length reported by the decoder is needed below to
  // leave out the unused zeros.
  std::string decoded(80, '\0');
  size_t length = 0;
  sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(), line.data(),
                    line.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
  return with_line(signature_file, 1, base64(tag + decoded.substr(2, length - 2)));
}

// One row of the table. The expected error may come from parsing the signature or from checking
// it; the key has to parse in every row.
struct VerifyCase {
  const char* name;
  std::string payload;
  std::string signature_file;
  std::string public_key_file;
  std::string expected_error;  // empty: must verify
};

// Lets GoogleTest print the case name in place of the raw bytes of the struct.
void PrintTo(const VerifyCase& c, std::ostream* out) { *out << c.name; }

class MinisignVerification : public ::testing::TestWithParam<VerifyCase> {};

TEST_P(MinisignVerification, ChecksFileAgainstSignature) {
  const auto& c = GetParam();
  auto key = parse_public_key(c.public_key_file);
  ASSERT_TRUE(key) << key.error();
  auto signature = parse_signature(c.signature_file);
  // A row that should verify fails here too, since its expected error is empty and the parser's is
  // not.
  if (!signature) {
    EXPECT_EQ(signature.error(), c.expected_error);
    return;
  }
  const auto data = bytes_of(c.payload);
  const auto status = verify(*key, *signature, data);
  if (c.expected_error.empty()) {
    EXPECT_TRUE(status) << status.error();
  } else {
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), c.expected_error);
  }

  // The streamed check, fed in uneven pieces, reaches the same verdict.
  auto check = SignatureCheck::start(*key, *signature);
  // A refusal that needs no data, such as a key id that does not match, may come before the first
  // byte is fed.
  if (!check) {
    EXPECT_EQ(check.error(), c.expected_error);
    return;
  }
  // Pieces of 7 bytes do not line up with the hash's blocks, and the last piece may be shorter.
  for (std::size_t at = 0; at < data.size(); at += 7) {
    check->update(std::span(data).subspan(at, std::min<std::size_t>(7, data.size() - at)));
  }
  const auto streamed = check->finish();
  EXPECT_EQ(streamed.ok(), status.ok());
}

std::vector<VerifyCase> verify_cases() {
  const std::string payload = read_fixture("payload.txt");
  const std::string key = read_fixture("test-key.pub");
  const std::string hashed = read_fixture("payload.txt.sig");
  const std::string legacy = read_fixture("payload.txt.legacy.sig");
  const std::string mismatch(kSignatureMismatch);
  std::string tampered_payload = payload;
  // Flips the lowest bit of the fourth byte, so the length stays the same and only the content
  // differs.
  tampered_payload[3] ^= 0x01;
  // The damaged rows are built to fail at one particular point. Cutting the signature line to 96
  // characters leaves 72 bytes, two short of 74, yet still valid base64, so the length check must
  // catch it. The unknown tag comes with exactly 72 further bytes, so the length is right and only
  // the algorithm can be refused.
  return {
      {"GoodHashedSignature", payload, hashed, key, ""},
      {"GoodLegacySignature", payload, legacy, key, ""},
      {"BareKeyLine", payload, hashed, line_of(key, 1), ""},
      {"CrLfLineEnds", payload,
       "untrusted comment: x\r\n" + line_of(hashed, 1) + "\r\n" + line_of(hashed, 2) + "\r\n" +
           line_of(hashed, 3) + "\r\n",
       key, ""},
      {"SignedWithAnotherKey", payload, read_fixture("payload.txt.other-key.sig"), key,
       std::string(kWrongKey)},
      {"KeyFileOfAnotherKey", payload, hashed, read_fixture("other-test-key.pub"),
       std::string(kWrongKey)},
      {"TamperedPayloadByte", tampered_payload, hashed, key, mismatch},
      {"TamperedPayloadByteLegacy", tampered_payload, legacy, key, mismatch},
      {"TruncatedPayload", payload.substr(0, payload.size() - 1), hashed, key, mismatch},
      {"AppendedPayload", payload + "x", legacy, key, mismatch},
      {"TamperedSignatureBytes", payload, flip_signature_byte(hashed), key, mismatch},
      {"TamperedTrustedComment", payload,
       with_line(hashed, 2, "trusted comment: timestamp:1765774800 file:other.txt"), key, mismatch},
      {"TrustedCommentOfAnotherSignature", payload, with_line(hashed, 2, line_of(legacy, 2)), key,
       mismatch},
      // The hashed signature presented as legacy signs the hash, not the file.
      {"AlgorithmSwapped", payload, retag(hashed, "Ed"), key, mismatch},
      {"LegacyPresentedAsHashed", payload, retag(legacy, "ED"), key, mismatch},
      {"MalformedBase64Signature", payload, with_line(hashed, 1, "RUSW!!notbase64!!"), key,
       "The signature could not be decoded"},
      {"SignatureLineTooShort", payload, with_line(hashed, 1, line_of(hashed, 1).substr(0, 96)),
       key, "The signature could not be decoded"},
      {"MalformedGlobalSignature", payload, with_line(hashed, 3, "####"), key,
       "The signature's trusted comment signature could not be decoded"},
      {"TruncatedSignatureFile", payload, hashed.substr(0, hashed.find("trusted comment")), key,
       "The signature is not a minisign signature"},
      {"EmptySignatureFile", payload, "", key, "The signature is not a minisign signature"},
      {"UnknownAlgorithm", payload, with_line(hashed, 1, base64("Xx" + std::string(72, '\x01'))),
       key, "The signature uses an unsupported algorithm"},
  };
}

// The table is built before the tests run, so the fixtures must be readable by then. Case names
// become part of the test names and therefore have to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Fixtures, MinisignVerification, ::testing::ValuesIn(verify_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MinisignKeys, DecodesTheBase64SettingAndNamesTheKeyIdLikeMinisign) {
  const std::string file = read_fixture("test-key.pub");
  const std::string setting = base64(file);
  // 152 characters are 38 groups of four, which stand for 112 to 114 bytes of key file.
  EXPECT_EQ(setting.size(), 152u);  // the size every minisign public-key file encodes to
  auto key = decode_public_key_setting(setting);
  ASSERT_TRUE(key) << key.error();
  // The comment line of the fixture contains the key id as minisign prints it, so this fixes both
  // the byte order and the letter case of key_id_hex.
  EXPECT_NE(line_of(file, 0).find(key_id_hex(key->key_id)), std::string::npos);
  EXPECT_EQ(key->key_id, parse_public_key(file)->key_id);
}

TEST(MinisignKeys, RefusesUnusableKeys) {
  const std::string key_line = line_of(read_fixture("test-key.pub"), 1);
  // A key line decodes to 42 bytes: tag, key id and a 32-byte key. Its first 40 characters give
  // only 30 bytes and four more characters give 45, so both are refused for their length. The
  // unknown tag is followed by 40 bytes, which makes the length right and leaves the algorithm as
  // the only fault.
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "The public key is not a minisign public key"},
      {"a\nb\nc\n", "The public key is not a minisign public key"},
      {"comment without prefix\n" + key_line, "The public key is not a minisign public key"},
      {key_line.substr(0, 40), "The public key could not be decoded"},
      {"untrusted comment: x\n" + key_line + "AAAA", "The public key could not be decoded"},
      {base64("Xy" + std::string(40, '\x02')), "The public key uses an unsupported algorithm"},
  };
  for (const auto& c : cases) {
    auto key = parse_public_key(c.text);
    ASSERT_FALSE(key) << c.text;
    EXPECT_EQ(key.error(), c.error) << c.text;
  }
  EXPECT_FALSE(decode_public_key_setting("not base64 at all!"));
}

TEST(MinisignSignatureField, ReadsTheBase64OfASignatureFile) {
  const std::string file = read_fixture("payload.txt.sig");
  auto from_field = decode_signature_field(base64(file));
  ASSERT_TRUE(from_field) << from_field.error();
  EXPECT_EQ(from_field->trusted_comment, "timestamp:1765774800 file:payload.txt");
  EXPECT_EQ(from_field->algorithm, SignatureAlgorithm::kHashed);
  // This fails at the outer base64, while the next text decodes but is no signature file.
  EXPECT_FALSE(decode_signature_field("%%%"));
  EXPECT_FALSE(decode_signature_field(base64("just some text")));
}

TEST(MinisignFiles, VerifiesLargeFilesFromDiskInBothForms) {
  testing::TempDir dir;
  std::string content(3 << 20, '\0');
  // The pattern repeats every 251 bytes, which does not divide the usual buffer sizes, so a block
  // that is skipped or read twice would change the result.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31 % 251);
  testing::write_file(dir.path() / "big.bin", content);
  const testing::TestSigner signer;
  auto key = parse_public_key(signer.public_key_file());
  ASSERT_TRUE(key);
  for (const bool legacy : {false, true}) {
    auto signature = parse_signature(signer.sign(bytes_of(content), legacy));
    ASSERT_TRUE(signature);
    EXPECT_TRUE(verify_file(*key, *signature, dir.path() / "big.bin")) << legacy;
    // Changes the last byte for the second file and then undoes it with the same operation, so the
    // next round signs the original content again. A reader that missed the final piece would
    // accept the altered file.
    content.back() ^= 1;
    testing::write_file(dir.path() / "other.bin", content);
    content.back() ^= 1;
    EXPECT_FALSE(verify_file(*key, *signature, dir.path() / "other.bin")) << legacy;
  }
  auto signature = parse_signature(signer.sign(bytes_of(content)));
  // The signature itself is good, so the missing file is the only reason to fail, and it must come
  // back as an error.
  EXPECT_FALSE(verify_file(*key, *signature, dir.path() / "missing.bin"));
}

}  // namespace
}  // namespace vorn::updater
