// The work that commands hand on, injected so that the command course can be
// tested with fakes. Every slot must be filled by the program's assembly.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/result.h"
#include "main/host.h"
#include "pc/action.h"
#include "pc/capture_exclusion.h"
#include "pc/clock.h"
#include "pc/environment.h"
#include "pc/files.h"
#include "pc/image_decoder.h"
#include "pc/image_encoder.h"
#include "pc/input.h"
#include "pc/opener.h"
#include "pc/processes.h"
#include "pc/registry.h"
#include "pc/screen.h"

namespace kavren {

struct Work {
  // Blocking work, run on the blocking pool, never on the main thread.
  std::function<Result<void>(Action action)> perform_action;
  std::function<Result<nlohmann::json>()> capture_preview;
  std::function<Result<nlohmann::json>()> capture_full;
  std::function<Result<nlohmann::json>(std::string query)> find_items;
  std::function<Result<nlohmann::json>(std::string path)> list_place;
  std::function<Result<void>(std::string name)> launch_program;
  std::function<Result<nlohmann::json>(std::string png)> paint_image;

  // pc_open_path after its arguments were read and the guard passed: the path
  // checks, the caption and the opener. Main thread, inline.
  std::function<Result<void>(Host& host, std::string path, std::optional<std::string> name)>
      open_path;

  // pc_begin after STOP was cleared and ACTIVE set: prepares and shows the
  // agent windows; the settle pause follows only on success. Worker thread;
  // may block up to its own time limit.
  std::function<Result<void>(Host& host)> begin;
  // pc_end after ACTIVE was cleared: hides the agent windows and brings the
  // main window back. Never fails. Worker thread.
  std::function<void(Host& host)> end;
};

// The desktop's facilities, one set for every slot. Each platform makes its
// own once at start-up; they must outlive every call of the work.
struct Facilities {
  const Input& input;
  const Screen& screen;
  const CaptureExclusion& capture_exclusion;
  const ImageEncoder& encoder;
  const ImageDecoder& decoder;
  const Environment& env;
  const Files& files;
  const Registry& registry;
  const Processes& processes;
  const Opener& opener;
  const Clock& clock;
};

// Every slot filled with the facilities.
Work make_work(const Facilities& pc);

}  // namespace kavren
