// The executable's resources and PE header, and the default window icon.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/windows/win32_handle.h"
#include "platform/windows/win32_icon.h"

namespace kavren::win32 {
namespace {

std::wstring app_path() {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"kavren-ai.exe";
}

// The executable as a resource-only module.
class AppResources : public testing::Test {
 protected:
  void SetUp() override {
    module_.reset(LoadLibraryExW(app_path().c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(module_) << "cannot load " << GetLastError();
  }
  std::string resource(const wchar_t* type, const wchar_t* name) const {
    HRSRC found = FindResourceW(module_.get(), name, type);
    if (found == nullptr) return {};
    const auto* data = static_cast<const char*>(LockResource(LoadResource(module_.get(), found)));
    return std::string(data, SizeofResource(module_.get(), found));
  }
  Library module_;
};

BOOL CALLBACK collect_type(HMODULE, LPWSTR type, LONG_PTR out) {
  reinterpret_cast<std::set<ULONG_PTR>*>(out)->insert(reinterpret_cast<ULONG_PTR>(type));
  return TRUE;
}

BOOL CALLBACK collect_language(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR out) {
  reinterpret_cast<std::set<WORD>*>(out)->insert(language);
  return TRUE;
}

TEST_F(AppResources, HoldOnlyIconsManifestAndVersion) {
  std::set<ULONG_PTR> types;
  EnumResourceTypesW(module_.get(), collect_type, reinterpret_cast<LONG_PTR>(&types));
  std::set<ULONG_PTR> expected = {reinterpret_cast<ULONG_PTR>(RT_MANIFEST),
                                  reinterpret_cast<ULONG_PTR>(RT_VERSION)};
#ifdef KAVREN_HAS_APP_ICON
  expected.insert(reinterpret_cast<ULONG_PTR>(RT_ICON));
  expected.insert(reinterpret_cast<ULONG_PTR>(RT_GROUP_ICON));
#endif
  EXPECT_EQ(types, expected);
  for (ULONG_PTR type : types) {
    std::set<WORD> languages;
    EnumResourceLanguagesW(module_.get(), reinterpret_cast<LPCWSTR>(type),
                           type == reinterpret_cast<ULONG_PTR>(RT_GROUP_ICON)
                               ? MAKEINTRESOURCEW(32512)
                               : MAKEINTRESOURCEW(1),
                           collect_language, reinterpret_cast<LONG_PTR>(&languages));
    EXPECT_EQ(languages, std::set<WORD>{1033}) << type;
  }
}

TEST_F(AppResources, ManifestAsksOnlyForCommonControls6) {
  const std::string manifest = resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
  EXPECT_EQ(manifest.size(), 334u);
  for (const char* part : {"urn:schemas-microsoft-com:asm.v1", "manifestVersion=\"1.0\"",
                           "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
                           "processorArchitecture=\"*\"", "publicKeyToken=\"6595b64144ccf1df\"",
                           "language=\"*\"", "type=\"win32\""}) {
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  }
  for (const char* absent : {"dpiAware", "requestedExecutionLevel", "supportedOS", "trustInfo"}) {
    EXPECT_EQ(manifest.find(absent), std::string::npos) << absent;
  }
}

// One node of a version block: key, value bytes and children.
struct VersionNode {
  std::wstring key;
  std::string value;
  WORD type = 0;
  std::vector<VersionNode> children;
};

VersionNode parse_version(const BYTE* base, std::size_t offset) {
  const auto align = [](std::size_t at) { return (at + 3) & ~std::size_t{3}; };
  WORD length, value_length, type;
  std::memcpy(&length, base + offset, 2);
  std::memcpy(&value_length, base + offset + 2, 2);
  std::memcpy(&type, base + offset + 4, 2);
  VersionNode node;
  node.type = type;
  node.key = reinterpret_cast<const wchar_t*>(base + offset + 6);
  std::size_t at = align(offset + 6 + (node.key.size() + 1) * 2);
  const std::size_t value_bytes = type == 1 ? value_length * 2u : value_length;
  node.value.assign(reinterpret_cast<const char*>(base + at), value_bytes);
  at = align(at + value_bytes);
  while (at < offset + length) {
    node.children.push_back(parse_version(base, at));
    WORD child_length;
    std::memcpy(&child_length, base + at, 2);
    at = align(at + child_length);
  }
  return node;
}

std::wstring wide_value(const std::string& bytes) {
  std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

TEST(AppVersion, BlockHoldsExactlyTheListedFields) {
  const std::wstring path = app_path();
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixed_size = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_size));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010007u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00040000u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010007u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00040000u);
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, 0x40004u);
  EXPECT_EQ(fixed->dwFileType, 1u);
  EXPECT_EQ(fixed->dwFileSubtype, 0u);
  EXPECT_EQ(fixed->dwFileDateMS, 0u);
  EXPECT_EQ(fixed->dwFileDateLS, 0u);

