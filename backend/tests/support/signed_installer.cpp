/*
 * Builds a small file that is both a Windows image and a shell script, and signs it with a
 * certificate chain made on the spot. CodeSigningPki runs openssl to create the authority and the
 * signer; script_installer_image lays out headers and one section by hand; sign_image passes the
 * result through osslsigncode, and tamper then damages the signed bytes. The layout constants tie
 * these together: headers and section each fill exactly one 0x200-byte block, which tamper relies
 * on to find the section's end.
 */
#include "support/signed_installer.hpp"

#include <array>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/child_process.hpp"
#include "support/temp_folder.hpp"

namespace halvicor::testing {
namespace {

namespace fs = std::filesystem;

// Arguments go as a list, without a shell, so paths need no quoting. The child's output is
// discarded, so the exception names only the program and its first argument.
void run(const fs::path& program, const std::vector<std::string>& arguments) {
  using platform::ChildStream;
  auto child = platform::ChildProcess::start(
      program, arguments, {ChildStream::null_device, ChildStream::null_device, ChildStream::null_device});
  if (!child.ok()) throw std::runtime_error("could not start " + program.string() + ": " + child.error());
  auto code = child.value().wait();
  if (!code.ok() || code.value() != 0) throw std::runtime_error(program.string() + " " + arguments.at(0) + " failed");
}

void write_file(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

template <class T>
void put(std::string& image, std::size_t at, T value) {
  // Writes the lowest byte first, as PE fields require: 0x8664 becomes 64 86. The position is not
  // checked, so the field must lie inside the image.
  for (std::size_t i = 0; i < sizeof(T); ++i) image[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The shell ends the here-document only at a line that holds exactly this word, so the headers
// must not contain such a line.
constexpr std::string_view kHeredocEnd = "END_OF_PE_HEADERS";
constexpr std::size_t kPeHeader = 0x40;
// The 4-byte signature and the 20-byte file header come first, which puts this at 88 and the
// section table at 88 + 240 = 328.
constexpr std::size_t kOptionalHeader = kPeHeader + 24;
constexpr std::size_t kOptionalHeaderSize = 240;  // PE32+ with 16 data directories
constexpr std::size_t kSectionTable = kOptionalHeader + kOptionalHeaderSize;
constexpr std::size_t kFileAlignment = 0x200;
constexpr std::size_t kSectionAlignment = 0x1000;

}  // namespace

CodeSigningPki::CodeSigningPki(const fs::path& folder)
    : ca_file(folder / "signing-ca.pem"),
      signer_certificate(folder / "signer.pem"),
      signer_key(folder / "signer-key.pem") {
  const fs::path openssl = "/usr/bin/openssl";
  auto ca_key = folder / "signing-ca-key.pem";
  // The keys are written without a passphrase (-nodes), as nobody can answer a prompt. This first
  // call makes the self-signed authority that certifies the signer below.
  run(openssl, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                ca_key.string(), "-out", ca_file.string(), "-days", "2", "-subj", "/CN=Halvicor Test Signing CA",
                "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
  auto request = folder / "signer.csr";
  run(openssl, {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", signer_key.string(),
                "-out", request.string(), "-subj", "/CN=Halvicor Test Signer"});
  auto extensions = folder / "signer.ext";
  // Marks the signer as a non-authority whose key is meant for code signing; the x509 step copies
  // these lines into the certificate.
  write_file(extensions,
             "basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n");
  run(openssl, {"x509", "-req", "-in", request.string(), "-CA", ca_file.string(), "-CAkey", ca_key.string(),
                "-CAcreateserial", "-out", signer_certificate.string(), "-days", "2", "-extfile", extensions.string()});
}

std::string script_installer_image(std::string_view script) {
  // Headers: a first line the shell reads as `MZ=1 :` with a here-document
  // that swallows the binary headers, then the PE headers themselves.
  std::string image(kFileAlignment, '\0');
  // "MZ" is at once the DOS magic number and a shell variable name. The quotes round the end word
  // stop the shell from expanding anything in the binary headers.
  std::string first_line = "MZ=1 :<<'" + std::string(kHeredocEnd) + "'\n";
  image.replace(0, first_line.size(), first_line);
  // The first line takes 28 bytes, so spaces fill bytes 28 to 59, up to the header offset field.
  for (std::size_t i = first_line.size(); i < 0x3C; ++i) image[i] = ' ';
  put<std::uint32_t>(image, 0x3C, kPeHeader);  // e_lfanew

  // The length is given because the literal would otherwise end at its first NUL.
  image.replace(kPeHeader, 4, std::string("PE\0\0", 4));
  put<std::uint16_t>(image, kPeHeader + 4, 0x8664);  // machine: x86-64
  put<std::uint16_t>(image, kPeHeader + 6, 1);       // sections
  put<std::uint16_t>(image, kPeHeader + 20, kOptionalHeaderSize);
  put<std::uint16_t>(image, kPeHeader + 22, 0x0022);  // executable, large-address aware

  const std::size_t o = kOptionalHeader;
  put<std::uint16_t>(image, o + 0, 0x20B);               // PE32+
  put<std::uint32_t>(image, o + 4, kFileAlignment);      // size of code
  put<std::uint32_t>(image, o + 16, kSectionAlignment);  // entry point
  put<std::uint32_t>(image, o + 20, kSectionAlignment);  // base of code
  put<std::uint64_t>(image, o + 24, 0x140000000ULL);     // image base
  put<std::uint32_t>(image, o + 32, kSectionAlignment);
  put<std::uint32_t>(image, o + 36, kFileAlignment);
  put<std::uint16_t>(image, o + 40, 6);                      // operating system version
  put<std::uint16_t>(image, o + 48, 6);                      // subsystem version
  // One page for the headers and one for the section, 0x2000 bytes in memory.
  put<std::uint32_t>(image, o + 56, 2 * kSectionAlignment);  // size of image
  put<std::uint32_t>(image, o + 60, kFileAlignment);         // size of headers
  put<std::uint16_t>(image, o + 68, 3);                      // console subsystem
  put<std::uint16_t>(image, o + 70, 0x8160);
  put<std::uint64_t>(image, o + 72, 0x100000);
  put<std::uint64_t>(image, o + 80, 0x1000);
  put<std::uint64_t>(image, o + 88, 0x100000);
  put<std::uint64_t>(image, o + 96, 0x1000);
  put<std::uint32_t>(image, o + 108, 16);  // data directories

  const std::size_t s = kSectionTable;
  image.replace(s, 5, ".text");
  put<std::uint32_t>(image, s + 8, kSectionAlignment);   // virtual size
  put<std::uint32_t>(image, s + 12, kSectionAlignment);  // virtual address
  put<std::uint32_t>(image, s + 16, kFileAlignment);     // raw size
  put<std::uint32_t>(image, s + 20, kFileAlignment);     // raw offset
  put<std::uint32_t>(image, s + 36, 0x60000020);         // code, readable, executable

  // The section: the end of the here-document, the script, and filler that
  // the shell never reaches because the script ends with exit.
  std::string section = "\n" + std::string(kHeredocEnd) + "\n" + std::string(script) + "\nexit $?\n";
  // The fixed lines take 28 of the 512 bytes, which leaves 484 for the script.
  if (section.size() > kFileAlignment) throw std::runtime_error("installer script too long");
  // Padding makes the section match the raw size in its header, so the whole image is 1024 bytes.
  // Exit also keeps the shell from reading a signature appended later.
  section.resize(kFileAlignment, '#');
  return image + section;
}

std::string sign_image(const CodeSigningPki& pki, std::string_view image, const fs::path& folder) {
  auto unsigned_file = folder / "unsigned-installer.exe";
  auto signed_file = folder / "signed-installer.exe";
  write_file(unsigned_file, image);
  // Clears the result of an earlier call in the same folder, so old output is not in the way.
  fs::remove(signed_file);
  run("/usr/bin/osslsigncode", {"sign", "-certs", pki.signer_certificate.string(), "-key", pki.signer_key.string(),
                                "-in", unsigned_file.string(), "-out", signed_file.string()});
  return read_file(signed_file);
}

std::string tamper(std::string signed_image) {
  // Offset 1023. The signature is appended after the section, so this byte is covered by the
  // signed hash, while the script itself still runs unchanged. A shorter input makes at() throw.
  signed_image.at(2 * kFileAlignment - 1) ^= 0x01;  // the last filler byte of the section
  return signed_image;
}

}  // namespace halvicor::testing
