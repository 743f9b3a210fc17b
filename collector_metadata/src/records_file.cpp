#include "records_file.h"

#include <stdexcept>
#include <system_error>

#include "common/errors.h"
#include "common/json_write.h"
#include "common/system_error_text.h"
#include "messages.h"

namespace collector_metadata {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail_to_read(const std::error_code& error) {
  throw common::IoError("수집자 기록 파일을 읽지 못했습니다: " + common::error_text(error));
}

// A record stands at this depth of the file: top level, "records".
constexpr int RECORD_DEPTH = 2;

}  // namespace

void load_records(const fs::path& path, const common::MapReading& reading) {
  std::error_code error;
  const auto status = fs::symlink_status(path, error);
  if (status.type() == fs::file_type::not_found) return;
  if (error) fail_to_read(error);
  // Reading a folder as a stream yields no bytes instead of an error.
  if (fs::is_directory(path, error)) fail_to_read(std::make_error_code(std::errc::is_a_directory));

  switch (common::read_map_file(path, "records", reading)) {
    case common::MapMember::found:
      return;
    case common::MapMember::not_an_object:
      throw common::ValidationError(std::string(messages::RECORDS_UNREADABLE));
    default:
      // Not a validation error: this file was not written by the store at all.
      throw std::runtime_error("수집자 기록 파일에 \"records\" 항목이 없습니다.");
  }
}

std::string record_text(const common::Json& record) {
  std::string text;
  common::append_file_text(text, record, RECORDS_LINE_END, RECORD_DEPTH);
  return text;
}

}  // namespace collector_metadata