  const VersionNode root = parse_version(block.data(), 0);
  EXPECT_EQ(root.key, L"VS_VERSION_INFO");
  ASSERT_EQ(root.children.size(), 2u);
  const VersionNode& strings = root.children[0];
  EXPECT_EQ(strings.key, L"StringFileInfo");
  ASSERT_EQ(strings.children.size(), 1u);
  EXPECT_EQ(strings.children[0].key, L"000004b0");
  const std::pair<std::wstring, std::wstring> expected[] = {{L"CompanyName", L"Kavren AI"},
                                                            {L"FileDescription", L"Kavren AI"},
                                                            {L"FileVersion", L"1.7.4"},
                                                            {L"ProductName", L"Kavren AI"},
                                                            {L"ProductVersion", L"1.7.4"}};
  const auto& table = strings.children[0].children;
  ASSERT_EQ(table.size(), std::size(expected));
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].key, expected[i].first);
    EXPECT_EQ(wide_value(table[i].value), expected[i].second);
  }
  const VersionNode& vars = root.children[1];
  EXPECT_EQ(vars.key, L"VarFileInfo");
  ASSERT_EQ(vars.children.size(), 1u);
  EXPECT_EQ(vars.children[0].key, L"Translation");
  EXPECT_EQ(vars.children[0].value, std::string("\x00\x00\xB0\x04", 4));  // neutral, code page 1200
}

TEST(AppHeader, GuiSubsystemWithTheSecurityFlagsAndA1MiBStack) {
  std::ifstream file(app_path().c_str(), std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), sizeof(IMAGE_DOS_HEADER));
  IMAGE_DOS_HEADER dos;
  std::memcpy(&dos, bytes.data(), sizeof dos);
  ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
  IMAGE_NT_HEADERS64 nt;
  ASSERT_LE(static_cast<std::size_t>(dos.e_lfanew) + sizeof nt, bytes.size());
  std::memcpy(&nt, bytes.data() + dos.e_lfanew, sizeof nt);
  ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
  EXPECT_EQ(nt.FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
  EXPECT_EQ(nt.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
  EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
  EXPECT_EQ(nt.OptionalHeader.MajorSubsystemVersion, 6);
  EXPECT_EQ(nt.OptionalHeader.MinorSubsystemVersion, 0);
  EXPECT_EQ(nt.OptionalHeader.MajorOperatingSystemVersion, 6);
  const WORD flags = nt.OptionalHeader.DllCharacteristics;
  for (WORD flag :
       {IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA, IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE,
        IMAGE_DLLCHARACTERISTICS_NX_COMPAT, IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE}) {
    EXPECT_TRUE(flags & flag) << std::hex << flag;
  }
  EXPECT_EQ(nt.OptionalHeader.SizeOfStackReserve, 1024u * 1024u);
}

#ifdef KAVREN_HAS_APP_ICON
std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  return (std::uint32_t{static_cast<std::uint8_t>(bytes[at])} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 1])} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 2])} << 8) |
         static_cast<std::uint8_t>(bytes[at + 3]);
}

