/*
 * Gets the icon the Windows shell shows for a file and turns it into raw pixels. ShellIcons asks
 * the shell for the icon, and draw_into_bitmap paints it into a memory bitmap whose bytes are
 * copied out. Failures after the path is widened give an empty result, and the unique_ptr handles
 * free the system objects on each way out.
 */
#include "platform/file_icon.hpp"

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <type_traits>

#include "platform/windows/wide.hpp"

namespace halvicor::platform {
namespace {

struct IconDeleter {
  void operator()(HICON icon) const noexcept { ::DestroyIcon(icon); }
};
struct DcDeleter {
  void operator()(HDC dc) const noexcept { ::DeleteDC(dc); }
};
struct BitmapDeleter {
  void operator()(HBITMAP bitmap) const noexcept { ::DeleteObject(bitmap); }
};
using IconHandle = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;
using DcHandle = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;
using BitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;

// The screen context is only borrowed to match its format and goes back with ReleaseDC; the memory
// context belongs to the caller and ends with DeleteDC.
DcHandle screen_compatible_dc() {
  HDC screen = ::GetDC(nullptr);
  DcHandle memory(::CreateCompatibleDC(screen));
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  return memory;
}

std::optional<IconPixels> draw_into_bitmap(HICON icon) {
  DcHandle dc = screen_compatible_dc();
  if (!dc) return std::nullopt;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = static_cast<LONG>(kIconSide);
  info.bmiHeader.biHeight = -static_cast<LONG>(kIconSide);  // rows from the top
  info.bmiHeader.biPlanes = 1;
  // At 32 bits a row is always a multiple of 4 bytes, so rows follow each other without padding,
  // each pixel as blue, green, red, alpha.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  BitmapHandle bitmap(::CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || bits == nullptr) return std::nullopt;

  // The old bitmap is selected back after drawing because a bitmap still selected into a context
  // cannot be deleted. GdiFlush finishes queued drawing before the bits are read directly.
  HGDIOBJ previous = ::SelectObject(dc.get(), bitmap.get());
  ::DrawIconEx(dc.get(), 0, 0, icon, static_cast<int>(kIconSide), static_cast<int>(kIconSide), 0, nullptr, DI_NORMAL);
  ::SelectObject(dc.get(), previous);
  ::GdiFlush();

  IconPixels pixels{};
  // The bits belong to the bitmap and vanish with it, so they are copied.
  std::memcpy(pixels.data(), bits, pixels.size());
  return pixels;
}

class ShellIcons final : public IconSource {
 public:
  std::optional<IconPixels> draw_file_icon(const std::string& path) override {
    // The shell's file information needs COM on the calling thread; an earlier
    // initialisation of this thread in another mode is fine as it is.
    (void)::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    std::wstring wide_path = widen(path);
    SHFILEINFOW file_info{};
    if (::SHGetFileInfoW(wide_path.c_str(), 0, &file_info, sizeof(file_info), SHGFI_ICON) == 0 ||
        file_info.hIcon == nullptr) {
      return std::nullopt;
    }
    // The shell hands over ownership of the icon, so it has to be destroyed here.
    IconHandle icon(file_info.hIcon);
    return draw_into_bitmap(icon.get());
  }
};

}  // namespace

IconSource& system_icon_source() {
  static ShellIcons source;
  return source;
}

}  // namespace halvicor::platform
