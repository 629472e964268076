// A stand-in for the calibration's computation program, built as
// "Quadrafit" in a folder of its own that tests put on PATH. It works in its
// working directory, as the real one does. The first word of the file
// "quadrafit-mode" there says what work it does:
//
//   normal  reads the 23 numbers of "caldatain", writes "caldataout" with
//           the points read and a fixed result, then "caldataflag" 1;
//   bigk    the same with a K of 1, too large to send to the head;
//   late    the same as normal once the file "quadrafit-go" appears;
//   never   writes nothing and runs on until "quadrafit-go" appears;
//   bad     writes a "caldataout" of 22 numbers and the flag 1.
//
// Words after it change how:
//
//   linger    after its work it runs on until "quadrafit-go" appears;
//   stubborn  the process doing the work ignores a request to terminate;
//   wrapper   it does the work in a child, whose process id it writes to
//             "quadrafit-child-pid.txt", and waits for that child, as a
//             shell running a script does.
//
// It waits for "quadrafit-go" a minute at most. In every mode it first writes
// its process id to "quadrafit-pid.txt" and lists its open descriptors, one
// target a line, in "quadrafit-fds.txt", so that tests see what became of it
// and what the monitor let it inherit.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void listDescriptors()
{
    std::ofstream out("quadrafit-fds.txt", std::ios::binary);
    for (const fs::directory_entry& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(e.path(), ec);
        if (!ec)
            out << target.string() << '\n';
    }
}

// The numbers of a file whose values are separated by commas and line ends;
// reading stops at the first value that is not a whole number text.
std::vector<double> readNumbers(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    for (char& c : text) {
        if (c == ',' || c == '\r' || c == '\n')
            c = ' ';
    }
    std::vector<double> values;
    std::istringstream items(text);
    std::string item;
    while (items >> item) {
        char* end = nullptr;
        const double v = std::strtod(item.c_str(), &end);
        if (end != item.c_str() + item.size())
            break;
        values.push_back(v);
    }
    return values;
}

void writeFile(const std::string& name, const std::string& text)
{
    std::ofstream(name, std::ios::binary) << text;
}

void waitForGo()
{
    for (int i = 0; i < 6000 && !fs::exists("quadrafit-go"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::string joined(const std::vector<double>& values, size_t from, size_t count)
{
    std::string line;
    for (size_t i = from; i < from + count && i < values.size(); ++i) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", values[i]);
        line += (i == from ? "" : ",") + std::string(buf);
    }
    return line + "\r\n";
}

// Writes "caldataout" with the points of "caldatain" and a fixed result with
// the K given, then the flag 1.
void compute(const std::string& k)
{
    const std::vector<double> in = readNumbers("caldatain");
    // Only a caldatain that reads whole gives a whole result.
    const std::string result = in.size() == 23 ? "0.000123,-1.234,2.5\r\n" + k +
                                                     ",0.0213,-0.5,-0.0123\r\n"
                                                     "0.1,-2,12345678,0\r\n"
                                               : "";
    writeFile("caldataout", joined(in, 0, 4) + joined(in, 4, 4) + joined(in, 8, 4) + result);
    writeFile("caldataflag", "1\r\n");
}

void work(const std::string& mode)
{
    if (mode == "normal") {
        compute("1.2345e-6");
    } else if (mode == "bigk") {
        compute("1");
    } else if (mode == "late") {
        waitForGo();
        compute("1.2345e-6");
    } else if (mode == "never") {
        waitForGo();
    } else if (mode == "bad") {
        writeFile("caldataout", "1,2,3,4\r\n5,6,7,8\r\n9,10,11,12\r\n1,2,3\r\n1,2,3,4\r\n1,2,3\r\n");
        writeFile("caldataflag", "1\r\n");
    }
}

} // namespace

int main()
{
    std::vector<std::string> words;
    std::ifstream modeFile("quadrafit-mode");
    for (std::string word; modeFile >> word;)
        words.push_back(word);
    modeFile.close();
    const auto has = [&](const char* word) { return std::find(words.begin(), words.end(), word) != words.end(); };
    const bool wrapper = has("wrapper");
    // The process doing the work ignores a request to terminate before it
    // makes itself known, so that no test asks it too early.
    if (has("stubborn") && !wrapper)
        std::signal(SIGTERM, SIG_IGN);
    writeFile("quadrafit-pid.txt", std::to_string(::getpid()));
    listDescriptors();
    // What it inherited beyond its standard channels is listed: a pipe of the
    // test's own among it must not keep the test waiting for this program.
    ::close_range(3, ~0U, 0);
    if (wrapper) {
        const pid_t worker = ::fork();
        if (worker < 0)
            return EXIT_FAILURE;
        if (worker > 0) {
            int status = 0;
            while (::waitpid(worker, &status, 0) < 0 && errno == EINTR)
                continue;
            return WIFEXITED(status) ? WEXITSTATUS(status) : EXIT_FAILURE;
        }
        if (has("stubborn"))
            std::signal(SIGTERM, SIG_IGN);
        writeFile("quadrafit-child-pid.txt", std::to_string(::getpid()));
    }
    work(words.empty() ? std::string() : words.front());
    if (has("linger"))
        waitForGo();
    return 0;
}
