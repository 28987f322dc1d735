#include "cli/commands.h"

#include "core/base/errors.h"

#include <QString>
#include <QtGlobal>

#include <exception>
#include <iostream>

namespace derovar::cli {

const std::vector<Command>& commands() {
    static const std::vector<Command> all{segments_command(), render_command(), compose_command(), split_command(),
                                          import_command(),   export_command(), align_command(),   disparity_command()};
    return all;
}

namespace {

std::string command_names() {
    std::string names;
    for (const Command& c : commands()) names += (names.empty() ? "" : ", ") + c.name;
    return names;
}

void print_overview(std::ostream& out) {
    out << "usage: derovar-cli COMMAND [options]\n"
           "       derovar-cli COMMAND --help\n\n"
           "Commands:\n";
    for (const Command& c : commands()) {
        out << "  " << c.name << " " << synopsis(c.arguments, c.options) << "\n";
        std::string summary = c.summary;
        // Indents the continuation lines: the search resumes just past each break, so "a\nb"
        // becomes "a\n", six spaces, "b".
        for (std::size_t at = summary.find('\n'); at != std::string::npos; at = summary.find('\n', at + 1))
            summary.insert(at + 1, "      ");
        out << "      " << summary << "\n";
    }
}

void print_help(std::ostream& out, const Command& c) {
    out << "usage: derovar-cli " << c.name << " " << synopsis(c.arguments, c.options) << "\n" << c.summary << "\n\n";
    print_arguments_and_options(out, c.arguments, c.options);
    out << "\nExample:\n  " << c.example << "\n";
}

QtMessageHandler qt_own_handler = nullptr;

// The picture readers' complaints about a damaged file ("libpng error: IDAT: CRC
// error", "QBuffer::seek: Invalid pos") and Qt's notes about the platform would land
// on stderr beside the tool's own line, where a failure is one line naming the file
// that says what failed. Only a fatal message, which ends the process, gets through.
void only_fatal(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) return;
    // Said on std::cerr, which stays the real standard error (see main).
    std::cerr << "derovar-cli: " << text.toStdString() << std::endl;
    if (qt_own_handler != nullptr) qt_own_handler(type, context, text);
}

void quiet_qt_messages() {
    static const bool installed = [] {
        qt_own_handler = qInstallMessageHandler(&only_fatal);
        return true;
    }();
    (void)installed;
}

// A message is one line even when a file name in it holds a line break.
std::string one_line(std::string text) {
    for (char& ch : text)
        if (ch == '\n' || ch == '\r') ch = ' ';
    return text;
}

// Help and reports go to `out`; a stream that took them badly (a full disk, a
// closed pipe) is failed work like any other write.
void check_written(std::ostream& out) {
    // Buffered output may fail only when flushed, so the state is tested afterwards.
    out.flush();
    if (!out) throw Error("standard output: cannot be written");
}

}  // namespace

int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::string program = "derovar-cli";
    quiet_qt_messages();
    if (args.empty()) {
        err << "usage: " << program << " COMMAND [options], COMMAND one of " << command_names() << " (" << program
            << " --help tells more)\n";
        return 2;
    }
    const Command* command = nullptr;
    for (const Command& c : commands())
        if (c.name == args[0]) command = &c;
    const std::string who = command != nullptr ? program + " " + command->name : program;
    try {
        if (args[0] == "--help" || args[0] == "-h") {
            print_overview(out);
        } else if (command == nullptr) {
            throw UsageError("unknown command '" + args[0] + "', not one of " + command_names());
        } else {
            const ParsedArgs parsed = parse_args({args.begin() + 1, args.end()}, command->arguments, command->options);
            if (parsed.help)
                print_help(out, *command);
            else
                command->run(parsed, out);
        }
        check_written(out);
        return 0;
    } catch (const UsageError& e) {
        err << who << ": " << one_line(e.what()) << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << who << ": " << one_line(e.what()) << "\n";
        return 1;
    }
}

}  // namespace derovar::cli
