// Adds signing/root.der (beside this program) to the machine's Root store,
// first removing the test roots of earlier runs, so that the trust check of
// the tests that run after it accepts what that root signed.
// windows.h first: wincrypt.h needs its types.
// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kTestRootPrefix[] = L"Halvicor Test Root";

std::wstring subject_name(PCCERT_CONTEXT certificate) {
  wchar_t name[256] = {};
  ::CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 256);
  return name;
}

}  // namespace

int wmain() {
  wchar_t own_path[MAX_PATH * 4];
  DWORD length = ::GetModuleFileNameW(nullptr, own_path, MAX_PATH * 4);
  std::wstring folder(own_path, length);
  folder.resize(folder.find_last_of(L'\\') + 1);
  std::ifstream in(std::filesystem::path(folder + L"signing\\root.der"), std::ios::binary);
  std::vector<BYTE> der((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (der.empty()) {
    std::fputs("no signing\\root.der beside the program\n", stderr);
    return 1;
  }

  HCERTSTORE store = ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
  if (store == nullptr) {
    std::fprintf(stderr, "cannot open the Root store: %lu\n", ::GetLastError());
    return 1;
  }
  std::vector<PCCERT_CONTEXT> earlier;
  for (PCCERT_CONTEXT c = nullptr; (c = ::CertEnumCertificatesInStore(store, c)) != nullptr;) {
    if (subject_name(c).starts_with(kTestRootPrefix)) earlier.push_back(::CertDuplicateCertificateContext(c));
  }
  for (PCCERT_CONTEXT c : earlier) ::CertDeleteCertificateFromStore(c);  // frees c
  bool added = ::CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()),
                                                  CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  DWORD error = ::GetLastError();
  ::CertCloseStore(store, 0);
  if (!added) {
    std::fprintf(stderr, "cannot add the test root: %lu\n", error);
    return 1;
  }
  return 0;
}
