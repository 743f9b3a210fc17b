#include "archive/settings_file.h"

#include "archive/archive_files.h"
#include "platform/utf8_path.h"

namespace replay_collector {

void write_settings_file(const std::filesystem::path& settings_path,
                         const std::filesystem::path& output) {
  atomic_json(settings_path, {{"version", 1}, {"output", platform::path_to_utf8(output)}});
}

}  // namespace replay_collector
