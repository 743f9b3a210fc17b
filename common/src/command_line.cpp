/*
 * Declares command-line options, renders their usage and help text, and parses an argument list
 * against them. Options and the optional positional are registered first; parse() then walks the
 * arguments once, resolving long names through find_long() and filling a ParsedArgs. An outcome
 * without arguments means the program should stop, with code 0 after help or 2 after an error.
 */
#include "common/command_line.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace common {

std::optional<std::string> ParsedArgs::value(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

ArgParser::ArgParser(std::string prog, std::string description)
    : prog_(std::move(prog)), description_(std::move(description)) {
  options_.push_back({"--help", false, "show this help message and exit"});
}

void ArgParser::add_flag(const std::string& name, const std::string& help) {
  options_.push_back({name, false, help});
}

void ArgParser::add_option(const std::string& name, const std::string& help) {
  options_.push_back({name, true, help});
}

void ArgParser::add_positional(const std::string& name, const std::string& help) {
  // There is one positional slot: a second call replaces the first.
  positional_ = Option{name, true, help};
}

std::string ArgParser::metavar(const std::string& name) {
  // The name needs a character other than '-', or substr throws. "--dry-run" becomes "DRY_RUN".
  std::string m = name.substr(name.find_first_not_of('-'));
  for (auto& c : m)
    c = c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return m;
}

std::string ArgParser::usage() const {
  std::string text = "usage: " + prog_ + " [-h]";
  for (const auto& o : options_) {
    // Already shown as [-h] at the start of the line.
    if (o.name == "--help") continue;
    text += " [" + o.name + (o.takes_value ? " " + metavar(o.name) : "") + "]";
  }
  if (positional_) text += " [" + positional_->name + "]";
  return text + "\n";
}

std::string ArgParser::help() const {
  std::ostringstream text;
  text << usage() << "\n" << description_ << "\n";
  if (positional_) {
    text << "\npositional arguments:\n  " << positional_->name << "\n        " << positional_->help
         << "\n";
  }
  text << "\noptions:\n";
  for (const auto& o : options_) {
    text << "  " << (o.name == "--help" ? "-h, --help" : o.name)
         << (o.takes_value ? " " + metavar(o.name) : "") << "\n        " << o.help << "\n";
  }
  return text.str();
}

const ArgParser::Option* ArgParser::find_long(const std::string& given, std::string& error) const {
  for (const auto& o : options_) {
    // An exact name wins before prefixes are tried, so "--out" stays usable beside "--output".
    if (o.name == given) return &o;
  }
  std::vector<const Option*> matches;
  for (const auto& o : options_) {
    if (o.name.compare(0, given.size(), given) == 0) matches.push_back(&o);
  }
  if (matches.size() == 1) return matches.front();
  if (matches.size() > 1) {
    error = "ambiguous option: " + given + " could match ";
    for (std::size_t i = 0; i < matches.size(); ++i) error += (i ? ", " : "") + matches[i]->name;
  }
  // A null result with error still empty means unknown; with error set it means ambiguous. parse()
  // relies on this difference.
  return nullptr;
}

ParseOutcome ArgParser::parse(const std::vector<std::string>& argv, std::ostream& out,
                              std::ostream& err) const {
  ParsedArgs args;
  std::vector<std::string> unrecognized;
  std::string error;
  bool positional_taken = false;
  bool only_positionals = false;

  const auto fail = [&](const std::string& message) {
    err << usage() << prog_ << ": error: " << message << "\n";
    return ParseOutcome{std::nullopt, 2};
  };
  const auto take_positional = [&](const std::string& value) {
    if (positional_ && !positional_taken) {
      args.values_[positional_->name] = value;
      positional_taken = true;
    } else {
      unrecognized.push_back(value);
    }
  };

  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    // A lone "-" and an empty argument count as positionals, as does everything after "--".
    if (only_positionals || arg == "-" || arg.empty() || arg[0] != '-') {
      take_positional(arg);
      continue;
    }
    if (arg == "--") {
      only_positionals = true;
      continue;
    }
    if (arg == "-h") {
      out << help();
      return {std::nullopt, 0};
    }
    // "-h" is the one short option; other single-dash arguments are collected as unrecognized.
    if (arg.rfind("--", 0) != 0) {
      unrecognized.push_back(arg);
      continue;
    }
    const auto eq = arg.find('=');
    // Without '=', eq is npos and substr takes the whole argument.
    const std::string name = arg.substr(0, eq);
    const Option* option = find_long(name, error);
    if (!option) {
      if (!error.empty()) return fail(error);
      unrecognized.push_back(arg);
      continue;
    }
    if (option->name == "--help") {
      out << help();
      return {std::nullopt, 0};
    }
    if (!option->takes_value) {
      if (eq != std::string::npos) {
        return fail("argument " + option->name + ": ignored explicit argument '" +
                    arg.substr(eq + 1) + "'");
      }
      args.flags_.insert(option->name);
      continue;
    }
    if (eq != std::string::npos) {
      // Text after the first '=' is taken as it stands, even if empty or starting with '-'. A
      // repeated option keeps its last value.
      args.values_[option->name] = arg.substr(eq + 1);
      continue;
    }
    // The next argument is refused as a value if it starts with '-' and is longer than that, so
    // "-5" has to be given as "--name=-5". A lone "-" is accepted.
    if (i + 1 >= argv.size() || (argv[i + 1].size() > 1 && argv[i + 1][0] == '-')) {
      return fail("argument " + option->name + ": expected one argument");
    }
    args.values_[option->name] = argv[++i];
  }
  // Reported after the loop so that one message names them all, and a later help option still
  // wins.
  if (!unrecognized.empty()) {
    std::string list;
    for (const auto& u : unrecognized) list += (list.empty() ? "" : " ") + u;
    return fail("unrecognized arguments: " + list);
  }
  return {std::move(args), 0};
}

}  // namespace common
