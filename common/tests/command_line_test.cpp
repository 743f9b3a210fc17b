/*
 * Drives ArgParser with argument lists and checks the outcome: either parsed arguments, or none
 * and an exit status. Output goes to string streams, so the tests can look for the usage and help
 * texts.
 */
#include "common/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace common {
namespace {

// Two flags share the start "--no-", so that a prefix can be either unique or ambiguous.
ArgParser make_parser() {
  ArgParser parser("tool", "설명");
  parser.add_option("--output", "folder");
  parser.add_flag("--no-auto", "no scan");
  parser.add_flag("--no-open", "no browser");
  return parser;
}

TEST(CommandLine, AcceptsPrefixesAndEqualsForm) {
  std::ostringstream out, err;
  auto outcome = make_parser().parse({"--out=x y", "--no-a"}, out, err);
  // ASSERT ends the test here on failure, because the lines below dereference `args`.
  ASSERT_TRUE(outcome.args);
  EXPECT_EQ(outcome.args->value("--output"), "x y");
  EXPECT_TRUE(outcome.args->flag("--no-auto"));
  EXPECT_FALSE(outcome.args->flag("--no-open"));
}

TEST(CommandLine, UsageErrorsExitWithTwo) {
  // "--no" fits both flags and is therefore refused, unlike "--no-a" above. In the last list
  // "--no-auto" must not be taken as the value of "--output".
  const std::vector<std::vector<std::string>> cases = {{"--no"},        {"--bogus"},
                                                       {"positional"},  {"--output"},
                                                       {"--no-auto=1"}, {"--output", "--no-auto"}};
  for (const auto& argv : cases) {
    std::ostringstream out, err;
    auto outcome = make_parser().parse(argv, out, err);
    EXPECT_FALSE(outcome.args) << argv[0];
    EXPECT_EQ(outcome.exit_status, 2) << argv[0];
    EXPECT_NE(err.str().find("usage:"), std::string::npos);
  }
}

TEST(CommandLine, HelpPrintsDescriptionAndExitsZero) {
  std::ostringstream out, err;
  auto outcome = make_parser().parse({"-h"}, out, err);
  EXPECT_FALSE(outcome.args);
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_NE(out.str().find("설명"), std::string::npos);
}

TEST(CommandLine, OptionalPositionalTakesOneValue) {
  ArgParser parser("tool", "d");
  parser.add_positional("response", "file");
  std::ostringstream out, err;
  EXPECT_EQ(parser.parse({"a.json"}, out, err).args->value("response"), "a.json");
  // Leaving the positional out is no usage error: `args` is there, but the value is empty.
  EXPECT_FALSE(parser.parse({}, out, err).args->value("response"));
  EXPECT_EQ(parser.parse({"a", "b"}, out, err).exit_status, 2);
}

}  // namespace
}  // namespace common