TEST_F(AppResources, IconGroupHoldsSixPngImagesInOrder) {
  const std::string group = resource(RT_GROUP_ICON, MAKEINTRESOURCEW(32512));
  ASSERT_EQ(group.size(), 6u + 6u * 14u);
  WORD header[3];
  std::memcpy(header, group.data(), 6);
  EXPECT_EQ(header[0], 0);
  EXPECT_EQ(header[1], 1);
  ASSERT_EQ(header[2], 6);
  const unsigned sides[] = {16, 24, 32, 48, 64, 256};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const char* entry = group.data() + 6 + 14 * i;
    const auto byte = [&](int at) { return static_cast<std::uint8_t>(entry[at]); };
    EXPECT_EQ(byte(0), sides[i] & 0xFF);  // 256 is written as 0
    EXPECT_EQ(byte(1), sides[i] & 0xFF);
    EXPECT_EQ(byte(2), 0);
    WORD planes, bits, id;
    DWORD bytes;
    std::memcpy(&planes, entry + 4, 2);
    std::memcpy(&bits, entry + 6, 2);
    std::memcpy(&bytes, entry + 8, 4);
    std::memcpy(&id, entry + 12, 2);
    EXPECT_EQ(planes, 1);
    EXPECT_EQ(bits, 32);
    EXPECT_EQ(id, i + 1);

    const std::string png = resource(RT_ICON, MAKEINTRESOURCEW(id));
    ASSERT_EQ(png.size(), bytes);
    ASSERT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    EXPECT_EQ(big_endian(png, 16), sides[i]);  // IHDR width and height
    EXPECT_EQ(big_endian(png, 20), sides[i]);
    EXPECT_EQ(png[24], 8);  // bit depth
    EXPECT_EQ(png[25], 6);  // RGBA
    EXPECT_EQ(png[28], 0);  // not interlaced
    std::vector<std::string> chunks;
    for (std::size_t at = 8; at + 8 <= png.size();) {
      chunks.push_back(png.substr(at + 4, 4));
      at += 12 + big_endian(png, at);
    }
    EXPECT_EQ(chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  }
}

TEST(DefaultWindowIcon, LoadsGroup32512AtTheLargeIconSize) {
  // This test program carries the same resources as the executable.
  const auto icon = load_default_window_icon();
  ASSERT_TRUE(icon.has_value());
  const int side = GetSystemMetrics(SM_CXICON);
  EXPECT_EQ(icon->width, static_cast<std::uint32_t>(side > 0 ? side : 32));
  EXPECT_EQ(icon->height, static_cast<std::uint32_t>(
                              GetSystemMetrics(SM_CYICON) > 0 ? GetSystemMetrics(SM_CYICON) : 32));
  ASSERT_EQ(icon->rgba.size(), std::size_t{icon->width} * icon->height * 4);
  // The rounded corner is transparent, the middle of the tile opaque, and
  // the orange sparkle comes out as red-heavy pixels (R, G, B order).
  EXPECT_EQ(icon->rgba[3], 0);
  bool opaque_white = false, orange = false;
  for (std::size_t i = 0; i < icon->rgba.size(); i += 4) {
    const auto* p = &icon->rgba[i];
    opaque_white = opaque_white || (p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255);
    orange = orange || (p[0] > 0xF0 && p[1] > 0x50 && p[1] < 0x90 && p[2] < 0x40 && p[3] == 255);
  }
  EXPECT_TRUE(opaque_white);
  EXPECT_TRUE(orange);
}
#endif

TEST(DefaultWindowIcon, AModuleWithoutTheGroupGivesNothing) {
  const auto icon = load_window_icon(GetModuleHandleW(L"kernel32.dll"), 32, 32);
  EXPECT_FALSE(icon.ok());
  EXPECT_FALSE(load_window_icon(nullptr, 32, 32).ok());
}

