#pragma once
// A small argparse-like parser shared by both programs: long options and
// their unambiguous prefixes, "--opt value" and "--opt=value", -h/--help, at
// most one optional positional argument. Usage errors print to the error
// stream and end with status 2.
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace common {

class ParsedArgs {
 public:
  bool flag(const std::string& name) const { return flags_.count(name) > 0; }
  std::optional<std::string> value(const std::string& name) const;

 private:
  friend class ArgParser;
  std::set<std::string> flags_;
  std::map<std::string, std::string> values_;
};

struct ParseOutcome {
  std::optional<ParsedArgs> args;  // empty when the program should end now
  int exit_status = 0;             // meaningful when args is empty
};

class ArgParser {
 public:
  ArgParser(std::string prog, std::string description);
  // Names are given with their dashes ("--no-auto"); the positional without.
  void add_flag(const std::string& name, const std::string& help);
  void add_option(const std::string& name, const std::string& help);
  void add_positional(const std::string& name, const std::string& help);

  ParseOutcome parse(const std::vector<std::string>& argv, std::ostream& out,
                     std::ostream& err) const;
  std::string usage() const;
  std::string help() const;

 private:
  struct Option {
    std::string name;
    bool takes_value;
    std::string help;
  };
  const Option* find_long(const std::string& given, std::string& error) const;
  static std::string metavar(const std::string& name);

  std::string prog_;
  std::string description_;
  std::vector<Option> options_;
  std::optional<Option> positional_;
};

}  // namespace common
