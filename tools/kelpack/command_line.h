// kelpack's command line: each command's options, read the same way, and an
// error that names the word it stopped at and what the command accepts.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kel::pack {

struct OptionSpec {
  const char* name;   // "--volume-size"
  const char* value;  // what it takes ("SIZE"), or nullptr for a switch
  const char* alias;  // another spelling ("-9"), or nullptr
};

struct ParsedCommand {
  std::map<std::string, std::vector<std::string>> values;  // by option name; a switch gets ""
  std::vector<std::string> operands;
  bool has(const char* name) const { return values.count(name) != 0; }
  const std::string& last(const char* name) const { return values.at(name).back(); }
};

// Reads args (the words behind the command) by specs: "--name VALUE",
// "--name=VALUE", a switch, or an operand ("--" ends the options). False with
// error set ("--volume: no such option; create takes --method N, ...").
bool parse_command(const std::string& command, const std::vector<OptionSpec>& specs,
                   const std::vector<std::string>& args, ParsedCommand& parsed, std::string& error);

// "give ARCHIVE and DIR" when operands do not match what the command takes.
std::string operands_error(const std::vector<std::string>& operands, const char* wanted);

}  // namespace kel::pack
