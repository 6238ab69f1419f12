// vorn_updater_verify FILE SIGNATURE PUBLIC_KEY
// Verifies FILE against the minisign `.sig` file SIGNATURE and the public-key file PUBLIC_KEY.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "minisign.hpp"

namespace {

// Leaves out untouched when the file cannot be opened.
bool read_text(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vorn::updater;
  // Exit status 2 means that the check never began, because of the arguments, an unreadable file
  // or text that does not parse; 1 means that verify_file failed, and 0 that it succeeded.
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s FILE SIGNATURE PUBLIC_KEY\n", argv[0]);
    return 2;
  }
  std::string signature_text, key_text;
  if (!read_text(argv[2], signature_text) || !read_text(argv[3], key_text)) {
    std::fprintf(stderr, "cannot read the signature or the public key\n");
    return 2;
  }
  const auto key = parse_public_key(key_text);
  if (!key) {
    std::fprintf(stderr, "%s\n", key.error().c_str());
    return 2;
  }
  const auto signature = parse_signature(signature_text);
  if (!signature) {
    std::fprintf(stderr, "%s\n", signature.error().c_str());
    return 2;
  }
  // The file goes in by path, unlike the two small texts, which are read whole first.
  const auto verified = verify_file(*key, *signature, argv[1]);
  if (!verified) {
    std::fprintf(stderr, "%s\n", verified.error().c_str());
    return 1;
  }
  // The trusted comment is printed only on this path, after its own signature has been checked
  // too.
  std::printf("Signature and comment signature verified\nTrusted comment: %s\n",
              signature->trusted_comment.c_str());
  return 0;
}
