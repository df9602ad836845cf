/*
 * Opens real libraries through DynamicLibrary and checks three things: where their imports are
 * looked for, how a bare name is resolved, and when the library leaves the process. The probes use
 * GetModuleHandleW, which adds no reference and so does not keep a library loaded.
 */
#include "platform/dynamic_library.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/process_info.hpp"
#include "support/temp_folder.hpp"

namespace halvicor::platform {
namespace {

namespace fs = std::filesystem;

const fs::path kBin = current_executable_path().parent_path();

bool loaded(const std::variant<DynamicLibrary, SystemFailure>& opened) {
  return std::holds_alternative<DynamicLibrary>(opened);
}

TEST(WindowsDynamicLibrary, AbsolutePathFindsDependenciesInTheLibrarysOwnFolder) {
  // The library imports one that the build keeps out of every searched folder.
  testing::TempFolder folder;
  const auto library = folder.path() / L"wgbooster.dll";
  fs::copy_file(kBin / L"sdk-variants" / L"unloadable" / L"wgbooster.dll", library);
  // The file is there, but one of its imports is not. The same call succeeds once that import lies
  // beside it, so nothing else explains the failure.
  EXPECT_FALSE(loaded(DynamicLibrary::open(library)));

  fs::copy_file(kBin.parent_path() / L"standin-absent" / L"libhalvicor_standin_absent.dll",
                folder.path() / L"libhalvicor_standin_absent.dll");
  EXPECT_TRUE(loaded(DynamicLibrary::open(library)));
}

TEST(WindowsDynamicLibrary, BareNameIsLeftToTheSystemsSearch) {
  auto opened = DynamicLibrary::open(L"wgbooster.dll");
  ASSERT_TRUE(loaded(opened)) << "the folder of the program is searched";
  EXPECT_NE(::GetModuleHandleW((kBin / L"wgbooster.dll").c_str()), nullptr);
}

TEST(WindowsDynamicLibrary, LibraryIsFreedOnceWhenItsLastOwnerGoes) {
  const auto path = kBin / L"sdk-variants" / L"version-2.4.22.0" / L"wgbooster.dll";
  ASSERT_EQ(::GetModuleHandleW(path.c_str()), nullptr);
  {
    auto opened = DynamicLibrary::open(path);
    ASSERT_TRUE(loaded(opened));
    // After two moves three objects are destroyed at the end of the block, and just the last one
    // may free the library.
    DynamicLibrary moved = std::move(std::get<DynamicLibrary>(opened));
    DynamicLibrary assigned = std::move(moved);
    EXPECT_NE(::GetModuleHandleW(path.c_str()), nullptr);
  }
  EXPECT_EQ(::GetModuleHandleW(path.c_str()), nullptr);
}

}  // namespace
}  // namespace halvicor::platform
