// Reads what a test run wrote and fails when a test secret (tests/support/testsecrets.h) appears in it in
// clear: the output of every test as CTest logs it, and every file the tests left in the given folders
// (database files excepted: the program stores passwords there encrypted, which its own tests check).
// It never prints a secret: only where one was found.
//
// Usage: checksecrets MARK_HEADER CTEST_LOG_DIR [FOLDER...]

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The mark as the header defines it, so that it is written in one place only.
std::string markFrom(const fs::path& header)
{
    const std::string text = readFile(header);
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(R"(testSecretMark = "([^"]+)\")")))
        return {};
    return match[1];
}

// The mark as UTF-8 (and ASCII) text and as UTF-16, which Windows programs and Qt's dumps write.
std::vector<std::string> forms(const std::string& mark)
{
    std::string utf16;
    for (char c : mark) {
        utf16 += c;
        utf16 += '\0';
    }
    return { mark, utf16 };
}

bool holdsMark(const std::string& data, const std::vector<std::string>& marks)
{
    for (const std::string& mark : marks) {
        if (data.find(mark) != std::string::npos)
            return true;
    }
    return false;
}

bool isDatabaseFile(const fs::path& path)
{
    const std::string name = path.filename().string();
    for (const char* end : { ".db", ".db-wal", ".db-shm", ".db-journal" }) {
        const std::string suffix = end;
        if (name.size() >= suffix.size()
            && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    }
    return false;
}

// The log of the run going on: CTest writes each test's command and output to it as the test ends.
// Reports the tests in whose section the mark appears.
int checkCtestLog(const fs::path& dir, const std::vector<std::string>& marks, int& tests)
{
    std::vector<fs::path> logs;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.rfind("LastTest", 0) == 0 && entry.path().extension() == ".tmp")
            logs.push_back(entry.path());
    }
    if (logs.empty()) {
        std::printf("secrets: no log of a running test run in %s; run this check through ctest, after the "
                    "tests\n",
            dir.string().c_str());
        return 1;
    }
    int found = 0;
    const std::regex header(R"(^[0-9]+/[0-9]+ Test: (.*)$)");
    for (const fs::path& log : logs) {
        std::ifstream in(log, std::ios::binary);
        std::string line, test = "(before the first test)";
        bool reported = false;
        while (std::getline(in, line)) {
            std::smatch match;
            if (std::regex_match(line, match, header)) {
                test = match[1];
                reported = false;
                ++tests;
            } else if (!reported && holdsMark(line, marks)) {
                std::printf(
                    "secrets: a test secret appears in clear in the output of test \"%s\"\n", test.c_str());
                reported = true;
                ++found;
            }
        }
    }
    return found;
}

int checkFolder(const fs::path& root, const std::vector<std::string>& marks, int& files)
{
    int found = 0;
    std::error_code error;
    if (!fs::exists(root, error))
        return 0;
    for (auto it
         = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Only regular files: a FIFO or socket a test left would block or fail the read.
        if (error || it->is_symlink() || !it->is_regular_file() || isDatabaseFile(it->path()))
            continue;
        ++files;
        if (holdsMark(readFile(it->path()), marks)) {
            std::printf(
                "secrets: a test secret appears in clear in the file %s\n", it->path().string().c_str());
            ++found;
        }
    }
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s MARK_HEADER CTEST_LOG_DIR [FOLDER...]\n", argv[0]);
        return 2;
    }
    const std::string mark = markFrom(argv[1]);
    if (mark.empty()) {
        std::printf("secrets: no testSecretMark in %s\n", argv[1]);
        return 2;
    }
    const std::vector<std::string> marks = forms(mark);
    int tests = 0, files = 0;
    int found = checkCtestLog(argv[2], marks, tests);
    for (int i = 3; i < argc; ++i)
        found += checkFolder(argv[i], marks, files);
    if (found > 0)
        return 1;
    std::printf("secrets: the output of %d tests and %d files left by them read, no test secret in clear\n",
        tests, files);
    return 0;
}
