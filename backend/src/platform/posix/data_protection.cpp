// Per-user data protection: a secret box whose key lives in a file only the
// user can read, beside the store files.
#include "platform/data_protection.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

#include "base/base64.hpp"
#include "platform/posix/unique_fd.hpp"

namespace halvicor::platform {
namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Reads may return fewer bytes than asked, so this loops until `size` is reached. The file ending
// earlier is a failure, which is how user_key notices a key file that is too short.
bool read_exact(int fd, unsigned char* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    auto n = ::read(fd, out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool write_exact(int fd, const unsigned char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    auto n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads the user's key, creating it on first use. The file is made with
// O_EXCL and mode 0600 and never opened through a link; a key file that others
// could read is refused rather than trusted.
Result<Key> user_key(const std::filesystem::path& folder) {
  auto path = folder / ".data-protection-key";
  Key key{};
  // The second round serves the case where another process creates the file between the two opens:
  // O_EXCL then fails with EEXIST and the file is opened for reading again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    UniqueFd existing(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (existing.get() >= 0) {
      struct stat st {};
      // Checked on the open descriptor, not on the path, so the file examined is the one read. The
      // mask 077 covers all group and other permissions: 0600 passes, 0640 does not.
      if (::fstat(existing.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
          (st.st_mode & 077) != 0) {
        return Result<Key>::failure("the data protection key file is not private to this user");
      }
      if (!read_exact(existing.get(), key.data(), key.size())) {
        return Result<Key>::failure("the data protection key file is damaged");
      }
      return key;
    }
    UniqueFd created(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (created.get() < 0) {
      if (errno == EEXIST) continue;  // another process made it first: read theirs
      return Result<Key>::failure("could not create the data protection key file");
    }
    crypto_secretbox_keygen(key.data());
    // The key is on disk before anything is encrypted with it; a partly written file is removed so
    // that the next call does not find it damaged.
    if (!write_exact(created.get(), key.data(), key.size()) || ::fsync(created.get()) != 0) {
      ::unlink(path.c_str());
      return Result<Key>::failure("could not write the data protection key file");
    }
    return key;
  }
  // Reached when the file exists but cannot be opened for reading in either round, for example
  // because the name is a symbolic link, which O_NOFOLLOW refuses.
  return Result<Key>::failure("could not read the data protection key file");
}

}  // namespace

Result<std::string> protect_text(const std::filesystem::path& user_folder, std::string_view plain) {
  if (sodium_init() < 0) return Result<std::string>::failure("data protection is not available");
  auto key = user_key(user_folder);
  if (!key.ok()) return Result<std::string>::failure(key.error());
  // Laid out as nonce, then authentication tag and ciphertext. A 5-byte text takes 24 + 16 + 5 =
  // 45 bytes before base64.
  std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
  // A nonce must not repeat under the same key, so each call draws a new one; the same text
  // therefore protects to a different result each time. It need not be secret and is stored in
  // front.
  randombytes_buf(sealed.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), sealed.data(),
                        key.value().data());
  // Wipes this copy of the key from memory as soon as it has been used.
  sodium_memzero(key.value().data(), key.value().size());
  return std::string(kProtectedPrefix) +
         encode_base64(std::string_view(reinterpret_cast<const char*>(sealed.data()), sealed.size()));
}

Result<std::string> unprotect_text(const std::filesystem::path& user_folder, std::string_view protected_text) {
  if (!protected_text.starts_with(kProtectedPrefix)) return Result<std::string>::failure("the text is not protected");
  if (sodium_init() < 0) return Result<std::string>::failure("data protection is not available");
  const auto decoded = decode_base64(protected_text.substr(kProtectedPrefix.size()));
  // An empty text still has a nonce and a tag, 40 bytes in all. Anything shorter is refused here,
  // which also keeps the unsigned subtraction for `plain` below from wrapping around.
  if (!decoded || decoded->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    return Result<std::string>::failure("the protected text is damaged");
  }
  const auto* sealed = reinterpret_cast<const unsigned char*>(decoded->data());
  const auto sealed_size = decoded->size();
  // With no key file present this makes a new key, and a text sealed under an earlier key then
  // fails to open.
  auto key = user_key(user_folder);
  if (!key.ok()) return Result<std::string>::failure(key.error());
  std::string plain(sealed_size - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  // The tag is verified as part of opening, so a changed text or a different key gives a non-zero
  // result, not garbled output.
  int opened =
      crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), sealed + crypto_secretbox_NONCEBYTES,
                                 sealed_size - crypto_secretbox_NONCEBYTES, sealed, key.value().data());
  // Done before the result is looked at, so the key is wiped on failure too.
  sodium_memzero(key.value().data(), key.value().size());
  if (opened != 0) return Result<std::string>::failure("the protected text does not open for this user");
  return plain;
}

}  // namespace halvicor::platform