// Icons made here: a 4 x 2 colour image and a mask.
Icon make_icon(const std::uint8_t (&bgra)[8][4], const std::uint8_t mask_rows[2]) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = -2;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const GdiObject colour(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  std::memcpy(bits, bgra, sizeof bgra);
  // 1-bit rows are padded to 16 bits for CreateBitmap.
  const std::uint8_t mask_bits[4] = {mask_rows[0], 0, mask_rows[1], 0};
  const GdiObject mask(CreateBitmap(4, 2, 1, 1, mask_bits));
  ICONINFO parts{TRUE, 0, 0, static_cast<HBITMAP>(mask.get()), static_cast<HBITMAP>(colour.get())};
  return Icon(CreateIconIndirect(&parts));
}

TEST(IconImage, AlphaStaysWhenAnyIsSetAndChannelsComeOutAsRgba) {
  const std::uint8_t bgra[8][4] = {{10, 20, 30, 255}, {1, 2, 3, 128},   {0, 0, 0, 0},
                                   {40, 50, 60, 255}, {0, 0, 200, 255}, {0, 0, 0, 0},
                                   {7, 8, 9, 1},      {0, 0, 0, 0}};
  const std::uint8_t mask[2] = {0xF0, 0xF0};  // all transparent: must be ignored here
  const Icon icon = make_icon(bgra, mask);
  ASSERT_TRUE(icon);
  auto image = icon_image(icon.get(), 4, 2);
  ASSERT_TRUE(image.ok()) << image.error();
  ASSERT_EQ(image->rgba.size(), 32u);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(image->rgba[i * 4 + 0], bgra[i][2]);
    EXPECT_EQ(image->rgba[i * 4 + 1], bgra[i][1]);
    EXPECT_EQ(image->rgba[i * 4 + 2], bgra[i][0]);
    EXPECT_EQ(image->rgba[i * 4 + 3], bgra[i][3]);
  }
}

TEST(IconImage, WithoutAlphaTheMaskDecides) {
  const std::uint8_t bgra[8][4] = {{10, 20, 30, 0}, {1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0},
                                   {11, 12, 13, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  // Mask rows, most significant bit first: 1 (white) is transparent.
  const std::uint8_t mask[2] = {0b0101'0000, 0b1000'0000};
  const Icon icon = make_icon(bgra, mask);
  ASSERT_TRUE(icon);
  auto image = icon_image(icon.get(), 4, 2);
  ASSERT_TRUE(image.ok()) << image.error();
  const std::uint8_t alpha[8] = {255, 0, 255, 0, 0, 255, 255, 255};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(image->rgba[i * 4 + 3], alpha[i]) << i;
  EXPECT_EQ(image->rgba[0], 30);  // red first
  EXPECT_EQ(image->rgba[2], 10);
}

TEST(IconImage, MonochromeIconsAreRefused) {
  // A monochrome icon: AND mask above XOR mask, no colour bitmap.
  const std::uint8_t bits[8] = {0, 0, 0, 0, 0xFF, 0, 0xFF, 0};
  const GdiObject mask(CreateBitmap(4, 4, 1, 1, bits));
  ICONINFO parts{TRUE, 0, 0, static_cast<HBITMAP>(mask.get()), nullptr};
  const Icon icon(CreateIconIndirect(&parts));
  ASSERT_TRUE(icon);
  auto image = icon_image(icon.get(), 4, 2);
  ASSERT_FALSE(image.ok());
  EXPECT_EQ(image.error(), "monochrome icons are not supported");
}

TEST(ReadBitmapBits, CopiesTopDownBgraOrFails) {
  const std::uint32_t pixels[4] = {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00};
  const GdiObject bitmap(CreateBitmap(2, 2, 1, 32, pixels));
  auto bits = read_bitmap_bits(static_cast<HBITMAP>(bitmap.get()), 2, 2);
  ASSERT_TRUE(bits.ok()) << bits.error();
  ASSERT_EQ(bits->size(), 16u);
  EXPECT_EQ(std::memcmp(bits->data(), pixels, 16), 0);

  auto broken = read_bitmap_bits(nullptr, 2, 2);
  EXPECT_FALSE(broken.ok());
}

}  // namespace
}  // namespace kavren::win32
