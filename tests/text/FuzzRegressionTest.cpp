// The text file and clipboard stream fuzz checks, replayed over the seeds the writers made and
// over every input the fuzzers once kept.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/TextFuzzChecks.h"
#include "tests/support/TestSupport.h"

namespace {

int Replay(const std::filesystem::path& folder, void (*check)(const uint8_t*, size_t))
{
    int replayed = 0;
    if (!std::filesystem::is_directory(folder)) return 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string bytes = quorlen_test::ReadFileBytes(entry.path().string());
        check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++replayed;
    }
    return replayed;
}

TEST(TextFuzzRegression, SeedsAndKeptInputsPassTheFuzzChecks)
{
    const std::filesystem::path corpus =
        std::filesystem::path(QUORLEN_TEST_DATA).parent_path().parent_path().parent_path() / "fuzz" / "corpus";
    EXPECT_GT(Replay(corpus / "textfile", text_fuzz::CheckTextFile), 0);
    EXPECT_GT(Replay(corpus / "runstream", text_fuzz::CheckRunStream), 0);
    Replay(std::filesystem::path(QUORLEN_TEST_DATA) / "fuzz-textfile", text_fuzz::CheckTextFile);
    Replay(std::filesystem::path(QUORLEN_TEST_DATA) / "fuzz-runstream", text_fuzz::CheckRunStream);
}

}   // namespace
