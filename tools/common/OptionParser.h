#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The command line of a tool: options that take the next argument as their value, flags that
// take none, and the usage line, which lists them in the order they were added. An unknown
// option, a missing value or a value its reader refuses makes the whole line invalid.
class OptionParser {
public:
    // Reads the value into the caller's options; false when it does not parse.
    using ValueReader = std::function<bool(const std::string& value)>;

    explicit OptionParser(std::string program) : program(std::move(program)) {}

    void add(const std::string& name, const std::string& valueName, ValueReader read);
    // A repeatable option, shown with "..." in the usage line: each occurrence that `parse`
    // reads adds one element to `list`.
    template <typename Element>
    void addList(const std::string& name, const std::string& valueName, std::vector<Element>& list,
                 std::function<bool(const std::string& value, Element& element)> parse)
    {
        addOption(name, valueName, true, [&list, parse = std::move(parse)](const std::string& value) {
            Element element{};
            if (!parse(value, element))
                return false;
            list.push_back(element);
            return true;
        });
    }
    void addFlag(const std::string& name, bool& flag);
    // "WxH"; the caller checks the range.
    void addSize(const std::string& name, int& width, int& height);
    // The value's leading number, 0 when it has none ("12x" is 12).
    void addInteger(const std::string& name, const std::string& valueName, int& target);
    void addNumber(const std::string& name, const std::string& valueName, double& target);

    bool parse(int argc, const char* const* argv) const;
    // Reads one value as if it followed the option on the command line: false when no option
    // of that name takes a value, or the value does not parse.
    bool readOption(const std::string& name, const std::string& value) const;
    // What the option's value looks like ("WxH"), empty for an unknown option or a flag.
    std::string valueNameOf(const std::string& name) const;
    // "usage: <program> [--name VALUE] [--flag] [--repeated VALUE]..."
    std::string usage() const;

private:
    void addOption(const std::string& name, const std::string& valueName, bool repeatable, ValueReader read);

    struct Option {
        std::string name;
        std::string valueName; // empty for a flag
        ValueReader read;
        bool repeatable = false;
        bool* flag = nullptr;
    };

    const Option* find(const std::string& name) const;

    std::string program;
    std::vector<Option> options;
};
