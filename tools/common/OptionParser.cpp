/*
 * Turns a tool's command line into calls of one reader function per option and reduces the outcome
 * to a single Result. The typed add functions wrap a reader from OptionReaders around the caller's
 * variable and pass it to add, which gives it to CLI11 and keeps a copy in valueOptions. parse
 * lets CLI11 drive those readers and translates its exceptions into help text or a one-line
 * refusal; readOption calls the kept copy directly, without CLI11. The readers hold references to
 * the caller's variables, so these must outlive every parse and readOption call.
 */
#include "tools/common/OptionParser.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <sstream>

std::string refusalLine(const std::string& option, const std::string& value, const std::string& reason)
{
    // With "--size", "0x5" and "the width must be at least 1" this gives "--size 0x5: the width
    // must be at least 1"; an empty value drops its separating space too.
    return option + (value.empty() ? "" : " " + value) + ": " + reason;
}

OptionParser::OptionParser(const std::string& program, const std::string& description)
    : app(std::make_unique<CLI::App>(description, program))
{
    // Arguments that name no option are kept, so that the refusal can name the first of them.
    app->allow_extras();
    app->set_help_flag("-h,--help", "print this help and end");
}

// Defined here and not in the header, where CLI::App is only declared: destroying the unique_ptr
// needs the complete type.
OptionParser::~OptionParser() = default;

void OptionParser::add(const std::string& name, const std::string& valueName, const std::string& description,
                       const ValueReader& read, const std::string& shownDefault)
{
    // Kept beside CLI11's own record: parse looks up the value name here for a missing value, and
    // readOption finds the reader here.
    valueOptions.push_back({name, valueName, read});
    CLI::Option* option = app->add_option(
        name,
        [name, read](const CLI::results_t& results) {
            // The reason travels in an exception because returning false would make CLI11 write a
            // conversion message of its own. The throw also ends the parse, so later arguments are
            // not read, while values read before it stay in their targets.
            std::string reason;
            if (!read(results.front(), reason))
                throw CLI::ValidationError(refusalLine(name, results.front(), reason));
            return true;
        },
        description);
    // Each occurrence is read when it is met: values land in command-line order, and a later
    // occurrence of a single option overwrites the earlier one.
    option->type_name(valueName)->expected(1)->trigger_on_parse();
    // This only sets the text of the help; the target already holds its default and is not
    // written.
    if (!shownDefault.empty())
        option->default_str(shownDefault);
}

void OptionParser::addFlag(const std::string& name, const std::string& description, bool& flag)
{
    app->add_flag(name, flag, description);
}

void OptionParser::addSize(const std::string& name, const std::string& description, int& width, int& height)
{
    // The default shown is taken from the targets now, so the caller must set them before adding
    // the option.
    add(
        name, "WxH", description,
        [&width, &height](const std::string& value, std::string& reason) {
            return readSize(value, width, height, reason);
        },
        std::to_string(width) + "x" + std::to_string(height));
}

void OptionParser::addInteger(const std::string& name, const std::string& valueName, const std::string& description,
                              int& target, int minimum)
{
    add(
        name, valueName, description,
        [&target, minimum](const std::string& value, std::string& reason) {
            return readWholeNumber(value, minimum, std::numeric_limits<int>::max(), target, reason);
        },
        std::to_string(target));
}

void OptionParser::addNumber(const std::string& name, const std::string& valueName, const std::string& description,
                             double& target, const NumberRange& range)
{
    // A stream writes 0.5 as "0.5", where std::to_string would give "0.500000".
    std::ostringstream shownDefault;
    shownDefault << target;
    add(
        name, valueName, description,
        [&target, range](const std::string& value, std::string& reason) {
            // The range is captured by value, since the caller's may be a temporary; the target is
            // captured by reference because the result has to reach the caller.
            return readNumber(value, range, target, reason);
        },
        shownDefault.str());
}

void OptionParser::setFooter(const std::string& text)
{
    app->footer(text);
}

OptionParser::Result OptionParser::parse(int argc, const char* const* argv)
{
    // CallForHelp and ArgumentMismatch both derive from ParseError, so their handlers must stand
    // before the general one.
    try {
        app->parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return {Outcome::help, help()};
    } catch (const CLI::ArgumentMismatch& error) {
        // An option without its value: the last argument, or "--name=" with nothing after it.
        const std::string message = error.what();
        // The message is matched by its start, option name and colon. The colon matters where one
        // name begins another: without it "--set" would also match a message about "--settings".
        for (const ValueOption& option : valueOptions) {
            if (message.rfind(option.name + ":", 0) == 0)
                return {Outcome::refused, refusalLine(option.name, "", "needs a value, " + option.valueName)};
        }
        return {Outcome::refused, message};
    } catch (const CLI::ParseError& error) {
        // The readers' refusals, and whatever else CLI11 refuses (a value given to a flag).
        std::string message = error.what();
        // A reader's reason can quote the value as typed, line breaks included; the refusal has to
        // stay on one line.
        std::replace(message.begin(), message.end(), '\n', ' ');
        return {Outcome::refused, message};
    }
    // Looked at only once every known option has been read, so for "--bogus --size 0x5" the
    // refusal names --size and not --bogus.
    const std::vector<std::string> extras = app->remaining();
    if (!extras.empty()) {
        const std::string& first = extras.front();
        // A lone "-" counts as a stray argument, "-x" as an unknown option.
        const bool looksLikeOption = first.size() > 1 && first.front() == '-';
        return {Outcome::refused, refusalLine(first, "",
                                              std::string(looksLikeOption ? "unknown option" : "not an option") +
                                                  "; --help lists the options")};
    }
    return {Outcome::run, ""};
}

// The name is matched whole, dashes included, and an accepted value lands in the same target as on
// the command line. Flags are not found here, because addFlag records nothing in valueOptions.
bool OptionParser::readOption(const std::string& name, const std::string& value, std::string& reason) const
{
    const auto option = std::find_if(valueOptions.begin(), valueOptions.end(),
                                     [&](const ValueOption& candidate) { return candidate.name == name; });
    if (option == valueOptions.end()) {
        reason = "no option " + name + " takes a value";
        return false;
    }
    return option->read(value, reason);
}

std::string OptionParser::help() const
{
    return app->help();
}

// Callers deal with `run` before calling this: anything but help is printed as a refusal and gives
// status 2.
int endStatusOf(const OptionParser::Result& result)
{
    if (result.outcome == OptionParser::Outcome::help) {
        std::cout << result.text;
        return 0;
    }
    std::cerr << result.text << std::endl;
    return 2;
}
