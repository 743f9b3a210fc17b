// The ticket book on its own: what a ticket holds, its expiry and the moment
// expired tickets are forgotten. The collector's tests cover the rest.
#include "tickets/ticket_book.h"

#include <gtest/gtest.h>

#include "refusal.h"

namespace replay_collector {
namespace {

using test::refusal;

// The exact refusal texts. EXPIRED also answers an unknown token or a wrong folder, so the text
// alone doesn't tell those cases apart.
const std::string EXPIRED = "업로드 요청이 만료됐습니다. 수집기에서 다시 눌러주세요.";
const std::string CLAIMED = "이미 처리한 업로드 요청입니다.";

TEST(TicketBook, TicketHoldsItsMatchesFolderAndExpiry) {
  TicketBook book;
  const std::string token = book.issue({"match.a", "match.b"}, "/archive", 1000.0);
  // Passing false looks at the ticket without claiming it, so the claim further down is still the
  // first.
  const UploadTicket& ticket = book.open(token, "/archive", 1000.0, false);
  EXPECT_EQ(ticket.ids, (std::vector<std::string>{"match.a", "match.b"}));
  EXPECT_EQ(ticket.folder, "/archive");
  EXPECT_EQ(ticket.expires, 1300.0);
  EXPECT_FALSE(ticket.claimed);

  // Passing true claims the ticket, which works once; the same call repeated is refused.
  EXPECT_TRUE(book.open(token, "/archive", 1299.9, true).claimed);
  EXPECT_EQ(refusal([&] { book.open(token, "/archive", 1299.9, true); }), CLAIMED);
  // The expiry itself is already too late: 1299.9 passes, 1300.0 doesn't.
  EXPECT_EQ(refusal([&] { book.open(token, "/archive", 1300.0, false); }), EXPIRED);
  EXPECT_EQ(refusal([&] { book.open(token, "/other", 1000.0, false); }), EXPIRED);
}

TEST(TicketBook, ExpiredTicketsAreForgottenAtTheNextIssue) {
  TicketBook book;
  book.issue({"match.a"}, "/archive", 1000.0);
  // Issued 100 later than the first ticket, so it outlives it: 1400 against 1300.
  const std::string live = book.issue({"match.b"}, "/archive", 1100.0);
  // Refusing removes nothing; the next issue forgets what expired by then.
  EXPECT_EQ(refusal([&] { book.open("unknown", "/archive", 1300.0, false); }), EXPIRED);
  EXPECT_EQ(book.size(), 2u);
  const std::string next = book.issue({"match.c"}, "/archive", 1300.0);
  // One forgotten and one added leaves two again, so the opens below show which tickets remain.
  EXPECT_EQ(book.size(), 2u);
  EXPECT_EQ(book.open(live, "/archive", 1300.0, false).ids, std::vector<std::string>{"match.b"});
  EXPECT_EQ(book.open(next, "/archive", 1300.0, false).ids, std::vector<std::string>{"match.c"});
}

TEST(TicketMatches, LastRunOrTheArchiveTail) {
  ArchiveIndex entries;
  // Sixty entries make the tail of 50 start at match.11. Sorted as text it would start at
  // match.19, so insertion order matters here.
  for (int n = 1; n <= 60; ++n) entries.set("match." + std::to_string(n), common::Json::object());
  const auto last = [](const common::Json& ids) {
    return std::optional<common::Json>(common::Json{{"match_ids", ids}});
  };
  struct Case {
    const char* name;
    std::optional<common::Json> last_result;
    std::string first;
    std::size_t count;
  };
  // An empty request falls back to the tail, but a request whose matches aren't archived gives
  // nothing. In the mixed case match.x and the number 7 drop out, leaving match.9 and match.3.
  const Case cases[] = {
      {"no run yet", std::nullopt, "match.11", 50},
      {"a run that asked for nothing", last(common::Json::array()), "match.11", 50},
      {"a run's archived matches in its order", last({"match.9", "match.x", 7, "match.3"}),
       "match.9", 2},
      {"a run of nothing archived", last({"match.x"}), "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> ids = ticket_matches(c.last_result, entries);
    // ASSERT ends the test on a wrong count, so front() is never called on an empty list.
    ASSERT_EQ(ids.size(), c.count);
    if (c.count > 0) {
      EXPECT_EQ(ids.front(), c.first);
    }
  }
}

}  // namespace
}  // namespace replay_collector
