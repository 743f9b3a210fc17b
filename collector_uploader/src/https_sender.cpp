// Kept apart from `send` so that code tested against fake clients does not
// link the system's HTTPS client.
#include <memory>

#include "collector_uploader/upload_sender.h"

namespace collector_uploader {

Sender make_https_sender() {
  std::shared_ptr<platform::HttpClient> client = platform::make_http_client();
  return [client](const common::Json& config, const common::Json& body) {
    return send(*client, platform::user_data_protection(), config, body);
  };
}

}  // namespace collector_uploader
