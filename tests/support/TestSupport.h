// Helpers shared by every test program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Text.h"

namespace quorlen_test {

// Called once before the tests run: profile values go to a private file, the user's
// documents and desktop folders to a private folder, so no test touches the real ones.
void PrepareTestEnvironment();

// A fresh folder removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const WString& Path() const { return path_; }
    std::string Native() const;
    // Path + "/" + name.
    WString File(WStringView name) const;

private:
    WString path_;
};

// Reads or writes a whole file by its native path; tests use these for fixtures.
std::string ReadFileBytes(const std::string& nativePath);
void WriteFileBytes(const std::string& nativePath, const std::string& bytes);

// Makes a FIFO at the path and runs `read` on it. A reader that blocks on the FIFO is set free
// after two seconds by opening its other end, so a test of a reader that waits fails instead of
// hanging. The milliseconds the read took.
int64_t MillisecondsToReadFifo(const std::string& nativePath, const std::function<void()>& read);

}   // namespace quorlen_test
