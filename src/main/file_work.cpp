#include "main/file_work.h"

#include "main/open_path.h"
#include "pc/find.h"
#include "pc/launch.h"
#include "pc/list.h"
#include "pc/paint.h"

namespace kavren {

void fill_file_work(Work& work, const Facilities& pc) {
  work.find_items = [pc](std::string query) {
    return find_items(pc.env, pc.files, std::move(query));
  };
  work.list_place = [pc](std::string path) {
    return list_place(pc.env, pc.files, std::move(path));
  };
  work.launch_program = [pc](std::string name) {
    return launch_program(pc.env, pc.files, pc.registry, pc.processes, pc.opener, std::move(name));
  };
  work.paint_image = [pc](std::string png) {
    return paint_image(
        {pc.env, pc.files, pc.clock, pc.processes, pc.opener, pc.decoder, pc.encoder},
        std::move(png));
  };
  work.open_path = [pc](Host& host, std::string path, std::optional<std::string> name) {
    return open_path(pc.env, pc.files, host, std::move(path), std::move(name));
  };
}

}  // namespace kavren
