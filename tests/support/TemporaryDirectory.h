#pragma once

#include <string>

// A fresh folder under the system's temporary directory, removed with its contents at the end
// of the test. Files written here keep texture paths unique to one test run, which matters
// because the model texture cache lives as long as the test process.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    std::string filePath(const std::string& name) const { return path + "/" + name; }
    // The folder's own name, unique among the runs of the tests.
    std::string name() const;

    std::string path;
};
