/*
 * Keeps a table of named options and feeds argument text to the reader registered for each name.
 * Readers and flags write straight into the caller's variables, which is why parsing can be const
 * and why those variables must outlive the parser. Lookup takes the first entry with a matching
 * name, so a second registration of the same name has no effect on parsing.
 */
#include "tools/common/OptionParser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

void OptionParser::add(const std::string& name, const std::string& valueName, ValueReader read)
{
    addOption(name, valueName, false, std::move(read));
}

// Repeatable changes the usage line alone; parse accepts any option more than once, and a plain
// number then keeps its last value.
void OptionParser::addOption(const std::string& name, const std::string& valueName, bool repeatable, ValueReader read)
{
    options.push_back({name, valueName, std::move(read), repeatable, nullptr});
}

void OptionParser::addFlag(const std::string& name, bool& flag)
{
    // A flag has an empty reader, so callers must test the flag pointer before calling read.
    options.push_back({name, "", nullptr, false, &flag});
}

void OptionParser::addSize(const std::string& name, int& width, int& height)
{
    add(name, "WxH", [&width, &height](const std::string& value) {
        return std::sscanf(value.c_str(), "%dx%d", &width, &height) == 2;
    });
}

void OptionParser::addInteger(const std::string& name, const std::string& valueName, int& target)
{
    add(name, valueName, [&target](const std::string& value) {
        target = std::atoi(value.c_str());
        return true;
    });
}

void OptionParser::addNumber(const std::string& name, const std::string& valueName, double& target)
{
    add(name, valueName, [&target](const std::string& value) {
        target = std::atof(value.c_str());
        return true;
    });
}

// Stops at the first argument that does not fit; values read before it stay written.
bool OptionParser::parse(int argc, const char* const* argv) const
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const Option* option = find(name);
        if (option && option->flag) {
            *option->flag = true;
            continue;
        }
        // The increment consumes the next argument as the value, even when it begins with "--".
        if (!option || i + 1 >= argc || !option->read(argv[++i]))
            return false;
    }
    return true;
}

bool OptionParser::readOption(const std::string& name, const std::string& value) const
{
    const Option* option = find(name);
    return option && !option->flag && option->read(value);
}

std::string OptionParser::valueNameOf(const std::string& name) const
{
    const Option* option = find(name);
    return option ? option->valueName : "";
}

const OptionParser::Option* OptionParser::find(const std::string& name) const
{
    const auto option =
        std::find_if(options.begin(), options.end(), [&](const Option& candidate) { return candidate.name == name; });
    // Points into the vector, so it holds only until another option is added.
    return option == options.end() ? nullptr : &*option;
}

std::string OptionParser::usage() const
{
    std::string line = "usage: " + program;
    for (const Option& option : options) {
        line += " [" + option.name;
        if (!option.flag)
            line += " " + option.valueName;
        line += option.repeatable ? "]..." : "]";
    }
    return line;
}
