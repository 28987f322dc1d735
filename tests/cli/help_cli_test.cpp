// Every command documents itself from its own option table.

#include "cli/cli_run.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace derovar;

namespace {

// Splits at whitespace alone and knows nothing of shell quoting, so an example argument holding a
// space would come apart into two words. An empty line gives an empty vector.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> v;
    for (std::string w; in >> w;) v.push_back(w);
    return v;
}

// The line of `text` that starts (after indentation) with `start`, or "".
std::string line_starting(const std::string& text, const std::string& start) {
    // Returns the first match from the top, so callers end `start` with a space where one name
    // could be the beginning of a longer one. Blank lines have no first non-space character and
    // are skipped.
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const auto first = line.find_first_not_of(' ');
        if (first != std::string::npos && line.compare(first, start.size(), start) == 0) return line;
    }
    return "";
}

TEST(CliHelp, EveryCommandDocumentsItsOptionsAndAnExample) {
    for (const cli::Command& c : cli::commands()) {
        SCOPED_TRACE(c.name);
        for (const char* help : {"--help", "-h"}) {
            // Help wins over anything else on the line, mistakes included.
            for (const std::vector<std::string>& args :
                 {std::vector<std::string>{c.name, help}, std::vector<std::string>{c.name, "--no-such", help}}) {
                const CliResult r = run(args);
                EXPECT_EQ(r.status, 0);
                EXPECT_EQ(r.err, "");
                // Both spellings, with or without the unknown option, have to print the very text
                // that a plain --help prints.
                EXPECT_EQ(r.out, run({c.name, "--help"}).out);
            }
        }
        const std::string help = run({c.name, "--help"}).out;
        // rfind limited to position 0 asks whether the text begins with this string.
        EXPECT_EQ(help.rfind("usage: derovar-cli " + c.name + " ", 0), 0u) << help;
        for (const cli::ArgumentSpec& a : c.arguments) {
            const std::string shown = a.optional ? "[" + a.name + "]" : a.name;
            // The spaces on both sides stop a name from matching inside a longer word; they also
            // mean something must follow it on the usage line.
            EXPECT_NE(line_starting(help, "usage:").find(" " + shown + " "), std::string::npos) << a.name;
            EXPECT_NE(line_starting(help, a.name + " ").find(a.help), std::string::npos) << a.name;
        }
        for (const cli::OptionSpec& o : c.options) {
            // Rebuilds the left column of an option's line: short name 'x', name "abc" and value
            // "N" give "-x, --abc N ", and a short name of 0 gives "--abc N ".
            const std::string start = (o.short_name != 0 ? std::string{'-', o.short_name} + ", " : "") + "--" + o.name +
                                      (o.value_name.empty() ? " " : " " + o.value_name + " ");
            const std::string line = line_starting(help, start);
            EXPECT_NE(line.find(o.help), std::string::npos) << start << "\n" << help;
            // Compared as two booleans, so the mark must be there for a required option and absent
            // for an optional one.
            EXPECT_EQ(line.find("(required") != std::string::npos, o.required) << line;
            if (o.required) {
                EXPECT_NE(line_starting(help, "usage:").find(o.shortest_form() + " "), std::string::npos) << o.name;
            }
        }
        // The example is a command line that the command accepts.
        EXPECT_NE(help.find("\nExample:\n  " + c.example + "\n"), std::string::npos) << help;
        std::vector<std::string> example = words(c.example);
        // Must stop the test here, since begin() + 2 below needs two words.
        ASSERT_GE(example.size(), 2u);
        EXPECT_EQ(example[0], "derovar-cli");
        EXPECT_EQ(example[1], c.name);
        // The example is only parsed, not run, so the files it names need not exist.
        EXPECT_NO_THROW(cli::parse_args({example.begin() + 2, example.end()}, c.arguments, c.options));
    }
}

TEST(CliHelp, TheOverviewListsEveryCommand) {
    for (const char* help : {"--help", "-h"}) {
        const CliResult r = run({help});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.rfind("usage: derovar-cli COMMAND", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("derovar-cli COMMAND --help"), std::string::npos);
        for (const cli::Command& c : cli::commands()) {
            // A command that is not listed gives "" here, in which its synopsis cannot be found
            // unless that is empty too.
            const std::string line = line_starting(r.out, c.name + " ");
            EXPECT_NE(line.find(cli::synopsis(c.arguments, c.options)), std::string::npos) << c.name;
        }
    }
}

}  // namespace
