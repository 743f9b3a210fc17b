/*
 * Issues tokens for a set of match IDs and turns a token back into its ticket while it is valid.
 * ticket_matches picks the IDs from the last run or the archive, issue stores them under a new
 * token, and open checks the token on each use. Tickets live only in this object's map, and issue
 * is the one place that removes them.
 */
#include "tickets/ticket_book.h"

#include "common/errors.h"
#include "platform/crypto.h"

namespace replay_collector {

namespace {

constexpr std::string_view TICKET_EXPIRED =
    "업로드 요청이 만료됐습니다. 수집기에서 다시 눌러주세요.";
constexpr std::string_view ALREADY_CLAIMED = "이미 처리한 업로드 요청입니다.";

// The last run's "match_ids" when it has any, else the archive's last IDs.
std::vector<std::string> candidates(const std::optional<common::Json>& last_result,
                                    const ArchiveIndex& entries) {
  std::vector<std::string> ids;
  if (last_result && last_result->is_object()) {
    const auto found = last_result->find("match_ids");
    if (found != last_result->end() && found->is_array() && !found->empty()) {
      for (const common::Json& id : *found) {
        if (id.is_string()) ids.push_back(id.get<std::string>());
      }
      // A non-empty list settles the choice even when none of its IDs is usable; the archive is
      // not consulted then.
      return ids;
    }
  }
  return entries.last_ids(TICKET_MATCHES);
}

}  // namespace

std::string TicketBook::issue(std::vector<std::string> ids, std::string folder, double now) {
  std::string token = platform::random_token();
  std::erase_if(tickets_, [now](const auto& item) { return item.second.expires <= now; });
  // Issued at 100, a ticket expires at 400: it opens at 399.9 and is refused at exactly 400.
  tickets_[token] = UploadTicket{now + TICKET_SECONDS, std::move(ids), false, std::move(folder)};
  return token;
}

const UploadTicket& TicketBook::open(std::string_view token, std::string_view folder, double now,
                                     bool claim) {
  // Every stored token is compared in full, so the time taken does not tell
  // how much of a guess was right.
  UploadTicket* ticket = nullptr;
  for (auto& [stored, candidate] : tickets_) {
    if (platform::constant_time_equal(stored, token)) ticket = &candidate;
  }
  // An unknown token, an expired ticket and a changed folder all get the same message.
  if (!ticket || ticket->expires <= now || ticket->folder != folder) {
    throw common::ValidationError(std::string(TICKET_EXPIRED));
  }
  // Opening without `claim` still works on a claimed ticket.
  if (claim) {
    if (ticket->claimed) throw common::ValidationError(std::string(ALREADY_CLAIMED));
    ticket->claimed = true;
  }
  // The reference points into the map and dangles once a later issue erases the ticket.
  return *ticket;
}

std::vector<std::string> ticket_matches(const std::optional<common::Json>& last_result,
                                        const ArchiveIndex& entries) {
  std::vector<std::string> ids;
  for (std::string& id : candidates(last_result, entries)) {
    // Only archived IDs count towards the limit: of 60 candidates with 5 not archived, the first
    // 50 of the remaining 55 are kept.
    if (ids.size() == TICKET_MATCHES) break;
    if (entries.contains(id)) ids.push_back(std::move(id));
  }
  return ids;
}

}  // namespace replay_collector
