#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// A table row's description as a test name: every character but letters and digits becomes "_".
inline std::string rowName(std::string name)
{
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// Names the cases of a parameterised test after the `name` of their rows.
template <typename Row>
std::string nameOfRow(const testing::TestParamInfo<Row>& info)
{
    return rowName(info.param.name);
}
