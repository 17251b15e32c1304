#pragma once

#include "tools/common/OptionReaders.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
}

// "<option> <value>: <reason>", or "<option>: <reason>" without a value: the one line a tool
// prints on standard error for a command line it refuses, before it ends with status 2.
std::string refusalLine(const std::string& option, const std::string& value, const std::string& reason);

// The command line of a tool, read with CLI11: options that take the next argument (or the text
// after "=") as their value, flags that take none, and --help (-h). Each value goes through its
// reader as it is met, in command-line order; a single option given twice keeps the later value.
// The first unknown option, missing value or value a reader refuses makes one refusal line.
class OptionParser {
public:
    // Reads the value into the caller's options; false with the reason when it does not fit.
    using ValueReader = std::function<bool(const std::string& value, std::string& reason)>;

    OptionParser(const std::string& program, const std::string& description);
    ~OptionParser();
    OptionParser(const OptionParser&) = delete;
    OptionParser& operator=(const OptionParser&) = delete;

    // `shownDefault` is the value the help names as the default; empty for none.
    void add(const std::string& name, const std::string& valueName, const std::string& description,
             const ValueReader& read, const std::string& shownDefault = "");
    // A repeatable option: each occurrence that `parse` reads adds one element to `list`.
    template <typename Element>
    void addList(const std::string& name, const std::string& valueName, const std::string& description,
                 std::vector<Element>& list,
                 std::function<bool(const std::string& value, Element& element, std::string& reason)> parse)
    {
        add(name, valueName, description + " (repeatable)",
            [&list, parse = std::move(parse)](const std::string& value, std::string& reason) {
                Element element{};
                if (!parse(value, element, reason))
                    return false;
                list.push_back(element);
                return true;
            });
    }
    void addFlag(const std::string& name, const std::string& description, bool& flag);
    // "WxH", both at least 1; the targets' values are the default.
    void addSize(const std::string& name, const std::string& description, int& width, int& height);
    void addInteger(const std::string& name, const std::string& valueName, const std::string& description, int& target,
                    int minimum);
    void addNumber(const std::string& name, const std::string& valueName, const std::string& description,
                   double& target, const NumberRange& range);
    // Text the help shows after the options.
    void setFooter(const std::string& text);

    enum class Outcome { run, help, refused };
    struct Result {
        Outcome outcome;
        std::string text; // the help, or the refusal line; empty for `run`
    };
    Result parse(int argc, const char* const* argv);
    // Reads one value as if it followed the option on the command line: false with the reason
    // when no option of that name takes a value, or the value does not fit.
    bool readOption(const std::string& name, const std::string& value, std::string& reason) const;
    std::string help() const;

private:
    struct ValueOption {
        std::string name;
        std::string valueName;
        ValueReader read;
    };

    std::unique_ptr<CLI::App> app;
    std::vector<ValueOption> valueOptions;
};

// What a tool does with a result that is not `run`: the help on standard output, status 0, or
// the refusal line on standard error, status 2.
int endStatusOf(const OptionParser::Result& result);
