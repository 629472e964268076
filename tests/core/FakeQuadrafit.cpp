// A stand-in for the calibration's computation program, built as
// "Quadrafit" in a folder of its own that tests put on PATH. It works in its
// working directory, as the real one does, and behaves as the first word of
// the file "quadrafit-mode" there says:
//
//   normal  reads the 23 numbers of "caldatain", writes "caldataout" with
//           the points read and a fixed result, then "caldataflag" 1;
//   late      the same once the file "quadrafit-go" appears;
//   never     writes nothing and runs on until "quadrafit-go" appears;
//   stubborn  the same, ignoring a request to terminate;
//   bad       writes a "caldataout" of 22 numbers and the flag 1.
//
// It waits for "quadrafit-go" a minute at most. In every mode it first writes
// its process id to "quadrafit-pid.txt" and lists its open descriptors, one
// target a line, in "quadrafit-fds.txt", so that tests see what became of it
// and what the monitor let it inherit.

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

void compute()
{
    const std::vector<double> in = readNumbers("caldatain");
    // Only a caldatain that reads whole gives a whole result.
    const std::string result = in.size() == 23 ? "0.000123,-1.234,2.5\r\n1.2345e-6,0.0213,-0.5,-0.0123\r\n"
                                                 "0.1,-2,12345678,0\r\n"
                                               : "";
    writeFile("caldataout", joined(in, 0, 4) + joined(in, 4, 4) + joined(in, 8, 4) + result);
    writeFile("caldataflag", "1\r\n");
}

} // namespace

int main()
{
    writeFile("quadrafit-pid.txt", std::to_string(::getpid()));
    listDescriptors();
    // What it inherited beyond its standard channels is listed: a pipe of the
    // test's own among it must not keep the test waiting for this program.
    ::close_range(3, ~0U, 0);
    std::string mode;
    std::ifstream("quadrafit-mode") >> mode;
    if (mode == "normal") {
        compute();
    } else if (mode == "late") {
        waitForGo();
        compute();
    } else if (mode == "never") {
        waitForGo();
    } else if (mode == "stubborn") {
        std::signal(SIGTERM, SIG_IGN);
        waitForGo();
    } else if (mode == "bad") {
        writeFile("caldataout", "1,2,3,4\r\n5,6,7,8\r\n9,10,11,12\r\n1,2,3\r\n1,2,3,4\r\n1,2,3\r\n");
        writeFile("caldataflag", "1\r\n");
    }
    return 0;
}
