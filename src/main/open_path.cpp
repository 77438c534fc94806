/*
 * Checks a path that a page asked to open, then hands it to the opener. The path must be absolute
 * and must resolve to a canonical form. A non-directory must not have a blocked extension, and a
 * program file must lie under one of the scan roots. When the overlay window exists, it is told of
 * the launch before the opener runs.
 */
#include "main/open_path.h"

#include <array>

#include "core/text.h"
#include "pc/folders.h"
#include "pc/paths.h"

namespace kavren {
namespace {

constexpr std::array<std::string_view, 4> PROGRAM_EXTENSIONS = {"exe", "lnk", "url", "appref-ms"};

bool is_program(Flavour flavour, std::string_view canonical) {
  // A missing extension becomes empty, which matches nothing; lower-casing lets "EXE" match "exe".
  std::string ext = to_lower_ascii(path_extension(flavour, canonical).value_or(""));
  for (std::string_view p : PROGRAM_EXTENSIONS) {
    if (ext == p) return true;
  }
  // Desktop entries start programs on Linux.
  return flavour == Flavour::linux && ext == "desktop";
}

bool inside_a_scan_root(const Environment& env, const Files& files, std::string_view canonical) {
  for (const ScanRoot& root : scan_roots(env, files)) {
    // A root that cannot be made canonical is skipped, and the check compares canonical forms on
    // both sides.
    Result<std::string> root_canonical = files.canonical(root.path);
    if (root_canonical && path_starts_with(env.flavour(), canonical, *root_canonical)) return true;
  }
  return false;
}

}  // namespace

Result<void> open_path(const Environment& env, const Files& files, Host& host, std::string path,
                       std::optional<std::string> name) {
  const Flavour flavour = env.flavour();
  const std::string trimmed(trim_white_space(path));
  if (!is_absolute_path(flavour, trimmed)) return error("To'liq yo'l kerak");
  Result<std::string> canonical = files.canonical(trimmed);
  if (!canonical) return error("Fayl yoki papka topilmadi");
  // Directories skip both the extension check and the program check.
  if (files.kind(*canonical) != FileKind::directory) {
    if (is_blocked_extension(*canonical, flavour)) {
      return error("Bu turdagi faylni ochishga ruxsat yo'q");
    }
    // A program is refused when no scan root holds it, including when there are no roots at all.
    if (is_program(flavour, *canonical) && !inside_a_scan_root(env, files, *canonical)) {
      return error("Bu joydagi dasturni ochishga ruxsat yo'q");
    }
  }
  // The caption goes to the overlay before the opener runs, and its script result is dropped.
  if (host.has_window(OVERLAY_LABEL)) {
    (void)host.run_script(OVERLAY_LABEL, "window.aiAct && aiAct(-1,-1,'launch'," +
                                             js_string(name.value_or("")) + ")");
  }
  return host.opener().open(trimmed);
}

}  // namespace kavren
