#pragma once
// Reads a written workbook through /usr/bin/python3 with olefile and xlrd
// (tests/data/workbook/read_workbook.py) and answers the facts it prints.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qn::test {

struct WorkbookFacts {
    bool available = false; // false: the reader or its modules are missing (skip)
    std::string message;    // why not available, or the reader's output on failure
    std::map<std::string, std::vector<std::string>> facts;

    // The fields of a fact, empty when it was not printed.
    std::vector<std::string> operator[](const std::string& key) const
    {
        auto it = facts.find(key);
        return it == facts.end() ? std::vector<std::string>{} : it->second;
    }
    std::string Field(const std::string& key, size_t index) const
    {
        auto fields = (*this)[key];
        return index < fields.size() ? fields[index] : std::string("<none>");
    }
};

WorkbookFacts ReadWithPython(const std::filesystem::path& workbook);

// The text as Python's json.dumps(ensure_ascii=True) prints it.
std::string JsonOf(const std::u16string& text);

} // namespace qn::test
