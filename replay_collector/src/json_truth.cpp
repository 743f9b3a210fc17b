/*
 * Reduces a JSON value to true or false by its type: null, false, zero and empty strings, arrays
 * or objects are false.
 */
#include "replay_collector/json_truth.h"

namespace replay_collector {

bool is_truthy(const common::Json& value) {
  switch (value.type()) {
    case common::Json::value_t::null:
      return false;
    case common::Json::value_t::boolean:
      return value.get<bool>();
    case common::Json::value_t::number_integer:
      return value.get<std::int64_t>() != 0;
    case common::Json::value_t::number_unsigned:
      return value.get<std::uint64_t>() != 0;
    case common::Json::value_t::number_float:
      // Negative zero equals 0.0 and is false; NaN differs from it and is true.
      return value.get<double>() != 0.0;
    case common::Json::value_t::string:
      // Only emptiness counts, so the texts 0 and false are true.
      return !value.get_ref<const std::string&>().empty();
    case common::Json::value_t::array:
    case common::Json::value_t::object:
      return !value.empty();
    default:
      return true;  // whole numbers beyond 64 bits are never zero
  }
}

}  // namespace replay_collector
