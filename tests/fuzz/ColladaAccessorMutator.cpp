// Linked only into the campaign harness veldrane_fuzz_model_accessors, never into the fixed-seed
// check's harness: a custom mutator changes the sequence of inputs that a seed draws.
//
// Half the mutations rewrite one whole-number attribute of an <accessor>, <source> or <input>
// (count, stride, offset, set) to an edge value: byte-level mutations seldom keep the XML valid
// enough to reach the importer's reading of the arrays behind them.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

// The start and length of every whole-number attribute value in those elements' start tags.
std::vector<std::pair<size_t, size_t>> numericAttributeValues(const std::string& text)
{
    std::vector<std::pair<size_t, size_t>> values;
    for (const char* element : {"<accessor", "<source", "<input"}) {
        for (size_t tag = text.find(element); tag != std::string::npos; tag = text.find(element, tag + 1)) {
            const size_t tagEnd = text.find('>', tag);
            for (size_t open = text.find('"', tag); open < tagEnd; open = text.find('"', open + 1)) {
                const size_t close = text.find('"', open + 1);
                if (close >= tagEnd)
                    break;
                const std::string value = text.substr(open + 1, close - open - 1);
                const size_t digitsFrom = value.rfind('-', 0) == 0 ? 1 : 0;
                if (value.size() > digitsFrom && value.find_first_not_of("0123456789", digitsFrom) == std::string::npos)
                    values.emplace_back(open + 1, close - open - 1);
                open = close;
            }
        }
    }
    return values;
}

std::string edgeValue(long long value, std::minstd_rand& random)
{
    const long long edges[] = {0,
                               1,
                               -1,
                               2,
                               3,
                               value + 1,
                               value - 1,
                               value * 2,
                               value * 1000,
                               65536,
                               2147483647,
                               4294967295,
                               -2147483648LL,
                               1000000000};
    return std::to_string(edges[random() % std::size(edges)]);
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    std::minstd_rand random(seed);
    if (random() % 2 == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::pair<size_t, size_t>> values = numericAttributeValues(text);
    if (values.empty())
        return LLVMFuzzerMutate(data, size, maxSize);
    const auto [at, length] = values[random() % values.size()];
    // Clamped, so that the edges computed from it stay within range.
    const long long value =
        std::clamp(std::strtoll(text.substr(at, length).c_str(), nullptr, 10), -(1LL << 40), 1LL << 40);
    text.replace(at, length, edgeValue(value, random));
    if (text.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, text.data(), text.size());
    return text.size();
}
