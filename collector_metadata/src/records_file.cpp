#include "records_file.h"

#include <stdexcept>
#include <system_error>

#include "common/atomic_file.h"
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

}  // namespace

common::Json load_records(const fs::path& path) {
  std::error_code error;
  const auto status = fs::symlink_status(path, error);
  if (status.type() == fs::file_type::not_found) return common::Json::object();
  if (error) fail_to_read(error);
  // Reading a folder as a stream yields no bytes instead of an error.
  if (fs::is_directory(path, error)) fail_to_read(std::make_error_code(std::errc::is_a_directory));

  const common::Json document = common::parse_json(common::read_file(path));
  if (!document.is_object() || !document.contains("records")) {
    // Not a validation error: this file was not written by the store at all.
    throw std::runtime_error("수집자 기록 파일에 \"records\" 항목이 없습니다.");
  }
  const auto& records = document["records"];
  if (!records.is_object())
    throw common::ValidationError(std::string(messages::RECORDS_UNREADABLE));
  return records;
}

std::string records_file_text(const common::Json& records) {
  common::Json document = common::Json::object();
  document["version"] = 1;
  document["records"] = records;
  return common::to_file_text(document, common::LineEnd::lf);
}

}  // namespace collector_metadata
