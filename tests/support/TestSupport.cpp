/*
 * Gives tests private places on disk and a bounded way to time a read that may block. Session
 * setup and TempDir get their folders from the same mkdtemp helper, so test programs running side
 * by side don't share one. The session folder lasts until the process exits, while a TempDir's
 * goes with its object. Removal ignores errors in both cases.
 */
#include "tests/support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Settings.h"

namespace quorlen_test {

namespace {
std::filesystem::path MakeTempFolder()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "quorlen-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable, zero-terminated copy. If it
    // fails, the result is an empty path.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    char* made = ::mkdtemp(buf.data());
    return made ? std::filesystem::path(made) : std::filesystem::path();
}

std::filesystem::path g_sessionFolder;
}   // namespace

void PrepareTestEnvironment()
{
    g_sessionFolder = MakeTempFolder();
    std::filesystem::create_directories(g_sessionFolder / "Documents");
    std::filesystem::create_directories(g_sessionFolder / "Desktop");
    SetSettingsFileForTest(PathFromNative((g_sessionFolder / "settings.ini").string()));
    SetUserFoldersForTest(PathFromNative((g_sessionFolder / "Documents").string()),
                          PathFromNative((g_sessionFolder / "Desktop").string()));
    // No test ever waits on a real dialog, message box or menu.
    ui_script::SetHeadless(true);
    // Runs on normal exit, before g_sessionFolder is destroyed, since that object was constructed
    // before this registration.
    std::atexit([] {
        std::error_code ec;
        if (!g_sessionFolder.empty()) std::filesystem::remove_all(g_sessionFolder, ec);
    });
}

TempDir::TempDir() : path_(PathFromNative(MakeTempFolder().string())) {}

TempDir::~TempDir()
{
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(NativePath(path_), ec);
}

std::string TempDir::Native() const { return NativePath(path_); }

WString TempDir::File(WStringView name) const
{
    WString p = path_;
    p.push_back(u'/');
    p.append(name);
    return p;
}

std::string ReadFileBytes(const std::string& nativePath)
{
    // A file that can't be opened reads as an empty string, just as an empty file does.
    std::ifstream in(nativePath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& nativePath, const std::string& bytes)
{
    std::ofstream out(nativePath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

int64_t MillisecondsToReadFifo(const std::string& nativePath, const std::function<void()>& read)
{
    // Fails if the path already exists; -1 means `read` never ran.
    if (::mkfifo(nativePath.c_str(), 0600) != 0) return -1;
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done) return;
        // A blocked reader is let go: opening and closing the other end gives it an end of file.
        const int fd = ::open(nativePath.c_str(), O_WRONLY | O_NONBLOCK);
        // With O_NONBLOCK the open fails at once when no reader holds the FIFO, so the watchdog
        // can't block here.
        if (fd >= 0) ::close(fd);
    });
    const auto start = std::chrono::steady_clock::now();
    read();
    // Taken before the join, so the watchdog's 10 ms sleep isn't counted: a reader set free gives
    // about 2000.
    const auto took = std::chrono::steady_clock::now() - start;
    done = true;
    watchdog.join();
    return std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
}

}   // namespace quorlen_test
