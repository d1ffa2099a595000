/*
 * Runs a Python script on a workbook and turns its printed lines into a map from a key to its
 * fields. ReadWithPython builds a quoted shell command, reads the output to its end, judges the
 * exit code and only then parses the text. JsonOf is separate from that path and writes UTF-16
 * text as an ASCII JSON string.
 */
#include "tests/reports/PythonWorkbookReader.h"

#include "tests/support/TestSupport.h"

#include <cstdio>
#include <sys/wait.h>

namespace qn::test {

namespace {

// The path inside single quotes for the shell.
std::string Quoted(const std::string& text)
{
    // A single quote cannot be escaped inside single quotes, so each one closes the string, adds
    // an escaped quote and opens it again: a'b becomes 'a'\''b'.
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

} // namespace

WorkbookFacts ReadWithPython(const std::filesystem::path& workbook)
{
    WorkbookFacts result;
    const std::filesystem::path python = "/usr/bin/python3";
    if (!std::filesystem::exists(python)) {
        result.message = "/usr/bin/python3 is not installed";
        return result;
    }
    const std::string command = Quoted(python.string()) + " "
        + Quoted(TestDataPath("workbook/read_workbook.py").string()) + " " + Quoted(workbook.string()) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        result.message = "cannot run " + command;
        return result;
    }
    std::string output;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = pclose(pipe);
    // A script ended by a signal has no exit code and counts as -1, which is handled as a failure
    // below.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 3) {
        result.message = "python3 lacks olefile or xlrd: " + output;
        return result;
    }
    // From here on the reader did run, so a non-zero code leaves available true with the output as
    // message, and a caller can tell a failed read from a missing reader.
    result.available = true;
    if (code != 0) {
        result.message = output;
        return result;
    }
    size_t start = 0;
    while (start < output.size()) {
        // The last line may lack its newline; its end is then the end of the output.
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(start, end - start);
        start = end + 1;
        std::vector<std::string> fields;
        size_t from = 0;
        // Empty fields are kept: a line of k, tab, a, tab gives k, a and an empty field.
        for (;;) {
            const size_t tab = line.find('\t', from);
            fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
            if (tab == std::string::npos)
                break;
            from = tab + 1;
        }
        const std::string key = fields.front();
        fields.erase(fields.begin());
        // A key printed twice keeps the fields of its later line.
        result.facts[key] = std::move(fields);
    }
    return result;
}

std::string JsonOf(const std::u16string& text)
{
    std::string json = "\"";
    for (char16_t c : text) {
        if (c == u'"' || c == u'\\') {
            json += '\\';
            json += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            json += char(c);
        } else {
            char escaped[8];
            // Works on single UTF-16 units, so a character beyond U+FFFF gives two escapes, one
            // for each surrogate. An escape is six characters plus the terminator and fits the
            // buffer.
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            json += escaped;
        }
    }
    return json + "\"";
}

} // namespace qn::test
