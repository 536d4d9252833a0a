// The nelink command: it writes its output whole or not at all, and says which file is at fault.
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace nelink::testing {
namespace {

namespace fs = std::filesystem;

// Runs the built nelink command through a shell and judges it from outside, by its exit code, its
// printed text and the files it leaves behind. The fixture gives a test its own scratch directory
// holding a sound object, a matching definition and a small resource. A test then adds or spoils
// inputs, names them in a command line through path(), and gets back a RunResult. Exit code 0
// stands for success, 1 for a failed link and 2 for wrong usage.
struct RunResult {
    int exitCode;
    std::string output;
};

class NelinkCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // files.
        directory_ = fs::temp_directory_path() /
                     ("nelink-test-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a directory left by an earlier run is cleared before the new
        // one is made.
        fs::remove_all(directory_);
        fs::create_directories(directory_);
        // The object refers to ExitWindows without defining it, so it links only with a definition
        // that imports that name.
        OmfBuilder object;
        object.names({"", "_TEXT", "CODE"})
            .segment(2, 3, 4)
            .externals({"ExitWindows"})
            .publicSymbol(1, "Entry", 0)
            .data(1, 0, {0x9A, 0, 0, 0})
            .fixups({fixup(LocOffset, 1, TargetExternal, 1)})
            .end();
        write("good.obj", object.bytes());
        write("good.def", "LIBRARY Lib\nDATA NONE\nEXPORTS\n ENTRY = Entry @1\nIMPORTS\n ExitWindows = USER.7\n");
        write("version.bin", ByteVector(10, 0x11));
    }
    void TearDown() override { fs::remove_all(directory_); }

    std::string path(const std::string& name) const { return (directory_ / name).string(); }

    void write(const std::string& name, const ByteVector& bytes) const {
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void write(const std::string& name, const std::string& text) const {
        write(name, ByteVector(text.begin(), text.end()));
    }

    // The shell splits the arguments at blanks, so a path must hold none. Standard error joins
    // standard output in the pipe, which puts error messages into the result too.
    RunResult run(const std::string& arguments) const {
        std::string command = std::string(NELINK_PATH) + " " + arguments + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        RunResult result{-1, ""};
        if (!pipe) return result;
        // A line longer than 255 characters arrives in several reads, which the loop joins.
        std::array<char, 256> buffer{};
        while (std::fgets(buffer.data(), int(buffer.size()), pipe)) result.output += buffer.data();
        int status = ::pclose(pipe);
        // A command ended by a signal has no exit status; -1 matches none of the codes the tests
        // expect.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    fs::path directory_;
};

TEST_F(NelinkCommand, WritesTheLinkedFileAndNothingElse) {
    RunResult result = run("-o " + path("out.dll") + " -d " + path("good.def") + " -r 16,1," +
                           path("version.bin") + " " + path("good.obj"));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // Standard error is captured as well, so this also rules out warnings.
    EXPECT_EQ(result.output, "");
    ASSERT_TRUE(fs::exists(path("out.dll")));
    EXPECT_FALSE(fs::exists(path("out.dll.partial")));
    std::ifstream in(path("out.dll"), std::ios::binary);
    NeImage image(ByteVector(std::istreambuf_iterator<char>(in), {}));
    EXPECT_EQ(image.header16(0), 0x454Eu);
    EXPECT_EQ(image.importedModules(), std::vector<std::string>{"USER"});
}

TEST_F(NelinkCommand, FailuresNameTheFileAndLeaveNoOutput) {
    // The record header announces 5 bytes, but only 2 follow.
    write("bad.obj", ByteVector{0x80, 0x05, 0x00, 1, 2});
    write("bad.def", "LIBRARY Lib\nDATA NONE\nIMPORTS\n ExitWindows = USR.7\n");
    // Without an IMPORTS section nothing supplies the ExitWindows that good.obj refers to.
    write("unresolved.def", "LIBRARY Lib\nDATA NONE\nEXPORTS\n ENTRY = Entry @1\n");
    write("missing-export.def", "LIBRARY Lib\nDATA NONE\nEXPORTS\n NONE = Nothing @1\nIMPORTS\n ExitWindows = USER.7\n");
    struct Case {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"-d " + path("good.def") + " " + path("bad.obj"), "nelink: " + path("bad.obj") + ": record 0x80 at offset 0 runs past the end of the file"},
        {"-d " + path("bad.def") + " " + path("good.obj"), "nelink: " + path("bad.def") + ":4: import 'ExitWindows' names the unknown module 'USR'"},
        {"-d " + path("unresolved.def") + " " + path("good.obj"), "nelink: " + path("good.obj") + ": unresolved symbol 'ExitWindows'"},
        {"-d " + path("missing-export.def") + " " + path("good.obj"), "nelink: " + path("missing-export.def") + ": export 'NONE' names 'Nothing', which no object module defines"},
        {"-d " + path("none.def") + " " + path("good.obj"), "nelink: " + path("none.def") + ": cannot be read"},
        {"-d " + path("good.def") + " -r 16,x," + path("version.bin") + " " + path("good.obj"), "resource type and id must be numbers from 1 to 32767"},
    };
    for (const Case& c : cases) {
        // A stale output is planted before each case: a failed link must remove it, or a later
        // build step could take the old file for a new one.
        write("out.dll", std::string("left from an earlier build"));
        RunResult result = run("-o " + path("out.dll") + " " + c.arguments);
        EXPECT_EQ(result.exitCode, 1) << c.arguments;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        EXPECT_FALSE(fs::exists(path("out.dll"))) << c.arguments;
        EXPECT_FALSE(fs::exists(path("out.dll.partial"))) << c.arguments;
    }
}

// The last case is complete apart from the unknown -q. Its files y and z are not there, so code 2
// rather than 1 shows that the options are judged before any input is read.
TEST_F(NelinkCommand, UsageErrors) {
    for (const std::string& arguments :
         std::vector<std::string>{"", "-o", "-o x.dll " + path("good.obj"), "-q -o x -d y z"}) {
        RunResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments;
        EXPECT_NE(result.output.find("usage: nelink"), std::string::npos) << arguments;
    }
}

}  // namespace
}  // namespace nelink::testing
