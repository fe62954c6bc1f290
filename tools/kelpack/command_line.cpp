/*
 * Reads one command's words in a single pass. A word is an operand if it is shorter than two
 * characters, does not start with '-', or follows "--". Any other word must name an option in
 * `specs`, by its name or its alias. A repeated option appends to its vector, so `last` gives the
 * latest value.
 */
#include "command_line.h"

namespace kel::pack {
namespace {

std::string accepted(const std::string& command, const std::vector<OptionSpec>& specs) {
  // With no specs, the error text says only --quiet is accepted.
  if (specs.empty()) return command + " takes no options but --quiet";
  std::string text = command + " takes";
  for (size_t i = 0; i < specs.size(); ++i) {
    text += i == 0 ? " " : ", ";
    text += specs[i].name;
    if (specs[i].value != nullptr) {
      text += ' ';
      text += specs[i].value;
    }
  }
  return text + " and --quiet";
}

const OptionSpec* find_spec(const std::vector<OptionSpec>& specs, const std::string& word) {
  for (const OptionSpec& s : specs)
    if (word == s.name || (s.alias != nullptr && word == s.alias)) return &s;
  return nullptr;
}

}  // namespace

bool parse_command(const std::string& command, const std::vector<OptionSpec>& specs,
                   const std::vector<std::string>& args, ParsedCommand& parsed, std::string& error) {
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options_end || a.size() < 2 || a[0] != '-') {
      parsed.operands.push_back(a);
      continue;
    }
    if (a == "--") {
      options_end = true;
      continue;
    }
    // Only words starting with "--" are split at '='. "-9=x" stays whole and so fails as an
    // unknown option.
    size_t equals = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
    std::string word = a.substr(0, equals);
    const OptionSpec* option = find_spec(specs, word);
    if (option == nullptr) {
      error = word + ": no such option; " + accepted(command, specs);
      return false;
    }
    if (option->value == nullptr) {
      if (equals != std::string::npos) {
        error = word + " takes no value (\"" + a + "\")";
        return false;
      }
      parsed.values[option->name].push_back("");
    } else if (equals != std::string::npos) {
      parsed.values[option->name].push_back(a.substr(equals + 1));
    } else if (i + 1 < args.size()) {
      // The next word is taken as the value even when it starts with '-'.
      parsed.values[option->name].push_back(args[++i]);
    } else {
      error = word + " needs a value: " + word + " " + option->value;
      return false;
    }
  }
  return true;
}

std::string operands_error(const std::vector<std::string>& operands, const char* wanted) {
  std::string text = "give " + std::string(wanted);
  if (operands.empty()) return text + " (none given)";
  text += " (given:";
  for (const std::string& o : operands) text += " " + o;
  return text + ")";
}

}  // namespace kel::pack
