#pragma once
// Upload tickets: short-lived tokens that let the upload page list and fetch
// the exports of a few archived matches.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_index.h"
#include "common/json.h"

namespace replay_collector {

inline constexpr double TICKET_SECONDS = 300;
inline constexpr std::size_t TICKET_MATCHES = 50;

struct UploadTicket {
  double expires = 0;  // monotonic seconds
  std::vector<std::string> ids;
  bool claimed = false;
  std::string folder;  // archive folder at issue, as text
};

class TicketBook {
 public:
  // Forgets the tickets expired at `now`, then keeps a new one for `ids` and
  // `folder`, valid for TICKET_SECONDS; returns its token (48 hex digits).
  std::string issue(std::vector<std::string> ids, std::string folder, double now);

  // The ticket of `token` while it is valid: not expired at `now` and issued
  // for `folder`. With `claim` it is marked claimed, which it can be once.
  // Fails with ValidationError; a refusal changes nothing.
  const UploadTicket& open(std::string_view token, std::string_view folder, double now, bool claim);

  // Tickets kept, expired ones included until the next issue.
  std::size_t size() const { return tickets_.size(); }

 private:
  std::map<std::string, UploadTicket, std::less<>> tickets_;
};

// The match IDs a new ticket offers: those of the last run's "match_ids" when
// it has any, else the archive's last TICKET_MATCHES; only archived ones, at
// most TICKET_MATCHES.
std::vector<std::string> ticket_matches(const std::optional<common::Json>& last_result,
                                        const ArchiveIndex& entries);

}  // namespace replay_collector
