/*
 * Checks salted password hashing and verification, and pins the sign-up and e-mail rules with
 * tables of accepted and refused inputs. The hashing test runs in a fixture that prepares
 * libsodium first; the rule tests stand outside it.
 */
#include "auth/password.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

namespace vorn::auth {
namespace {

class PasswordTest : public ::testing::Test {
 protected:
  // sodium_init() answers 1 when the library is already initialised and -1 on failure, so 0 or
  // more counts as success.
  static void SetUpTestSuite() { ASSERT_GE(sodium_init(), 0); }
};

TEST_F(PasswordTest, HashesWithArgon2idAndVerifies) {
  const PasswordHasher hasher(HashCost::kMinimum);
  const std::string a = hasher.hash("senha-forte-1");
  const std::string b = hasher.hash("senha-forte-1");
  EXPECT_TRUE(a.starts_with("$argon2id$"));
  EXPECT_NE(a, b) << "every hash has its own salt";
  EXPECT_EQ(a.find("senha-forte-1"), std::string::npos);
  EXPECT_TRUE(hasher.verify(a, "senha-forte-1"));
  EXPECT_FALSE(hasher.verify(a, "senha-forte-2"));
  EXPECT_FALSE(hasher.verify(a, ""));
  // An empty or malformed stored hash has to come back as a plain mismatch, not as an exception.
  EXPECT_FALSE(hasher.verify("", "senha-forte-1"));
  EXPECT_FALSE(hasher.verify("not a hash", "senha-forte-1"));
}

TEST(PasswordRule, NeedsEightCharactersWithLetterAndDigit) {
  // The eight spaces before "1a" count towards the length; the accented entry has eight characters
  // but more bytes in UTF-8.
  const std::pair<const char*, bool> cases[] = {
      {"abcdefg1", true},  {"12345678a", true}, {"çãoçãoç1", true}, {"abcdefgh", false},
      {"12345678", false}, {"abc1", false},     {"", false},        {"        1a", true},
  };
  for (const auto& [password, ok] : cases) EXPECT_EQ(meets_password_rule(password), ok) << password;
}

TEST(EmailRule, AcceptsPlausibleAddressesOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"ana@example.com", true},
      {"a.b+c@sub.example.org", true},
      {"ana@example", false},
      {"@example.com", false},
      {"ana@@example.com", false},
      {"ana example@x.com", false},
      {"ana@.com", false},
      {"ana@example.", false},
      {"ana@exa..mple.com", false},
      {"ana@ex.com\r\nBcc: x", false},
      {"", false},
  };
  for (const auto& [email, ok] : cases) EXPECT_EQ(is_well_formed_email(email), ok) << email;
  EXPECT_EQ(normalise_email("  Ana@Example.COM \n"), "ana@example.com");
}

}  // namespace
}  // namespace vorn::auth
