// The one command-line grammar of rovos and rovos-replay, and what tells the
// user about it: --help and the manual pages name exactly the options the
// parser knows, and the window's keys are told in their homes alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "programs/command_line.h"
#include "programs/rovos-replay/replay_exit.h"
#include "programs/rovos-replay/replay_options.h"
#include "programs/rovos/window_options.h"

namespace {

// The second field says what value an option needs and completes the error, as in "--out needs a
// file name"; when it is empty the option takes no value.
constexpr OptionSpec kSample[] = {{"help", ""}, {"quiet", ""}, {"out", "a file name"}};

// A row fills in either what is read or the error; when an error is expected, the options and
// words are not compared.
struct GrammarCase {
  std::vector<const char*> args;
  std::string read;  // options as name=value, then | and the words
  std::string error;
};

// Each option is followed by a blank and each word preceded by one, so --quiet between x and y
// shows as "quiet= | x y".
std::string Shown(const CommandLine& line) {
  std::string shown;
  for (const OptionGiven& o : line.options) shown += std::string(o.name) + "=" + o.value + " ";
  shown += "|";
  for (const std::string& w : line.words) shown += " " + w;
  return shown;
}

TEST(CommandLineGrammar, EachArgumentListReadsAsItsOptionsAndWordsOrNamesTheBadArgument) {
  // An option that needs a value takes the next argument whatever it looks like, so --out --quiet
  // gives out the value --quiet. After -- everything is a word, and a lone - is one anywhere. Of
  // several bad arguments the first is named.
  const GrammarCase cases[] = {
      {{}, "|", ""},
      {{"-h"}, "help= |", ""},
      {{"--help", "--quiet"}, "help= quiet= |", ""},
      {{"--out", "a.txt"}, "out=a.txt |", ""},
      {{"--out=a b.txt"}, "out=a b.txt |", ""},
      {{"--out="}, "out= |", ""},
      {{"--out", "--quiet"}, "out=--quiet |", ""},
      {{"x", "--quiet", "y"}, "quiet= | x y", ""},
      {{"-", "--", "--quiet", "-h"}, "| - --quiet -h", ""},
      {{"--out"}, "", "--out needs a file name"},
      {{"--quiet=yes"}, "", "unknown option '--quiet=yes'"},
      {{"--loud"}, "", "unknown option '--loud'"},
      {{"-q"}, "", "unknown option '-q'"},
      {{"---quiet"}, "", "unknown option '---quiet'"},
      {{"--quiet", "--loud", "--louder"}, "", "unknown option '--loud'"},
  };
  for (const GrammarCase& c : cases) {
    std::vector<const char*> argv = {"program"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const CommandLine line = ReadCommandLine(int(argv.size()), argv.data(), kSample);
    SCOPED_TRACE(c.read + c.error);
    EXPECT_EQ(line.error, c.error);
    if (c.error.empty()) {
      EXPECT_EQ(Shown(line), c.read);
    }
  }
}

TEST(CommandLineGrammar, AUsageErrorIsOneLineSendingTheUserToHelp) {
  EXPECT_EQ(UsageError("rovos", "unknown option '-x'"),
            "rovos: unknown option '-x'; see rovos --help");
}

// Adds the dashes so that the names compare directly with those Named finds in a text.
std::set<std::string> Known(std::span<const OptionSpec> options) {
  std::set<std::string> names;
  for (const OptionSpec& o : options) names.insert("--" + std::string(o.name));
  return names;
}

// The --names in text, with roff's \- read as a dash.
std::set<std::string> Named(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '-') ++i;
    plain += text[i];
  }
  const auto lower = [&](std::size_t i) {
    return i < plain.size() && plain[i] >= 'a' && plain[i] <= 'z';
  };
  std::set<std::string> names;
  for (std::size_t i = 0; i + 2 < plain.size(); ++i) {
    if (plain[i] != '-' || plain[i + 1] != '-' || !lower(i + 2)) continue;
    std::size_t end = i + 2;
    while (lower(end)) ++end;
    names.insert(plain.substr(i, end - i));
    i = end - 1;
  }
  return names;
}

// The lines of --help that introduce an option.
std::string OptionLinesOfUsage(const std::string& usage) {
  std::istringstream in(usage);
  std::string line, lines;
  // Keeps a line only up to the first double blank after its indentation, so that options
  // mentioned in a description don't count. "  --out FILE  see --help" leaves "  --out FILE";
  // without a double blank the whole line stays.
  while (std::getline(in, line))
    if (line.starts_with("  -")) lines += line.substr(0, line.find("  ", 2)) + "\n";
  return lines;
}

// The manual page's SYNOPSIS, and the item lines of its OPTIONS.
void ManualPage(const std::string& name, std::string& synopsis, std::string& items) {
  std::ifstream in(std::string(ROVOS_PACKAGING) + "/" + name);
  // ASSERT_TRUE needs a function returning void, hence the results passed back by reference. It
  // leaves only this function, so the caller goes on with empty strings.
  ASSERT_TRUE(in) << name;
  std::string line, section;
  bool item = false;
  while (std::getline(in, line)) {
    if (line.starts_with(".SH ")) {
      section = line.substr(4);
      continue;
    }
    if (section == "SYNOPSIS") synopsis += line + "\n";
    if (section == "OPTIONS" && item) items += line + "\n";
    // Set after the line has been used, so the mark applies to the line following .TP, the one
    // that names the option, and not to the description below it.
    item = line == ".TP";
  }
}

TEST(CommandLineGrammar, HelpAndTheManualPagesNameExactlyTheOptionsEachProgramTakes) {
  const struct {
    const char* manual;
    std::string usage;
    std::set<std::string> known;
  } programs[] = {
      {"rovos.6.in", UsageText(), Known(kWindowOptions)},
      {"rovos-replay.1.in", ReplayUsageText(), Known(kReplayOptions)},
  };
  // Whole sets are compared, so a text fails both for leaving out an option the parser takes and
  // for naming one it doesn't.
  for (const auto& p : programs) {
    SCOPED_TRACE(p.manual);
    EXPECT_EQ(Named(OptionLinesOfUsage(p.usage)), p.known) << "--help";
    std::string synopsis, items;
    ManualPage(p.manual, synopsis, items);
    EXPECT_EQ(Named(synopsis), p.known) << "SYNOPSIS";
    EXPECT_EQ(Named(items), p.known) << "OPTIONS";
  }
}

// Whether c belongs to a word (a letter, a digit or _): a key's name stands
// apart from them.
bool WordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The documents are read with plain finds rather than <regex>, whose
// automaton would double this file's compile time in every build.
// The length of the key named at text[at]: one or more of Ctrl+, Alt+ and
// Shift+, then Enter or F and its number, a word of its own; 0 if none is.
std::size_t KeyAt(const std::string& text, std::size_t at) {
  if (at > 0 && WordChar(text[at - 1])) return 0;
  std::size_t end = at;
  bool modified = false;
  for (bool more = true; more;) {
    more = false;
    for (const std::string modifier : {"Ctrl+", "Alt+", "Shift+"})
      if (text.compare(end, modifier.size(), modifier) == 0) {
        end += modifier.size();
        modified = more = true;
      }
  }
  if (!modified) return 0;
  if (text.compare(end, 5, "Enter") == 0) {
    end += 5;
  } else if (end + 1 < text.size() && text[end] == 'F' &&
             std::isdigit(static_cast<unsigned char>(text[end + 1])) != 0) {
    for (++end; end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0;)
      ++end;
  } else {
    return 0;
  }
  return end < text.size() && WordChar(text[end]) ? 0 : end - at;
}

// The keys a text names: Alt+Enter, Ctrl+F5, Ctrl+Shift+F5 and the like.
std::set<std::string> KeysNamed(const std::string& text) {
  std::set<std::string> keys;
  for (std::size_t at = 0; at < text.size(); ++at)
    if (const std::size_t length = KeyAt(text, at); length > 0) {
      keys.insert(text.substr(at, length));
      at += length - 1;
    }
  return keys;
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The keys are told where each system's user reads them: rovos(6) under
// KEYS, and the zip's README for Windows, which has no manual pages; --help
// names them too. The README and the documents link there, and none lists
// them all again.
TEST(CommandLineGrammar, TheKeysAreToldInTheManualPageAndTheZipsReadmeAlone) {
  const std::filesystem::path packaging = ROVOS_PACKAGING;
  std::string items, section, line, readme_keys;
  bool item = false, using_it = false;
  std::istringstream manual(FileText(packaging / "rovos.6.in"));
  while (std::getline(manual, line)) {
    if (line.starts_with(".SH ")) section = line.substr(4);
    if (section == "KEYS" && item) items += line + "\n";
    item = line == ".TP";
  }
  const std::set<std::string> keys = KeysNamed(items);
  ASSERT_FALSE(keys.empty()) << items;

  // The zip's README: a table of the keys, two blanks in, under "Using it".
  std::istringstream zip_readme(FileText(packaging / "windows" / "README.txt"));
  while (std::getline(zip_readme, line)) {
    if (line == "Using it") using_it = true;
    if (using_it && line.starts_with("  ") && line[2] != ' ')
      readme_keys += line.substr(0, line.find("  ", 2)) + "\n";
    if (using_it && line.starts_with("From cmd")) break;
  }
  EXPECT_EQ(KeysNamed(readme_keys), keys) << "packaging/windows/README.txt";
  EXPECT_EQ(KeysNamed(UsageText()), keys) << "--help";

  std::vector<std::filesystem::path> documents = {packaging / ".." / "README.md"};
  for (const auto& entry : std::filesystem::directory_iterator(packaging / ".." / "docs"))
    if (entry.path().extension() == ".md") documents.push_back(entry.path());
  for (const auto& document : documents) {
    const std::set<std::string> named = KeysNamed(FileText(document));
    EXPECT_FALSE(std::includes(named.begin(), named.end(), keys.begin(), keys.end()))
        << document.filename() << " lists the window's keys; it should link to rovos(6)";
  }
}

// The item lines of a manual page's section.
std::vector<std::string> Items(const std::string& name, const std::string& wanted) {
  std::ifstream in(std::string(ROVOS_PACKAGING) + "/" + name);
  EXPECT_TRUE(in) << name;
  std::vector<std::string> items;
  std::string line, section;
  bool item = false;
  while (std::getline(in, line)) {
    if (line.starts_with(".SH ")) section = line.substr(4);
    if (section == wanted && item) items.push_back(line);
    item = line == ".TP";
  }
  return items;
}

// The tool's exit codes have one home, its manual page: every code the tool
// ends with of its own is told there, and no other.
TEST(CommandLineGrammar, TheReplayManualPageTellsEachExitCodeOfTheToolItself) {
  std::set<std::string> codes = {".B 0"};
  for (const int code : kReplayExitCodes) codes.insert(".B " + std::to_string(code));
  const std::vector<std::string> items = Items("rovos-replay.1.in", "EXIT STATUS");
  EXPECT_EQ(std::set<std::string>(items.begin(), items.end()), codes);
  EXPECT_EQ(items.size(), codes.size()) << "each once";
}

}  // namespace
